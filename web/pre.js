// Runs before the game: the player's home (scores, settings and replays at the desktop's XDG
// paths under it) lives in the browser's IndexedDB, read in before main(); afterwards only the
// files this tab changed are written back, and the files another tab of the same site wrote are
// read in again, so that two tabs never erase or revert each other's files. Module.zathrowe is
// the page's side (page.js).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  var home = ENV.HOME || '/home/web_user';
  ENV.HOME = home;
  FS.mkdirTree(home);
  FS.mount(IDBFS, {}, home);
  var applyingOthers = false; // reading in storage's files is no change of this tab's
  function refused(error) {
    if (Module.zathrowe && Module.zathrowe.storageRefused) Module.zathrowe.storageRefused(String(error));
  }
  addRunDependency('zathrowe-home');
  // What storage holds, read in before the game starts: nothing this tab changed.
  applyingOthers = true;
  FS.syncfs(true, function(error) {
    applyingOthers = false;
    if (error) {
      console.error('zathrowe: the saved files could not be read: ' + error);
      refused(error);
    }
    removeRunDependency('zathrowe-home');
  });

  function inHome(path) { return !!path && path.indexOf(home + '/') === 0; }
  function exists(path) {
    try {
      FS.stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }
  function folderOf(path) { return path.slice(0, path.lastIndexOf('/')); }

  // The paths this tab changed since its last write-back: each is stored as it now is, or
  // removed from storage when it is gone; nothing else in storage is touched.
  var changed = {}, scheduled = false, writing = false;
  function noteChange(path) {
    if (applyingOthers || !inHome(path)) return;
    changed[path] = true;
    // Not at once: a save writes a temporary file and renames it over the old one, and the
    // write-back waits until the game's call has returned, so that it sees the file in place.
    if (!scheduled) {
      scheduled = true;
      setTimeout(writeBack, 0);
    }
  }

  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('zathrowe-home') : null;

  function writeBack() {
    scheduled = false;
    if (writing) return; // the running write-back schedules the next one when it ends
    var paths = Object.keys(changed);
    if (!paths.length) return;
    changed = {};
    writing = true;
    IDBFS.getDB(home, function(error, db) {
      if (error) return finished(error);
      var failure = null, transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return finished(e);
      }
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      function done(e) { if (e && !failure) failure = e; }
      transaction.oncomplete = function() { finished(failure, paths); };
      transaction.onabort = function() { finished(transaction.error || failure || 'the write was aborted'); };
      paths.sort().forEach(function(path) {
        if (!exists(path)) {
          IDBFS.removeRemoteEntry(store, path, done);
          return;
        }
        // Its folders first, so that another tab's or the next visit's read finds them.
        for (var folder = folderOf(path); inHome(folder); folder = folderOf(folder))
          IDBFS.loadLocalEntry(folder, function(e, entry) {
            if (e) return done(e);
            IDBFS.storeRemoteEntry(store, folder, entry, done);
          });
        IDBFS.loadLocalEntry(path, function(e, entry) {
          if (e) return done(e);
          IDBFS.storeRemoteEntry(store, path, entry, done);
        });
      });
    });
  }

  function finished(error, paths) {
    writing = false;
    if (error) {
      console.error('zathrowe: the saved files could not be kept: ' + error);
      refused(error);
    } else {
      Module.zathroweSyncs = (Module.zathroweSyncs || 0) + 1;
      if (channel) channel.postMessage({paths: paths});
    }
    if (Object.keys(changed).length && !scheduled) {
      scheduled = true;
      setTimeout(writeBack, 0);
    }
  }

  // Another tab wrote these files: this tab's copies become storage's, unless this tab changed
  // them since and is about to write its own. The game's saves read the file again before they
  // merge into it (the score table keeps every row), so they now merge with the other tab's.
  function readOthers(paths) {
    IDBFS.getDB(home, function(error, db) {
      if (error) return;
      var store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
      paths.forEach(function(path) {
        IDBFS.loadRemoteEntry(store, path, function(e, entry) {
          if (e || changed[path] || !inHome(path)) return;
          applyingOthers = true;
          try {
            if (!entry) {
              if (exists(path) && FS.isFile(FS.stat(path).mode)) FS.unlink(path);
            } else {
              if (FS.isFile(entry.mode)) FS.mkdirTree(folderOf(path));
              IDBFS.storeLocalEntry(path, entry, function() {});
            }
          } catch (ignored) {
            // A folder that holds files here is left as it is.
          } finally {
            applyingOthers = false;
          }
        });
      });
    });
  }
  if (channel) channel.onmessage = function(message) {
    if (message.data && Array.isArray(message.data.paths)) readOthers(message.data.paths);
  };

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
    noteChange(stream.path);
  });
  after('rename', function(from, to) {
    noteChange(from);
    noteChange(to);
  });
  after('unlink', noteChange);
  after('mkdir', noteChange);
});
