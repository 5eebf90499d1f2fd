// Pictures the visitor gives the page: one served beside it by ?picture=,
// ANSI art by the file input and dropped onto the screen, a damaged screen image file (the show's
// report, its key prompt, a key, 54), a file that is no picture (a message
// in the page, the page still ready), and ?time= repeating the first dance.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  withPage, openShowPage, siteFolder, scratchFolder, runTest, startShow, showEnded, screenText,
} = require('./browser.js');

const site = siteFolder();
const source = process.env.VELQUA_SOURCE_DIR || path.join(__dirname, '..', '..');
const scratch = scratchFolder();
const kHeader = Buffer.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0xa0, 0x0f]);

// A screen image file of grey-on-blue text lines, from row 1.
function screenImage(lines) {
  const cells = Buffer.alloc(4000);
  for (let i = 0; i < 2000; i++) cells.set([32, 0x17], i * 2);
  lines.forEach((line, row) => {
    for (let column = 0; column < line.length; column++) cells[(row * 80 + column) * 2] = line.charCodeAt(column);
  });
  return Buffer.concat([kHeader, cells]);
}

const kServed = screenImage(['', '', '  served beside the page  <  >']);
const kAnsi = Buffer.from('\x1b[0;1;33mDropped \x1b[44mANSI\x1b[0m art\r\n\x1b[31m\xdb\xdb\xb1\xb0 < >\r\n', 'latin1');
const kCutShort = Buffer.concat([kHeader, Buffer.alloc(10, 0x41)]);  // 10 of 4000 bytes
const kNoPicture = Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1');

function rows(text) {
  return text.split('\n');
}

// FNV-1a of the cells, as the simulated show's text writes it.
function cellsHash(cells) {
  let hash = 2166136261;
  for (const byte of cells) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
  return hash.toString(16).padStart(8, '0');
}

// The show at ?time=: the first screen after the picture that a dance
// changed, as the cells of that change.
async function firstDance(page, url) {
  await openShowPage(page, url, '?time=21:30:00.00');
  await page.evaluate(() => { window.velquaPage.screens = []; });
  await startShow(page);
  // The screens shown: blank, the picture, then the first dance's frame.
  const danced = () => {
    const screens = window.velquaPage.screens;
    const same = (a, b) => a.every((value, i) => value === b[i]);
    const picture = screens.findIndex((cells) => cells.some((value, i) => i % 2 === 0 && value !== 32));
    return picture >= 0 && screens.slice(picture + 1).find((cells) => !same(cells, screens[picture]));
  };
  await page.waitForFunction(danced, { timeout: 20000 });
  await page.keyboard.press('Escape');
  await showEnded(page, 10000);
  return page.evaluate((source) => Array.from(eval(source)()), `(${danced})`);
}

withPage(site, async ({ page, url }) => {
  await runTest([
    ['?picture= plays a picture served beside the page', async () => {
      await openShowPage(page, url, '?picture=served.scr');
      await startShow(page);
      const text = rows(await screenText(page));
      if (!text[2].startsWith('  served beside the page  ')) throw new Error(`row 3: ${text[2]}`);
      await page.keyboard.press('x');
      if (await showEnded(page, 10000) !== '0') throw new Error('status');
    }],
    ['ANSI art by the file input returns to the start screen, ready to play it', async () => {
      const file = path.join(scratch, 'dropped.ans');
      fs.writeFileSync(file, kAnsi);
      const input = await page.$('#picture-file');
      await input.uploadFile(file);
      await page.waitForFunction(() => window.velquaPage.state === 'ready' &&
                                       window.velquaPage.pictureName === 'dropped.ans');
      const before = rows(await screenText(page));
      if (!before[0].startsWith('Dropped ANSI art')) throw new Error(`before the start, row 1: ${before[0]}`);
      await startShow(page);
      const text = rows(await screenText(page));
      if (!text[0].startsWith('Dropped ANSI art')) throw new Error(`row 1: ${text[0]}`);
      if (!text[1].startsWith('██▒░ ')) throw new Error(`row 2: ${text[1]}`);
      await page.keyboard.press('x');
      await showEnded(page, 10000);
    }],
    ['ANSI art dropped onto the screen, as a file manager drops it, is read as the input\'s', async () => {
      // The page's own drop handler, given the drop event a browser makes
      // of a file dragged from elsewhere.
      await page.evaluate((bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'dragged.ans'));
        const stage = document.getElementById('stage');
        for (const type of ['dragover', 'drop']) {
          stage.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }
      }, Array.from(kAnsi));
      await page.waitForFunction(() => window.velquaPage.state === 'ready' &&
                                       window.velquaPage.pictureName === 'dragged.ans');
      if (await page.$eval('#stage', (e) => e.classList.contains('dragging'))) {
        throw new Error('the screen still looks dragged over');
      }
      await startShow(page);
      const text = rows(await screenText(page));
      if (!text[0].startsWith('Dropped ANSI art')) throw new Error(`row 1: ${text[0]}`);
      await page.keyboard.press('x');
      await showEnded(page, 10000);
    }],
    ['a file that is no picture: a message, the page still ready', async () => {
      const file = path.join(scratch, 'photo.png');
      fs.writeFileSync(file, kNoPicture);
      await (await page.$('#picture-file')).uploadFile(file);
      await page.waitForFunction(() => !document.getElementById('message').hidden);
      const message = await page.$eval('#message', (e) => e.textContent);
      if (!/^photo\.png is not a picture the show can play/.test(message)) throw new Error(message);
      if (await page.evaluate(() => window.velquaPage.pictureName) !== 'dragged.ans') {
        throw new Error('the picture chosen before was dropped');
      }
    }],
    ['a damaged screen image file: the report, the prompt, a key, 54', async () => {
      const file = path.join(scratch, 'CUT.SCR');
      fs.writeFileSync(file, kCutShort);
      await (await page.$('#picture-file')).uploadFile(file);
      await page.waitForFunction(() => window.velquaPage.pictureName === 'CUT.SCR');
      await startShow(page).catch(() => {});
      await page.waitForFunction(() => document.getElementById('screen-text').textContent
        .includes('Hit any key to return to system'), { timeout: 10000 });
      const text = await screenText(page);
      if (!/Bad file mode in module VELQUA {3}at address [0-9A-F]{4}:[0-9A-F]{4}/.test(text)) {
        throw new Error(`no report on the screen:\n${text}`);
      }
      if (await page.$eval('#show-status', (e) => e.textContent) !== '') throw new Error('ended before the key');
      // Keys that come while the report is read out are dropped: keys until
      // one is taken.
      for (let tries = 0; tries < 50 && await page.$eval('#show-status', (e) => e.textContent) === ''; tries++) {
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('show-status').textContent !== '',
                                   { timeout: 200 }).catch(() => {});
      }
      const status = await showEnded(page, 10000);
      if (status !== '54') throw new Error(`status ${status}`);
      const words = await page.$eval('#ending', (e) => e.textContent);
      if (!words.includes('Bad file mode')) throw new Error(`the page says: ${words}`);
    }],
    ['?time= repeats the first dance, the simulated show\'s own', async () => {
      const first = await firstDance(page, url);
      const again = await firstDance(page, url);
      if (cellsHash(first) !== cellsHash(again)) throw new Error('two shows at one time danced apart');
      const simulated = execFileSync(process.env.VELQUA_WEB_SIMULATION,
        [path.join(source, 'assets', 'VELQUA.SCR'), '21:30:00.00', '-1'], { encoding: 'utf8' });
      if (!simulated.includes(` ${cellsHash(first)} `)) throw new Error('a screen the simulated show never had');
    }],
  ]);
}, { '/served.scr': kServed }).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
