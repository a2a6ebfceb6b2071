// The browser version in headless Chromium, driven by puppeteer-core: the title draws, the
// keys play, a rebind survives a reload, replays cross over between the desktop and the
// browser, damaged data shows the game's own words, and a page served by zathrowe-server plays
// against that server's world table. One case per run, named on the command
// line, so that CTest names the case that failed. Each case gets the session's first tab, the
// server and the session (for more tabs).
// Usage: node browser_test.mjs SITE DESKTOP_GAME SOURCE_DIR CASE
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {PNG} from 'pngjs';
import * as web from './driver.mjs';

const [site, desktopGame, sourceDir, caseName] = process.argv.slice(2);
const StateTitle = 0, StatePlaying = 1, StateScoreList = 2, StateNameEntry = 3, StateControls = 4;
const LoadSeconds = 60; // a loaded machine compiles the WebAssembly slowly

async function gameState(tab) {
  const text = await web.evaluate(tab,
    "typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('zathroweState', 'string', [], []) : ''");
  if (!text) return null;
  const [screen, paused, score, x, y, ticks, frames] = text.split(' ').map(Number);
  return {screen, paused, score, x, y, ticks, frames};
}

async function openGame(tab, base, path = '') {
  await web.navigate(tab, base + path);
  await web.waitFor('the game to start', LoadSeconds, () => gameState(tab));
  await web.evaluate(tab, "document.getElementById('canvas').focus()");
}

async function waitForScreen(tab, screen, what) {
  return web.waitFor(what, 20, async () => {
    const state = await gameState(tab);
    return state && state.screen === screen ? state : null;
  });
}

// The name in yellow letters across the top of the title picture (as the desktop's test).
const letteringShare = (shot) => web.regionShare(shot, 400, 60, 200, 100, web.yellow);

const cases = {
  async title(tab, base) {
    await openGame(tab, base);
    await waitForScreen(tab, StateTitle, 'the title');
    const a = await web.waitFor('the title lettering', 20, async () => {
      const shot = await web.screenshot(tab);
      return letteringShare(shot) >= 0.1 ? shot : null;
    });
    await web.sleep(600);
    const b = await web.screenshot(tab);
    check(letteringShare(b) >= 0.1, 'the title lettering went away');
    const lettering = web.changedPixels(a, b, 400, 60, 200, 100, 0.25);
    const river = web.changedPixels(a, b, 140, 600, 0, 0);
    check(lettering < 600, `the title lettering changed (${lettering} pixels)`);
    check(river > 5000, `the river does not move (${river} pixels changed)`);
  },

  async play(tab, base) {
    await openGame(tab, base);
    await web.press(tab, 'Enter');
    const start = await waitForScreen(tab, StatePlaying, 'a game after Enter');
    await web.keyDown(tab, 'ArrowRight');
    const right = await web.waitFor('the crocodile to swim right', 10, async () => {
      const s = await gameState(tab);
      return s.x > start.x + 1 ? s : null;
    });
    await web.keyUp(tab, 'ArrowRight');
    await web.keyDown(tab, 'ArrowLeft');
    await web.waitFor('the crocodile to swim left', 10, async () => (await gameState(tab)).x < right.x - 1);
    await web.keyUp(tab, 'ArrowLeft');
    await web.press(tab, 'p');
    const paused = await web.waitFor('P to pause', 5, async () => {
      const s = await gameState(tab);
      return s.paused ? s : null;
    });
    await web.sleep(500);
    check((await gameState(tab)).x === paused.x, 'the crocodile moved while paused');
    await web.press(tab, 'p');
    await web.waitFor('P to resume', 5, async () => !(await gameState(tab)).paused);
    await web.press(tab, 'Escape');
    await waitForScreen(tab, StateTitle, 'the title after Escape');
  },

  // A pad in the browser's standard layout plays through the desktop's bindings: Start starts
  // and pauses, the d-pad swims, Back leaves. Headless Chromium has no pad: the page gets one
  // through navigator.getGamepads before the game looks.
  async pad(tab, base) {
    await tab.page.evaluateOnNewDocument(FakePadScript);
    await openGame(tab, base);
    const pressPad = async (button) => {
      await padButton(tab, button, true);
      await web.sleep(150);
      await padButton(tab, button, false);
      await web.sleep(150);
    };
    await pressPad(StandardPad.start);
    const start = await waitForScreen(tab, StatePlaying, 'a game after Start');
    await padButton(tab, StandardPad.dpadRight, true);
    await web.waitFor('the d-pad to swim right', 10, async () => (await gameState(tab)).x > start.x + 1);
    await padButton(tab, StandardPad.dpadRight, false);
    await pressPad(StandardPad.start);
    await web.waitFor('Start to pause', 5, async () => (await gameState(tab)).paused);
    await pressPad(StandardPad.start);
    await web.waitFor('Start to resume', 5, async () => !(await gameState(tab)).paused);
    await pressPad(StandardPad.back);
    await waitForScreen(tab, StateTitle, 'the title after Back');
  },

  // M mutes and - turns the sound down a tenth, as on the desktop, and the settings keep both.
  async sound_keys(tab, base) {
    await openGame(tab, base);
    await web.press(tab, 'm');
    await web.press(tab, 'Minus');
    await web.waitFor('the settings to be kept', 15, () => web.evaluate(tab, 'Module.zathroweSyncs > 0'));
    const settings = await web.evaluate(tab, SettingsText);
    const loudest = loudestVolume();
    // The write-back waits for the save's rename: no failure said on the way.
    check(!tab.console.some((l) => /could not be kept/.test(l)), 'a write-back failed:\n' + tab.console.join('\n'));
    check(/^muted = yes$/m.test(settings), 'M did not mute:\n' + settings);
    check(new RegExp(`^volume = ${loudest - 1}$`, 'm').test(settings), '- did not turn the sound down:\n' + settings);
  },

  // The pause moved to K on the controls screen: after a reload K pauses a game.
  async rebind_survives_reload(tab, base) {
    await openGame(tab, base);
    await web.press(tab, 'c');
    await waitForScreen(tab, StateControls, 'the controls screen');
    for (let row = 0; row < pauseRowIndex(); ++row) await web.press(tab, 'ArrowDown');
    await web.press(tab, 'Enter');
    await web.press(tab, 'k');
    await web.press(tab, 'Escape');
    await waitForScreen(tab, StateTitle, 'the title after the controls screen');
    await web.waitFor('the settings to be kept', 15, () => web.evaluate(tab, 'Module.zathroweSyncs > 0'));
    await openGame(tab, base);
    const settings = await web.evaluate(tab, SettingsText);
    check(/pause\s*=\s*k\b/.test(settings), 'the settings file lacks the rebind:\n' + settings);
    await web.press(tab, 'Enter');
    await waitForScreen(tab, StatePlaying, 'a game');
    await web.press(tab, 'k');
    await web.waitFor('K to pause after the reload', 5, async () => (await gameState(tab)).paused);
  },

  // The reference replays, made by the desktop game and checked by zathrowe-sim, play in the
  // browser to the same final score.
  async desktop_replays_play(tab, base) {
    await openGame(tab, base);
    const expected = readFileSync(join(sourceDir, 'tests/replays/expected.txt'), 'utf8');
    for (const name of ['row.zrp', 'no_row.zrp']) {
      const line = expected.split('\n').find((l) => l.startsWith(name + ':'));
      const want = /score (\d+) in (\d+) ticks/.exec(line);
      const bytes = [...readFileSync(join(sourceDir, 'tests/replays', name))];
      check(await web.evaluate(tab, `Module.zathrowe.watchReplayBytes(new Uint8Array(${JSON.stringify(bytes)}))`),
        name + ' was refused');
      await web.press(tab, 'ArrowRight'); // 2x
      await web.press(tab, 'ArrowRight'); // 4x
      const said = await web.waitFor(name + ' to be watched to its end', 90, () =>
        tab.console.find((l) => /watched to its end/.test(l) || /desync/.test(l)));
      check(said.includes(`score ${want[1]} in ${want[2]} ticks`), `${name}: ${said}, desktop: ${line}`);
      tab.console.length = 0;
    }
  },

  // A game played in the tab, left with Escape, verifies with the desktop's --verify-replay.
  async browser_replay_verifies(tab, base) {
    await openGame(tab, base);
    await web.press(tab, 'Enter');
    await waitForScreen(tab, StatePlaying, 'a game');
    for (const key of ['ArrowRight', 'ArrowUp', 'ArrowLeft', 'ArrowDown', 'Space', 'ArrowRight'])
      await web.press(tab, key, 300);
    await web.press(tab, 'Escape');
    await waitForScreen(tab, StateTitle, 'the title');
    await verifyOnDesktop(await web.evaluate(tab, 'Array.from(Module.zathrowe.lastReplayBytes() || [])'));
  },

  // Every screen's words are drawn in their light colours, at a window's size and at full HD:
  // the share of light pixels where each screen letters its words, as the desktop's screenshot
  // tests look for the letters' art.
  async words_on_every_screen(tab, base, {session}) {
    for (const [index, size] of FirstLoadSizes.filter((s) => s.name !== 'phone').entries()) {
      const t = index === 0 ? tab : await web.newTab(session, size);
      await openGame(t, base);
      for (const screen of WordScreens) {
        await screen.reach(t);
        await web.sleep(400);
        const shot = await web.screenshot(t);
        const fit = await canvasFit(t);
        for (const area of screen.areas) {
          const x = Math.round(fit.rect.x + area.x * fit.rect.width), y = Math.round(fit.rect.y + area.y * fit.rect.height);
          const w = Math.round(area.w * fit.rect.width), h = Math.round(area.h * fit.rect.height);
          const share = web.regionShare(shot, w, h, x, y, area.colour ?? web.light);
          check(share >= area.least, `${size.name}, ${screen.name}: ${area.what} has a light share of ${share.toFixed(3)}, under ${area.least}`);
        }
      }
    }
  },

  // The canvas fills the largest 4:3 the window holds above the footer line on the first load,
  // at a desktop's size and a phone's, and its backing store has the pixels it is shown at.
  async fitted_on_first_load(tab, base, {session}) {
    for (const [index, size] of FirstLoadSizes.entries()) {
      const t = index === 0 ? tab : await web.newTab(session, size, {deviceScaleFactor: size.ratio});
      await openGame(t, base);
      await web.waitFor(`${size.name}: the first picture`, 20, async () => (await gameState(t)).frames > 0);
      await web.sleep(300);
      await checkFitted(t, size);
    }
    // And again after the window changed its shape and its pixel ratio, while the game plays.
    const wide = {name: 'resized', width: 1000, height: 500, ratio: 1.5};
    await tab.page.bringToFront();
    await tab.page.setViewport({width: wide.width, height: wide.height, deviceScaleFactor: wide.ratio});
    await web.sleep(500);
    await checkFitted(tab, wide);
  },

  // The page's own lines sit below the picture, never over the score: neither the sound note
  // nor the links cross the view, at any size.
  async footer_beside_picture(tab, base, {session}) {
    for (const [index, size] of FirstLoadSizes.entries()) {
      const t = index === 0 ? tab : await web.newTab(session, size, {deviceScaleFactor: size.ratio});
      await openGame(t, base);
      await web.evaluate(t, "document.getElementById('sound').hidden = false");
      await web.sleep(300);
      const fit = await canvasFit(t);
      const boxes = await web.evaluate(t, `['sound', 'tools'].map((id) => {
        const r = document.getElementById(id).getBoundingClientRect(); return {id, top: r.top, bottom: r.bottom}; })`);
      for (const box of boxes)
        check(box.top >= fit.rect.y + fit.rect.height - 0.5,
              `${size.name}: #${box.id} (${box.top} to ${box.bottom}) over the picture, which ends at ${fit.rect.y + fit.rect.height}`);
    }
  },

  // Two tabs of the site: B, opened first, keeps its settings after A played a game; a third
  // tab then finds A's last game and B's volume both.
  async two_tabs_keep_each_others_files(tab, base, {session}) {
    const tabB = tab;
    await openGame(tabB, base);
    const tabA = await web.newTab(session);
    await openGame(tabA, base);
    await web.press(tabA, 'Enter');
    await waitForScreen(tabA, StatePlaying, 'a game in tab A');
    await web.press(tabA, 'ArrowRight', 300);
    await web.press(tabA, 'Escape');
    await waitForScreen(tabA, StateTitle, 'the title in tab A');
    await web.waitFor("tab A's files to be kept", 15, () => web.evaluate(tabA, 'Module.zathroweSyncs > 0'));
    const replayA = await web.evaluate(tabA, 'Array.from(Module.zathrowe.lastReplayBytes() || [])');
    check(replayA.length > 0, 'tab A has no last.zrp');
    await tabB.page.bringToFront();
    await web.evaluate(tabB, "document.getElementById('canvas').focus()");
    await web.press(tabB, 'Minus');
    await web.waitFor("tab B's settings to be kept", 15, () => web.evaluate(tabB, 'Module.zathroweSyncs > 0'));
    const tabC = await web.newTab(session);
    await openGame(tabC, base);
    const replayC = await web.evaluate(tabC, 'Array.from(Module.zathrowe.lastReplayBytes() || [])');
    check(replayC.length === replayA.length && replayC.every((b, i) => b === replayA[i]),
          `a new tab finds ${replayC.length} bytes of last.zrp where tab A wrote ${replayA.length}`);
    const settings = await web.evaluate(tabC, SettingsText);
    check(new RegExp(`^volume = ${loudestVolume() - 1}$`, 'm').test(settings), "tab B's volume is not kept:\n" + settings);
    for (const t of [tabA, tabB, tabC])
      check(!t.console.some((l) => /could not be kept/.test(l)), 'a write-back failed:\n' + t.console.join('\n'));
  },

  // A file tab A saved reaches tab B, opened before, so that B's own saves of it read A's and
  // merge into it, as two desktop games merge their tables under the folder's lock.
  async second_tab_reads_the_first_tabs_files(tab, base, {session}) {
    const tabB = tab;
    await openGame(tabB, base);
    const tabA = await web.newTab(session);
    await openGame(tabA, base);
    await web.press(tabA, 'm');
    await web.waitFor("tab A's settings to be kept", 15, () => web.evaluate(tabA, 'Module.zathroweSyncs > 0'));
    const inA = await web.evaluate(tabA, SettingsText);
    const inB = await web.waitFor("tab A's settings to reach tab B", 10, async () => {
      const text = await web.evaluate(tabB, `(() => { try { return ${SettingsText}; } catch (e) { return ''; } })()`);
      return text === inA ? text : null;
    });
    check(/^muted = yes$/m.test(inB), 'tab B reads:\n' + inB);
  },

  // Files that are no replay, dropped on the page, are turned away in words the player sees.
  async refused_drop_said(tab, base) {
    await openGame(tab, base);
    const good = [...readFileSync(join(sourceDir, 'tests/replays/row.zrp'))];
    const drops = [
      {name: 'title.png', bytes: [...readFileSync(join(sourceDir, 'data/title.png'))]},
      {name: 'notes.txt', bytes: [...Buffer.from('just some text\n')]},
      {name: 'empty.zrp', bytes: []},
      {name: 'cut.zrp', bytes: good.slice(0, good.length >> 1)},
    ];
    for (const drop of drops) {
      await web.evaluate(tab, "document.getElementById('notice').hidden = true");
      await dropFile(tab, drop.name, drop.bytes);
      const said = await web.waitFor(`words for ${drop.name}`, 10, () => web.evaluate(tab,
        "(e => e.hidden ? '' : e.textContent)(document.getElementById('notice'))"));
      check(said.includes(drop.name) && /not a replay/.test(said), `${drop.name}: the page says: ${said}`);
      check((await gameState(tab)).screen === StateTitle, `${drop.name}: the title went away`);
    }
    await dropFile(tab, 'row.zrp', good);
    await web.waitFor('the good replay to play', 10, () => web.evaluate(tab, "document.getElementById('notice').hidden"));
  },

  // IndexedDB refused, as a browser with site data blocked refuses it: the game plays, and the
  // page says that nothing will be kept.
  async storage_refused_said(tab, base) {
    await tab.page.evaluateOnNewDocument(RefuseStorageScript);
    await openGame(tab, base);
    const said = await web.waitFor('words about storage', 10, () => web.evaluate(tab,
      "(e => e.hidden ? '' : e.textContent)(document.getElementById('notice'))"));
    check(/lost when the tab closes/.test(said), 'the page says: ' + said);
    // A passing note over it, for a refused drop, gives it back once the drop is dealt with.
    await dropFile(tab, 'notes.txt', [...Buffer.from('no replay\n')]);
    await web.waitFor('words for notes.txt', 10, () => web.evaluate(tab,
      "document.getElementById('notice').textContent.includes('notes.txt')"));
    await dropFile(tab, 'row.zrp', [...readFileSync(join(sourceDir, 'tests/replays/row.zrp'))]);
    await web.waitFor('the words about storage again', 10, () => web.evaluate(tab,
      "(e => !e.hidden && /lost when the tab closes/.test(e.textContent))(document.getElementById('notice'))"));
    await web.press(tab, 'Escape');
    await waitForScreen(tab, StateTitle, 'the title after the replay');
    await web.press(tab, 'Enter');
    await waitForScreen(tab, StatePlaying, 'a game without storage');
  },

  // A replay dropped during a game is watched, and the game's own recording goes on: its
  // last.zrp verifies on the desktop afterwards.
  async drop_during_game(tab, base) {
    await openGame(tab, base);
    await web.press(tab, 'Enter');
    await waitForScreen(tab, StatePlaying, 'a game');
    for (const key of ['ArrowRight', 'ArrowUp', 'Space']) await web.press(tab, key, 300);
    await dropFile(tab, 'no_row.zrp', [...readFileSync(join(sourceDir, 'tests/replays/no_row.zrp'))]);
    await web.press(tab, 'ArrowRight'); // 2x
    await web.press(tab, 'ArrowRight'); // 4x
    await web.waitFor('the dropped replay to be watched to its end', 90, () =>
      tab.console.find((l) => /watched to its end/.test(l) || /desync/.test(l)));
    await waitForScreen(tab, StatePlaying, 'the game again');
    for (const key of ['ArrowLeft', 'ArrowDown']) await web.press(tab, key, 300);
    await web.press(tab, 'Escape');
    await waitForScreen(tab, StateTitle, 'the title');
    await verifyOnDesktop(await web.evaluate(tab, 'Array.from(Module.zathrowe.lastReplayBytes() || [])'));
  },

  // Installable and playable offline: the manifest names the game's icons, after one visit
  // the site loads and plays with its server gone, and a changed site is what is kept.
  async offline_after_first_visit(tab, base, {server}) {
    await openGame(tab, base);
    const manifest = await web.evaluate(tab, `fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())`);
    check(manifest.icons.length > 0, 'the manifest names no icon');
    for (const icon of manifest.icons) {
      const ok = await web.evaluate(tab, `fetch(${JSON.stringify(icon.src)}).then((r) => r.ok && r.headers.get('content-type') === 'image/png')`);
      check(ok, `the icon ${icon.src} is not served`);
    }
    await web.waitFor('the offline worker to keep the site', 30, () => web.evaluate(tab,
      "navigator.serviceWorker.ready.then((r) => !!r.active && r.active.state === 'activated')"));
    // A new version of the page on the server: the next visit plays it, and keeps it.
    const page = readFileSync(join(site, 'index.html'), 'utf8');
    server.changed['/index.html'] = page.replace('<title>', '<meta name="version" content="next"><title>');
    const newVersion = "document.querySelector('meta[name=version]')?.content === 'next'";
    await openGame(tab, base);
    check(await web.evaluate(tab, newVersion), 'the changed page was not played');
    server.offline = true;
    await openGame(tab, base);
    check(await web.evaluate(tab, newVersion), 'offline, the page kept is not the changed one');
    await web.press(tab, 'Enter');
    const start = await waitForScreen(tab, StatePlaying, 'a game offline');
    await web.keyDown(tab, 'ArrowRight');
    await web.waitFor('the crocodile to swim offline', 10, async () => (await gameState(tab)).x > start.x + 1);
    await web.keyUp(tab, 'ArrowRight');
  },

  // On a touch screen the page's buttons play through the bindings: start starts a game, the
  // right arrow swims right while held, pause pauses, back leaves; the picture stays clear of
  // the buttons on an upright phone.
  async touch_buttons(tab, base, {session}) {
    const phone = FirstLoadSizes.find((s) => s.name === 'phone');
    const t = await web.newTab(session, phone, {deviceScaleFactor: phone.ratio, touch: true});
    await openGame(t, base);
    const boxes = await web.evaluate(t, `(() => {
      if (document.getElementById('touch').hidden) return null;
      const boxes = {};
      for (const b of document.querySelectorAll('#touch button')) {
        const r = b.getBoundingClientRect();
        boxes[b.dataset.action] = {x: r.x + r.width / 2, y: r.y + r.height / 2, top: r.top};
      }
      return boxes;
    })()`);
    check(boxes, 'no on-screen buttons on a touch screen');
    const fit = await canvasFit(t);
    for (const [action, box] of Object.entries(boxes))
      check(box.top >= fit.rect.y + fit.rect.height, `the ${action} button is over the picture`);
    const touch = async (action, holdMs = 100) => {
      await web.touchDown(t, boxes[action].x, boxes[action].y);
      await web.sleep(holdMs);
      await web.touchUp(t);
      await web.sleep(100);
    };
    await touch('start');
    const start = await waitForScreen(t, StatePlaying, 'a game after the start button');
    await web.touchDown(t, boxes.right.x, boxes.right.y);
    await web.waitFor('the crocodile to swim right', 10, async () => (await gameState(t)).x > start.x + 1);
    await web.touchUp(t);
    await touch('pause');
    await web.waitFor('the pause button to pause', 5, async () => (await gameState(t)).paused);
    await touch('pause');
    await web.waitFor('the pause button to resume', 5, async () => !(await gameState(t)).paused);
    await touch('back');
    await waitForScreen(t, StateTitle, 'the title after the back button');
  },

  // The title does not wait for the music: with the answers to the music's files held back, the
  // title's lettering is drawn; once they come, the music's stream plays and a game still plays.
  async title_before_music(tab, base, {server}) {
    server.holding = (path) => path.startsWith('/data/');
    await openGame(tab, base);
    await web.waitFor('the title lettering, the music held back', LoadSeconds,
      async () => letteringShare(await web.screenshot(tab)) >= 0.1);
    await web.waitFor('the music to be asked for', 20, () => server.held.length > 0);
    check(server.held.every((path) => path.endsWith('.ogg')), 'held back: ' + server.held.join(' '));
    check(await web.evaluate(tab, "Module.zathroweMusic") === 'fetching', 'the music came although held back');
    server.release();
    await web.waitFor('the music to start', 20, () => web.evaluate(tab, "Module.zathroweMusic === 'playing'"));
    await web.waitFor('the music\'s source to play', 10, () => web.evaluate(tab, MusicPlayingScript));
    await web.press(tab, 'Enter');
    const start = await waitForScreen(tab, StatePlaying, 'a game after the music came');
    await web.keyDown(tab, 'ArrowRight');
    await web.waitFor('the crocodile to swim right', 10, async () => (await gameState(tab)).x > start.x + 1);
    await web.keyUp(tab, 'ArrowRight');
  },

  // A player who leaves from the title before the music came hears none after the closing words.
  async no_music_after_leaving(tab, base, {server}) {
    server.holding = (path) => path.startsWith('/data/');
    await openGame(tab, base);
    await waitForScreen(tab, StateTitle, 'the title');
    await web.waitFor('the music to be asked for', 20, () => server.held.length > 0);
    await web.press(tab, 'Escape');
    await web.waitFor('the closing words', 10, () => web.evaluate(tab,
      "(e => !e.hidden && e.textContent.includes('Thanks for playing'))(document.getElementById('error'))"));
    server.release();
    // Soon after: nothing feeds a closed game's stream, so music started anyway stops within
    // its first buffers.
    await web.sleep(500);
    check(!(await web.evaluate(tab, MusicPlayingScript)) &&
          (await web.evaluate(tab, 'Module.zathroweMusic')) !== 'playing', 'the music started after the game closed');
  },

  // A music file damaged on its way is refused when it comes, as the desktop refuses it at
  // start-up: the game's own words with the file's path, after the title had been drawn.
  async damaged_music_refused(tab, base, {server}) {
    server.holding = (path) => path.startsWith('/data/');
    server.damaging = (path) => path.startsWith('/data/');
    await openGame(tab, base);
    await web.waitFor('the first picture', LoadSeconds, async () => (await gameState(tab)).frames > 0);
    server.release();
    const words = await web.waitFor('the error words', 20, () => web.evaluate(tab,
      "(e => !e || e.hidden ? '' : e.textContent)(document.getElementById('error'))"));
    check(words.includes('Game data corrupted') && /\/data\/[^ ]+\.ogg: wrong contents/.test(words),
          'the page says: ' + words);
    check(await web.evaluate(tab, "Module.zathroweMusic") === 'refused', 'the music was not refused');
    const frames = (await gameState(tab)).frames;
    await web.sleep(500);
    check((await gameState(tab)).frames === frames, 'the game goes on with damaged music');
  },

  // The page served by the real zathrowe-server (--site) plays against it, with a fresh store:
  // a known game that earns a row, shared with Y, is in the server's table at its true score and
  // the rank stands under the list; the world page shows the server's row. Asked again at
  // another size, the same game answered with N sends nothing: the server's log shows no more
  // games taken. Pictures for the closing note go to ZATHROWE_TEST_SHOTS if named.
  async world_table(tab) {
    const world = await startWorldServer();
    try {
      const game = knownGame('row');
      check(game.state === 'nameEntry', 'the row game of tests/known_games earns no row');
      const shared = await playKnownGameToList(tab, world.base, game, 'window');
      const asked = questionLine(shared.shot, shared.fit);
      check(asked >= 0.05, `no question under the list after a game that earned a row (${asked.toFixed(3)})`);
      keepShot(shared.shot, 'browser-prompt.png');
      await web.press(tab, 'y');
      await web.waitFor('the rank after Y', 20, async () => tab.console.some((l) => /world rank 1 of 1\b/.test(l)));
      // The line under the list, where the question stood, now says the rank: shorter, with
      // fewer light pixels, but there.
      const rank = await web.waitFor('the rank under the list', 5, async () => {
        const shot = await web.screenshot(tab);
        const share = questionLine(shot, shared.fit);
        return share >= 0.05 && share < asked * 0.85 ? shot : null;
      });
      keepShot(rank, 'browser-rank-note.png');
      const table = await world.table();
      check(table.total === 1 && table.scores[0].score === game.score,
            `the server's table after Y holds ${JSON.stringify(table)}; the game made ${game.score}`);
      // The answer is saved with the settings once they have settled, as every choice is.
      await web.waitFor('Y to be kept', 10, async () =>
        /^share = yes$/m.test(await web.evaluate(tab, `(() => { try { return ${SettingsText}; } catch (e) { return ''; } })()`)));
      await web.waitFor("Y in the browser's storage", 10, async () =>
        /^share = yes$/m.test(await web.evaluate(tab, StoredSettingsScript)));
      await openWorldPage(tab, shared.fit, 'browser-world-page.png');

      // N, at another size: the settings file gone from the browser's storage, the page loaded
      // again, the question is asked again.
      const syncs = await web.evaluate(tab, 'Module.zathroweSyncs || 0');
      await web.evaluate(tab, "Module.FS.unlink(ENV.HOME + '/.config/zathrowe/settings')");
      await web.waitFor('the settings to be gone from storage', 10, () =>
        web.evaluate(tab, `(Module.zathroweSyncs || 0) > ${syncs}`));
      await tab.page.setViewport(WorldSecondSize);
      const posts = world.posts();
      const declined = await playKnownGameToList(tab, world.base, game, 'after a reload');
      check(questionLine(declined.shot, declined.fit) >= 0.05, 'no question after the settings were gone');
      await web.press(tab, 'n');
      await web.waitFor('N to be kept', 10, async () =>
        /^share = no$/m.test(await web.evaluate(tab, `(() => { try { return ${SettingsText}; } catch (e) { return ''; } })()`)));
      await web.sleep(1000); // as long as a share takes here: a request would be in the log by then
      check(world.posts() === posts, 'the server heard from a game the player did not share:\n' + world.log.slice(-400));
      check((await world.table()).total === 1, 'the table grew after N');
      await openWorldPage(tab, declined.fit, null);
    } finally {
      await world.stop();
    }
  },

  // A page from a plain file server (no health check of a world server there) plays as ever:
  // no server in force, nothing asked of the world's table, and its page says it cannot be
  // reached while a game still plays.
  async world_table_without_server(tab, base, {server}) {
    await openGame(tab, base);
    check(await web.evaluate(tab, 'Module.zathroweServer') === '', 'a plain file server was taken for a world server');
    await waitForScreen(tab, StateTitle, 'the title');
    const fit = await canvasFit(tab);
    await web.press(tab, 'w');
    const shot = await web.waitFor('the world page\'s words', 10, async () => {
      const now = await web.screenshot(tab);
      return pictureShare(now, fit, WorldHeading, web.light) >= 0.03 &&
             pictureShare(now, fit, WorldUnreachedWords, web.light) >= 0.03 ? now : null;
    });
    keepShot(shot, 'browser-world-unreachable.png');
    check(server.asked.includes('/healthz'), 'the page did not look for a world server: ' + server.asked.join(' '));
    check(!server.asked.some((path) => path.startsWith('/api/')), 'the page asked a file server for the table: ' + server.asked.join(' '));
    await web.press(tab, 'Escape');
    await waitForScreen(tab, StateTitle, 'the title after the world page');
    await web.press(tab, 'Enter');
    await waitForScreen(tab, StatePlaying, 'a game');
  },

  // A world server that hangs, sends junk or more than the table's answer may hold never stops
  // the frames: the page's file server plays the world server here (its health check answers
  // "ok"), and holds back or changes the table's answers.
  async world_table_answers_never_stop_frames(tab, base, {server}) {
    server.changed['/healthz'] = 'ok\n';
    server.holding = (path) => path.startsWith('/api/');
    await openGame(tab, base);
    check(await web.evaluate(tab, 'Module.zathroweServer') === base.replace(/\/$/, ''),
          'the page does not take a server that answers its health check');
    await waitForScreen(tab, StateTitle, 'the title');
    const limit = /MaxTableAnswerBytes = (\d+)u << (\d+);/.exec(readFileSync(join(sourceDir, 'src/app/app.h'), 'utf8'));
    check(limit, "no MaxTableAnswerBytes of the form this test reads in src/app/app.h");
    const tableLimit = Number(limit[1]) << Number(limit[2]);
    const answers = [
      {what: 'junk', body: 'no table here', said: /the table's answer \(200\) could not be read/},
      {what: 'an answer past its limit', body: 'x'.repeat(tableLimit + 1), said: /cannot reach .*longer than/},
    ];
    for (const answer of answers) {
      server.held.length = 0;
      server.changed['/api/v1/scores'] = answer.body;
      tab.console.length = 0;
      await web.press(tab, 'w');
      await web.waitFor(`${answer.what}: the table asked for`, 10, () => server.held.length > 0);
      await framesMove(tab, `${answer.what}: the frames stopped while the table hangs`);
      server.release();
      server.holding = (path) => path.startsWith('/api/');
      await web.waitFor(`${answer.what}: words on the console`, 10, () => tab.console.some((l) => answer.said.test(l)));
      await framesMove(tab, `${answer.what}: the frames stopped after the answer`);
      await web.press(tab, 'Escape');
      await waitForScreen(tab, StateTitle, `${answer.what}: the title again`);
    }
  },

  // The server gone after the page came from it: a game shared with Y waits in the outbox, the
  // game says it cannot reach the server, and it is sent once the server is back on its port;
  // then row 1 of the world page plays its replay to its score.
  async world_table_server_back(tab) {
    let world = await startWorldServer();
    try {
      const game = knownGame('row');
      const port = new URL(world.base).port;
      const base = world.base;
      await openGame(tab, base);
      check(await web.evaluate(tab, 'Module.zathroweServer') === base.replace(/\/$/, ''),
            'the page does not use the server it came from');
      await world.stop();
      const played = await playKnownGameToList(tab, base, game, 'the server gone', {reload: false});
      check(questionLine(played.shot, played.fit) >= 0.05, 'no question with the server gone');
      await web.press(tab, 'y');
      await web.waitFor('words of the server gone', 10, () => tab.console.some((l) => /world table: cannot reach/.test(l)));
      const outbox = "Module.FS.readdir(ENV.HOME + '/.local/share/zathrowe/outbox').filter((n) => n.endsWith('.zrp')).length";
      check(await web.evaluate(tab, outbox) === 1, 'the game is not in the outbox while the server is gone');
      world = await startWorldServer(port);
      await web.waitFor('the rank once the server is back', 30, () => tab.console.some((l) => /world rank 1 of 1\b/.test(l)));
      const table = await world.table();
      check(table.total === 1 && table.scores[0].score === game.score, `the server's table: ${JSON.stringify(table)}`);
      check(await web.evaluate(tab, outbox) === 0, 'the game is still in the outbox');
      // And the world page's row 1: its replay downloaded, checked and watched to its score.
      await openWorldPage(tab, played.fit, null);
      await web.press(tab, '1');
      await web.press(tab, 'ArrowRight'); // 2x
      await web.press(tab, 'ArrowRight'); // 4x
      const said = await web.waitFor("row 1's replay watched to its end", 30, () =>
        tab.console.find((l) => /watched to its end/.test(l) || /desync|refused|could not be had/.test(l)));
      check(said.includes(`: watched to its end: score ${game.score} in `), "row 1's replay: " + said);
    } finally {
      await world.stop();
    }
  },

  // One changed byte in the preloaded data: the game's own words, not a blank canvas.
  async corrupted_data(tab, base) {
    await web.navigate(tab, base + 'corrupt/');
    const words = await web.waitFor('the error words', LoadSeconds, () => web.evaluate(tab,
      "(e => !e || e.hidden ? '' : e.textContent)(document.getElementById('error'))"));
    check(words.includes('Game data corrupted'), 'the page says: ' + words);
  },
};

// ---- the world's table -------------------------------------------------------------------------

const WorldSecondSize = {width: 1280, height: 720, deviceScaleFactor: 1};

// The real zathrowe-server beside the desktop game, on 127.0.0.1 with a store of its own, serving
// the site too; its log (standard error) kept.
async function startWorldServer(port = 0) {
  const binary = process.env.ZATHROWE_SERVER || join(dirname(desktopGame), 'zathrowe-server');
  const folder = mkdtempSync(join(tmpdir(), 'zathrowe-web-world-'));
  const child = spawn(binary, ['--listen', `127.0.0.1:${port}`, '--db', join(folder, 'world.sqlite'),
    '--workers', '1', '--site', site], {stdio: ['ignore', 'ignore', 'pipe']});
  const server = {log: '', child};
  child.stderr.on('data', (bytes) => { server.log += bytes.toString(); });
  const url = await web.waitFor('zathrowe-server to listen', 10, async () => {
    const m = /listening on (http:\/\/127\.0\.0\.1:\d+)\//.exec(server.log);
    return m ? m[1] : null;
  });
  server.base = url + '/';
  server.posts = () => (server.log.match(/^POST \/api\/v1\/scores /gm) || []).length;
  server.table = async () => (await fetch(url + '/api/v1/scores?limit=8')).json();
  server.stop = async () => {
    child.kill('SIGTERM');
    await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
    rmSync(folder, {recursive: true, force: true});
  };
  return server;
}

// A game of tests/known_games/games.txt: its seed, its key script and how it ends.
function knownGame(name) {
  const line = readFileSync(join(sourceDir, 'tests/known_games/games.txt'), 'utf8').split('\n')
    .find((l) => l.startsWith(name + ' '));
  const [, seed, tick, state, score] = line.split(/\s+/);
  return {name, seed: Number(seed), tick: Number(tick), state, score: Number(score),
          script: readFileSync(join(sourceDir, `tests/known_games/${name}.keys`), 'utf8')};
}

const KnownGameClock = 10; // the game's clock runs ten times the real one while it plays

// The known game played from the title of the page at `base` to its name entry (at the score
// zathrowe-sim gives it, as the desktop's tests check), named, and on to the list; the list's
// picture and where the canvas is.
async function playKnownGameToList(t, base, game, what, {reload = true} = {}) {
  if (reload) await openGame(t, base);
  check(await web.evaluate(t, 'Module.zathroweServer') === base.replace(/\/$/, ''),
        `${what}: the page does not use the server it came from`);
  await waitForScreen(t, StateTitle, `${what}: the title`);
  check(await web.evaluate(t, `Module.ccall('zathrowePlayKnownGame', 'number', ['number', 'string', 'number'],
    [${game.seed}, ${JSON.stringify(game.script)}, ${KnownGameClock}])`) === 1, `${what}: the known game was refused`);
  const end = await web.waitFor(`${what}: the known game's end`, 40, async () => {
    const s = await gameState(t);
    return s && (s.screen === StateNameEntry || s.screen === StateScoreList) ? s : null;
  });
  check(end.screen === StateNameEntry && end.score === game.score,
        `${what}: the game ended on screen ${end.screen} with ${end.score} points; zathrowe-sim: ${game.state} with ${game.score}`);
  await web.sleep(300);
  for (const key of ['r', 'e', 'c', 'Enter']) await web.press(t, key);
  await waitForScreen(t, StateScoreList, `${what}: the list after the name`);
  await web.sleep(400);
  return {shot: await web.screenshot(t), fit: await canvasFit(t)};
}

// The line under the list (the question, then the rank): the share of its light pixels, where
// the desktop's test looks for it, as shares of the picture.
function questionLine(shot, fit) {
  return pictureShare(shot, fit, {x: 0.03, y: 0.757, w: 0.625, h: 0.033}, web.light);
}

function pictureShare(shot, fit, area, colour) {
  const x = Math.round(fit.rect.x + area.x * fit.rect.width), y = Math.round(fit.rect.y + area.y * fit.rect.height);
  return web.regionShare(shot, Math.round(area.w * fit.rect.width), Math.round(area.h * fit.rect.height), x, y, colour);
}

// Five frames a second at the very least, over a second, as the desktop's test asks.
async function framesMove(t, what) {
  const before = (await gameState(t)).frames;
  await web.sleep(1000);
  const after = (await gameState(t)).frames;
  check(after >= before + 5, `${what} (${after - before} frames in a second)`);
}

// Where the world page letters its heading, its first row, and the words when it is not reached.
const WorldHeading = {x: 0.1, y: 0.17, w: 0.4, h: 0.05};
const WorldFirstRow = {x: 0.15, y: 0.255, w: 0.5, h: 0.04};
const WorldUnreachedWords = {x: 0.1, y: 0.37, w: 0.6, h: 0.04};

// W from the list: the world page, its first row (yellow: the rank's name and score) in its place.
async function openWorldPage(t, fit, shotName) {
  await web.press(t, 'w');
  await web.waitFor('the world page to show the server\'s rows', 20, async () =>
    t.console.some((l) => /the world page shows 1 of 1 rows/.test(l)));
  const shot = await web.waitFor('the world page\'s rows drawn', 5, async () => {
    const now = await web.screenshot(t);
    return pictureShare(now, fit, WorldFirstRow, web.yellow) >= 0.02 ? now : null;
  });
  if (shotName) keepShot(shot, shotName);
}

// A screenshot kept for the closing note, when the caller names a folder.
function keepShot(shot, name) {
  const folder = process.env.ZATHROWE_TEST_SHOTS;
  if (!folder) return;
  mkdirSync(folder, {recursive: true});
  const png = new PNG({width: shot.width, height: shot.height});
  for (let i = 0, j = 0; j < shot.rgb.length; i += 4, j += 3) {
    shot.rgb.copy(png.data, i, j, j + 3);
    png.data[i + 3] = 255;
  }
  writeFileSync(join(folder, name), PNG.sync.write(png));
}

// The last game's replay, from the browser, through the desktop's --verify-replay.
async function verifyOnDesktop(bytes) {
  check(bytes.length > 0, 'no last.zrp in the browser');
  const folder = mkdtempSync(join(tmpdir(), 'zathrowe-web-replay-'));
  try {
    const file = join(folder, 'browser.zrp');
    writeFileSync(file, Buffer.from(bytes));
    let line;
    try {
      line = execFileSync(desktopGame, ['--verify-replay', file], {encoding: 'utf8', stdio: 'pipe'});
    } catch (error) {
      line = String(error.stdout) + String(error.stderr);
    }
    check(/score \d+ in \d+ ticks, as recorded/.test(line), 'desktop says: ' + line);
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// A file dropped on the page's stage, as the browser hands a dragged file over.
async function dropFile(tab, name, bytes) {
  await web.evaluate(tab, `(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(${JSON.stringify(bytes)})], ${JSON.stringify(name)}));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  })()`);
}

// The canvas fills the largest 4:3 of the window above the footer, centred, with a backing
// store of its size in device pixels, and the river reaches the view's edges.
async function checkFitted(t, size) {
  const fit = await canvasFit(t);
  const name = `${size.name} (${size.width}x${size.height} at ${size.ratio}x)`;
  check(fit.footer > 0 && fit.footer < fit.window.height / 8, `${name}: a footer of ${fit.footer} px`);
  const room = {width: fit.window.width, height: fit.window.height - fit.footer};
  const wide = Math.min(room.width, Math.floor(room.height * 4 / 3));
  check(Math.abs(fit.rect.width - wide) <= 1, `${name}: ${fit.rect.width} px wide, not ${wide}`);
  check(Math.abs(fit.rect.height - fit.rect.width * 3 / 4) <= 1, `${name}: not 4:3: ${JSON.stringify(fit.rect)}`);
  check(Math.abs(fit.rect.x + fit.rect.width / 2 - room.width / 2) <= 1, `${name}: not centred: ${JSON.stringify(fit.rect)}`);
  check(fit.rect.y >= 0 && fit.rect.y + fit.rect.height <= room.height + 1, `${name}: beyond the room above the footer`);
  check(Math.abs(fit.backing.width - fit.rect.width * size.ratio) <= 2 &&
        Math.abs(fit.backing.height - fit.rect.height * size.ratio) <= 2,
        `${name}: a backing store of ${fit.backing.width}x${fit.backing.height} for ${fit.rect.width}x${fit.rect.height} CSS px`);
  const shot = await web.screenshot(t);
  for (const [cx, cy] of [[0.05, 0.5], [0.95, 0.5], [0.5, 0.97]]) {
    const x = Math.round((fit.rect.x + fit.rect.width * cx) * size.ratio);
    const y = Math.round((fit.rect.y + fit.rect.height * cy) * size.ratio);
    const lit = web.regionShare(shot, 8, 8, x - 4, y - 4, (red, green, blue) => red + green + blue > 0.1);
    check(lit > 0.5, `${name}: the picture does not reach (${cx}, ${cy}) of the view`);
  }
}

// Where the page put the canvas, in CSS pixels, and the pixels of its backing store.
function canvasFit(tab) {
  return web.evaluate(tab, `(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return {rect: {x: r.x, y: r.y, width: r.width, height: r.height}, backing: {width: c.width, height: c.height},
            window: {width: innerWidth, height: innerHeight}, footer: document.getElementById('footer')?.offsetHeight ?? 0};
  })()`);
}

// The screens and where they letter their words, as shares of the picture, in white or light
// grey unless a colour is named; each is reached from the one before, starting on the title.
const WordScreens = [
  {name: 'title', reach: async (t) => waitForScreen(t, StateTitle, 'the title'),
   areas: [{what: 'the words beside the key caps', x: 0.53, y: 0.53, w: 0.24, h: 0.3, least: 0.03}]},
  {name: 'pause', reach: async (t) => {
    await web.press(t, 'Enter');
    await waitForScreen(t, StatePlaying, 'a game');
    await web.press(t, 'p');
    await web.waitFor('the pause', 5, async () => (await gameState(t)).paused);
  }, areas: [{what: 'PAUSED', x: 0.4, y: 0.43, w: 0.2, h: 0.06, least: 0.05},
             {what: 'the hint', x: 0.2, y: 0.51, w: 0.6, h: 0.04, least: 0.01}]},
  {name: 'controls', reach: async (t) => {
    await web.press(t, 'Escape');
    await waitForScreen(t, StateTitle, 'the title after the pause');
    await web.press(t, 'c');
    await waitForScreen(t, StateControls, 'the controls screen');
  }, areas: [{what: 'the actions', x: 0.04, y: 0.13, w: 0.2, h: 0.7, least: 0.03, colour: web.yellow},
             {what: 'the heading', x: 0.04, y: 0.04, w: 0.16, h: 0.04, least: 0.05}]},
  {name: 'score list', reach: async (t) => {
    await web.press(t, 'Escape');
    await waitForScreen(t, StateTitle, 'the title after the controls');
    await web.press(t, 's');
    await waitForScreen(t, StateScoreList, 'the score list');
  }, areas: [{what: 'BEST SCORES', x: 0.1, y: 0.17, w: 0.27, h: 0.05, least: 0.05},
             {what: 'the hint', x: 0.04, y: 0.665, w: 0.4, h: 0.04, least: 0.02}]},
];

// A desktop's window, a full-HD screen// A desktop's window, a full-HD screen, and a phone's held upright at twice the pixels.
const FirstLoadSizes = [
  {name: 'window', width: 800, height: 600, ratio: 1},
  {name: 'full HD', width: 1920, height: 1080, ratio: 1},
  {name: 'phone', width: 390, height: 844, ratio: 2},
];

// Whether a source of Emscripten's OpenAL plays queued buffers: the title sounds nothing else.
const MusicPlayingScript = `Object.values(AL.currentCtx.sources).some(
  (source) => source.state === 0x1012 /* AL_PLAYING */ && source.bufQueue.some((b) => b.length > 0))`;

// IndexedDB as a browser that blocks site data gives it: every open fails.
const RefuseStorageScript = `
  IDBFactory.prototype.open = function() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };`;

function loudestVolume() {
  return Number(/MaxVolumeTenths = (\d+)/.exec(readFileSync(join(sourceDir, 'src/store/store.h'), 'utf8'))[1]);
}

// The settings file, where the desktop keeps it, under the browser's home.
const SettingsText = "new TextDecoder().decode(Module.FS.readFile(ENV.HOME + '/.config/zathrowe/settings'))";
// The same file as the browser's storage holds it for the next visit ('' while it holds none).
const StoredSettingsScript = `new Promise((resolve) => IDBFS.getDB(ENV.HOME, (error, db) => {
  if (error) return resolve('');
  const asked = db.transaction([IDBFS.DB_STORE_NAME]).objectStore(IDBFS.DB_STORE_NAME)
    .get(ENV.HOME + '/.config/zathrowe/settings');
  asked.onsuccess = () => resolve(asked.result && asked.result.contents ? new TextDecoder().decode(asked.result.contents) : '');
  asked.onerror = () => resolve('');
}))`;

// The browser's standard gamepad layout (the Gamepad API's "standard" mapping).
const StandardPad = {back: 8, start: 9, dpadRight: 15};
const FakePadScript = `
  window.fakePad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
    axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
  navigator.getGamepads = () => [window.fakePad];`;

async function padButton(tab, button, pressed) {
  await web.evaluate(tab, `(b => { b.pressed = ${pressed}; b.value = ${pressed ? 1 : 0};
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
const server = await web.serveSite(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const session = await web.startBrowser();
const tab = session.tab;
let status = 0;
try {
  await test(tab, base, {server, session});
  console.log(`browser_test ${caseName}: ok`);
} catch (error) {
  console.error(`browser_test ${caseName}: FAILED: ${error.message}`);
  session.tabs.forEach((t, i) => {
    console.error(`console of tab ${i}:\n` + t.console.join('\n'));
    if (t.exceptions.length) console.error(`exceptions of tab ${i}:\n` + t.exceptions.join('\n'));
  });
  status = 1;
} finally {
  await web.stopBrowser(session);
  server.close();
}
process.exit(status);
