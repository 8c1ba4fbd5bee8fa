// The start of the program's page, run before the program (Emscripten's
// --pre-js of RefVal.js, configured by app/CMakeLists.txt): the page's own
// stylesheet through the CSSOM, where the WebAssembly comes from, one
// visible sentence in the page's language wherever the program cannot
// start, and the service worker that keeps the page for offline use.
(function () {
  var running = false;

  function fail(sentence) {
    if (running) return;
    running = true;  // one sentence, the first cause
    var failure = document.getElementById('refval-failure');
    if (!failure) {
      failure = document.createElement('p');
      failure.id = 'refval-failure';
      failure.setAttribute('role', 'alert');
      document.body.prepend(failure);
    }
    failure.textContent = 'RefVal не может запуститься: ' + sentence;
    failure.hidden = false;
    var form = document.querySelector('.forms-form');
    if (form) {
      form.classList.remove('forms-prerendered');
      form.hidden = true;
    }
  }
  function failed(file) {
    fail('не удалось загрузить файл ' + file + '. Проверьте подключение к сети и обновите страницу.');
  }

  if (typeof WebAssembly != 'object') {
    fail('этот браузер не выполняет WebAssembly. Откройте страницу в современном браузере ' +
         '(Chrome, Edge, Firefox или Safari).');
    Module.noInitialRun = true;
    Module.instantiateWasm = function () { return {}; };
    return;
  }

  // Any error before the program has shown its form means it did not start.
  function crashed() {
    fail('при запуске произошла ошибка. Обновите страницу; если это повторится, ' +
         'откройте её в другом браузере.');
  }
  addEventListener('error', function (event) { if (!event.target.tagName) crashed(); });
  addEventListener('unhandledrejection', crashed);
  Module.onAbort = crashed;
  Module.postRun = [function () { running = true; }];

  function bytes(base64) {
    var text = atob(base64);
    var array = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) array[i] = text.charCodeAt(i);
    return array;
  }
  // The WebAssembly carried in the page (the one-file page); from a page
  // opened from the file system, where the browser fetches no file, in a
  // script of its own beside the page; else downloaded and compiled while
  // it downloads, or from its bytes where the server's type for it refuses
  // that.
  function compiled(file) {
    if (typeof refvalWasm == 'string') return WebAssembly.compile(bytes(refvalWasm));
    if (location.protocol == 'file:') {
      return new Promise(function (done, refused) {
        var script = document.createElement('script');
        script.src = file + '.js';
        script.onload = function () { done(WebAssembly.compile(bytes(refvalWasm))); };
        script.onerror = function () { refused(file + '.js'); };
        document.head.appendChild(script);
      });
    }
    return fetch(file).then(function (response) {
      if (!response.ok) throw file;
      var fromBytes = function () {
        return response.arrayBuffer().then(function (buffer) { return WebAssembly.compile(buffer); });
      };
      return WebAssembly.compileStreaming ?
        WebAssembly.compileStreaming(response.clone()).catch(fromBytes) : fromBytes();
    }, function () { throw file; });
  }
  Module.instantiateWasm = function (imports, done) {
    // Emscripten's name for the file beside this script.
    var file = wasmBinaryFile;
    compiled(file).then(function (module) {
      return WebAssembly.instantiate(module, imports);
    }, function (name) {
      failed(typeof name == 'string' ? name.split('/').pop() : file);
      return new Promise(function () {});
    }).then(function (instance) {
      // A strict policy refuses the page's inline <style>; the CSSOM is
      // allowed.
      if (document.adoptedStyleSheets && CSSStyleSheet.prototype.replaceSync) {
        var sheet = new CSSStyleSheet();
        sheet.replaceSync('@PAGE_CSS@');
        document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
      }
      done(instance);
    });
    return {};
  };

  // Kept for offline use where the page is served (not from the file system).
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    var register = function () {
      navigator.serviceWorker.register('RefVal.sw.js').catch(function () {});
    };
    if (document.readyState == 'complete') register(); else addEventListener('load', register);
  }
})();
