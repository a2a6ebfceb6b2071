// A small client of Chromium's DevTools protocol for the browser tests: serves a site from
// 127.0.0.1, starts headless Chromium with SwiftShader on a fresh profile, and drives one page
// (navigate, evaluate, keys, screenshots decoded to RGB pixels). Node 20 with
// --experimental-websocket; no package needed.
import {spawn} from 'node:child_process';
import {createServer} from 'node:http';
import {mkdtempSync, readFileSync, rmSync, existsSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, extname, normalize} from 'node:path';
import {inflateSync} from 'node:zlib';

const MimeTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                   '.data': 'application/octet-stream'};

// Serves `site`; under /corrupt/ the same files, with one byte of the preloaded data changed.
export function serveSite(site) {
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const corrupt = path.startsWith('/corrupt/');
    if (corrupt) path = path.slice('/corrupt'.length);
    if (path.endsWith('/')) path += 'index.html';
    const file = join(site, normalize(path));
    if (!file.startsWith(site) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    let body = readFileSync(file);
    if (corrupt && file.endsWith('.data')) {
      body = Buffer.from(body);
      body[body.length >> 1] ^= 0x55;
    }
    response.writeHead(200, {'Content-Type': MimeTypes[extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-store'});
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'zathrowe-chromium-'));
  const flags = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--no-sandbox', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--remote-debugging-address=127.0.0.1',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=800,600', 'about:blank'];
  // A group of its own, so that its helper processes end with it.
  const process = spawn(process_chromium(), flags, {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  const endpoint = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start: ' + text)), 30000);
    process.stderr.on('data', (chunk) => {
      text += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (found) { clearTimeout(timer); resolve(found[1]); }
    });
    process.on('exit', (code) => reject(new Error('chromium exited with ' + code + ': ' + text)));
  });
  const port = new URL(endpoint).port;
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const page = targets.find((t) => t.type === 'page');
  const browser = {process, profile, port, console: [], exceptions: []};
  browser.page = await connect(page.webSocketDebuggerUrl, browser);
  await browser.page.send('Page.enable');
  await browser.page.send('Runtime.enable');
  return browser;
}

function process_chromium() { return globalThis.process.env.CHROMIUM || 'chromium'; }

export async function stopBrowser(browser) {
  browser.page.socket.close();
  const exited = new Promise((resolve) => browser.process.once('exit', resolve));
  try {
    globalThis.process.kill(-browser.process.pid, 'SIGTERM');
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;
  }
  await exited;
  await sleep(300); // the helpers of the group finish their last writes into the profile
  rmSync(browser.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
}

function connect(url, browser) {
  const socket = new WebSocket(url);
  let nextId = 1;
  const waiting = new Map();
  socket.onmessage = (message) => {
    const data = JSON.parse(message.data);
    if (data.id && waiting.has(data.id)) {
      const {resolve, reject} = waiting.get(data.id);
      waiting.delete(data.id);
      if (data.error) reject(new Error(JSON.stringify(data.error)));
      else resolve(data.result);
    } else if (data.method === 'Runtime.consoleAPICalled') {
      browser.console.push(data.params.args.map((a) => a.value ?? a.description).join(' '));
    } else if (data.method === 'Runtime.exceptionThrown') {
      browser.exceptions.push(data.params.exceptionDetails.exception?.description ?? data.params.exceptionDetails.text);
    }
  };
  const page = {
    socket,
    send(method, params = {}) {
      const id = nextId++;
      socket.send(JSON.stringify({id, method, params}));
      return new Promise((resolve, reject) => waiting.set(id, {resolve, reject}));
    },
  };
  return new Promise((resolve, reject) => {
    socket.onopen = () => resolve(page);
    socket.onerror = (error) => reject(error);
  });
}

export async function evaluate(browser, expression) {
  const result = await browser.page.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
  if (result.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(result.exceptionDetails));
  return result.result.value;
}

export async function navigate(browser, url) {
  browser.console.length = 0;
  await browser.page.send('Page.navigate', {url});
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `test` (an async function) until it gives a true value; throws with `what` after `seconds`.
export async function waitFor(what, seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

// The keys the tests press, as the browser's DOM names them.
const Keys = {
  Enter: {code: 'Enter', key: 'Enter', keyCode: 13}, Escape: {code: 'Escape', key: 'Escape', keyCode: 27},
  ArrowLeft: {code: 'ArrowLeft', key: 'ArrowLeft', keyCode: 37}, ArrowUp: {code: 'ArrowUp', key: 'ArrowUp', keyCode: 38},
  ArrowRight: {code: 'ArrowRight', key: 'ArrowRight', keyCode: 39}, ArrowDown: {code: 'ArrowDown', key: 'ArrowDown', keyCode: 40},
  Space: {code: 'Space', key: ' ', keyCode: 32}, Minus: {code: 'Minus', key: '-', keyCode: 189},
};
function keyOf(name) {
  if (Keys[name]) return Keys[name];
  if (/^[a-z]$/.test(name)) return {code: 'Key' + name.toUpperCase(), key: name, keyCode: name.toUpperCase().charCodeAt(0)};
  throw new Error('no key ' + name);
}

export async function keyDown(browser, name) {
  const k = keyOf(name);
  await browser.page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', key: k.key, code: k.code,
    windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode});
}
export async function keyUp(browser, name) {
  const k = keyOf(name);
  await browser.page.send('Input.dispatchKeyEvent', {type: 'keyUp', key: k.key, code: k.code,
    windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode});
}
export async function press(browser, name, holdMs = 60) {
  await keyDown(browser, name);
  await sleep(holdMs);
  await keyUp(browser, name);
  await sleep(60);
}

// The page as drawn: width, height and RGB rows, top row first.
export async function screenshot(browser) {
  const {data} = await browser.page.send('Page.captureScreenshot', {format: 'png'});
  return decodePng(Buffer.from(data, 'base64'));
}

// Enough of PNG for Chromium's screenshots: 8-bit RGB or RGBA, not interlaced.
function decodePng(bytes) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const chunks = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = {2: 3, 6: 4}[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unexpected screenshot format');
    } else if (type === 'IDAT') chunks.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) rgb[(y * width + x) * 3 + k] = line[x * channels + k];
    previous = line;
  }
  return {width, height, rgb};
}

// Share of the pixels of a region that pass `test(r, g, b)`, channels from 0 to 1.
export function regionShare(shot, w, h, x, y, test) {
  let count = 0;
  for (let row = y; row < y + h; ++row)
    for (let col = x; col < x + w; ++col) {
      const i = (row * shot.width + col) * 3;
      if (test(shot.rgb[i] / 255, shot.rgb[i + 1] / 255, shot.rgb[i + 2] / 255)) ++count;
    }
  return count / (w * h);
}

// Pixels of a region that differ between two shots by more than `fuzz` (0 to 1) in a channel.
export function changedPixels(a, b, w, h, x, y, fuzz = 0) {
  let count = 0;
  for (let row = y; row < y + h; ++row)
    for (let col = x; col < x + w; ++col) {
      const i = (row * a.width + col) * 3;
      for (let k = 0; k < 3; ++k)
        if (Math.abs(a.rgb[i + k] - b.rgb[i + k]) > fuzz * 255) { ++count; break; }
    }
  return count;
}

export const yellow = (r, g, b) => r > 0.75 && g > 0.75 && b < 0.35;
export const red = (r, g, b) => r > 0.75 && g < 0.35 && b < 0.35;
