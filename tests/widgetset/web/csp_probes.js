// Tries, in a task of the page, each thing the page's content security policy
// forbids, and returns whether each took effect and what the browser reported
// refusing, once it has reported as many refusals as there are probes or
// `limit` ms have passed. Run by browser_test.py through executeAsyncScript
// with the URL of another origin that serves the page's files, and the limit.
const done = arguments[arguments.length - 1], other = arguments[0], limit = arguments[1];
const reports = [];
// Only the policy in force counts: a server may also send a copy that reports alone.
document.addEventListener('securitypolicyviolation', e => {
  if (e.disposition === 'enforce') reports.push(e.effectiveDirective + ' ' + e.blockedURI);
});

const element = (tag, properties) => Object.assign(document.createElement(tag), properties);
const loaded = node => new Promise(resolve => {
  node.onload = () => resolve(true);
  node.onerror = () => resolve(false);
  document.body.append(node);
});

const probes = {
  'inline script': () => {
    document.body.append(element('script', {textContent: 'window.zhmiProbe = true'}));
    return window.zhmiProbe === true;
  },
  'eval': () => { try { return eval('true'); } catch (e) { return false; } },
  // No folder holds probe.js, so that nothing runs if it is let through:
  // only the report tells this refusal.
  'script from another origin': () => loaded(element('script', {src: other + 'probe.js'})),
  'image from another origin': () => loaded(element('img', {src: other + 'zhmi-16.png'})),
  'fetch from another origin': () => fetch(other + 'zhmi-16.png', {mode: 'no-cors'}).then(() => true, () => false),
  'inline style': () => {
    document.body.append(element('style', {textContent: 'main { --zhmi-probe: 1; }'}));
    return getComputedStyle(document.querySelector('main')).getPropertyValue('--zhmi-probe') !== '';
  },
  'style attribute': () => {
    const node = document.body.appendChild(document.createElement('div'));
    node.setAttribute('style', 'width: 7px');
    return node.style.width === '7px';
  },
  // A refused frame still loads, with the browser's error page or an empty
  // one in place of the page's own image.
  'frame': () => {
    const frame = element('iframe', {src: 'zhmi-16.png'});
    return loaded(frame).then(() => frame.contentDocument !== null && frame.contentDocument.contentType === 'image/png');
  },
  'base': () => {
    document.head.append(element('base', {href: other}));
    return document.baseURI === other;
  },
};

// The driver's own script may run what a page's script may not: the probes
// wait for a task of the page.
setTimeout(() => {
  const names = Object.keys(probes);
  Promise.all(names.map(name => probes[name]())).then(effects => {
    const start = performance.now();
    (function wait() {
      if (reports.length < names.length && performance.now() - start < limit) {
        setTimeout(wait, 10);
        return;
      }
      done({effects: Object.fromEntries(names.map((name, i) => [name, effects[i]])), reports: reports.sort()});
    })();
  });
});
