// A small client of the Chrome DevTools Protocol over Chromium's
// --remote-debugging-pipe: the browser reads commands from its fd 3 and
// writes replies and events to its fd 4, each message JSON ended by a NUL
// byte. It drives a page as far as the web edition's tests need: open a
// URL, run a function in the page, wait for a condition, click, press a
// key, tap, set the viewport, take a screenshot, give a file input its
// files, hear the page's errors and network responses, send raw commands.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const kDefaultTimeoutMs = 30000;
const kDefaultViewport = { width: 800, height: 600 };
const kCloseGraceMs = 10000;

// The keys a test presses: the DOM key, its code and key code, the text
// it types.
const kNamedKeys = {
  Enter: { code: 'Enter', keyCode: 13, text: '\r' },
  Escape: { code: 'Escape', keyCode: 27, text: '' },
  ' ': { code: 'Space', keyCode: 32, text: ' ' },
  Tab: { code: 'Tab', keyCode: 9, text: '' },
};

function keyDescription(key) {
  if (key in kNamedKeys) return { key, ...kNamedKeys[key] };
  if (/^[a-z]$/.test(key)) {
    return { key, code: `Key${key.toUpperCase()}`, keyCode: key.toUpperCase().charCodeAt(0), text: key };
  }
  throw new Error(`keyboard.press: no key "${key}" here`);
}

// One CDP session: the browser's own (no id) or one attached to a target.
class Session {
  #connection;
  #handlers = new Map();  // method -> Set of handlers

  constructor(connection, id) {
    this.#connection = connection;
    this.id = id;
  }

  send(method, params = {}) {
    return this.#connection.send(method, params, this.id);
  }

  // Calls `handler(params)` on each `method` event; returns what stops it.
  on(method, handler) {
    if (!this.#handlers.has(method)) this.#handlers.set(method, new Set());
    this.#handlers.get(method).add(handler);
    return () => this.#handlers.get(method).delete(handler);
  }

  // A flat session of its own on the target `targetId`.
  async attach(targetId) {
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return this.#connection.session(sessionId);
  }

  dispatch(method, params) {
    for (const handler of this.#handlers.get(method) || []) handler(params);
  }
}

// The pipe's two ends: commands numbered, replies matched to them, events
// handed to their session.
class Connection {
  #out;
  #nextId = 1;
  #pending = new Map();  // id -> { resolve, reject, method }
  #sessions = new Map();  // session id ('' the browser's) -> Session
  #chunks = [];
  #closedBecause = null;

  constructor(out, replies) {
    this.#out = out;
    this.#sessions.set('', new Session(this, undefined));
    replies.on('data', (chunk) => this.#read(chunk));
    out.on('error', () => {});  // a write after the browser is gone: `closed` says why
    replies.on('error', () => {});
  }

  get browserSession() {
    return this.#sessions.get('');
  }

  session(id) {
    if (!this.#sessions.has(id)) this.#sessions.set(id, new Session(this, id));
    return this.#sessions.get(id);
  }

  send(method, params, sessionId) {
    if (this.#closedBecause) return Promise.reject(new Error(`${method}: ${this.#closedBecause}`));
    const id = this.#nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    this.#out.write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.#pending.set(id, { resolve, reject, method }));
  }

  // Every command still waiting fails with `reason`, and every later one.
  closed(reason) {
    this.#closedBecause = reason;
    for (const { reject, method } of this.#pending.values()) reject(new Error(`${method}: ${reason}`));
    this.#pending.clear();
  }

  #read(chunk) {
    let start = 0;
    for (let end; (end = chunk.indexOf(0, start)) !== -1; start = end + 1) {
      this.#chunks.push(chunk.subarray(start, end));
      const text = Buffer.concat(this.#chunks).toString('utf8');
      this.#chunks = [];
      this.#dispatch(JSON.parse(text));
    }
    if (start < chunk.length) this.#chunks.push(chunk.subarray(start));
  }

  #dispatch(message) {
    if (message.id === undefined) {
      this.#sessions.get(message.sessionId || '')?.dispatch(message.method, message.params);
      return;
    }
    const waiting = this.#pending.get(message.id);
    if (!waiting) return;
    this.#pending.delete(message.id);
    if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
    else waiting.resolve(message.result);
  }
}

function withTimeout(promise, ms, what) {
  if (!ms) return promise;
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: ${ms} ms exceeded`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The thrown error of a Runtime result, as an Error.
function pageException(details) {
  return new Error(details.exception?.description || details.text);
}

// In the page: polls `predicate(...args)` each animation frame or each
// `polling` ms until it holds (true) or `timeout` ms have passed (false).
const kPoller = `async (predicate, polling, timeout, args) => {
  const deadline = performance.now() + timeout;
  const pause = () => new Promise((resolve) =>
    polling === 'raf' ? requestAnimationFrame(resolve) : setTimeout(resolve, polling));
  for (;;) {
    if (await predicate(...args)) return true;
    if (timeout && performance.now() >= deadline) return false;
    await pause();
  }
}`;

// A file input of the page, held by its remote object id.
class ElementHandle {
  #session;
  #objectId;

  constructor(session, objectId) {
    this.#session = session;
    this.#objectId = objectId;
  }

  async uploadFile(...files) {
    await this.#session.send('DOM.setFileInputFiles',
                             { objectId: this.#objectId, files: files.map((file) => path.resolve(file)) });
  }
}

// A tab, attached to its own flat session.
class Page {
  #session;
  #targetId;
  #browserSession;
  #listeners = new Map();  // 'pageerror' | 'requestfailed' | 'response' -> handlers
  #requestUrls = new Map();

  constructor(session, targetId, browserSession) {
    this.#session = session;
    this.#targetId = targetId;
    this.#browserSession = browserSession;
    session.on('Runtime.exceptionThrown', ({ exceptionDetails }) =>
      this.#emit('pageerror', pageException(exceptionDetails)));
    session.on('Network.requestWillBeSent', ({ requestId, request }) =>
      this.#requestUrls.set(requestId, request.url));
    session.on('Network.loadingFailed', ({ requestId, errorText }) => {
      const url = this.#requestUrls.get(requestId) || '';
      this.#emit('requestfailed', { url: () => url, failure: () => ({ errorText }) });
    });
    session.on('Network.responseReceived', ({ response }) =>
      this.#emit('response', { url: () => response.url, status: () => response.status }));
    this.keyboard = { press: (key) => this.#pressKey(key) };
    this.touchscreen = { tap: (x, y) => this.#tap(x, y) };
  }

  async start() {
    await Promise.all(['Page.enable', 'Runtime.enable', 'Network.enable'].map((m) => this.#session.send(m)));
    await this.#session.send('Page.setLifecycleEventsEnabled', { enabled: true });
    await this.setViewport(kDefaultViewport);
  }

  on(event, handler) {
    if (!this.#listeners.has(event)) this.#listeners.set(event, []);
    this.#listeners.get(event).push(handler);
  }

  #emit(event, value) {
    for (const handler of this.#listeners.get(event) || []) handler(value);
  }

  // Navigates and waits for the new document's load event.
  async goto(url, { timeout = kDefaultTimeoutMs } = {}) {
    const loaded = new Set();
    let wanted = null, done;
    const load = new Promise((resolve) => { done = resolve; });
    const stop = this.#session.on('Page.lifecycleEvent', ({ name, loaderId }) => {
      if (name !== 'load') return;
      loaded.add(loaderId);
      if (loaderId === wanted) done();
    });
    try {
      const { loaderId, errorText } = await this.#session.send('Page.navigate', { url });
      if (errorText) throw new Error(`goto ${url}: ${errorText}`);
      wanted = loaderId;
      if (loaded.has(loaderId)) done();
      await withTimeout(load, timeout, `goto ${url}`);
    } finally {
      stop();
    }
  }

  // The value of an expression in the page, awaited, as JSON brings it.
  async #value(expression) {
    const { result, exceptionDetails } = await this.#session.send('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true, userGesture: true });
    if (exceptionDetails) throw pageException(exceptionDetails);
    return result.value;
  }

  // `fn(...args)` in the page; the arguments and result travel as JSON.
  evaluate(fn, ...args) {
    return this.#value(`(${fn})(...${JSON.stringify(args)})`);
  }

  // `fn(element, ...args)` for the first element matching `selector`.
  $eval(selector, fn, ...args) {
    return this.#value(`((element, fn, args) => {
      if (!element) throw new Error('no element matches ' + ${JSON.stringify(JSON.stringify(selector))});
      return fn(element, ...args);
    })(document.querySelector(${JSON.stringify(selector)}), ${fn}, ${JSON.stringify(args)})`);
  }

  async $(selector) {
    const { result } = await this.#session.send('Runtime.evaluate',
      { expression: `document.querySelector(${JSON.stringify(selector)})` });
    return result.objectId ? new ElementHandle(this.#session, result.objectId) : null;
  }

  async waitForFunction(fn, { timeout = kDefaultTimeoutMs, polling = 'raf' } = {}, ...args) {
    const held = await this.#value(`(${kPoller})(${fn}, ${JSON.stringify(polling)}, ${timeout}, ` +
                                   `${JSON.stringify(args)})`);
    if (!held) throw new Error(`waitForFunction: ${timeout} ms exceeded waiting for ${fn}`);
  }

  // A left click at the middle of the element, scrolled into view first.
  async click(selector) {
    const { x, y } = await this.$eval(selector, (element) => {
      const inView = (r) => r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
      if (!inView(element.getBoundingClientRect())) element.scrollIntoView({ block: 'center', inline: 'center' });
      const r = element.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) throw new Error('the element is not visible');
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const mouse = (type, buttons) => this.#session.send('Input.dispatchMouseEvent',
      { type, x, y, button: 'left', buttons, clickCount: 1 });
    await mouse('mouseMoved', 0);
    await mouse('mousePressed', 1);
    await mouse('mouseReleased', 0);
  }

  async #pressKey(name) {
    const { key, code, keyCode, text } = keyDescription(name);
    const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.#session.send('Input.dispatchKeyEvent',
      { type: text ? 'keyDown' : 'rawKeyDown', ...common, text, unmodifiedText: text });
    await this.#session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }

  async #tap(x, y) {
    const touchPoints = [{ x, y, radiusX: 0.5, radiusY: 0.5, force: 0.5, id: 0 }];
    await this.#session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
    await this.#session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    await this.#session.send('Emulation.setDeviceMetricsOverride',
                             { width, height, deviceScaleFactor, mobile: false });
  }

  // The PNG of `clip` (CSS pixels of the page), written to `path` if given.
  async screenshot({ path: file, clip } = {}) {
    const { data } = await this.#session.send('Page.captureScreenshot',
      { format: 'png', ...(clip ? { clip: { ...clip, scale: 1 } } : {}) });
    const png = Buffer.from(data, 'base64');
    if (file) fs.writeFileSync(file, png);
    return png;
  }

  // A further session on the same tab, for raw commands.
  createCDPSession() {
    return this.#browserSession.attach(this.#targetId);
  }

  async close() {
    await this.#browserSession.send('Target.closeTarget', { targetId: this.#targetId });
  }
}

// The browser process and its pipe.
class Browser {
  #child;
  #connection;
  #exited;

  constructor(child, connection, exited) {
    this.#child = child;
    this.#connection = connection;
    this.#exited = exited;
    this.pid = child.pid;
  }

  async newPage() {
    const root = this.#connection.browserSession;
    const { targetId } = await root.send('Target.createTarget', { url: 'about:blank' });
    const page = new Page(await root.attach(targetId), targetId, root);
    await page.start();
    return page;
  }

  // Ends the browser by its pid: SIGTERM, then SIGKILL if it lingers; then
  // the helpers it started (its process group), which would otherwise go
  // on writing to its profile for a moment.
  async close() {
    if (this.#running()) {
      this.#child.kill('SIGTERM');
      const gone = await withTimeout(this.#exited, kCloseGraceMs, 'browser exit').then(() => true, () => false);
      if (!gone) this.#child.kill('SIGKILL');
      await this.#exited;
    }
    this.kill();
  }

  // The browser and its helpers at once, for a test process on its way out.
  kill() {
    try {
      process.kill(-this.pid, 'SIGKILL');
    } catch {
      // none of them left
    }
  }

  #running() {
    return this.#child.exitCode === null && this.#child.signalCode === null;
  }
}

// Starts `executable` with `args`, its fds 3 and 4 the protocol's pipe, at
// the head of a process group of its own that its helpers join.
async function launch(executable, args) {
  const child = spawn(executable, [...args, '--remote-debugging-pipe', 'about:blank'],
                      { stdio: ['ignore', 'pipe', 'pipe', 'pipe', 'pipe'], detached: true });
  let output = '';  // the last of what the browser printed, for a failure's message
  const keep = (chunk) => { output = (output + chunk).slice(-4000); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const connection = new Connection(child.stdio[3], child.stdio[4]);
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => {
    connection.closed(`the browser exited (${signal || `status ${code}`})\n${output}`);
    resolve();
  }));
  child.once('error', (error) => connection.closed(`the browser did not start: ${error.message}`));
  const browser = new Browser(child, connection, exited);
  try {
    await withTimeout(connection.browserSession.send('Browser.getVersion'), kDefaultTimeoutMs, 'browser start');
  } catch (error) {
    browser.kill();
    throw error;
  }
  return browser;
}

module.exports = { launch };
