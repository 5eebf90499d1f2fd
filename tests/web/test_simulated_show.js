// The simulated show in the page (the kit's module, WebAssembly) equals the
// native build's byte for byte: the same screens at the same times, the
// same tone changes on the same ticks, the same end. And the asciicast the
// page saves is `velqua-kit show record`'s.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { withPage, openShowPage, siteFolder, scratchFolder, runTest } = require('./browser.js');

const site = siteFolder();
const picture = path.join(process.env.VELQUA_SOURCE_DIR || path.join(__dirname, '..', '..'),
                          'assets', 'VELQUA.SCR');

// (key time, time of day): no key, a key during the first dance, a key
// before the tune has started, midnight and the last hundredth of a day.
const kCases = [
  { key: -1, time: '21:30:00.00' },
  { key: 2500, time: '21:30:00.00' },
  { key: 1, time: '00:00:00.00' },
  { key: 700.25, time: '23:59:59.99' },
  { key: 12000, time: '12:34:56.78' },
];

function hundredths(time) {
  const [h, m, s] = time.split(':');
  return ((Number(h) * 60 + Number(m)) * 60) * 100 + Math.round(Number(s) * 100);
}

function nativeSimulation({ key, time }) {
  return execFileSync(process.env.VELQUA_WEB_SIMULATION, [picture, time, String(key)],
                      { encoding: 'utf8', maxBuffer: 64 << 20 });
}

function firstDifference(a, b) {
  const lines = [a.split('\n'), b.split('\n')];
  const at = lines[0].findIndex((line, i) => line !== lines[1][i]);
  return `line ${at + 1}: page "${lines[0][at]}", native "${lines[1][at]}"`;
}

withPage(site, async ({ page, url }) => {
  await openShowPage(page, url);
  const scratch = scratchFolder();
  const cases = kCases.map((c) => [`key ${c.key} ms, time ${c.time}`, async () => {
    const inPage = await page.evaluate((h, key) => window.velquaPage.simulate(h, key),
                                       hundredths(c.time), c.key);
    const native = nativeSimulation(c);
    if (!native.includes('\nend ')) throw new Error(`the native run did not end:\n${native.slice(-300)}`);
    if (inPage !== native) throw new Error(firstDifference(inPage, native));
  }]);
  cases.push(['the saved asciicast is the kit\'s show record', async () => {
    const inPage = Buffer.from(await page.evaluate(async (h) => {
      window.velquaPage.lastTimeHundredths = h;
      return Array.from(await window.velquaPage.recorded(0));
    }, hundredths('21:30:00.00')));
    const out = path.join(scratch, 'show.cast');
    execFileSync(process.env.VELQUA_KIT, ['show', 'record', '-o', out, '--picture', picture,
                                          '--time', '21:30:00.00']);
    const native = fs.readFileSync(out);
    if (!inPage.equals(native)) {
      throw new Error(firstDifference(inPage.toString(), native.toString()));
    }
  }]);
  cases.push(['the saved WAV holds the show\'s sound', async () => {
    const wav = Buffer.from(await page.evaluate(async () => Array.from(await window.velquaPage.recorded(1))));
    if (wav.toString('latin1', 0, 4) !== 'RIFF' || wav.toString('latin1', 8, 12) !== 'WAVE') {
      throw new Error('no WAV header');
    }
    if (wav.readUInt32LE(24) !== 48000) throw new Error(`rate ${wav.readUInt32LE(24)}`);
    const seconds = (wav.length - 44) / 2 / 48000;
    if (seconds < 24 || seconds > 26) throw new Error(`${seconds} s of sound for a 24.3 s show`);
  }]);
  await runTest(cases);
}).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
