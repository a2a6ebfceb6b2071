// The site's service worker: every file of the site is fetched from the network first, so
// that a changed site is played as soon as it is served, and each answer is kept, so that the
// game starts and plays without a network after the first visit.
'use strict';

var Keep = 'zathrowe-site';

// What the game needs to start: kept at once, since the first visit fetched them before
// there was a worker to see them.
// The build writes the music's files (fetched after the first picture) into the empty list.
var SiteFiles = ['./', 'index.html', 'page.js', 'zathrowe.js', 'zathrowe.wasm', 'zathrowe.data',
                 'manifest.webmanifest', 'icons/64x64.png', 'icons/128x128.png', 'icons/256x256.png']
                    .concat(/*music*/[]);

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(Keep).then(function(kept) {
    return kept.addAll(SiteFiles.map(function(file) { return new Request(file, {cache: 'reload'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The world's table is news, never kept: offline it cannot be reached, and the game says so.
  // (The server's health check is kept as the site's files are: a page that came from the
  // server and is played offline still knows its server, and shares its games once it is back.)
  if (url.pathname.indexOf('/api/') === 0) return;
  event.respondWith(fetch(request).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      event.waitUntil(caches.open(Keep).then(function(kept) { return kept.put(request, copy); }));
    }
    return response;
  }, function(failure) {
    return caches.open(Keep).then(function(kept) {
      return kept.match(request, {ignoreSearch: true});
    }).then(function(response) {
      if (response) return response;
      throw failure;
    });
  }));
});
