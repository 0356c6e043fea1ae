// The page's start. The first screen is part of the page's markup, so the web view paints it
// as soon as the markup and the style sheet are in; the page's script is asked for only once
// that paint is done, since parsing and running it first would hold the paint back. With files
// to open at start nothing stands in for the script's first sheet (the shell's style sheet
// keeps the picture from being painted meanwhile), and the script is asked for at once.
(function () {
  var entry = document.currentScript.getAttribute('data-entry');
  var asked = false;
  function load() {
    if (asked) return;
    asked = true;
    var script = document.createElement('script');
    script.type = 'module';
    script.crossOrigin = '';
    script.src = entry;
    document.head.appendChild(script);
  }
  var shell = window.__TESSALINE__;
  if (shell && shell.opensWaiting) {
    load();
    return;
  }
  // A window that is not shown gets no frames: the script comes all the same.
  setTimeout(load, 200);
  requestAnimationFrame(function () {
    // A message is taken after the frame's painting.
    var channel = new MessageChannel();
    channel.port1.onmessage = load;
    channel.port2.postMessage(0);
  });
})();
