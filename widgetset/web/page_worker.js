// The page's service worker: keeps the files of one build of the page, each
// checked against its hash as it is fetched, and serves the page from them,
// so that it starts with no network. A new build's worker keeps its own
// files whole before it is installed, and takes over once no page of the
// old one is open, when it drops the old files: a page is never served
// files of two builds. A page is kept from its second visit on. Of the title bar's icons it keeps those the page has
// shown, one for each density of screen it was shown on, rather than fetch
// an icon no screen has asked for.
'use strict';
const FILES = @FILES@;
const ICONS = @ICONS@;
const KEPT = 'zhmi-@BUILD@';

function keep(cache, name, options) {
  return fetch(name, Object.assign({integrity: FILES[name]}, options)).then(answer => {
    if (!answer.ok) throw new Error(name + ': ' + answer.status);
    return cache.put(name, answer.clone()).then(() => answer);
  });
}

// Where the browser takes routes, it answers the files kept whole from the
// cache itself, not waiting for this worker to start: a return visit's html
// comes as soon as a first visit's.
function routes() {
  return Object.keys(FILES).filter(name => !ICONS.includes(name)).map(name => ({
    condition: {urlPattern: new URLPattern(name, registration.scope)}, source: {cacheName: KEPT}}));
}

addEventListener('install', event => {
  event.waitUntil(caches.open(KEPT).then(cache => Promise.all(Object.keys(FILES).map(name =>
    ICONS.includes(name) ? keep(cache, name, {cache: 'only-if-cached', mode: 'same-origin'}).catch(() => {})
                         : keep(cache, name, {cache: 'no-cache'}))))
    .then(() => event.addRoutes && event.addRoutes(routes()))
    .catch(error => caches.delete(KEPT).then(() => { throw error; })));
});

// A page keeps the worker it was loaded by, so that each file it asks for
// comes from the build its html came from: the worker takes no page over.
addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(names => Promise.all(
    names.filter(name => name.startsWith('zhmi-') && name !== KEPT).map(name => caches.delete(name)))));
});

addEventListener('fetch', event => {
  const url = new URL(event.request.url), scope = new URL(registration.scope);
  const name = url.pathname.slice(scope.pathname.length);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname) ||
      !Object.hasOwn(FILES, name)) return;
  event.respondWith(caches.open(KEPT).then(cache => cache.match(name).then(kept =>
    kept || (ICONS.includes(name) ? keep(cache, name, {}) : fetch(event.request)))));
});
