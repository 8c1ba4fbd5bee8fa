// The web backend's side in the page: the browser's own elements for the
// form library's windows, controls and error box. Called from
// forms/web/WebPlatform.cpp; it calls back the functions that file exports
// (_forms_web_*). Elements are known to C++ by number; texts cross as UTF-8
// of a given length, so that a NUL crosses too.
//
// Done here, of its own: taking over a form the page already shows, the
// form's unit (forms.css), U+FFFD for a lone surrogate, the error box's
// keys and focus, the clipboard. Told to C++: a button's click, and a
// field's focus with its cause (keyboard, pointer, coming back to the page);
// never a window's close, activation or density (see WebPlatform.cpp).
mergeInto(LibraryManager.library, {
  $formsWeb__deps: ['malloc', 'free', '$formsWebCss'],
  $formsWeb__postset:
    // The program's name on a page: its script's file name as loaded, or
    // the page's own where the script is carried inside it.
    'formsWeb.scriptName = typeof document == "undefined" ? "" : decodeURIComponent(' +
    'new URL(document.currentScript && document.currentScript.src || location.href)' +
    '.pathname.split("/").pop());',
  $formsWeb: {
    scriptName: '',
    elements: [null],
    causes: null,         // the focus causes, as C++ numbers them
    firstText: null,      // taken-over fields that keep what the user typed
    probe: null,          // a hidden span: the font size the page really gives
    canvas: null,         // measures texts without laying the page out
    pointerOn: null,      // the element a pointer went down on, till its focus
    activeOnBlur: null,   // the focused element when the page lost the focus
    add: function (element) {
      formsWeb.elements.push(element);
      return formsWeb.elements.length - 1;
    },
    text: function (pointer, length) {
      return new TextDecoder().decode(HEAPU8.subarray(pointer, pointer + length));
    },
    // A lone surrogate has no UTF-8: it becomes U+FFFD, as TextEncoder
    // makes it, in the field too, so that the field, the program and the
    // box show the same character.
    wellFormed: function (string) {
      return string.replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g, function (c) {
        return c.length == 2 ? c : '\uFFFD';
      });
    },
    // A string handed to C++, which frees it; its length in bytes goes to
    // `lengthPointer` where one is given.
    toC: function (string, lengthPointer) {
      var bytes = new TextEncoder().encode(string);
      var pointer = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, pointer);
      HEAPU8[pointer + bytes.length] = 0;
      if (lengthPointer) HEAPU32[lengthPointer >> 2] = bytes.length;
      return pointer;
    },
    // A font family as a CSS string, whatever characters its name holds.
    cssString: function (string) {
      return '"' + string.replace(/[\\"]/g, '\\$&').replace(/[\0-\x1f\x7f]/g, function (c) {
        return '\\' + c.charCodeAt(0).toString(16) + ' ';
      }) + '"';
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
      // Through the CSSOM: a strict policy refuses a <style> element.
      if (document.adoptedStyleSheets && CSSStyleSheet.prototype.replaceSync) {
        var sheet = new CSSStyleSheet();
        sheet.replaceSync(formsWebCss);
        document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
      } else {
        var style = document.createElement('style');
        style.textContent = formsWebCss;
        document.head.appendChild(style);
      }
      formsWeb.probe = document.createElement('span');
      formsWeb.probe.setAttribute('aria-hidden', 'true');
      formsWeb.probe.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;' +
        'white-space:pre;line-height:normal;font-weight:normal;font-style:normal';
      document.body.appendChild(formsWeb.probe);
      formsWeb.canvas = document.createElement('canvas').getContext('2d');
    },
    // A length of a form, in the form's own unit (forms.css).
    length: function (value) {
      return 'calc(' + value + ' * var(--forms-unit, 1px))';
    },
  },

  forms_web_start__deps: ['$formsWeb'],
  forms_web_start: function (keyboard, mouse, activation) {
    formsWeb.causes = {keyboard: keyboard, mouse: mouse, activation: activation};
  },

  forms_web_script_name__deps: ['$formsWeb'],
  forms_web_script_name: function (length) {
    return formsWeb.toC(formsWeb.scriptName, length);
  },

  // The page's counterpart of the screen's density: the browser's default
  // font size (the user's choice of text size) over the usual 16 pixels.
  forms_web_pixels_per_inch: function () {
    return Math.round(96 * parseFloat(getComputedStyle(document.documentElement).fontSize) / 16);
  },

  // A form the page already shows (made from the same layout, see
  // app/web/PageMarkup.cpp) is taken over as it is, with what the user has
  // typed into it; else a new one.
  forms_web_create_form__deps: ['$formsWeb'],
  forms_web_create_form: function () {
    formsWeb.start();
    var form = document.querySelector('.forms-prerendered');
    if (form && formsWeb.elements.indexOf(form) < 0) {
      // Shown as the page shows it till the library shows it: hidden, a
      // focused field would lose the focus the user gave it.
      formsWeb.firstText = new Set();
      // The first field focused by the page but not selected (the page's
      // script was refused): the library gives the first focus, which
      // selects. A field the user clicked into keeps the focus and caret.
      var active = document.activeElement;
      if (form.contains(active) && active.autofocus && active.value === active.defaultValue &&
          active.selectionStart === active.selectionEnd) {
        active.blur();
      }
    } else {
      form = document.createElement('div');
      form.className = 'forms-form';
      form.hidden = true;
      document.body.appendChild(form);
    }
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
    // The form library makes the same result again a new text (a screen
    // reader drops a live region's text equal to the last one it was told).
    var form = formsWeb.elements[formId];
    form.formsStatus.replaceChildren(document.createTextNode(formsWeb.text(text, length)));
  },

  forms_web_create_control__deps: ['$formsWeb'],
  forms_web_create_control: function (formId, tagPointer, tagLength) {
    var form = formsWeb.elements[formId];
    var tag = formsWeb.text(tagPointer, tagLength).toUpperCase();
    var element = null;
    for (var child = form.firstElementChild; child && !element; child = child.nextElementSibling) {
      if (child.tagName == tag && formsWeb.elements.indexOf(child) < 0) element = child;
    }
    if (element) {
      if (tag == 'INPUT') formsWeb.firstText.add(element);
      element.disabled = false;
    } else {
      element = document.createElement(tag);
      if (tag == 'INPUT') {
        element.type = 'text';
        element.autocomplete = 'off';
        element.spellcheck = false;
      } else if (tag == 'BUTTON') {
        element.type = 'button';
      }
      // Safari leaves a button out of Tab's round unless it says it is a stop.
      if (tag != 'LABEL') element.tabIndex = 0;
      form.appendChild(element);
    }
    var id = formsWeb.add(element);
    if (!element.id) element.id = 'forms-' + id;
    if (tag == 'INPUT') {
      element.addEventListener('focus', function () {
        var causes = formsWeb.causes;
        var cause = formsWeb.pointerOn === element ? causes.mouse
                  : formsWeb.activeOnBlur === element ? causes.activation : causes.keyboard;
        formsWeb.pointerOn = null;
        formsWeb.activeOnBlur = null;
        _forms_web_focused(id, cause);
      });
    }
    if (tag == 'BUTTON') {
      element.addEventListener('click', function () { _forms_web_clicked(id); });
    }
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
    if (element.tagName != 'INPUT') {
      element.textContent = value;
    } else if (formsWeb.firstText && formsWeb.firstText.delete(element) &&
               element.value !== element.defaultValue) {
      // Typed in before the program ran: the user's, kept.
    } else {
      element.value = value;
    }
  },

  forms_web_text__deps: ['$formsWeb'],
  forms_web_text: function (id, length) {
    var element = formsWeb.elements[id];
    if (element.tagName != 'INPUT') return formsWeb.toC(element.textContent, length);
    var value = formsWeb.wellFormed(element.value);
    if (value !== element.value) {
      // As long as it was: the caret and the selection stay where they were.
      var from = element.selectionStart, to = element.selectionEnd;
      var direction = element.selectionDirection;
      element.value = value;
      element.setSelectionRange(from, to, direction);
    }
    return formsWeb.toC(value, length);
  },

  forms_web_set_bounds__deps: ['$formsWeb'],
  forms_web_set_bounds: function (id, left, top, width, height) {
    var style = formsWeb.elements[id].style;
    style.left = formsWeb.length(left);
    style.top = formsWeb.length(top);
    style.width = formsWeb.length(width);
    style.height = formsWeb.length(height);
  },

  // Held in another site's page (a frame), the page takes the focus only
  // once it has been given it: the host page keeps its own on load.
  forms_web_focus__deps: ['$formsWeb'],
  forms_web_focus: function (id) {
    if (self !== top && !document.hasFocus()) return;
    formsWeb.elements[id].focus({preventScroll: true});
  },

  forms_web_has_focus__deps: ['$formsWeb'],
  forms_web_has_focus: function (id) {
    return document.activeElement === formsWeb.elements[id] ? 1 : 0;
  },

  forms_web_select_all__deps: ['$formsWeb'],
  forms_web_select_all: function (id) {
    var element = formsWeb.elements[id];
    if (element.tagName == 'INPUT' && (self === top || document.hasFocus())) element.select();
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
    style.fontFamily = formsWeb.cssString(formsWeb.text(name, length)) + ', sans-serif';
    style.setProperty('--forms-font-pixels', pixels);
    style.fontSize = formsWeb.length(pixels);
  },

  // The width of a text in the form's font, and the font's text height (its
  // ascent and descent), as the page lays them out: measured on a canvas,
  // which lays nothing out, in the size the page gives the font (a minimum
  // font size may make it larger). Where a canvas does not tell a font's
  // height (older browsers), a hidden span is laid out instead.
  forms_web_measure__deps: ['$formsWeb'],
  forms_web_measure: function (formId, text, length, size) {
    var style = formsWeb.elements[formId].style;
    var probe = formsWeb.probe;
    var value = formsWeb.text(text, length);
    probe.style.fontFamily = style.fontFamily;
    probe.style.fontSize = style.getPropertyValue('--forms-font-pixels') + 'px';
    var pixels = getComputedStyle(probe).fontSize;
    var canvas = formsWeb.canvas;
    canvas.font = pixels + ' ' + style.fontFamily;
    // An empty text has no height on a page: the font's is a letter's.
    var metrics = canvas.measureText(value || 'x');
    var width, height;
    if (metrics.fontBoundingBoxAscent !== undefined) {
      width = metrics.width;
      height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    } else {
      probe.textContent = value || 'x';
      var bounds = probe.getBoundingClientRect();
      width = bounds.width;
      height = bounds.height;
    }
    HEAP32[size >> 2] = value ? Math.ceil(width) : 0;
    HEAP32[(size >> 2) + 1] = Math.round(height);
  },

  forms_web_set_caption__deps: ['$formsWeb'],
  forms_web_set_caption: function (formId, text, length) {
    var caption = formsWeb.text(text, length);
    formsWeb.elements[formId].setAttribute('aria-label', caption);
    document.title = caption;
  },

  forms_web_caption__deps: ['$formsWeb'],
  forms_web_caption: function (length) {
    return formsWeb.toC(document.title, length);
  },

  forms_web_set_size__deps: ['$formsWeb'],
  forms_web_set_size: function (formId, width, height) {
    var style = formsWeb.elements[formId].style;
    style.setProperty('--forms-width', width);
    style.width = formsWeb.length(width);
    style.height = formsWeb.length(height);
  },

  // The keyboard and screen readers go through the controls in the order
  // of the page. The focused element stays where it is (moved, it would
  // lose the focus the user gave it): the others go around it.
  forms_web_set_order__deps: ['$formsWeb'],
  forms_web_set_order: function (formId, ids, count) {
    var form = formsWeb.elements[formId];
    var order = [];
    for (var i = 0; i < count; ++i) order.push(formsWeb.elements[HEAP32[(ids >> 2) + i]]);
    var active = document.activeElement;
    var fixed = order.indexOf(active);
    order.forEach(function (element, i) {
      if (element !== active) form.insertBefore(element, i < fixed ? active : null);
    });
  },

  forms_web_set_visible__deps: ['$formsWeb'],
  forms_web_set_visible: function (formId, visible) {
    var form = formsWeb.elements[formId];
    form.classList.remove('forms-prerendered');
    form.hidden = !visible;
    // Taken over: from now on what the program sets is what it gets.
    if (visible) formsWeb.firstText = null;
    // A button of the page's form pressed before the program ran (the page
    // marks it data-forms-pressed): pressed now, once, after the program
    // has shown its form.
    if (visible) {
      form.querySelectorAll('button[data-forms-pressed]').forEach(function (button) {
        delete button.dataset.formsPressed;
        setTimeout(function () { if (button.isConnected) button.click(); }, 0);
      });
    }
  },

  forms_web_visible__deps: ['$formsWeb'],
  forms_web_visible: function (formId) {
    return formsWeb.elements[formId].hidden ? 0 : 1;
  },

  // The error box: a modal dialog, its title its heading, the stop sign,
  // the text, one OK button with the focus. OK, Enter and Escape close it;
  // Tab stays inside it; the page behind it is inert; the focus goes back
  // where it was. Modal by the page's inert attribute, not by showModal():
  // Orca 43 says nothing at all of a focus that lands in Chromium's modal
  // top layer, whatever the dialog's role.
  forms_web_show_box__deps: ['$formsWeb'],
  forms_web_show_box: function (boxId, caption, captionLength, text, textLength) {
    formsWeb.start();
    var returnTo = document.activeElement;
    var box = document.createElement('dialog');
    box.className = 'forms-box';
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
    // The message is English on a Russian page, and reads left to right
    // whatever the text it quotes holds: what stands between isolates (the
    // field's text) goes into a <bdi> of its own, as text.
    message.lang = 'en';
    message.dir = 'ltr';
    var into = message;
    formsWeb.text(text, textLength).split(/([\u2068\u2069])/).forEach(function (part) {
      if (part == '\u2068') {
        into = message.appendChild(document.createElement('bdi'));
      } else if (part == '\u2069') {
        into = message;
      } else if (part) {
        into.appendChild(document.createTextNode(part));
      }
    });
    body.appendChild(message);
    var buttons = document.createElement('div');
    buttons.className = 'forms-buttons';
    var ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    buttons.appendChild(ok);
    // Heard once, title and message, by Orca in Firefox and in Chromium:
    // as the focused OK's description. The dialog has no name of its own:
    // Orca says a dialog's name in Chromium, not in Firefox. (An
    // alertdialog described by the message is read three times in Chromium
    // and only as "OK" in Firefox; a dialog described by it is only "OK" in
    // Firefox.)
    ok.setAttribute('aria-describedby', heading.id + ' ' + message.id);
    box.append(heading, body, buttons);
    var form = document.querySelector('.forms-form:not([hidden])');
    box.style.fontFamily = form ? form.style.fontFamily : '';
    box.style.fontSize = form ? form.style.fontSize : '';
    ok.addEventListener('click', function () { closeBox(); });
    box.addEventListener('keydown', function (event) {
      if ((event.ctrlKey || event.metaKey) && !event.altKey &&
          (event.key == 'c' || event.key == 'C' || event.key == 'Insert')) {
        event.preventDefault();
        var label = formsWeb.toC(ok.textContent);
        _forms_web_box_copy(boxId, label);
        _free(label);
      } else if (event.key == 'Escape') {
        event.preventDefault();
        closeBox();
      } else if (event.key == 'Enter' && event.target !== ok) {
        event.preventDefault();
        closeBox();
      } else if ((event.key == 'Tab' || event.code == 'Tab') &&
                 !event.altKey && !event.ctrlKey && !event.metaKey) {
        // (WebKitGTK tells Shift+Tab as the key "Unidentified": its code
        // and shiftKey say what it is.)
        // Tab and Shift+Tab go round the box's own controls, never out of
        // it: the text where it scrolls, and OK.
        event.preventDefault();
        var stops = (message.tabIndex >= 0 ? [message] : []).concat([ok]);
        var at = stops.indexOf(document.activeElement);
        stops[(at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length].focus();
      }
    });
    // A press on the box's edge or on the page behind keeps the focus on OK.
    var away = function (event) {
      if (event.target === box || !box.contains(event.target)) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    document.addEventListener('mousedown', away, true);
    document.addEventListener('click', away, true);
    var made = [];
    // Closed at once, the focus given back before the next key (a dialog's
    // own close event comes a task later).
    var closed = false;
    var closeBox = function () {
      if (closed) return;
      closed = true;
      document.removeEventListener('mousedown', away, true);
      document.removeEventListener('click', away, true);
      made.forEach(function (element) { element.inert = false; });
      box.close();
      box.remove();
      if (returnTo && returnTo.isConnected) {
        formsWeb.activeOnBlur = returnTo;  // given back: not reached anew
        returnTo.focus({preventScroll: true});
      }
      _forms_web_box_closed(boxId);
    };
    // Closed some other way (its close() called): the same.
    box.addEventListener('close', closeBox);
    document.body.appendChild(box);
    box.show();
    // A text that scrolls can be scrolled from the keyboard too.
    if (message.scrollHeight > message.clientHeight) message.tabIndex = 0;
    ok.focus();
    // The page behind is made inert a moment later, once a screen reader
    // has taken the focus: Orca 43 says nothing in Chromium of a focus that
    // comes from a control gone from the page's tree, as an inert one is.
    // Till then the focus is on OK, and a press on the page behind reaches
    // nothing (away).
    var inert = function () {
      if (closed) return;
      for (var child = document.body.firstElementChild; child; child = child.nextElementSibling) {
        if (child !== box && !child.inert) {
          child.inert = true;
          made.push(child);
        }
      }
    };
    setTimeout(inert, 200);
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
