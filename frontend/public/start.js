// The page's start. The first screen is part of the page's markup, so the web view paints it
// as soon as the markup and the style sheet are in; the page's script is asked for only once
// that paint is done, since parsing and running it first would hold the paint back. With files
// to open at start nothing stands in for the script's first sheet (the shell's style sheet
// keeps the picture from being painted meanwhile), and the script is asked for at once, after
// the script font's faces, whose files are then fetched and decoded while the script loads.
(function () {
  var start = document.currentScript;
  var entry = start.getAttribute('data-entry');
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

  // The first family of a CSS font list, unquoted.
  function firstFamily(fontList) {
    return (fontList.split(',')[0] || '').trim().replace(/^(["'])(.*)\1$/, '$2');
  }

  // The regular and bold faces of the stored look's font (the default font when no readable
  // look is stored), as the page loads them before it draws a script.
  function loadScriptFont() {
    var font = start.getAttribute('data-script-font') || '';
    try {
      var look = JSON.parse(localStorage.getItem(start.getAttribute('data-look-key')) || 'null');
      if (look && typeof look.font === 'string' && look.font.trim() !== '') font = look.font;
    } catch (e) {
      // An unreadable look is the default look, for the page as for this.
    }
    var family = firstFamily(font);
    document.fonts.forEach(function (face) {
      if (firstFamily(face.family) !== family || face.style !== 'normal') return;
      if (['400', '700', 'normal', 'bold'].indexOf(face.weight) < 0) return;
      face.load().catch(function () {
        // The page falls back from a face that cannot be loaded when it draws the script.
      });
    });
  }

  var shell = window.__TESSALINE__;
  if (shell && shell.opensWaiting) {
    loadScriptFont();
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
