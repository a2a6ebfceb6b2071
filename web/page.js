// The page's side of the browser version: the canvas kept 4:3 between bars, the loading
// progress, the words when WebGL is missing or the game stops on an error, the reminder that
// a click or a key starts the sound, F11 as the browser's fullscreen, and replays downloaded
// and dropped in. Module.FS stays reachable for the tests.
'use strict';

var stage = document.getElementById('stage');
var canvas = document.getElementById('canvas');
var statusNote = document.getElementById('status');
var progress = document.getElementById('progress');
var errorNote = document.getElementById('error');
var soundNote = document.getElementById('sound');
var tools = document.getElementById('tools');

// The largest 4:3 rectangle in the window, centred, as the desktop's fullscreen draws it.
function fitCanvas() {
  var width = window.innerWidth, height = window.innerHeight;
  if (width * 3 > height * 4) width = Math.floor(height * 4 / 3);
  else height = Math.floor(width * 3 / 4);
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  canvas.style.left = Math.floor((window.innerWidth - width) / 2) + 'px';
  canvas.style.top = Math.floor((window.innerHeight - height) / 2) + 'px';
}
window.addEventListener('resize', fitCanvas);
fitCanvas();

function showWords(text) {
  statusNote.hidden = true;
  soundNote.hidden = true;
  errorNote.textContent = text;
  errorNote.hidden = false;
}

function webGlOffered() {
  try {
    var probe = document.createElement('canvas');
    return !!(window.WebGLRenderingContext && (probe.getContext('webgl') || probe.getContext('experimental-webgl')));
  } catch (e) {
    return false;
  }
}

// Only a key's own handler may ask for fullscreen; the game hears F11 too and notes the choice.
window.addEventListener('keydown', function(event) {
  if (event.key !== 'F11') return;
  event.preventDefault();
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
}, true);
document.addEventListener('fullscreenchange', fitCanvas);

// The browser starts sound only after a click or a key; Emscripten's OpenAL resumes it then.
function watchSound() {
  var context = typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx;
  soundNote.hidden = !context || context.state === 'running';
  if (!soundNote.hidden || !context) setTimeout(watchSound, 250);
}

function lastReplayBytes() {
  var path = Module.ccall('zathroweLastReplayPath', 'string', [], []);
  try {
    return path ? Module.FS.readFile(path) : null;
  } catch (e) {
    return null;
  }
}

document.getElementById('download').addEventListener('click', function(event) {
  event.preventDefault();
  var bytes = lastReplayBytes();
  if (!bytes) {
    alert('No game has been played here yet.');
    return;
  }
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  link.download = 'zathrowe-last.zrp';
  link.click();
  setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
});

// A dropped replay is watched as --replay watches one on the desktop.
var DroppedReplay = '/tmp/dropped.zrp';
function watchReplayBytes(bytes) {
  Module.FS.writeFile(DroppedReplay, bytes);
  return Module.ccall('zathroweWatchReplay', 'number', ['string'], [DroppedReplay]) === 1;
}
stage.addEventListener('dragover', function(event) { event.preventDefault(); });
stage.addEventListener('drop', function(event) {
  event.preventDefault();
  var file = event.dataTransfer.files[0];
  if (!file) return;
  file.arrayBuffer().then(function(buffer) { watchReplayBytes(new Uint8Array(buffer)); });
});

var Module = {
  canvas: canvas,
  print: function(text) { console.log(text); },
  printErr: function(text) { console.error(text); },
  setStatus: function(text) {
    // Emscripten says "Downloading data... (loaded/total)" while the game's files arrive.
    var parts = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text);
    if (parts) {
      progress.max = Number(parts[3]);
      progress.value = Number(parts[1]);
    }
    if (!text) statusNote.hidden = true;
  },
  onRuntimeInitialized: function() {
    statusNote.hidden = true;
    tools.hidden = false;
    canvas.focus();
    watchSound();
  },
  onAbort: function(what) { showWords('The game stopped: ' + what); },
  zathrowe: {
    showError: function(caption, text) { showWords(caption + '\n\n' + text); },
    closed: function() { showWords('Thanks for playing. Reload the page to play again.'); },
    watchReplayBytes: watchReplayBytes,
    lastReplayBytes: lastReplayBytes,
  },
};

if (webGlOffered()) {
  var script = document.createElement('script');
  script.src = 'zathrowe.js';
  document.body.appendChild(script);
} else {
  showWords('Zathrowe draws with WebGL, which this browser does not offer or has switched off.');
}
