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
  heldClicks: [],

  ready: function() { return typeof document === 'object' && document.body ? 1 : 0; },

  programName: function() {
    var file = typeof location === 'object' ? location.pathname.split('/').pop() : '';
    return file.replace(/\.[^.]*$/, '') || 'zhmi';
  },

  // The title bar shows the page's favicons, each at the pixel density it is
  // drawn for, so that the browser loads only the one the screen needs.
  iconSet: function() {
    return Array.prototype.map.call(document.querySelectorAll('link[rel=icon]'), function(link) {
      return link.href + ' ' + parseInt(link.sizes.value, 10) / 16 + 'x';
    }).join(', ');
  },

  element: function(tag, className, parent) {
    var node = document.createElement(tag);
    node.className = className;
    parent.appendChild(node);
    return node;
  },

  createWindow: function(handle) {
    var frame = zhmiPage.element('section', 'zhmi-window', document.querySelector('main'));
    frame.hidden = true;
    var title = zhmiPage.element('div', 'zhmi-title', frame);
    var icon = zhmiPage.element('img', 'zhmi-icon', title);
    icon.alt = '';
    icon.srcset = zhmiPage.iconSet();
    var caption = zhmiPage.element('h1', 'zhmi-caption', title);
    // The cross is only drawn, hidden from assistive technology; the button is
    // named by its title, in the page's language.
    var close = zhmiPage.element('button', 'zhmi-close', title);
    close.type = 'button';
    close.title = 'Закрыть';
    zhmiPage.element('span', '', close).textContent = '\u2715';
    close.firstChild.setAttribute('aria-hidden', 'true');
    var client = zhmiPage.element('div', 'zhmi-client', frame);
    var win = {handle: handle, frame: frame, caption: caption, client: client, left: 0, top: 0};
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
    button.type = 'button';
    button.addEventListener('click', function() { _zhmi_web_clicked(handle); });
    zhmiPage.buttons.set(handle, button);
  },

  remove: function(handle) {
    var win = zhmiPage.windows.get(handle);
    var node = win ? win.frame : zhmiPage.buttons.get(handle);
    if (node) node.remove();
    zhmiPage.windows.delete(handle);
    zhmiPage.buttons.delete(handle);
  },

  setBounds: function(handle, left, top, width, height) {
    var win = zhmiPage.windows.get(handle);
    var style = win ? win.frame.style : zhmiPage.buttons.get(handle).style;
    style.left = left + 'px';
    style.top = top + 'px';
    if (win) {
      win.left = left;
      win.top = top;
      style = win.client.style;
    }
    style.width = width + 'px';
    style.height = height + 'px';
    if (win) zhmiPage.place(win);
  },

  // A shown window stands where the program puts it while the viewport has
  // room for it there, and is otherwise moved just enough up and left to be
  // whole on the screen, as a window manager keeps a window on a small
  // screen; the form then learns its new place, as it does from a window
  // manager. This is done when the window is shown, when the program sets its
  // bounds and when the viewport changes size, not while the user drags an
  // edge. The viewport is measured with the window at its corner, so that
  // scroll bars the window's old place brought count for nothing.
  place: function(win) {
    if (win.frame.hidden) return;
    var style = win.frame.style;
    style.left = style.top = '0';
    var view = document.documentElement, size = zhmiPage.outerSize(win);
    var left = Math.max(0, Math.min(win.left, Math.floor(view.clientWidth - size.width)));
    var top = Math.max(0, Math.min(win.top, Math.floor(view.clientHeight - size.height)));
    style.left = left + 'px';
    style.top = top + 'px';
    if (left === win.left && top === win.top) return;
    win.left = left;
    win.top = top;
    _zhmi_web_bounds_changed(win.handle, left, top, win.client.offsetWidth, win.client.offsetHeight);
  },

  // The frame's size with its edges, which hang out of it to the right and
  // below: the page would scroll to show them.
  outerSize: function(win) {
    var frame = win.frame.getBoundingClientRect(), size = {width: frame.width, height: frame.height};
    win.frame.querySelectorAll('.zhmi-edge').forEach(function(grip) {
      var rect = grip.getBoundingClientRect();
      size.width = Math.max(size.width, rect.right - frame.left);
      size.height = Math.max(size.height, rect.bottom - frame.top);
    });
    return size;
  },

  setCaption: function(handle, text) {
    var win = zhmiPage.windows.get(handle);
    if (!win) {
      zhmiPage.buttons.get(handle).textContent = text;
      return;
    }
    win.caption.textContent = text;
    win.frame.setAttribute('aria-label', text);
    if (handle === zhmiPage.mainWindow || zhmiPage.windows.size === 1) document.title = text;
  },

  // A shown window takes the focus to its first button, as a desktop window
  // gives it to the control first in its tab order.
  show: function(handle) {
    var win = zhmiPage.windows.get(handle);
    zhmiPage.replaceStandIn(win);
    win.frame.hidden = false;
    zhmiPage.place(win);
    var first = win.client.querySelector('button');
    if (first) first.focus();
  },

  run: function(handle) { zhmiPage.mainWindow = handle; },

  // The build writes into the html the window the program shows at start,
  // so that the browser paints it before the program has run. A click on one
  // of its buttons, by the mouse or by a key, waits for the program's button.
  holdStandInClicks: function() {
    var standIn = document.getElementById('zhmi-standin');
    if (!standIn) return;
    zhmiPage.standIn = standIn;
    standIn.addEventListener('click', function(event) {
      var buttons = Array.prototype.slice.call(standIn.querySelectorAll('button'));
      var at = buttons.indexOf(event.target.closest('button'));
      if (at >= 0) zhmiPage.heldClicks.push(at);
    });
  },

  // The first window shown takes the stand-in's place in the same task, so
  // that no frame is drawn with neither; the clicks held go to its buttons
  // once main has returned, before the browser's next task. Without a window
  // (an error at start) the stand-in only goes.
  replaceStandIn: function(win) {
    var standIn = zhmiPage.standIn, held = zhmiPage.heldClicks;
    if (!standIn) return;
    standIn.remove();
    zhmiPage.standIn = null;
    zhmiPage.heldClicks = [];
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
if (zhmiPage.ready()) zhmiPage.holdStandInClicks();
