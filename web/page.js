// The page's side of the browser version: the canvas kept 4:3 between bars and drawn at the
// size it is shown, the loading progress, the words when WebGL is missing, storage is refused,
// a dropped file is turned away or the game stops on an error, the reminder that a click or a
// key starts the sound, F11 as the browser's fullscreen, and replays downloaded and dropped in.
// Module.FS stays reachable for the tests.
'use strict';

var stage = document.getElementById('stage');
var view = document.getElementById('view');
var canvas = document.getElementById('canvas');
var statusNote = document.getElementById('status');
var progress = document.getElementById('progress');
var errorNote = document.getElementById('error');
var notice = document.getElementById('notice');
var soundNote = document.getElementById('sound');
var tools = document.getElementById('tools');
var footer = document.getElementById('footer');
var touchPad = document.getElementById('touch');

// The largest 4:3 rectangle in the window above the footer line, centred, as the desktop's
// fullscreen draws it. The view is placed, not the canvas: Emscripten's SDL clears the canvas's
// own size whenever the game sets a video mode.
var picture = {width: 800, height: 600};
function fitCanvas() {
  var room = document.fullscreenElement ? 0 : footer.offsetHeight;
  // An upright screen has room to spare below the picture: the buttons go there, not over it.
  if (!touchPad.hidden && window.innerHeight > window.innerWidth) room += touchPad.offsetHeight + footer.offsetHeight;
  var width = window.innerWidth, height = Math.max(1, window.innerHeight - room);
  if (width * 3 > height * 4) width = Math.floor(height * 4 / 3);
  else height = Math.floor(width * 3 / 4);
  view.style.width = width + 'px';
  view.style.height = height + 'px';
  view.style.left = Math.floor((window.innerWidth - width) / 2) + 'px';
  view.style.top = Math.floor((window.innerHeight - room - height) / 2) + 'px';
  // Drawn at the pixels shown: the backing store is the view's size in device pixels. Only the
  // viewport grows; the game's coordinates stay its own.
  var ratio = window.devicePixelRatio || 1;
  picture = {width: Math.max(1, Math.round(width * ratio)), height: Math.max(1, Math.round(height * ratio))};
  if (typeof Module !== 'undefined' && Module.calledRun) Module.ccall('zathroweResize', null, [], []);
}
window.addEventListener('resize', fitCanvas);
if (typeof ResizeObserver === 'function') new ResizeObserver(fitCanvas).observe(footer);
// A change of the device pixel ratio (a zoom, a move to another screen) changes no CSS size.
function watchPixelRatio() {
  var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  query.addEventListener('change', function once() {
    query.removeEventListener('change', once);
    fitCanvas();
    watchPixelRatio();
  });
}
watchPixelRatio();

// A touch screen has no keys: on-screen buttons, shown on a coarse pointer or the first touch,
// each pressing its action's key through the player's bindings as long as a finger holds it.
function showTouchPad() {
  if (!touchPad.hidden) return;
  touchPad.hidden = false;
  fitCanvas();
}
if (window.matchMedia && matchMedia('(pointer: coarse)').matches) showTouchPad();
window.addEventListener('touchstart', showTouchPad, {passive: true});
Array.prototype.forEach.call(touchPad.querySelectorAll('button'), function(button) {
  function hold(down) {
    return function(event) {
      event.preventDefault();
      if (button.classList.contains('held') === down) return;
      button.classList.toggle('held', down);
      if (typeof Module !== 'undefined' && Module.calledRun)
        Module.ccall('zathroweTouchAction', 'number', ['string', 'number'], [button.dataset.action, down ? 1 : 0]);
    };
  }
  button.addEventListener('touchstart', hold(true));
  button.addEventListener('touchend', hold(false));
  button.addEventListener('touchcancel', hold(false));
  button.addEventListener('contextmenu', function(event) { event.preventDefault(); });
});

// A short note over the top of the picture, for what the player should know but need not
// stop for.
// A note that lasts (refused storage) comes back once a passing one has gone.
var noticeTimer = 0, lastingNotice = '';
function showNotice(text, seconds) {
  notice.textContent = text;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  if (seconds) noticeTimer = setTimeout(endPassingNotice, seconds * 1000);
  else lastingNotice = text;
}
function endPassingNotice() {
  clearTimeout(noticeTimer);
  notice.textContent = lastingNotice;
  notice.hidden = !lastingNotice;
}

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

// A dropped replay is watched as --replay watches one on the desktop. One the game turns away
// is said on the page with the game's own reason, which it writes to the console.
var DroppedReplay = '/tmp/dropped.zrp';
var heardErrors = null;
function watchReplayBytes(bytes, name) {
  Module.FS.writeFile(DroppedReplay, bytes);
  heardErrors = [];
  var watched = false;
  try {
    watched = Module.ccall('zathroweWatchReplay', 'number', ['string'], [DroppedReplay]) === 1;
  } finally {
    var reasons = heardErrors;
    heardErrors = null;
    if (!watched) {
      var reason = reasons.join(' ').replace(DroppedReplay + ': ', '').replace(/^zathrowe: /, '');
      showNotice((name || 'That file') + ' is not a replay this game can play' +
                 (reason ? ': ' + reason : '.'), 8);
    } else {
      endPassingNotice();
    }
  }
  return watched;
}
stage.addEventListener('dragover', function(event) { event.preventDefault(); });
stage.addEventListener('drop', function(event) {
  event.preventDefault();
  var file = event.dataTransfer.files[0];
  if (!file) return;
  file.arrayBuffer().then(function(buffer) { watchReplayBytes(new Uint8Array(buffer), file.name); });
});

// The music comes after the first picture, so that the title does not wait for the largest
// download: its files are fetched into the data folder, where the game checks them as it checked
// the rest at start-up (a damaged one stops the game with its words) and starts the music.
// Module.zathroweMusic says how it went: 'fetching', then 'playing', 'silent' (no sound here),
// 'refused' or 'missing' (not served: the game plays on without it); zathroweMusicMs when it was
// checked, counted from the page's start.
var gameClosed = false;
function fetchMusic() {
  Module.zathroweMusic = 'fetching';
  var paths = Module.ccall('zathroweMusicFiles', 'string', [], []).split('\n').filter(Boolean);
  Promise.all(paths.map(function(path) {
    var url = 'data/' + path.slice(path.lastIndexOf('/') + 1);
    return fetch(url).then(function(response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function(buffer) { Module.FS.writeFile(path, new Uint8Array(buffer)); });
  })).then(function() {
    if (gameClosed) return; // the player left before it came: no music over the closing words
    var arrived = Module.ccall('zathroweMusicArrived', 'number', [], []);
    Module.zathroweMusic = arrived > 0 ? 'playing' : arrived === 0 ? 'silent' : 'refused';
    Module.zathroweMusicMs = performance.now();
  }, function(error) {
    console.error('zathrowe: no music: ' + error);
    Module.zathroweMusic = 'missing';
  });
}

// The world's score table: a page that zathrowe-server serves (--site) plays against that
// server, as --server names one on the desktop. Asked once, while the game's files download:
// the server's health check answers "ok"; a plain file server has none, and the game plays as
// it always did, its world table saying that it cannot be reached. Module.zathroweServer says
// what was found ('' for none).
var HealthSeconds = 5;
var serverFound = (function() {
  if (!/^https?:$/.test(location.protocol) || typeof fetch !== 'function') return Promise.resolve('');
  var controller = typeof AbortController === 'function' ? new AbortController() : null;
  var timer = controller ? setTimeout(function() { controller.abort(); }, HealthSeconds * 1000) : 0;
  return fetch(location.origin + '/healthz', {cache: 'no-store', signal: controller ? controller.signal : undefined})
    .then(function(response) {
      return response.ok ? response.text() : '';
    })
    .then(function(text) { return /^ok\s*$/.test(text) ? location.origin : ''; },
          function() { return ''; })
    .then(function(origin) {
      clearTimeout(timer);
      return origin;
    });
})();

var Module = {
  canvas: canvas,
  // The game's command line; the server, when there is one, joins it before main() runs.
  arguments: [],
  preRun: [function() {
    addRunDependency('zathrowe-server');
    serverFound.then(function(origin) {
      Module.zathroweServer = origin;
      if (origin) Module.arguments.push('--server', origin);
      removeRunDependency('zathrowe-server');
    });
  }],
  print: function(text) { console.log(text); },
  printErr: function(text) {
    if (heardErrors) heardErrors.push(text);
    console.error(text);
  },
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
    fitCanvas();
    canvas.focus();
    watchSound();
  },
  onAbort: function(what) { showWords('The game stopped: ' + what); },
  zathrowe: {
    showError: function(caption, text) { showWords(caption + '\n\n' + text); },
    closed: function() {
      gameClosed = true;
      showWords('Thanks for playing. Reload the page to play again.');
    },
    watchReplayBytes: watchReplayBytes,
    // The browser keeps nothing for this page (IndexedDB refused or failing): the game plays on,
    // and the player knows that its scores and settings will not outlast the tab.
    storageRefused: function(why) {
      showNotice('This browser does not let the page keep files (' + why + '): scores, settings ' +
                 'and replays will be lost when the tab closes.');
    },
    backingSize: function() { return picture; },
    firstFrame: fetchMusic,
    lastReplayBytes: lastReplayBytes,
  },
};

fitCanvas();

// Kept for offline play once the page has been visited; the worker fetches each file from the
// network first, so a changed site is what is played whenever the site can be reached.
if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('offline.js').catch(function(error) {
    console.error('zathrowe: no offline play: ' + error);
  });
}

if (webGlOffered()) {
  var script = document.createElement('script');
  script.src = 'zathrowe.js';
  document.body.appendChild(script);
} else {
  showWords('Zathrowe draws with WebGL, which this browser does not offer or has switched off.');
}
