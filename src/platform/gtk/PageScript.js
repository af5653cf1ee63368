// Runs in every frame of every page before the page's own scripts, in the
// page's own script world.
//
// WebKit keeps window.status to itself, only lets script-opened windows
// close or resize themselves, and resizes the whole top-level window when
// it does; the top page's requests are taken here and handed to the host.
//
// Nothing here talks to the host directly. The top frame hands its
// requests, as events on its own document, to BridgeWorld.js, which the
// engine runs in a script world of its own and in the top frame only; the
// host's message handler exists in that world alone. A frame of another
// origin cannot reach the top document, so it cannot reach the host: the
// engine decides that, not this script.
(function () {
  var refusal = 'window.external is not available for this page';
  var define = function (name, value) {
    try { Object.defineProperty(window, name, {configurable: true, value: value}); } catch (e) {}
  };
  if (window !== window.top) {
    // A frame calls through its top page. The engine lets it reach that
    // page only when both are of one origin; every other frame gets the
    // refusal.
    var topExternal = function () {
      var external = null;
      try { external = window.top.external; } catch (e) {}
      if (!external || typeof external.QX2Command !== 'function') throw new Error(refusal);
      return external;
    };
    define('external', {
      QX2Command: function (value) { topExternal().QX2Command(value); },
      QX2GetValue: function (value) { return topExternal().QX2GetValue(value); }
    });
    return;
  }

  // Taken now, before a page script could replace them.
  var doc = document;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Custom = window.CustomEvent;
  var post = function (m) { dispatch.call(doc, new Custom('ambrelet-window', {detail: m})); };
  var answer = null;
  doc.addEventListener('ambrelet-answer', function (event) { answer = event.detail; }, true);

  // A page without a title is known by its address: the host hears it once
  // the page's own load handlers, which may still give it one, have run.
  window.addEventListener('load', function () {
    setTimeout(function () { if (!document.title) post({op: 'untitled'}); }, 0);
  });
  var status = '';
  try {
    Object.defineProperty(window, 'status', {
      configurable: true,
      get: function () { return status; },
      set: function (v) { status = String(v); post({op: 'status', text: status}); }
    });
  } catch (e) {}
  window.close = function () { post({op: 'close'}); };
  window.moveTo = function (x, y) { post({op: 'move', x: Math.round(x), y: Math.round(y)}); };
  window.moveBy = function (dx, dy) {
    post({op: 'move', x: Math.round(window.screenX + dx), y: Math.round(window.screenY + dy)});
  };
  window.resizeTo = function (w, h) { post({op: 'size', w: Math.round(w), h: Math.round(h)}); };
  window.resizeBy = function (dw, dh) {
    post({op: 'size', w: Math.round(window.innerWidth + dw), h: Math.round(window.innerHeight + dh)});
  };
  var open = window.open;
  window.open = function (url, name, features) {
    post({op: 'open', features: features === undefined || features === null ? '' : String(features)});
    return open.apply(window, arguments);
  };

  // window.external: the call goes to BridgeWorld.js and its answer comes
  // back before dispatchEvent returns.
  var call = function (kind, value) {
    var text = String(value);
    answer = null;
    dispatch.call(doc, new Custom('ambrelet-call', {detail: {kind: kind, text: text}}));
    var got = answer;
    answer = null;
    if (!got || !got.status || got.status === 403) throw new Error(refusal);
    if (got.status !== 200) throw new Error(got.text || refusal);
    return got.text;
  };
  define('external', {
    QX2Command: function (value) { call('command', value); },
    QX2GetValue: function (value) { return call('value', value); }
  });
})();
