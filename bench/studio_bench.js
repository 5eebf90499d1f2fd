// The studio in headless Chromium (tests/web/browser.js): the length of
// the bundled picture's share link, the time from a keystroke to the
// screen drawn again (the key's handler, and the next frame the browser
// paints), and what the show's page and the studio each load from the site.
// One line "bench: studio: ..." for bench/run_all.sh.
//   VELQUA_WEB_SITE=build-web/site node bench/studio_bench.js
'use strict';

const zlib = require('zlib');
const fs = require('fs');
const path = require('path');
const { withPage, siteFolder } = require('../tests/web/browser.js');

const kKeys = 400;
const site = siteFolder();

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// The bytes a page asked for, raw and as gzip -9 would serve them.
function weight(log, from) {
  const files = [...new Set(log.slice(from).filter((entry) => entry.status === 200).map((entry) => entry.path))];
  let raw = 0, gzip = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(site, file === '/' ? 'index.html' : file));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return `${(raw / 1024).toFixed(0)} KiB (${(gzip / 1024).toFixed(0)} KiB gzipped, ${files.length} files)`;
}

// The whole site, every file in it.
function siteWeight() {
  const files = fs.readdirSync(site);
  const raw = files.reduce((sum, file) => sum + fs.statSync(path.join(site, file)).size, 0);
  return `${(raw / 1024).toFixed(0)} KiB in ${files.length} files`;
}

withPage(site, async ({ page, url, log }) => {
  await page.setViewport({ width: 1000, height: 1000 });
  let from = log.length;
  await page.goto(url + 'index.html');
  await page.waitForFunction(() => window.velquaPage?.state === 'ready');
  const showWeight = weight(log, from);
  from = log.length;
  await page.goto(url + 'studio.html');
  await page.waitForFunction(() => window.velquaStudio?.ready);
  const studioWeight = weight(log, from);
  const link = await page.evaluate(async () => {
    document.getElementById('time').value = '21:30:00.00';
    document.getElementById('start-bundled').click();
    await new Promise((resolve) => setTimeout(resolve, 200));
    return window.velquaShareLink.encodePicture(window.velquaStudio.picture.cells, 7740000);
  });
  // Each key: its handler's time to the canvas drawn, and the time from
  // the key's event to the next frame painted after it.
  await page.evaluate(() => {
    window.keyTimes = [];
    document.getElementById('screen').addEventListener('keydown', (event) => {
      requestAnimationFrame(() => requestAnimationFrame((painted) => {
        window.keyTimes.push([window.velquaStudio.metrics.keyToScreenMs, painted - event.timeStamp]);
      }));
    });
    document.getElementById('screen').focus();
  });
  const session = await page.createCDPSession();
  for (let i = 0; i < kKeys; i++) {
    const key = String.fromCharCode(0x61 + i % 26);
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key, text: key });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
    await page.waitForFunction((n) => window.keyTimes.length > n, { polling: 'raf' }, i);
    if (i % 78 === 77) await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', text: '\r' });
  }
  const times = await page.evaluate(() => window.keyTimes);
  const handler = times.map((t) => t[0]);
  const painted = times.map((t) => t[1]);
  console.log(`bench: studio: bundled picture's link fragment ${link.length + 1} characters (#${link.slice(0, 2)}...); ` +
              `key to canvas drawn median ${quantile(handler, 0.5).toFixed(2)} ms, p99 ${quantile(handler, 0.99).toFixed(2)} ms; ` +
              `key to the next frame painted median ${quantile(painted, 0.5).toFixed(1)} ms, p99 ${quantile(painted, 0.99).toFixed(1)} ms ` +
              `(${kKeys} keys); the show's page loads ${showWeight}, the studio ${studioWeight}; the site ${siteWeight()}`);
}).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
