// The page's service worker: it keeps the page's files in a cache named by
// the build's version, so that after one visit the page loads and plays
// with no network. A new build is a new worker with a new cache; once it
// has its files, the caches of the builds before it are deleted.
'use strict';

var kVersion = '@VERSION@';
var kPrefix = 'braxomel-';
var kCache = kPrefix + kVersion;
// What the page loads, each by the name it asks for it by.
var kFiles = ['./', 'braxomel.js?v=' + kVersion, 'braxomel.wasm?v=' + kVersion,
	'manifest.webmanifest?v=' + kVersion, 'icon-192.png?v=' + kVersion, 'icon-512.png?v=' + kVersion];

self.addEventListener('install', function(event) {
	event.waitUntil(caches.open(kCache).then(function(cache) {
		// Past the browser's own cache: the files of this build, not one before it.
		return cache.addAll(kFiles.map(function(name) { return new Request(name, {cache: 'reload'}); }));
	}).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
	event.waitUntil(caches.keys().then(function(names) {
		return Promise.all(names.filter(function(name) {
			return name.indexOf(kPrefix) === 0 && name !== kCache;
		}).map(function(name) { return caches.delete(name); }));
	}).then(function() { return self.clients.claim(); }));
});

// The clips' muxer: not among the files a visit loads, so that a first
// visit costs what it did; kept once a clip has fetched it.
var kMuxer = 'mediabunny.js?v=' + kVersion;

// The page itself, whatever its address says after the "?", and its files
// come from the cache; the muxer too once it is there; anything else (a
// script beside the page) from the network, as without a worker.
self.addEventListener('fetch', function(event) {
	var request = event.request;
	if (request.method !== 'GET') return;
	var url = new URL(request.url);
	if (url.origin !== self.location.origin) return;
	var scope = new URL(self.registration.scope);
	var page = request.mode === 'navigate' && (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html');
	var name = url.pathname.slice(scope.pathname.length) + url.search;
	var muxer = name === kMuxer;
	if (!page && !muxer && kFiles.indexOf(name) < 0) return;
	event.respondWith(caches.open(kCache).then(function(cache) {
		return cache.match(page ? './' : request, {ignoreSearch: page}).then(function(kept) {
			if (kept || !muxer) return kept || fetch(request);
			return fetch(request).then(function(response) {
				if (response.ok) return cache.put(request, response.clone()).then(function() { return response; });
				return response;
			});
		});
	}));
});
