// standin.js SCRIPT WASM SHELL OUTPUT: runs the program's page script SCRIPT
// with its WASM under node, on a small document of its own that keeps what
// page.js does to it, and writes to OUTPUT, as JSON, the window main has
// shown: its html, the style rules that give its elements their bounds (the
// frame's as the custom properties the page's style places it by), and the
// caption it gave the page. page_folder.py writes them into the page, so
// that the browser paints the window as soon as the html has arrived.
'use strict';
const fs = require('fs');
const vm = require('vm');

const [scriptFile, wasmFile, shellFile, outputFile] = process.argv.slice(2);
const shell = fs.readFileSync(shellFile, 'utf8');

// The style of an element as the page's script sets it, its properties in
// the order set; a custom property is set and removed by name.
class Style {
  constructor() { this.properties = new Map(); }
  setProperty(name, value) { this.properties.set(name, value); }
  removeProperty(name) { this.properties.delete(name); }
  pixels(name) { return parseInt(this.properties.get(name), 10); }
}
for (const name of ['left', 'top', 'width', 'height']) {
  Object.defineProperty(Style.prototype, name, {set(value) { this.properties.set(name, value); }});
}

class Element {
  constructor(tag) {
    this.tag = tag;
    this.children = [];
    this.parent = null;
    this.attributes = new Map();
    this.style = new Style();
    this.text = '';
  }
  set className(value) { this.attributes.set('class', value); }
  set hidden(value) { value ? this.attributes.set('hidden', '') : this.attributes.delete('hidden'); }
  get hidden() { return this.attributes.has('hidden'); }
  set alt(value) { this.attributes.set('alt', value); }
  set srcset(value) { this.attributes.set('srcset', value); }
  set type(value) { this.attributes.set('type', value); }
  set title(value) { this.attributes.set('title', value); }
  set textContent(value) { this.children = []; this.text = value; }
  get firstChild() { return this.children[0]; }
  setAttribute(name, value) { this.attributes.set(name, String(value)); }
  hasAttribute(name) { return this.attributes.has(name); }
  appendChild(child) { child.parent = this; this.children.push(child); return child; }
  addEventListener() {}
  // Only a tag name is asked for, as show() asks for the first button.
  querySelector(tag) {
    for (const child of this.children) {
      const found = child.tag === tag ? child : child.querySelector(tag);
      if (found) return found;
    }
    return null;
  }
  focus() { document.activeElement = this; }
  // Nothing is laid out: the viewport is wide enough for any window, which
  // stays where its form puts it.
  get offsetLeft() { return this.style.pixels('--zhmi-left'); }
  get offsetTop() { return this.style.pixels('--zhmi-top'); }
  get offsetWidth() { return this.style.pixels('--zhmi-width'); }
  get offsetHeight() { return this.style.pixels('--zhmi-height'); }
}

function links() {
  return Array.from(shell.matchAll(/<link rel="icon" href="([^"]*)" sizes="([^"]*)"/g))
    .filter(([, , sizes]) => sizes !== 'any')
    .map(([, href, sizes]) => ({getAttribute: () => href, sizes: {value: sizes}}));
}

const main = new Element('main');
const document = {
  body: new Element('body'), title: '', activeElement: null,
  createElement: tag => new Element(tag),
  querySelector: selector => { if (selector === 'main') return main; throw new Error('no stand-in for ' + selector); },
  querySelectorAll: selector => { if (selector === 'link[rel=icon]:not([sizes=any])') return links(); throw new Error('no stand-in for ' + selector); },
  getElementById: () => null,
};

function escaped(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// The element as html, and into rules each style it was given, by its path
// from the frame; the element that has the focus takes it when the page loads.
function write(element, selector, rules) {
  const attributes = Array.from(element.attributes, ([name, value]) => ' ' + name + (value ? '="' + escaped(value) + '"' : ''));
  if (element === document.activeElement) attributes.push(' autofocus');
  const style = Array.from(element.style.properties, ([property, value]) => property + ': ' + value);
  if (style.length) rules.push(selector + ' { ' + style.join('; ') + '; }');
  const inner = element.children.map((child, at) => write(child, selector + ' > :nth-child(' + (at + 1) + ')', rules));
  const open = '<' + element.tag + attributes.join('') + '>';
  return element.tag === 'img' ? open : open + escaped(element.text) + inner.join('') + '</' + element.tag + '>';
}

function standIn(page) {
  const win = page.windows.get(page.mainWindow);
  if (!win || win.frame.attributes.has('hidden')) throw new Error('the program showed no main window');
  const rules = [];
  win.frame.attributes.set('id', 'zhmi-standin');
  const html = write(win.frame, '#zhmi-standin', rules);
  return {html: html, style: rules.join('\n'), caption: document.title};
}

const context = vm.createContext({
  document: document, location: {pathname: '/' + scriptFile.split('/').pop()},
  Module: {wasmBinary: fs.readFileSync(wasmFile)},
  console: console, performance: performance, setTimeout: setTimeout, clearTimeout: clearTimeout,
  TextDecoder: TextDecoder, WebAssembly: WebAssembly, addEventListener: () => {},
});
vm.runInContext(fs.readFileSync(scriptFile, 'utf8'), context, {filename: scriptFile});
// main runs once the wasm is instantiated; the window is read once nothing is left to run.
process.once('beforeExit', () => {
  fs.writeFileSync(outputFile, JSON.stringify(standIn(vm.runInContext('zhmiPage', context))));
});
