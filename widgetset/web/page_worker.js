// The page's service worker: keeps the files of one build of the page, each
// checked against its hash as it is fetched, and serves the page from them,
// so that it starts with no network. A new build's worker keeps its own
// files whole before it is installed, and takes over once no page of the
// old one is open, when it drops the old files: a page is never served
// files of two builds.
'use strict';
const FILES = @FILES@;
const KEPT = 'zhmi-@BUILD@';

addEventListener('install', event => {
  event.waitUntil(caches.open(KEPT).then(cache => Promise.all(Object.entries(FILES).map(([name, hash]) =>
    fetch(name, {cache: 'no-cache', integrity: hash}).then(answer => {
      if (!answer.ok) throw new Error(name + ': ' + answer.status);
      return cache.put(name, answer);
    })))).catch(error => caches.delete(KEPT).then(() => { throw error; })));
});

addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(names => Promise.all(
    names.filter(name => name.startsWith('zhmi-') && name !== KEPT).map(name => caches.delete(name))))
    .then(() => clients.claim()));
});

addEventListener('fetch', event => {
  const url = new URL(event.request.url), scope = new URL(registration.scope);
  const name = url.pathname.slice(scope.pathname.length);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname) ||
      !Object.hasOwn(FILES, name)) return;
  event.respondWith(caches.open(KEPT).then(cache => cache.match(name)).then(kept => kept || fetch(event.request)));
});
