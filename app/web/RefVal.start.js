// The page's start script, put in by its inline script once the page has
// painted the form it already holds: it loads the program (its script
// element's data-program, RefVal.js with the build's version), or says why
// that cannot be loaded.
(function () {
  var start = document.currentScript;
  // Its scripts run: the sentence for a page whose scripts never run goes.
  var stopped = document.getElementById('refval-stopped');
  if (stopped) stopped.remove();

  function say(sentence) {
    var failure = document.getElementById('refval-failure');
    if (!failure.hidden) return;  // one sentence, the first cause
    failure.textContent = 'RefVal не может запуститься: ' + sentence;
    failure.hidden = false;
    var form = document.querySelector('.forms-form');
    form.classList.remove('forms-prerendered');
    form.hidden = true;
  }
  // The sentence for a file that did not come: `why` is 'network', or the
  // server's status for a file it has not got (0 where nothing tells).
  // The program's script asks it for its WebAssembly too.
  window.refvalNotLoaded = function (file, why) {
    if (why == 'network') {
      return 'не удалось загрузить файл ' + file + ': нет связи с сервером. Проверьте подключение к ' +
             'сети и обновите страницу.';
    }
    return 'нет файла ' + file + ' рядом со страницей' + (why ? ' (сервер ответил ' + why + ')' : '') +
           '. Скопируйте всю папку RefVal, а не одну страницу RefVal.html.';
  };
  // What became of the program's script: missing, refused for its type,
  // or the network.
  function failed(url) {
    var file = decodeURIComponent(new URL(url).pathname.split('/').pop());
    if (location.protocol == 'file:') return say(refvalNotLoaded(file, 0));
    fetch(url, {method: 'HEAD', cache: 'no-store'}).then(function (response) {
      if (!response.ok) return say(refvalNotLoaded(file, response.status));
      say('сервер отдаёт файл ' + file + ' с типом «' + response.headers.get('Content-Type') +
          '», а браузер выполняет скрипты только с типом JavaScript. Настройте на сервере тип ' +
          'text/javascript для файлов .js.');
    }, function () {
      say(refvalNotLoaded(file, 'network'));
    });
  }
  function load() {
    document.documentElement.classList.remove('refval-painting');
    var program = document.createElement('script');
    program.src = new URL(start.dataset.program, start.src).href;
    program.onerror = function () { failed(program.src); };
    document.body.appendChild(program);
  }
  load();
})();
