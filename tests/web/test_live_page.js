// The live page: the canvas, read back, is `velqua-kit scr png`'s raster of
// the same screen pixel for pixel, the picture before the start and the
// show's screen after; #screen-text follows the screen; the
// figures dance; a key ends the show with the screen cleared and status 0;
// a tap does as a key; the gesture that starts the show is not its key.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { readPng } = require('./png_reader.js');
const {
  withPage, openShowPage, siteFolder, scratchFolder, runTest, startShow, showEnded, screenText,
} = require('./browser.js');

const site = siteFolder();
const source = process.env.VELQUA_SOURCE_DIR || path.join(__dirname, '..', '..');
const picture = fs.readFileSync(path.join(source, 'assets', 'VELQUA.SCR'));
const pictureCells = picture.subarray(7, 4007);
const scratch = scratchFolder();

// The canvas's pixels, the cells and the blink phase of one drawing.
async function snapshot(page) {
  return page.evaluate(() => {
    const phase = window.velquaPage.drawNow();
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { phase, cells: Array.from(window.velquaPage.cells()), pixels: Array.from(pixels),
             text: document.getElementById('screen-text').textContent,
             width: canvas.width, height: canvas.height };
  });
}

// `velqua-kit scr png` of the cells, as RGB.
function kitRaster(cells) {
  const scr = path.join(scratch, 'screen.scr');
  const png = path.join(scratch, 'screen.png');
  fs.writeFileSync(scr, Buffer.concat([Buffer.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0xa0, 0x0f]),
                                       Buffer.from(cells)]));
  execFileSync(process.env.VELQUA_KIT, ['scr', 'png', scr, png]);
  return readPng(fs.readFileSync(png));
}

function compareWithKit(shot) {
  const kit = kitRaster(shot.cells);
  if (kit.width !== shot.width || kit.height !== shot.height) {
    throw new Error(`canvas ${shot.width} x ${shot.height}, kit ${kit.width} x ${kit.height}`);
  }
  for (let i = 0; i < kit.width * kit.height; i++) {
    for (let c = 0; c < 3; c++) {
      if (shot.pixels[i * 4 + c] !== kit.rgb[i * 3 + c]) {
        const x = i % kit.width, y = Math.floor(i / kit.width);
        throw new Error(`pixel (${x}, ${y}) of cell row ${Math.floor(y / 16) + 1} column ` +
                        `${Math.floor(x / 9) + 1}: canvas ${shot.pixels.slice(i * 4, i * 4 + 3)}, ` +
                        `kit ${Array.from(kit.rgb.subarray(i * 3, i * 3 + 3))}`);
      }
    }
  }
}

// The glyph of each PC code the picture uses, from the picture's own
// source text (assets/velqua.txt, one character a cell).
function glyphTable() {
  const rows = fs.readFileSync(path.join(source, 'assets', 'velqua.txt'), 'utf8').split('\n');
  const glyphs = new Map();
  for (let row = 0; row < 25; row++) {
    const characters = [...rows[row].padEnd(80, ' ')];
    for (let column = 0; column < 80; column++) {
      glyphs.set(pictureCells[(row * 80 + column) * 2], characters[column]);
    }
  }
  return glyphs;
}

// #screen-text against the cells of the same moment.
function compareText(shot, glyphs) {
  const lines = shot.text.split('\n');
  if (lines.length !== 26 || lines[25] !== '') throw new Error(`${lines.length - 1} lines`);
  for (let row = 0; row < 25; row++) {
    const characters = [...lines[row]];
    if (characters.length !== 80) throw new Error(`row ${row + 1}: ${characters.length} characters`);
    for (let column = 0; column < 80; column++) {
      const code = shot.cells[(row * 80 + column) * 2];
      const expected = code >= 0x20 && code < 0x7f ? String.fromCharCode(code) : glyphs.get(code);
      if (expected !== undefined && characters[column] !== expected) {
        throw new Error(`row ${row + 1} column ${column + 1}: "${characters[column]}" for code ${code}, ` +
                        `"${expected}" expected`);
      }
    }
  }
}

// The page from its top to below the controls: what the README shows.
async function pageTop(page) {
  return page.evaluate(() => {
    const bottom = document.getElementById('controls').getBoundingClientRect().bottom;
    return { x: 0, y: 0, width: document.documentElement.clientWidth, height: Math.ceil(bottom + 8) };
  });
}

async function waitForDance(page) {
  // A slash or a bar over a figure's cell that the picture does not hold.
  await page.waitForFunction((original) => {
    const cells = window.velquaPage.cells();
    for (let i = 0; i < 80 * 24; i++) {
      const code = cells[i * 2];
      if ((code === 0x2f || code === 0x5c || code === 0x7c) && code !== original[i * 2]) return true;
    }
    return false;
  }, { timeout: 20000, polling: 'raf' }, Array.from(pictureCells));
}

withPage(site, async ({ page, url }) => {
  const glyphs = glyphTable();
  await runTest([
    ['before the start the canvas is the kit\'s raster of the picture, the text its characters', async () => {
      await page.setViewport({ width: 900, height: 900 });
      await openShowPage(page, url);
      const shot = await snapshot(page);
      if (!shot.cells.every((value, i) => value === pictureCells[i])) throw new Error('not the picture\'s cells');
      compareWithKit(shot);
      compareText(shot, glyphs);
      const label = await page.$eval('#screen', (e) => e.getAttribute('aria-label'));
      if (!label.includes('VELQUA.SCR')) throw new Error(`the canvas is labelled "${label}"`);
    }],
    ['the canvas is the kit\'s raster of the picture, the text its characters', async () => {
      await page.keyboard.press('Enter');  // the start gesture, not the show's key
      await page.waitForFunction(() => window.velquaPage.metrics.firstPictureMs !== null);
      let shot = await snapshot(page);
      for (let tries = 0; (shot.phase & 1) === 0 && tries < 20; tries++) shot = await snapshot(page);
      compareWithKit(shot);
      compareText(shot, glyphs);
    }],
    ['a dance is seen, on the canvas and in the text', async () => {
      await waitForDance(page);
      let shot = await snapshot(page);
      for (let tries = 0; (shot.phase & 1) === 0 && tries < 20; tries++) shot = await snapshot(page);
      compareWithKit(shot);
      compareText(shot, glyphs);
      if (await page.$eval('#show-status', (e) => e.textContent) !== '') throw new Error('status while running');
      if (process.env.VELQUA_WEB_SCREENSHOT) {
        await page.screenshot({ path: process.env.VELQUA_WEB_SCREENSHOT, clip: await pageTop(page) });
      }
    }],
    ['a key ends the show: the screen cleared, status 0', async () => {
      await page.keyboard.press('q');
      const status = await showEnded(page, 10000);
      if (status !== '0') throw new Error(`status ${status}`);
      const text = await screenText(page);
      if (text !== (' '.repeat(80) + '\n').repeat(25)) throw new Error(`screen not cleared:\n${text}`);
      const shot = await snapshot(page);
      if (!shot.cells.every((value, i) => i % 2 === 1 || value === 32)) throw new Error('cells not blank');
      const words = await page.$eval('#ending', (e) => e.textContent);
      if (!/key stopped it/.test(words)) throw new Error(`the page says: ${words}`);
    }],
    ['a tap on the screen ends a show as a key does', async () => {
      await page.click('#again');
      await page.waitForFunction(() => window.velquaPage.metrics.firstPictureMs !== null);
      await page.touchscreen.tap(300, 200);
      const status = await showEnded(page, 10000);
      if (status !== '0') throw new Error(`status ${status}`);
      if ((await screenText(page)).trim() !== '') throw new Error('screen not cleared');
      const words = await page.$eval('#ending', (e) => e.textContent);
      if (!/ended: a tap stopped it/.test(words)) throw new Error(`the page says: ${words}`);
    }],
  ]);
}).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
