// The page's service worker: after one visit the page opens and works with
// the network gone. It is a guest on its site: its scope is the page's own
// address (app/web/page.js registers it so), it keeps only the build's
// files (put in by app/web/make-pages.mjs, the scripts and WebAssembly
// named with the build's version) and answers for nothing else, online or
// offline: every other request goes to the network as if it were not there.
// Online, its files come from the network first, asked again of the server
// (a server that sends no Cache-Control leaves old files fresh in the
// browser's cache for days), so that a new build copied over an old one
// shows on the next visit; offline, the build it installed with, whole.
var version = '@VERSION@';
var files = @FILES@;
var page = self.registration.scope;  // the page's own address
// Per site, not per page: the name keeps this page's caches apart from the
// site's own and from another copy's elsewhere on the site.
var prefix = 'RefVal ';
var name = prefix + version + ' ' + page;

// The address a file is kept under, for a request of this page's (the page
// itself with any query, as a link may give it), or null.
function kept(url) {
  url = new URL(url);
  url.hash = '';
  if (url.origin + url.pathname == page) return page;
  for (var i = 1; i < files.length; ++i) {
    if (url.href == new URL(files[i], location.href).href) return url.href;
  }
  return null;
}
// A file named with the build's version is that build's for good; others
// are asked again of the server.
function fresh(url) {
  return fetch(url, {cache: /[?&]v=/.test(url) ? 'default' : 'no-cache', credentials: 'same-origin'});
}

self.addEventListener('install', function (event) {
  self.skipWaiting();
  var addresses = [page].concat(files.slice(1).map(function (file) { return new URL(file, location.href).href; }));
  // Each file into the cache as it comes (a response whose body is not
  // read holds its connection, and the browser has but a few per site);
  // all of them, or none.
  event.waitUntil(caches.open(name).then(function (cache) {
    return Promise.all(addresses.map(function (url) {
      return fresh(url).then(function (response) {
        if (!response.ok) throw new Error(url + ': ' + response.status);
        if (url != page) return cache.put(url, response);
        // A page of another build (copied over while this one installs) is
        // not kept with this build's files: the next visit installs anew.
        return response.text().then(function (text) {
          if (text.indexOf('?v=' + version) < 0) throw new Error(url + ' is not of build ' + version);
          return cache.put(url, new Response(text, {headers: response.headers}));
        });
      });
    }));
  }).catch(function (error) {
    return caches.delete(name).then(function () { throw error; });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key != name && key.indexOf(prefix) == 0 && key.slice(-page.length - 1) == ' ' + page;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var address = request.method == 'GET' ? kept(request.url) : null;
  if (!address) return;
  event.respondWith(fresh(address == page ? request.url : address).catch(function () {
    return caches.open(name).then(function (cache) {
      return cache.match(address);
    }).then(function (response) { return response || Response.error(); });
  }));
});
