// Runs in the top frame of every page before the page's own scripts.
//
// WebKit keeps window.status to itself, only lets script-opened windows
// close or resize themselves, and resizes the whole top-level window when
// it does; the page's requests are taken here and handed to the host.
//
// window.external: QX2Command and QX2GetValue are synchronous requests to
// the bridge endpoint (ambrelet-bridge:), answered on the application's
// user-interface thread. Before the page's scripts run, this script asks the
// endpoint for the secret of this page; the endpoint gives it out once per
// page, and only to a request that the engine marks as coming from the
// page's own origin. Frames never run this script and so never hold the
// secret; the endpoint also checks the page itself (see GtkBridgeEndpoint).
(function () {
  var post = function (m) {
    try { window.webkit.messageHandlers.ambrelet.postMessage(m); } catch (e) {}
  };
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

  // Taken now, before a page script could replace them.
  var Request = window.XMLHttpRequest;
  var openRequest = Request.prototype.open;
  var sendRequest = Request.prototype.send;
  var refusal = 'window.external is not available for this page';
  var ask = function (path) {
    var request = new Request();
    openRequest.call(request, 'GET', 'ambrelet-bridge://' + path, false);
    try { sendRequest.call(request); } catch (e) { return null; }
    return request;
  };
  var secret = '';
  var hello = function () {
    var answer = ask('hello/');
    secret = answer && answer.status === 200 ? answer.responseText : '';
  };
  hello();
  // A page restored from the back-forward cache is a new page to the
  // endpoint: it asks again.
  window.addEventListener('pageshow', function (event) { if (event.persisted) hello(); });
  var call = function (kind, value) {
    var text = String(value);
    var answer = ask(kind + '/' + (secret || '-') + '/?' + encodeURIComponent(text));
    if (!answer || answer.status === 0 || answer.status === 403) throw new Error(refusal);
    if (answer.status !== 200) throw new Error(answer.responseText || refusal);
    return answer.responseText;
  };
  try {
    Object.defineProperty(window, 'external', {
      configurable: true,
      value: {
        QX2Command: function (value) { call('command', value); },
        QX2GetValue: function (value) { return call('value', value); }
      }
    });
  } catch (e) {}
})();
