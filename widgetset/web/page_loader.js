// The page's one inline script: the program's script is loaded once the
// window written into the html has been painted (in the task after the first
// frame's), so that nothing of the program comes before that frame; the
// script and its wasm are named by their hashes, so that the page runs only
// with the files of its own build. The service worker that keeps them is
// registered once the script has run.
requestAnimationFrame(function() {
  setTimeout(function() {
    var script = document.createElement('script');
    script.src = '@SCRIPT@';
    script.integrity = '@SCRIPT_HASH@';
    script.dataset.wasm = '@WASM_HASH@';
    if ('serviceWorker' in navigator) {
      script.onload = function() { navigator.serviceWorker.register('@WORKER@'); };
    }
    document.body.appendChild(script);
  });
});
