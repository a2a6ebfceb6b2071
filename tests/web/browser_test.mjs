// The browser version in headless Chromium, over the DevTools protocol: the title draws, the
// keys play, a rebind survives a reload, replays cross over between the desktop and the
// browser, and damaged data shows the game's own words. One case per run, named on the command
// line, so that CTest names the case that failed.
// Usage: node --experimental-websocket browser_test.mjs SITE DESKTOP_GAME SOURCE_DIR CASE
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import * as dt from './devtools.mjs';

const [site, desktopGame, sourceDir, caseName] = process.argv.slice(2);
const StateTitle = 0, StatePlaying = 1, StateControls = 4;
const LoadSeconds = 60; // a loaded machine compiles the WebAssembly slowly

async function gameState(browser) {
  const text = await dt.evaluate(browser,
    "typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('zathroweState', 'string', [], []) : ''");
  if (!text) return null;
  const [screen, paused, score, x, y] = text.split(' ').map(Number);
  return {screen, paused, score, x, y};
}

async function openGame(browser, base, path = '') {
  await dt.navigate(browser, base + path);
  await dt.waitFor('the game to start', LoadSeconds, () => gameState(browser));
  await dt.evaluate(browser, "document.getElementById('canvas').focus()");
}

async function waitForScreen(browser, screen, what) {
  return dt.waitFor(what, 20, async () => {
    const state = await gameState(browser);
    return state && state.screen === screen ? state : null;
  });
}

// The name in yellow letters across the top of the title picture (as the desktop's test).
const letteringShare = (shot) => dt.regionShare(shot, 400, 60, 200, 100, dt.yellow);

const cases = {
  async title(browser, base) {
    await openGame(browser, base);
    await waitForScreen(browser, StateTitle, 'the title');
    const a = await dt.waitFor('the title lettering', 20, async () => {
      const shot = await dt.screenshot(browser);
      return letteringShare(shot) >= 0.1 ? shot : null;
    });
    await dt.sleep(600);
    const b = await dt.screenshot(browser);
    check(letteringShare(b) >= 0.1, 'the title lettering went away');
    const lettering = dt.changedPixels(a, b, 400, 60, 200, 100, 0.25);
    const river = dt.changedPixels(a, b, 140, 600, 0, 0);
    check(lettering < 600, `the title lettering changed (${lettering} pixels)`);
    check(river > 5000, `the river does not move (${river} pixels changed)`);
  },

  async play(browser, base) {
    await openGame(browser, base);
    await dt.press(browser, 'Enter');
    const start = await waitForScreen(browser, StatePlaying, 'a game after Enter');
    await dt.keyDown(browser, 'ArrowRight');
    const right = await dt.waitFor('the crocodile to swim right', 10, async () => {
      const s = await gameState(browser);
      return s.x > start.x + 1 ? s : null;
    });
    await dt.keyUp(browser, 'ArrowRight');
    await dt.keyDown(browser, 'ArrowLeft');
    await dt.waitFor('the crocodile to swim left', 10, async () => (await gameState(browser)).x < right.x - 1);
    await dt.keyUp(browser, 'ArrowLeft');
    await dt.press(browser, 'p');
    const paused = await dt.waitFor('P to pause', 5, async () => {
      const s = await gameState(browser);
      return s.paused ? s : null;
    });
    await dt.sleep(500);
    check((await gameState(browser)).x === paused.x, 'the crocodile moved while paused');
    await dt.press(browser, 'p');
    await dt.waitFor('P to resume', 5, async () => !(await gameState(browser)).paused);
    await dt.press(browser, 'Escape');
    await waitForScreen(browser, StateTitle, 'the title after Escape');
  },

  // A pad in the browser's standard layout plays through the desktop's bindings: Start starts
  // and pauses, the d-pad swims, Back leaves. Headless Chromium has no pad: the page gets one
  // through navigator.getGamepads before the game looks.
  async pad(browser, base) {
    await browser.page.send('Page.addScriptToEvaluateOnNewDocument', {source: FakePadScript});
    await openGame(browser, base);
    const pressPad = async (button) => {
      await padButton(browser, button, true);
      await dt.sleep(150);
      await padButton(browser, button, false);
      await dt.sleep(150);
    };
    await pressPad(StandardPad.start);
    const start = await waitForScreen(browser, StatePlaying, 'a game after Start');
    await padButton(browser, StandardPad.dpadRight, true);
    await dt.waitFor('the d-pad to swim right', 10, async () => (await gameState(browser)).x > start.x + 1);
    await padButton(browser, StandardPad.dpadRight, false);
    await pressPad(StandardPad.start);
    await dt.waitFor('Start to pause', 5, async () => (await gameState(browser)).paused);
    await pressPad(StandardPad.start);
    await dt.waitFor('Start to resume', 5, async () => !(await gameState(browser)).paused);
    await pressPad(StandardPad.back);
    await waitForScreen(browser, StateTitle, 'the title after Back');
  },

  // M mutes and - turns the sound down a tenth, as on the desktop, and the settings keep both.
  async sound_keys(browser, base) {
    await openGame(browser, base);
    await dt.press(browser, 'm');
    await dt.press(browser, 'Minus');
    await dt.waitFor('the settings to be kept', 15, () => dt.evaluate(browser, 'Module.zathroweSyncs > 0'));
    const settings = await dt.evaluate(browser, SettingsText);
    const loudest = Number(/MaxVolumeTenths = (\d+)/.exec(readFileSync(join(sourceDir, 'src/store/store.h'), 'utf8'))[1]);
    check(/^muted = yes$/m.test(settings), 'M did not mute:\n' + settings);
    check(new RegExp(`^volume = ${loudest - 1}$`, 'm').test(settings), '- did not turn the sound down:\n' + settings);
  },

  // The pause moved to K on the controls screen: after a reload K pauses a game.
  async rebind_survives_reload(browser, base) {
    await openGame(browser, base);
    await dt.press(browser, 'c');
    await waitForScreen(browser, StateControls, 'the controls screen');
    for (let row = 0; row < pauseRowIndex(); ++row) await dt.press(browser, 'ArrowDown');
    await dt.press(browser, 'Enter');
    await dt.press(browser, 'k');
    await dt.press(browser, 'Escape');
    await waitForScreen(browser, StateTitle, 'the title after the controls screen');
    await dt.waitFor('the settings to be kept', 15, () => dt.evaluate(browser, 'Module.zathroweSyncs > 0'));
    await openGame(browser, base);
    const settings = await dt.evaluate(browser, SettingsText);
    check(/pause\s*=\s*k\b/.test(settings), 'the settings file lacks the rebind:\n' + settings);
    await dt.press(browser, 'Enter');
    await waitForScreen(browser, StatePlaying, 'a game');
    await dt.press(browser, 'k');
    await dt.waitFor('K to pause after the reload', 5, async () => (await gameState(browser)).paused);
  },

  // The reference replays, made by the desktop game and checked by zathrowe-sim, play in the
  // browser to the same final score.
  async desktop_replays_play(browser, base) {
    await openGame(browser, base);
    const expected = readFileSync(join(sourceDir, 'tests/replays/expected.txt'), 'utf8');
    for (const name of ['row.zrp', 'no_row.zrp']) {
      const line = expected.split('\n').find((l) => l.startsWith(name + ':'));
      const want = /score (\d+) in (\d+) ticks/.exec(line);
      const bytes = [...readFileSync(join(sourceDir, 'tests/replays', name))];
      check(await dt.evaluate(browser, `Module.zathrowe.watchReplayBytes(new Uint8Array(${JSON.stringify(bytes)}))`),
        name + ' was refused');
      await dt.press(browser, 'ArrowRight'); // 2x
      await dt.press(browser, 'ArrowRight'); // 4x
      const said = await dt.waitFor(name + ' to be watched to its end', 90, () =>
        browser.console.find((l) => /watched to its end/.test(l) || /desync/.test(l)));
      check(said.includes(`score ${want[1]} in ${want[2]} ticks`), `${name}: ${said}, desktop: ${line}`);
      browser.console.length = 0;
    }
  },

  // A game played in the browser, left with Escape, verifies with the desktop's --verify-replay.
  async browser_replay_verifies(browser, base) {
    await openGame(browser, base);
    await dt.press(browser, 'Enter');
    await waitForScreen(browser, StatePlaying, 'a game');
    for (const key of ['ArrowRight', 'ArrowUp', 'ArrowLeft', 'ArrowDown', 'Space', 'ArrowRight'])
      await dt.press(browser, key, 300);
    await dt.press(browser, 'Escape');
    await waitForScreen(browser, StateTitle, 'the title');
    const bytes = await dt.evaluate(browser, 'Array.from(Module.zathrowe.lastReplayBytes() || [])');
    check(bytes.length > 0, 'no last.zrp in the browser');
    const folder = mkdtempSync(join(tmpdir(), 'zathrowe-web-replay-'));
    try {
      const file = join(folder, 'browser.zrp');
      writeFileSync(file, Buffer.from(bytes));
      const line = execFileSync(desktopGame, ['--verify-replay', file], {encoding: 'utf8'});
      check(/score \d+ in \d+ ticks, as recorded/.test(line), 'desktop says: ' + line);
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  },

  // One changed byte in the preloaded data: the game's own words, not a blank canvas.
  async corrupted_data(browser, base) {
    await dt.navigate(browser, base + 'corrupt/');
    const words = await dt.waitFor('the error words', LoadSeconds, () => dt.evaluate(browser,
      "(e => !e || e.hidden ? '' : e.textContent)(document.getElementById('error'))"));
    check(words.includes('Game data corrupted'), 'the page says: ' + words);
  },
};

// The settings file, where the desktop keeps it, under the browser's home.
const SettingsText = "new TextDecoder().decode(Module.FS.readFile(ENV.HOME + '/.config/zathrowe/settings'))";

// The browser's standard gamepad layout (the Gamepad API's "standard" mapping).
const StandardPad = {back: 8, start: 9, dpadRight: 15};
const FakePadScript = `
  window.fakePad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
    axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
  navigator.getGamepads = () => [window.fakePad];`;

async function padButton(browser, button, pressed) {
  await dt.evaluate(browser, `(b => { b.pressed = ${pressed}; b.value = ${pressed ? 1 : 0};
    window.fakePad.timestamp++; })(window.fakePad.buttons[${button}])`);
}

// The pause's row on the controls screen: its place in the shell's action table.
function pauseRowIndex() {
  const table = readFileSync(join(sourceDir, 'src/app/actions.cpp'), 'utf8');
  const rows = [...table.matchAll(/^\s*\{\.name = "([a-z ]+)",/gm)].map((m) => m[1]);
  const index = rows.indexOf('pause');
  if (index < 0) throw new Error('no pause row in the action table');
  return index;
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const test = cases[caseName];
if (!test) {
  console.error(`browser_test: no case ${caseName}; cases: ${Object.keys(cases).join(', ')}`);
  process.exit(2);
}
const server = await dt.serveSite(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await dt.startBrowser();
let status = 0;
try {
  await test(browser, base);
  console.log(`browser_test ${caseName}: ok`);
} catch (error) {
  console.error(`browser_test ${caseName}: FAILED: ${error.message}`);
  console.error('console of the page:\n' + browser.console.join('\n'));
  if (browser.exceptions.length) console.error('exceptions:\n' + browser.exceptions.join('\n'));
  status = 1;
} finally {
  await dt.stopBrowser(browser);
  server.close();
}
process.exit(status);
