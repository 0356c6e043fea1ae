// Injected at document start into the app's main frame only, before the front end's own
// scripts. Defines the command channel `window.__TESSALINE__` (invoke, listen), the event
// dispatch the native side calls, and the page scripts of the dialog and opener facilities.
// The native side replaces the placeholders with the per-launch key, the app origin, and
// whether files were waiting to be opened when the window was made.
(function () {
  'use strict';
  var launchKey = '@LAUNCH_KEY@';
  var appOrigin = '@APP_ORIGIN@';
  var opensWaiting = @OPENS_WAITING@;
  if (window.top !== window || window.location.origin !== appOrigin) return;
  if (Object.prototype.hasOwnProperty.call(window, '__TESSALINE__')) return;

  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessaline;
  var listeners = new Map();

  function decodeBytes(text) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text).buffer;
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  }

  // Replies: "j" + JSON, "b" + base64 bytes (an ArrayBuffer for the page), "e" + error line.
  function decodeReply(reply) {
    if (typeof reply !== 'string' || reply.length === 0) throw 'malformed reply from the native side';
    var kind = reply.charAt(0);
    var body = reply.slice(1);
    if (kind === 'j') return JSON.parse(body);
    if (kind === 'b') return decodeBytes(body);
    throw body;
  }

  // The bytes of a Uint8Array, or of a non-empty array whose every element is an integer
  // 0..255, as a Uint8Array; null for anything else, which then travels as JSON.
  function byteArray(value) {
    if (value instanceof Uint8Array) return value;
    if (!Array.isArray(value) || value.length === 0) return null;
    var bytes = new Uint8Array(value.length);
    for (var i = 0; i < value.length; i++) {
      var v = value[i];
      if (typeof v !== 'number' || (v & 255) !== v) return null;
      bytes[i] = v;
    }
    return bytes;
  }

  function base64(bytes) {
    if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    return btoa(parts.join(''));
  }

  // The argument record as the native side reads it: its JSON text, or, when some of its
  // values are byte arrays, those as base64 ahead of the JSON of the rest, which is far
  // cheaper to make and to carry than a JSON array of numbers:
  //   "\u0001" + JSON array of the keys + "\n" + (base64 of each + "\n") + JSON of the rest.
  // JSON text never starts with "\u0001", so a record without bytes reads exactly as before.
  function argsText(args) {
    if (args === null || typeof args !== 'object' || Array.isArray(args) || typeof args.toJSON === 'function')
      return JSON.stringify(args);
    var keys = [];
    var packed = [];
    var rest = Object.create(null);  // so an own "__proto__" key stays a key
    Object.keys(args).forEach(function (key) {
      var bytes = byteArray(args[key]);
      if (bytes) {
        keys.push(key);
        packed.push(base64(bytes) + '\n');
      } else {
        rest[key] = args[key];
      }
    });
    if (keys.length === 0) return JSON.stringify(rest);
    return '\u0001' + JSON.stringify(keys) + '\n' + packed.join('') + JSON.stringify(rest);
  }

  function invoke(name, args) {
    if (!handler) return Promise.reject('the native command channel is not available');
    var text;
    try {
      text = argsText(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject('invalid args for command ' + String(name) + ': ' + String(e));
    }
    var message = { key: launchKey, name: String(name), args: text, origin: window.location.origin, top: window.top === window };
    return Promise.resolve(handler.postMessage(message)).then(decodeReply);
  }

  function listen(event, callback) {
    if (typeof callback !== 'function') throw new TypeError('listen(' + String(event) + '): handler is not a function');
    var name = String(event);
    var set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    var entry = { callback: callback };
    set.add(entry);
    return function unlisten() {
      set.delete(entry);
    };
  }

  // Called by the native side with the event name and its JSON payload. A failing handler
  // does not keep the others from their event.
  function dispatch(event, payload) {
    var set = listeners.get(String(event));
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.callback(payload);
      } catch (e) {
        setTimeout(function () {
          throw e;
        });
      }
    });
  }

  // Files waiting at start are taken as the page starts, while the front end's scripts are
  // still on their way; the front end picks the answer up once instead of asking itself. A
  // failed take is the front end's to see when it picks it up.
  var takenAtStart = opensWaiting ? invoke('take_pending_opens') : null;
  if (takenAtStart) takenAtStart.catch(function () {});
  function takeOpensAtStart() {
    var taken = takenAtStart;
    takenAtStart = null;
    return taken;
  }

  // The first of those files is read as soon as the take answers, unless it is a PDF (which
  // the front end reads as bytes): its text is then on its way while the front end's scripts
  // still load. The front end takes the reading once, and reads the file itself otherwise.
  var textReadAtStart = takenAtStart
    ? takenAtStart.then(
        function (paths) {
          var path = Array.isArray(paths) ? paths[0] : undefined;
          if (typeof path !== 'string' || /\.pdf$/i.test(path)) return null;
          var text = invoke('read_text_file', { path: path });
          text.catch(function () {});
          return { path: path, text: text };
        },
        function () {
          return null;
        },
      )
    : null;
  function takeTextReadAtStart() {
    var reading = textReadAtStart;
    textReadAtStart = null;
    return reading;
  }

  Object.defineProperty(window, '__TESSALINE__', {
    value: Object.freeze({
      invoke: invoke,
      listen: listen,
      opensWaiting: opensWaiting,
      takeOpensAtStart: takeOpensAtStart,
      takeTextReadAtStart: takeTextReadAtStart,
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
  Object.defineProperty(window, '__TESSALINE_DISPATCH__', { value: dispatch, writable: false, enumerable: false, configurable: false });

  // Dialog facility: alert is a native message box; confirm answers a promise of the choice.
  window.alert = function (message) {
    invoke('plugin:dialog|message', { message: String(message === undefined ? '' : message), kind: 'info', buttons: 'Ok' }).catch(
      function (e) {
        console.error('alert:', e);
      },
    );
  };
  window.confirm = function (message) {
    return invoke('plugin:dialog|message', { message: String(message === undefined ? '' : message), kind: 'info', buttons: 'OkCancel' });
  };

  // Opener facility: a primary-button click on a link opened in a new window (target _blank,
  // or Ctrl or Shift held) to an http, https, mailto or tel address goes to the system opener,
  // unless the page already handled the click or Meta or Alt is held. Listening on the window
  // in the bubbling phase lets the page's own handlers run first.
  var openable = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = typeof e.composedPath === 'function' ? e.composedPath() : [e.target];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && node.tagName && String(node.tagName).toUpperCase() === 'A' && node.href) {
        link = node;
        break;
      }
    }
    if (!link) return;
    if (!(link.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try {
      url = new URL(link.href, window.location.href);
    } catch (_) {
      return;
    }
    if (openable.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(function (err) {
      console.error('open link:', err);
    });
  });
})();
