// The web backend's side in the page: the browser's own elements for the
// form library's windows, controls and error box. Called from
// forms/web/WebPlatform.cpp; it calls back the functions that file exports
// (_forms_web_*). Elements are known to C++ by number.
mergeInto(LibraryManager.library, {
  $formsWeb__deps: ['malloc', 'free'],
  $formsWeb__postset:
    // The script's own name, as loaded: the program's name on a page.
    'formsWeb.scriptName = (typeof document != "undefined" && document.currentScript) ?' +
    ' decodeURIComponent(new URL(document.currentScript.src).pathname.split("/").pop()) : "";',
  $formsWeb: {
    scriptName: '',
    elements: [null],
    measured: {},         // texts measured, by font and text
    pointerOn: null,      // the element a pointer went down on, till its focus
    activeOnBlur: null,   // the focused element when the page lost the focus
    add: function (element) {
      formsWeb.elements.push(element);
      return formsWeb.elements.length - 1;
    },
    text: function (pointer, length) {
      return UTF8ToString(pointer, length);
    },
    // A string handed to C++, which frees it.
    toC: function (string) {
      var size = lengthBytesUTF8(string) + 1;
      var pointer = _malloc(size);
      stringToUTF8(string, pointer, size);
      return pointer;
    },
    started: false,
    start: function () {
      if (formsWeb.started) return;
      formsWeb.started = true;
      // How a control comes to have the focus: by a pointer, by coming back
      // to the page, or else by the keyboard.
      document.addEventListener('pointerdown', function (event) {
        formsWeb.pointerOn = event.target;
      }, true);
      window.addEventListener('blur', function () {
        formsWeb.activeOnBlur = document.activeElement;
      });
      var style = document.createElement('style');
      style.textContent =
        '.forms-form{position:relative;background:ButtonFace;color:CanvasText;overflow:hidden}' +
        '.forms-form>*{position:absolute;box-sizing:border-box;margin:0;font:inherit}' +
        '.forms-form>label{white-space:pre;line-height:normal;padding:0}' +
        '.forms-form>input{background:Field;color:FieldText;padding:0 2px}' +
        '.forms-form>button{padding:0}' +
        '.forms-box{font:inherit;max-width:90vw;padding:12px 16px;color:CanvasText;background:Canvas}' +
        '.forms-box h2{font-size:1.1em;margin:0 0 10px}' +
        '.forms-box .forms-body{display:flex;gap:12px;align-items:flex-start}' +
        '.forms-box p{margin:0;white-space:pre-wrap;overflow-wrap:anywhere;max-height:70vh;overflow:auto}' +
        '.forms-box .forms-buttons{text-align:right;margin-top:12px}' +
        '.forms-box button{min-width:75px}';
      document.head.appendChild(style);
    },
  },

  forms_web_script_name__deps: ['$formsWeb'],
  forms_web_script_name: function () {
    return formsWeb.toC(formsWeb.scriptName);
  },

  forms_web_create_form__deps: ['$formsWeb'],
  forms_web_create_form: function () {
    formsWeb.start();
    var form = document.createElement('div');
    form.className = 'forms-form';
    form.hidden = true;
    document.body.appendChild(form);
    // What screen readers are told after a click (forms_web_announce): a
    // polite live region beside the form, there from the start as a live
    // region must be to be heard, taking no room and showing nothing.
    var status = document.createElement('div');
    status.setAttribute('role', 'status');
    status.setAttribute('aria-live', 'polite');
    status.className = 'forms-announced';
    status.style.cssText = 'position:absolute;width:1px;height:1px;margin:-1px;padding:0;' +
                           'border:0;overflow:hidden;clip-path:inset(50%);white-space:nowrap';
    form.after(status);
    form.formsStatus = status;
    // Told once: the next key or click makes it old news, so that nothing
    // tells it again (the page coming back from a modal box would).
    form.formsQuiet = function () { status.replaceChildren(); };
    document.addEventListener('keydown', form.formsQuiet, true);
    document.addEventListener('pointerdown', form.formsQuiet, true);
    return formsWeb.add(form);
  },

  forms_web_announce__deps: ['$formsWeb'],
  forms_web_announce: function (formId, text, length) {
    // A new text each time: the same result again is news again.
    formsWeb.elements[formId].formsStatus.replaceChildren(
      document.createTextNode(formsWeb.text(text, length)));
  },

  forms_web_create_control__deps: ['$formsWeb'],
  forms_web_create_control: function (formId, kind) {
    var element;
    if (kind == 0) {
      element = document.createElement('label');
    } else if (kind == 1) {
      element = document.createElement('input');
      element.type = 'text';
      element.autocomplete = 'off';
      element.spellcheck = false;
    } else {
      element = document.createElement('button');
      element.type = 'button';
    }
    var id = formsWeb.add(element);
    element.id = 'forms-' + id;
    if (kind == 1) {
      element.addEventListener('focus', function () {
        // 0: the keyboard, 1: a pointer, 2: coming back to the page.
        var cause = formsWeb.pointerOn === element ? 1
                  : formsWeb.activeOnBlur === element ? 2 : 0;
        formsWeb.pointerOn = null;
        formsWeb.activeOnBlur = null;
        _forms_web_focused(id, cause);
      });
    }
    if (kind == 2) {
      element.addEventListener('click', function () { _forms_web_clicked(id); });
    }
    formsWeb.elements[formId].appendChild(element);
    return id;
  },

  forms_web_destroy__deps: ['$formsWeb'],
  forms_web_destroy: function (id) {
    var element = formsWeb.elements[id];
    if (element) element.remove();
    if (element && element.formsStatus) {
      element.formsStatus.remove();
      document.removeEventListener('keydown', element.formsQuiet, true);
      document.removeEventListener('pointerdown', element.formsQuiet, true);
    }
    formsWeb.elements[id] = null;
  },

  forms_web_set_name__deps: ['$formsWeb'],
  forms_web_set_name: function (id, name, length) {
    formsWeb.elements[id].dataset.name = formsWeb.text(name, length);
  },

  forms_web_set_text__deps: ['$formsWeb'],
  forms_web_set_text: function (id, text, length) {
    var element = formsWeb.elements[id];
    var value = formsWeb.text(text, length);
    if (element.tagName == 'INPUT') element.value = value; else element.textContent = value;
  },

  forms_web_text__deps: ['$formsWeb'],
  forms_web_text: function (id) {
    var element = formsWeb.elements[id];
    return formsWeb.toC(element.tagName == 'INPUT' ? element.value : element.textContent);
  },

  forms_web_set_bounds__deps: ['$formsWeb'],
  forms_web_set_bounds: function (id, left, top, width, height) {
    var style = formsWeb.elements[id].style;
    style.left = left + 'px';
    style.top = top + 'px';
    style.width = width + 'px';
    style.height = height + 'px';
  },

  forms_web_focus__deps: ['$formsWeb'],
  forms_web_focus: function (id) {
    formsWeb.elements[id].focus({preventScroll: true});
  },

  forms_web_has_focus__deps: ['$formsWeb'],
  forms_web_has_focus: function (id) {
    return document.activeElement === formsWeb.elements[id] ? 1 : 0;
  },

  forms_web_select_all__deps: ['$formsWeb'],
  forms_web_select_all: function (id) {
    var element = formsWeb.elements[id];
    if (element.tagName == 'INPUT') element.select();
  },

  forms_web_press__deps: ['$formsWeb'],
  forms_web_press: function (id) {
    formsWeb.elements[id].click();
  },

  forms_web_label_for__deps: ['$formsWeb'],
  forms_web_label_for: function (labelId, namedId) {
    var label = formsWeb.elements[labelId];
    label.htmlFor = namedId ? formsWeb.elements[namedId].id : '';
  },

  forms_web_set_font__deps: ['$formsWeb'],
  forms_web_set_font: function (formId, name, length, pixels) {
    var style = formsWeb.elements[formId].style;
    style.fontFamily = '"' + formsWeb.text(name, length) + '", sans-serif';
    style.fontSize = pixels + 'px';
    style.fontWeight = 'normal';
    style.fontStyle = 'normal';
  },

  // The width of a text in the form's font, and the font's text height (its
  // ascent and descent), as the page lays them out.
  forms_web_measure__deps: ['$formsWeb'],
  forms_web_measure: function (formId, text, length, size) {
    var form = formsWeb.elements[formId];
    var value = formsWeb.text(text, length);
    // Each measurement lays the page out: one of each text in each font.
    var key = form.style.fontFamily + '\n' + form.style.fontSize + '\n' + value;
    var known = formsWeb.measured[key];
    if (known) {
      HEAP32[size >> 2] = known[0];
      HEAP32[(size >> 2) + 1] = known[1];
      return;
    }
    // Measured beside the form, in its font: the form may still be hidden.
    var probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;white-space:pre;' +
                          'line-height:normal;font-weight:normal;font-style:normal';
    probe.style.fontFamily = form.style.fontFamily;
    probe.style.fontSize = form.style.fontSize;
    // An empty text has no height on a page: the font's is a letter's.
    probe.textContent = value || 'x';
    document.body.appendChild(probe);
    var bounds = probe.getBoundingClientRect();
    probe.remove();
    known = formsWeb.measured[key] = [value ? Math.ceil(bounds.width) : 0, Math.round(bounds.height)];
    HEAP32[size >> 2] = known[0];
    HEAP32[(size >> 2) + 1] = known[1];
  },

  forms_web_set_caption__deps: ['$formsWeb'],
  forms_web_set_caption: function (formId, text, length) {
    var caption = formsWeb.text(text, length);
    formsWeb.elements[formId].setAttribute('aria-label', caption);
    document.title = caption;
  },

  forms_web_caption: function () {
    return formsWeb.toC(document.title);
  },

  forms_web_set_size__deps: ['$formsWeb'],
  forms_web_set_size: function (formId, width, height) {
    var style = formsWeb.elements[formId].style;
    style.width = width + 'px';
    style.height = height + 'px';
  },

  // The keyboard and screen readers go through the controls in the order
  // of the page.
  forms_web_set_order__deps: ['$formsWeb'],
  forms_web_set_order: function (formId, ids, count) {
    var form = formsWeb.elements[formId];
    for (var i = 0; i < count; ++i) form.appendChild(formsWeb.elements[HEAP32[(ids >> 2) + i]]);
  },

  forms_web_set_visible__deps: ['$formsWeb'],
  forms_web_set_visible: function (formId, visible) {
    formsWeb.elements[formId].hidden = !visible;
  },

  forms_web_visible__deps: ['$formsWeb'],
  forms_web_visible: function (formId) {
    return formsWeb.elements[formId].hidden ? 0 : 1;
  },

  // The error box: a modal dialog, its title its heading, the stop sign,
  // the text, one OK button with the focus. OK, Enter and Escape close it;
  // the page behind it is inert; the focus goes back where it was.
  forms_web_show_box__deps: ['$formsWeb'],
  forms_web_show_box: function (boxId, caption, captionLength, text, textLength) {
    formsWeb.start();
    var returnTo = document.activeElement;
    var box = document.createElement('dialog');
    box.className = 'forms-box';
    box.setAttribute('role', 'alertdialog');
    var heading = document.createElement('h2');
    heading.id = 'forms-box-title-' + boxId;
    heading.textContent = formsWeb.text(caption, captionLength);
    var body = document.createElement('div');
    body.className = 'forms-body';
    body.innerHTML = '<svg width="32" height="32" viewBox="0 0 32 32" aria-hidden="true">' +
      '<circle cx="16" cy="16" r="15" fill="#d32f2f"/>' +
      '<path d="M10 10l12 12M22 10L10 22" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/>' +
      '</svg>';
    var message = document.createElement('p');
    message.id = 'forms-box-text-' + boxId;
    message.textContent = formsWeb.text(text, textLength);
    body.appendChild(message);
    var buttons = document.createElement('div');
    buttons.className = 'forms-buttons';
    var ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    ok.autofocus = true;
    buttons.appendChild(ok);
    box.setAttribute('aria-labelledby', heading.id);
    box.setAttribute('aria-describedby', message.id);
    box.append(heading, body, buttons);
    var form = document.querySelector('.forms-form:not([hidden])');
    box.style.fontFamily = form ? form.style.fontFamily : '';
    box.style.fontSize = form ? form.style.fontSize : '';
    ok.addEventListener('click', function () { box.close(); });
    box.addEventListener('keydown', function (event) {
      if ((event.ctrlKey || event.metaKey) && !event.altKey &&
          (event.key == 'c' || event.key == 'C' || event.key == 'Insert')) {
        event.preventDefault();
        var label = formsWeb.toC(ok.textContent);
        _forms_web_box_copy(boxId, label);
        _free(label);
      } else if (event.key == 'Enter' && event.target !== ok) {
        event.preventDefault();
        box.close();
      }
    });
    // A press on the backdrop keeps the focus on OK.
    box.addEventListener('mousedown', function (event) {
      if (event.target === box) event.preventDefault();
    });
    box.addEventListener('close', function () {
      box.remove();
      if (returnTo && returnTo.isConnected) {
        formsWeb.activeOnBlur = returnTo;  // given back: not reached anew
        returnTo.focus({preventScroll: true});
      }
      _forms_web_box_closed(boxId);
    });
    document.body.appendChild(box);
    box.showModal();
    ok.focus();
  },

  forms_web_copy__deps: ['$formsWeb'],
  forms_web_copy: function (text, length) {
    var value = formsWeb.text(text, length);
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(value).catch(function () {});
      return;
    }
    var area = document.createElement('textarea');
    area.value = value;
    document.body.appendChild(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  },

  // The loop of a page goes on after main returns; its end is told later.
  forms_web_quit_later: function () {
    setTimeout(function () { _forms_web_loop_ended(); }, 0);
  },
});
