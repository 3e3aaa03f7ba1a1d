// The page's one inline script: the program's script is asked for once the
// browser has shown the window written into the html, so that nothing of the
// program is fetched or run while that first frame is drawn. A task after a
// frame's may run before that frame is on the screen, so the loader waits for
// the browser's report of the first paint, and only an engine without paint
// timing starts in the task after the first frame's. A hidden page is drawn
// only once shown, and its paint need not be reported: it starts at once, so
// does a page hidden before its paint. The script and its wasm are named by
// their hashes, so that the page runs only with the files of its own build.
// The service worker that keeps them is registered once the script has run.
// A click on a button of the window written into the html, by the mouse or
// by a key, is held from the first paint on, for the program's page script
// to give to the program's window once it takes the stand-in's place.
(function() {
  var started = false, standIn = document.getElementById('zhmi-standin');
  function hold(event) {
    var button = event.target.closest('button');
    if (button) self.zhmiHeld.clicks.push(Array.prototype.indexOf.call(standIn.querySelectorAll('button'), button));
  }
  self.zhmiHeld = {clicks: [], end: function() { if (standIn) standIn.removeEventListener('click', hold); }};
  if (standIn) standIn.addEventListener('click', hold);
  function start() {
    if (started) return;
    started = true;
    var script = document.createElement('script');
    script.src = '@SCRIPT@';
    script.integrity = '@SCRIPT_HASH@';
    script.dataset.wasm = '@WASM_HASH@';
    if ('serviceWorker' in navigator) {
      script.onload = function() { navigator.serviceWorker.register('@WORKER@'); };
    }
    document.body.appendChild(script);
  }
  var timed = self.PerformanceObserver && PerformanceObserver.supportedEntryTypes || [];
  if (timed.indexOf('paint') < 0) {
    requestAnimationFrame(function() { setTimeout(start); });
    return;
  }
  new PerformanceObserver(function(list, observer) { observer.disconnect(); start(); })
    .observe({type: 'paint', buffered: true});
  if (document.hidden) start();
  else document.addEventListener('visibilitychange', start, {once: true});
})();
