// standin.js SCRIPT WASM SHELL OUTPUT: runs the program's page script SCRIPT
// with its WASM under node, on a small document of its own that keeps what
// page.js does to it, and writes to OUTPUT, as JSON, the window main has
// shown: its html, the style rules that give its elements their bounds, and
// the caption it gave the page. page_inline.py writes them into the page, so
// that the browser paints the window as soon as the html has arrived.
'use strict';
const fs = require('fs');
const vm = require('vm');

const [scriptFile, wasmFile, shellFile, outputFile] = process.argv.slice(2);
const shell = fs.readFileSync(shellFile, 'utf8');

// The frame's border and title bar, as the shell's style draws them, and how
// far its edges reach beyond its client area, in the style's own rules and in
// each of its media queries: the stand-in is placed by its size with them.
function pixels(rule, property) {
  const found = new RegExp('\\.' + rule + ' \\{[^}]*\\b' + property + ': (\\d+)px').exec(shell);
  if (!found) throw new Error(shellFile + ' gives .' + rule + ' no ' + property + ' in pixels');
  return Number(found[1]);
}
const border = pixels('zhmi-window', 'border'), titleHeight = pixels('zhmi-title', 'height');

function reach(rules) {
  const furthest = side => Math.max(0, ...Array.from(
    rules.matchAll(new RegExp('\\.zhmi-edge-[a-z]+ \\{[^}]*\\b' + side + ': -(\\d+)px', 'g')), found => Number(found[1])));
  return {right: furthest('right'), bottom: furthest('bottom')};
}
const style = shell.slice(shell.indexOf('<style>'), shell.indexOf('</style>'));
const queries = Array.from(style.matchAll(/@media ([^{]+) \{((?:[^{}]*\{[^}]*\})*)\s*\}/g),
                           ([, query, rules]) => ({query: query, reach: reach(rules)}));
const plainReach = reach(style.replace(/@media [^{]+ \{(?:[^{}]*\{[^}]*\})*\s*\}/g, ''));

class Element {
  constructor(tag) {
    this.tag = tag;
    this.children = [];
    this.parent = null;
    this.attributes = new Map();
    this.style = {};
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
  getBoundingClientRect() { return {left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0}; }
  querySelectorAll() { return []; }
}

function links() {
  return Array.from(shell.matchAll(/<link rel="icon" href="([^"]*)" sizes="([^"]*)">/g),
                    ([, href, sizes]) => ({href: href, sizes: {value: sizes}}));
}

const main = new Element('main');
const document = {
  body: new Element('body'), title: '', activeElement: null,
  createElement: tag => new Element(tag),
  querySelector: selector => { if (selector === 'main') return main; throw new Error('no stand-in for ' + selector); },
  querySelectorAll: selector => { if (selector === 'link[rel=icon]') return links(); throw new Error('no stand-in for ' + selector); },
  getElementById: () => null,
  documentElement: {clientWidth: Infinity, clientHeight: Infinity},
};

function escaped(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// The element as html, and into rules each style it was given, by its path
// from the frame; the element that has the focus takes it when the page loads.
function write(element, selector, rules) {
  const attributes = Array.from(element.attributes, ([name, value]) => ' ' + name + (value ? '="' + escaped(value) + '"' : ''));
  if (element === document.activeElement) attributes.push(' autofocus');
  const style = Object.entries(element.style).map(([property, value]) => property + ': ' + value);
  if (style.length) rules.push(selector + ' { ' + style.join('; ') + '; }');
  const inner = element.children.map((child, at) => write(child, selector + ' > :nth-child(' + (at + 1) + ')', rules));
  const open = '<' + element.tag + attributes.join('') + '>';
  return element.tag === 'img' ? open : open + escaped(element.text) + inner.join('') + '</' + element.tag + '>';
}

// Where the program puts its frame on a viewport too small for it: as far
// towards the form's place as the frame and its edges still fit, and never
// off the top left.
function placement(frame, client, edges) {
  const width = Math.max(2 * border, border + edges.right) + parseInt(client.style.width, 10);
  const height = Math.max(2 * border, border + edges.bottom) + titleHeight + parseInt(client.style.height, 10);
  return 'left: max(0px, min(' + frame.style.left + ', 100vw - ' + width + 'px)); ' +
         'top: max(0px, min(' + frame.style.top + ', 100vh - ' + height + 'px));';
}

function placements(frame, client) {
  const rules = ['#zhmi-standin { ' + placement(frame, client, plainReach) + ' }'];
  queries.forEach(({query, reach}) => rules.push('@media ' + query + ' { #zhmi-standin { ' + placement(frame, client, reach) + ' } }'));
  frame.style = {};
  return rules;
}

function standIn(page) {
  const win = page.windows.get(page.mainWindow);
  if (!win || win.frame.attributes.has('hidden')) throw new Error('the program showed no main window');
  const rules = placements(win.frame, win.client);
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
