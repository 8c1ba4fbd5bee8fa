// The page's first script, small and asynchronous, so that it holds back
// neither the page's parsing nor its first paint: once the page has painted
// the form it already holds, it loads the program (its script element's
// data-program, RefVal.js), or says so where that cannot be loaded.
(function () {
  var start = document.currentScript;
  function load() {
    var program = document.createElement('script');
    program.src = new URL(start.dataset.program, start.src).href;
    program.onerror = function () {
      var failure = document.getElementById('refval-failure');
      failure.textContent = failure.dataset.script;
      failure.hidden = false;
      var form = document.querySelector('.forms-form');
      form.classList.remove('forms-prerendered');
      form.hidden = true;
    };
    document.body.appendChild(program);
  }
  // A press before the program runs: kept, for it to press (forms.js).
  document.addEventListener('click', function (e) {
    var b = e.target.closest && e.target.closest('.forms-prerendered button');
    if (b) b.dataset.formsPressed = '';
  }, true);
  // A page opened in the background paints nothing till it is shown.
  if (document.visibilityState == 'hidden') {
    load();
  } else {
    requestAnimationFrame(function () { setTimeout(load, 0); });
  }
})();
