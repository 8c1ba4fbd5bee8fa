// The start of the program's page, run before the program (Emscripten's
// --pre-js of RefVal.js, configured by app/CMakeLists.txt): the page's own
// stylesheet through the CSSOM, where the WebAssembly comes from, one
// visible sentence in the page's language wherever the program cannot
// start, and the service worker that keeps the page for offline use.
(function () {
  var running = false;

  // The sentence for a page whose scripts never run, once they do (the
  // page's inline script, which runs first, has marked the page scripted).
  function scriptsRun() {
    var stopped = document.getElementById('refval-stopped');
    if (stopped) stopped.remove();
    document.documentElement.classList.remove('refval-painting');
  }
  scriptsRun();

  function fail(sentence) {
    if (running) return;
    running = true;  // one sentence, the first cause
    var failure = document.getElementById('refval-failure');
    if (failure && !failure.hidden) return;  // said already (by the start script)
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
  // Why a file did not come: `why` is 'network', 'damaged' or else the
  // server's status for a file it has not got (0 where nothing tells). The
  // start script (RefVal.start.js) has the sentences for a file that did not
  // come; only the folder's page fetches files, and it has one.
  function failed(file, why) {
    if (why == 'damaged') {
      fail('файл ' + file + ' повреждён: в нём нет программы WebAssembly. Скопируйте его заново из ' +
           'папки RefVal.');
    } else {
      fail(typeof refvalNotLoaded == 'function' ? refvalNotLoaded(file, why) :
           'не удалось загрузить файл ' + file + '.');
    }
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
  // The build's version, as the page named this script (RefVal.js?v=...),
  // names its WebAssembly too: never a file of another build from a cache.
  var program = document.currentScript && document.currentScript.src;
  var version = program ? new URL(program).search : '';
  // Held in a sandboxed frame, the page has no origin of its own: a server
  // answers it only scripts, as to a page from the file system.
  var fetchesNothing = location.protocol == 'file:' || self.origin == 'null';

  // The WebAssembly carried in the page (the one-file page); from a page
  // opened from the file system, where the browser fetches no file, in a
  // script of its own beside the page; else downloaded and compiled while
  // it downloads, or from its bytes where the server's type for it refuses
  // that.
  function compiled(file) {
    var damaged = function () { throw {file: file, why: 'damaged'}; };
    if (typeof refvalWasm == 'string') return WebAssembly.compile(bytes(refvalWasm)).catch(damaged);
    if (fetchesNothing) {
      return new Promise(function (done, refused) {
        var script = document.createElement('script');
        script.src = file + '.js' + version;
        script.onload = function () { done(WebAssembly.compile(bytes(refvalWasm)).catch(damaged)); };
        script.onerror = function () { refused({file: file + '.js', why: 0}); };
        document.head.appendChild(script);
      });
    }
    return fetch(file + version).then(function (response) {
      if (!response.ok) throw {file: file, why: response.status};
      var fromBytes = function () {
        return response.arrayBuffer().then(function (buffer) { return WebAssembly.compile(buffer); })
          .catch(damaged);
      };
      return WebAssembly.compileStreaming ?
        WebAssembly.compileStreaming(response.clone()).catch(fromBytes) : fromBytes();
    }, function () { throw {file: file, why: 'network'}; });
  }
  Module.instantiateWasm = function (imports, done) {
    // Emscripten's name for the file beside this script.
    var file = wasmBinaryFile;
    compiled(file).then(function (module) {
      return WebAssembly.instantiate(module, imports);
    }, function (reason) {
      failed((reason.file || file).split('/').pop(), reason.why);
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

  // Kept for offline use where the folder's page is served (not from the
  // file system, nor the one-file page, which has no worker beside it). The
  // worker's scope is the page's own address, so that at a site's root it
  // answers for this page alone; a page reached as its folder's index
  // (.../) would give it the whole folder, and goes without. A worker of an
  // older build, which took the whole folder, gives it back. Where the page
  // may have no worker (a sandboxed frame throws at the mere question), it
  // goes without.
  function keep() {
    try {
      var page = location.pathname.split('/').pop();
      var workers = navigator.serviceWorker;
      if (!page || !workers) return;
      var script = new URL('RefVal.sw.js', location.href).href;
      var scope = new URL(page, location.href).href;
      workers.register(script, {scope: scope}).catch(function () {});
      workers.getRegistrations().then(function (registrations) {
        registrations.forEach(function (registration) {
          var worker = registration.active || registration.waiting || registration.installing;
          if (worker && worker.scriptURL == script && registration.scope != scope &&
              /\/$/.test(registration.scope)) {
            registration.unregister();
          }
        });
      }).catch(function () {});
    } catch (error) {
    }
  }
  if (typeof refvalWasm != 'string' && /^https?:$/.test(location.protocol) && !fetchesNothing) {
    if (document.readyState == 'complete') keep(); else addEventListener('load', keep);
  }
})();
