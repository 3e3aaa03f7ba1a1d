// The page's side of the web widget set: the elements of windows, buttons and
// error dialogs, and the timeouts of timers. The driver names each by the
// address of its handle; the elements call back through the driver's entries.
var zhmiPage = {
  windows: new Map(),
  buttons: new Map(),
  timeouts: new Map(),
  errors: [],
  mainWindow: 0,
  standIn: null,
  taken: new Set(),

  ready: function() { return typeof document === 'object' && document.body ? 1 : 0; },

  programName: function() {
    var file = typeof location === 'object' ? location.pathname.split('/').pop() : '';
    return file.replace(/\.[^.]*$/, '') || 'zhmi';
  },

  // The title bar shows the page's favicons drawn at a size in pixels, each
  // at the pixel density it is drawn for, so that the browser loads only the
  // one the screen needs.
  iconSet: function() {
    return Array.prototype.map.call(document.querySelectorAll('link[rel=icon]:not([sizes=any])'), function(link) {
      return link.getAttribute('href') + ' ' + parseInt(link.sizes.value, 10) / 16 + 'x';
    }).join(', ');
  },

  // An element of the stand-in, where the program makes one the stand-in
  // already has, is taken as it is: the program's window is then no new
  // content to the browser, which paints nothing anew.
  element: function(tag, className, parent) {
    var node = Array.prototype.find.call(parent.children, function(child) {
      return zhmiPage.standIn && zhmiPage.standIn.contains(child) && !zhmiPage.taken.has(child) &&
             child.localName === tag && child.className === className;
    });
    if (node) {
      zhmiPage.taken.add(node);
      return node;
    }
    node = document.createElement(tag);
    node.className = className;
    parent.appendChild(node);
    return node;
  },

  // Sets an attribute or the text of an element only where it differs, so
  // that a stand-in's element taken keeps what it has painted.
  set: function(node, property, value) {
    if (node[property] !== value) node[property] = value;
  },

  createWindow: function(handle) {
    var frame = zhmiPage.element('section', 'zhmi-window', document.querySelector('main'));
    var win = {handle: handle, frame: frame, left: 0, top: 0, shown: false};
    if (!zhmiPage.taken.has(frame)) frame.hidden = true;
    var title = zhmiPage.element('div', 'zhmi-title', frame);
    var icon = zhmiPage.element('img', 'zhmi-icon', title);
    if (!icon.hasAttribute('alt')) icon.alt = '';
    zhmiPage.set(icon, 'srcset', zhmiPage.iconSet());
    win.caption = zhmiPage.element('h1', 'zhmi-caption', title);
    // The cross is only drawn, hidden from assistive technology; the button is
    // named by its title, in the page's language.
    var close = zhmiPage.element('button', 'zhmi-close', title);
    zhmiPage.set(close, 'type', 'button');
    zhmiPage.set(close, 'title', 'Закрыть');
    zhmiPage.set(zhmiPage.element('span', '', close), 'textContent', '\u2715');
    close.firstChild.setAttribute('aria-hidden', 'true');
    win.client = zhmiPage.element('div', 'zhmi-client', frame);
    close.addEventListener('click', function() { zhmiPage.close(win); });
    ['right', 'bottom', 'corner'].forEach(function(edge) { zhmiPage.resizeBy(win, edge); });
    zhmiPage.windows.set(handle, win);
  },

  // Dragging an edge of the frame resizes the client area, as a desktop
  // window's frame does; the form hears of each new size.
  resizeBy: function(win, edge) {
    var grip = zhmiPage.element('div', 'zhmi-edge zhmi-edge-' + edge, win.frame);
    grip.addEventListener('pointerdown', function(down) {
      down.preventDefault();
      grip.setPointerCapture(down.pointerId);
      var width = win.client.offsetWidth, height = win.client.offsetHeight;
      function move(event) {
        if (edge !== 'bottom') win.client.style.width = Math.max(0, width + event.clientX - down.clientX) + 'px';
        if (edge !== 'right') win.client.style.height = Math.max(0, height + event.clientY - down.clientY) + 'px';
        _zhmi_web_bounds_changed(win.handle, win.left, win.top, win.client.offsetWidth, win.client.offsetHeight);
      }
      function up() {
        grip.removeEventListener('pointermove', move);
        grip.removeEventListener('pointerup', up);
      }
      grip.addEventListener('pointermove', move);
      grip.addEventListener('pointerup', up);
    });
  },

  createButton: function(handle, parent) {
    var button = zhmiPage.element('button', 'zhmi-button', zhmiPage.windows.get(parent).client);
    zhmiPage.set(button, 'type', 'button');
    // The form hears where its window stands before it hears the click: the
    // style moves the window as soon as the viewport changes size, the
    // viewport's resize event may come later.
    button.addEventListener('click', function() {
      zhmiPage.windows.forEach(zhmiPage.place);
      _zhmi_web_clicked(handle);
    });
    zhmiPage.buttons.set(handle, button);
  },

  remove: function(handle) {
    var win = zhmiPage.windows.get(handle);
    var node = win ? win.frame : zhmiPage.buttons.get(handle);
    if (node) node.remove();
    zhmiPage.windows.delete(handle);
    zhmiPage.buttons.delete(handle);
  },

  // A window's bounds are the custom properties its style places it by; a
  // client area resized by a drag takes them again.
  setBounds: function(handle, left, top, width, height) {
    var win = zhmiPage.windows.get(handle);
    if (!win) {
      var style = zhmiPage.buttons.get(handle).style;
      style.left = left + 'px';
      style.top = top + 'px';
      style.width = width + 'px';
      style.height = height + 'px';
      return;
    }
    win.left = left;
    win.top = top;
    [['left', left], ['top', top], ['width', width], ['height', height]].forEach(function(bound) {
      win.frame.style.setProperty('--zhmi-' + bound[0], bound[1] + 'px');
    });
    win.client.style.removeProperty('width');
    win.client.style.removeProperty('height');
    zhmiPage.place(win);
  },

  // A shown window stands where its style puts it for the place the program
  // gave it; where the viewport has not room for that, the form learns the
  // window's new place, as it does from a window manager, and the window
  // keeps it. This is done when the window is shown, when the program sets
  // its bounds and when the viewport changes size; a drag of an edge moves
  // nothing, since the style's place is for the program's size.
  place: function(win) {
    if (!win.shown) return;
    var left = win.frame.offsetLeft, top = win.frame.offsetTop;
    if (left === win.left && top === win.top) return;
    win.left = left;
    win.top = top;
    win.frame.style.setProperty('--zhmi-left', left + 'px');
    win.frame.style.setProperty('--zhmi-top', top + 'px');
    _zhmi_web_bounds_changed(win.handle, left, top, win.client.offsetWidth, win.client.offsetHeight);
  },

  setCaption: function(handle, text) {
    var win = zhmiPage.windows.get(handle);
    if (!win) {
      zhmiPage.set(zhmiPage.buttons.get(handle), 'textContent', text);
      return;
    }
    zhmiPage.set(win.caption, 'textContent', text);
    win.frame.setAttribute('aria-label', text);
    if (handle === zhmiPage.mainWindow || zhmiPage.windows.size === 1) document.title = text;
  },

  // A shown window takes the focus to its first button, as a desktop window
  // gives it to the control first in its tab order.
  show: function(handle) {
    var win = zhmiPage.windows.get(handle);
    zhmiPage.replaceStandIn(win);
    win.frame.hidden = false;
    win.shown = true;
    zhmiPage.place(win);
    var first = win.client.querySelector('button');
    if (first) first.focus();
  },

  run: function(handle) { zhmiPage.mainWindow = handle; },

  // The build writes into the html the window the program shows at start,
  // so that the browser paints it before the program has run; the program's
  // window takes its elements. The page's loader holds the clicks on its
  // buttons until then (zhmiHeld).
  findStandIn: function() {
    zhmiPage.standIn = document.getElementById('zhmi-standin');
  },

  // The first window shown is the stand-in's, taken whole where the program
  // made the same window, or else takes its place in the same task, so that
  // no frame is drawn with neither; the clicks held go to its buttons once
  // main has returned, before the browser's next task. Without a window (an
  // error at start) the stand-in only goes.
  replaceStandIn: function(win) {
    var standIn = zhmiPage.standIn;
    if (!standIn) return;
    var held = self.zhmiHeld.clicks;
    self.zhmiHeld.end();
    if (!win || win.frame !== standIn) standIn.remove();
    standIn.removeAttribute('id');
    zhmiPage.standIn = null;
    zhmiPage.taken.clear();
    if (!win || !held.length) return;
    var buttons = win.frame.querySelectorAll('button');
    queueMicrotask(function() { held.forEach(function(at) { buttons[at].click(); }); });
  },

  armTimer: function(handle, delay) {
    zhmiPage.timeouts.set(handle, setTimeout(function() { _zhmi_web_expired(handle); }, Math.max(0, delay)));
  },

  stopTimer: function(handle) {
    clearTimeout(zhmiPage.timeouts.get(handle));
    zhmiPage.timeouts.delete(handle);
  },

  close: function(win) {
    if (win.handle !== zhmiPage.mainWindow) {
      win.frame.hidden = true;
      win.shown = false;
      return;
    }
    try {
      _zhmi_web_main_closed();
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  },

  // Stops every timer and takes every window off the page at once, so that
  // nothing calls into the program while it exits.
  end: function() {
    zhmiPage.timeouts.forEach(function(id) { clearTimeout(id); });
    zhmiPage.timeouts.clear();
    zhmiPage.windows.forEach(function(win) { win.frame.remove(); });
  },

  // The dialogs show one at a time, in order; each is modal to the page as
  // the desktop's message box is to the program, but blocks no script.
  showError: function(title, text) {
    if (!zhmiPage.ready()) return;
    zhmiPage.replaceStandIn(null);
    zhmiPage.errors.push({title: title, text: text});
    if (zhmiPage.errors.length === 1) zhmiPage.showNextError();
  },

  showNextError: function() {
    var error = zhmiPage.errors[0];
    var dialog = zhmiPage.element('dialog', 'zhmi-error', document.body);
    dialog.lang = 'en';
    dialog.setAttribute('aria-labelledby', 'zhmi-error-title');
    var title = zhmiPage.element('h2', 'zhmi-error-title', dialog);
    title.id = 'zhmi-error-title';
    title.textContent = error.title;
    zhmiPage.element('p', 'zhmi-error-text', dialog).textContent = error.text;
    var form = zhmiPage.element('form', '', dialog);
    form.method = 'dialog';
    zhmiPage.element('button', 'zhmi-error-ok', form).textContent = 'OK';
    dialog.addEventListener('close', function() {
      dialog.remove();
      zhmiPage.errors.shift();
      if (zhmiPage.errors.length) zhmiPage.showNextError();
    });
    dialog.showModal();
  },

  ended: function() {
    var note = zhmiPage.element('h1', 'zhmi-ended', document.querySelector('main'));
    note.lang = 'en';
    note.textContent = 'The program has ended.';
  }
};

addEventListener('resize', function() { zhmiPage.windows.forEach(zhmiPage.place); });
Module['onExit'] = function() { if (zhmiPage.ready()) zhmiPage.ended(); };
if (zhmiPage.ready()) zhmiPage.findStandIn();

// The page names its build's wasm by its hash, where the build wrote it in:
// a wasm of another build is refused, and the page says so, rather than run
// against a script it was not made for.
var zhmiWasmHash = typeof document === 'object' && document.currentScript && document.currentScript.dataset.wasm;
if (zhmiWasmHash) {
  Module['instantiateWasm'] = function(imports, receive) {
    var file = zhmiPage.programName() + '.wasm';
    WebAssembly.instantiateStreaming(fetch(file, {integrity: zhmiWasmHash}), imports).then(
      function(result) { receive(result.instance, result.module); },
      function(error) {
        zhmiPage.showError(zhmiPage.programName(), file + ' is not of the build of this page (' + error.message +
                           '). Reloading the page may bring the files of one build.');
      });
    return {};
  };
}
