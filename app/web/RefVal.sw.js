// The page's service worker: after one visit the page opens and works with
// the network gone. Its files are kept under the build's version (put in by
// app/web/make-pages.mjs); a new build, met on the next online visit,
// replaces them. Online, every file comes from the network first, so that a
// server in development never hands out stale ones.
var version = 'refval-@VERSION@';
var files = @FILES@;

self.addEventListener('install', function (event) {
  self.skipWaiting();
  event.waitUntil(caches.open(version).then(function (cache) { return cache.addAll(files); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key != version && key.indexOf('refval-') == 0;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method != 'GET' || new URL(request.url).origin != location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(version).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }, function () {
    return caches.open(version).then(function (cache) {
      // The folder's own address is its page.
      return cache.match(request, {ignoreSearch: true}).then(function (kept) {
        return kept || (request.mode == 'navigate' ? cache.match('RefVal.html') : undefined);
      });
    }).then(function (kept) { return kept || Response.error(); });
  }));
});
