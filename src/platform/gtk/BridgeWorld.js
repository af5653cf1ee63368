// Runs in the top frame of every page, in the script world "ambrelet" that
// page scripts cannot enter; the host's message handler exists there only.
// It carries the top page's requests (events from PageScript.js on the top
// document) to the host.
//
// window.external's calls are synchronous requests to the bridge endpoint
// (ambrelet-bridge:), answered on the application's user-interface thread.
// Requests made from this world are not subject to the page's
// Content-Security-Policy. Before the page's scripts run, this script asks
// the endpoint for the secret of this page; the endpoint gives it out once
// per page, and only to a request that the engine marks as coming from the
// page's own origin. Page scripts never see the secret.
(function () {
  var handler = window.webkit.messageHandlers.ambrelet;
  var post = function (m) {
    try { handler.postMessage(m); } catch (e) {}
  };
  var ask = function (path) {
    var request = new XMLHttpRequest();
    request.open('GET', 'ambrelet-bridge://' + path, false);
    try { request.send(); } catch (e) { return null; }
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

  document.addEventListener('ambrelet-window', function (event) {
    var m = event.detail;
    if (m && typeof m === 'object' && typeof m.op === 'string') post(m);
  }, true);
  document.addEventListener('ambrelet-call', function (event) {
    var d = event.detail || {};
    var kind = d.kind === 'value' ? 'value' : 'command';
    var answer = ask(kind + '/' + (secret || '-') + '/?' + encodeURIComponent(String(d.text)));
    var result = answer ? {status: answer.status, text: answer.responseText} : {status: 0, text: ''};
    if (!answer && kind === 'command') {
      // The engine allows no synchronous request while the page is being
      // left (beforeunload, pagehide, unload): the command goes as a
      // message instead, with this page's secret, and runs before the next
      // page commits. It cannot answer, and a command answers nothing.
      post({op: 'command', secret: secret, text: String(d.text)});
      result = {status: 200, text: ''};
    }
    document.dispatchEvent(new CustomEvent('ambrelet-answer', {detail: result}));
  }, true);
})();
