// The browser tests' driver: serves a site from 127.0.0.1, starts the machine's own headless
// Chromium with SwiftShader on a fresh profile through puppeteer-core, and gives the tests tabs
// (navigate, evaluate, keys, touches, screenshots decoded to RGB pixels with pngjs).
import {createServer} from 'node:http';
import {mkdtempSync, readFileSync, rmSync, existsSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, extname, normalize} from 'node:path';
import puppeteer from 'puppeteer-core';
import {PNG} from 'pngjs';

const MimeTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                   '.data': 'application/octet-stream', '.json': 'application/manifest+json',
                   '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ogg': 'audio/ogg'};

// Serves `site`; under /corrupt/ the same files, with one byte of the preloaded data changed.
// `server.offline = true` makes it answer nothing but a closed connection, as a dead network;
// `server.changed[path] = text` serves other contents at a path, as a new version of the site.
// `server.holding = (path) => bool` keeps the answers to such paths (files or changed ones) back,
// as a slow network, until `server.release()`; `server.held` lists the paths asked for meanwhile.
// `server.asked` lists every path asked for.
// `server.damaging = (path) => bool` changes one byte of such files.
export function serveSite(site) {
  const server = createServer((request, response) => {
    if (server.offline) {
      request.socket.destroy();
      return;
    }
    let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    server.asked.push(path);
    const hold = (answer) => {
      if (!server.holding || !server.holding(path)) return answer();
      server.held.push(path);
      server.waiting.push(answer);
    };
    if (server.changed[path] !== undefined) {
      // Read when the answer goes, so that a held answer is what the path serves then.
      hold(() => {
        response.writeHead(200, {'Content-Type': MimeTypes[extname(path)] || 'application/octet-stream',
                                 'Cache-Control': 'no-store'});
        response.end(server.changed[path]);
      });
      return;
    }
    const corrupt = path.startsWith('/corrupt/');
    if (corrupt) path = path.slice('/corrupt'.length);
    const file = join(site, normalize(path));
    if (!file.startsWith(site) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    let body = readFileSync(file);
    if ((corrupt && file.endsWith('.data')) || (server.damaging && server.damaging(path))) {
      body = Buffer.from(body);
      body[body.length >> 1] ^= 0x55;
    }
    const answer = () => {
      response.writeHead(200, {'Content-Type': MimeTypes[extname(file)] || 'application/octet-stream',
                               'Cache-Control': 'no-store'});
      response.end(body);
    };
    hold(answer);
  });
  server.changed = {};
  server.holding = null;
  server.damaging = null;
  server.held = [];
  server.asked = [];
  server.waiting = [];
  server.release = () => {
    server.holding = null;
    server.waiting.splice(0).forEach((answer) => answer());
  };
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export const DefaultWindow = {width: 800, height: 600};

// Chromium with a window of `size` ({width, height}); the first tab is `browser.tab`.
export async function startBrowser(size = DefaultWindow) {
  const profile = mkdtempSync(join(tmpdir(), 'zathrowe-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    defaultViewport: null,
    protocolTimeout: 120000,
    args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
      '--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', `--window-size=${size.width},${size.height}`],
  });
  const [first] = await browser.pages();
  const tab = await wrapTab(first, size);
  return {browser, profile, tab, tabs: [tab]};
}

// A tab at `size`, optionally with a device pixel ratio and touch, as a phone's screen.
export async function newTab(session, size = DefaultWindow, options = {}) {
  const tab = await wrapTab(await session.browser.newPage(), size, options);
  session.tabs.push(tab);
  return tab;
}

async function wrapTab(page, size, {deviceScaleFactor = 1, touch = false} = {}) {
  const tab = {page, console: [], exceptions: []};
  page.on('console', (message) => tab.console.push(message.text()));
  page.on('pageerror', (error) => tab.exceptions.push(String(error?.stack ?? error)));
  await page.setViewport({width: size.width, height: size.height, deviceScaleFactor, hasTouch: touch,
                          isMobile: touch});
  return tab;
}

export async function stopBrowser(session) {
  await session.browser.close();
  rmSync(session.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
}

export async function evaluate(tab, expression) {
  return tab.page.evaluate(expression);
}

export async function navigate(tab, url) {
  tab.console.length = 0;
  await tab.page.goto(url, {waitUntil: 'domcontentloaded'});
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

// The keys the tests press, by the names puppeteer gives the browser's DOM keys.
const Keys = {Space: 'Space', Minus: 'Minus'};
function keyOf(name) {
  if (/^[a-z]$/.test(name)) return 'Key' + name.toUpperCase();
  return Keys[name] ?? name;
}

export async function keyDown(tab, name) {
  await tab.page.keyboard.down(keyOf(name));
}
export async function keyUp(tab, name) {
  await tab.page.keyboard.up(keyOf(name));
}
export async function press(tab, name, holdMs = 60) {
  await keyDown(tab, name);
  await sleep(holdMs);
  await keyUp(tab, name);
  await sleep(60);
}

// A finger put down on (x, y) in CSS pixels, held, and lifted, through the protocol's touch events.
export async function touchDown(tab, x, y) {
  await tab.page.touchscreen.touchStart(x, y);
}
export async function touchUp(tab) {
  await tab.page.touchscreen.touchEnd();
}

// The page as drawn, in device pixels: width, height and RGB rows, top row first.
export async function screenshot(tab) {
  const bytes = await tab.page.screenshot({type: 'png'});
  const png = PNG.sync.read(Buffer.from(bytes));
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0, j = 0; i < png.data.length; i += 4, j += 3) png.data.copy(rgb, j, i, i + 3);
  return {width: png.width, height: png.height, rgb};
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
// White and light grey, as the game letters its words: no water is as light in all three.
export const light = (r, g, b) => r > 0.7 && g > 0.7 && b > 0.7;
