// The browser version's figures, in headless Chromium with SwiftShader: the site's size over the
// wire (gzipped), the time from the page's start to the first picture, and the ticks and frames
// a second during play. Prints rows of the README's table of figures.
// Usage: node bench/web_bench.mjs SITE [page loads]   (tests/web's packages installed)
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import * as dt from '../tests/web/driver.mjs';

const [site, loadsText] = process.argv.slice(2);
const loads = Number(loadsText || 7);
const PlaySeconds = 20;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mb = (bytes) => (bytes / 1e6).toFixed(2);

let raw = 0, gzipped = 0;
for (const name of readdirSync(site, {recursive: true})) {
  if (!statSync(join(site, name)).isFile()) continue;
  const bytes = readFileSync(join(site, name));
  raw += bytes.length;
  gzipped += gzipSync(bytes, {level: 9}).length;
}
console.log(`| browser: the site, gzipped (as served) | ${mb(gzipped)} MB (${mb(raw)} MB) | | | at most 4 MB |`);

const state = async (browser) => {
  const text = await dt.evaluate(browser,
    "typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('zathroweState', 'string', [], []) : ''");
  if (!text) return null;
  const [, , , , , ticks, frames] = text.split(' ').map(Number);
  return {ticks, frames, at: Date.now()};
};

const server = await dt.serveSite(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const session = await dt.startBrowser();
const browser = session.tab;
try {
  const firsts = [], musics = [];
  for (let load = 0; load < loads; ++load) {
    await dt.navigate(browser, base + '?load=' + load);
    firsts.push(await dt.waitFor('the first picture', 60, () =>
      dt.evaluate(browser, "typeof Module !== 'undefined' && Module.zathroweFirstFrameMs")));
    // The music's files come after the first picture; the next load waits for them.
    musics.push(await dt.waitFor('the music', 60, () =>
      dt.evaluate(browser, "typeof Module !== 'undefined' && Module.zathroweMusicMs")));
  }
  console.log(`| browser: page start to first picture (median of ${loads}) | ${median(firsts).toFixed(0)} ms | | | at most 1000 ms |`);
  console.log(`| browser: page start to the music, fetched after it (median of ${loads}) | ${median(musics).toFixed(0)} ms | | | |`);

  await dt.press(browser, 'Enter');
  await dt.sleep(2000);
  const before = await state(browser);
  await dt.sleep(PlaySeconds * 1000);
  const after = await state(browser);
  const seconds = (after.at - before.at) / 1000;
  console.log(`| browser: ticks a second over ${PlaySeconds} s of play | ${((after.ticks - before.ticks) / seconds).toFixed(1)} | | | 50 |`);
  console.log(`| browser: frames a second over the same time | ${((after.frames - before.frames) / seconds).toFixed(1)} | | | |`);
} finally {
  await dt.stopBrowser(session);
  server.close();
}
