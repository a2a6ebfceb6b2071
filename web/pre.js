// Runs before the game: the player's home (scores, settings and replays at the desktop's XDG
// paths under it) lives in the browser's IndexedDB, read in before main() and written back after
// every file the game saves; Module.zathrowe is the page's side (page.js).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  var home = ENV.HOME || '/home/web_user';
  ENV.HOME = home;
  FS.mkdirTree(home);
  FS.mount(IDBFS, {}, home);
  addRunDependency('zathrowe-home');
  FS.syncfs(true, function(error) {
    if (error) console.error('zathrowe: the saved files could not be read: ' + error);
    removeRunDependency('zathrowe-home');
  });
  // A save writes a temporary file and renames it over the old one; once it is closed or moved
  // into place the home is written back, one write at a time, the last change always included.
  var syncing = false, again = false;
  function syncHome() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(error) {
      syncing = false;
      if (error) console.error('zathrowe: the saved files could not be kept: ' + error);
      else Module.zathroweSyncs = (Module.zathroweSyncs || 0) + 1;
      if (again) { again = false; syncHome(); }
    });
  }
  function inHome(path) { return !!path && path.indexOf(home + '/') === 0; }
  // Emscripten's file system calls these for every write, close, rename and removal.
  function after(name, hook) {
    var original = FS[name];
    FS[name] = function() {
      var result = original.apply(FS, arguments);
      hook.apply(null, arguments);
      return result;
    };
  }
  var written = {};
  after('write', function(stream) { if (inHome(stream.path)) written[stream.path] = true; });
  after('close', function(stream) {
    if (!written[stream.path]) return;
    delete written[stream.path];
    syncHome();
  });
  after('rename', function(from, to) { if (inHome(to)) syncHome(); });
  after('unlink', function(path) { if (inHome(path)) syncHome(); });
});
