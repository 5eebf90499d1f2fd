// The studio's share link (share_link.js): a table of pictures through the
// browser's own compression and back, cell for cell with their time of
// day; the bundled picture's link, at most 1,000 characters, opening in the
// show's page ready to play with nothing asked of any other server; and a
// table of damaged, cut and hand-made links, each refused with a message,
// the show's page keeping its bundled picture.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { withPage, siteFolder, runTest, startShow, showEnded } = require('./browser.js');

const site = siteFolder();
const source = process.env.VELQUA_SOURCE_DIR || path.join(__dirname, '..', '..');
const bundled = fs.readFileSync(path.join(source, 'assets', 'VELQUA.SCR'));
const kHeader = Buffer.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0xa0, 0x0f]);
const kLongestBundledLink = 1000;
const kDay = 8640000;

// --- the pictures --------------------------------------------------------------

function picture(cell) {
  const cells = Buffer.alloc(4000);
  for (let i = 0; i < 2000; i++) cells.set(cell(i), i * 2);
  return cells;
}

// Every character in every attribute: picture a holds the 256 characters
// in attributes a to a + 7, one a run of 256 cells.
const kAllPairs = Array.from({ length: 256 }, (_, a) => ({
  name: `all characters in attributes ${a}+`, cells: picture((i) => [i % 256, (a + Math.floor(i / 256)) % 256]),
  hundredths: (a * 33331) % kDay,
}));

function noise(seed) {
  let state = seed;
  return picture(() => {
    state = Math.imul(state ^ (state >>> 15), 2246822507) + 0x9e3779b9 >>> 0;
    return [state & 255, state >>> 8 & 255];
  });
}

const kPictures = [
  { name: 'the bundled picture', cells: bundled.subarray(7, 4007), hundredths: 7740000 },
  { name: 'an empty screen', cells: picture(() => [0x20, 0x07]), hundredths: 0 },
  { name: 'all zero bytes', cells: Buffer.alloc(4000), hundredths: kDay - 1 },
  { name: 'noise, which deflate cannot shrink', cells: noise(26), hundredths: 4321 },
  ...kAllPairs,
];

// --- links made by hand ------------------------------------------------------------

function fnv1a(bytes) {
  let hash = 2166136261;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
  return hash;
}

// A payload as the page lays it out, with a true check unless told.
function payload({ format = 1, cells = bundled.subarray(7, 4007), hundredths = 0, extra = 0, check } = {}) {
  const body = Buffer.alloc(1 + 4000 + 4 + extra);
  body[0] = format;
  Buffer.from(cells).copy(body, 1);
  body.writeUInt32LE(hundredths, 4001);
  const tail = Buffer.alloc(4);
  tail.writeUInt32LE(check ?? fnv1a(body), 0);
  return Buffer.concat([body, tail]);
}

const link = (bytes) => 'p=' + Buffer.from(bytes).toString('base64url');
const packed = (bytes) => link(zlib.deflateRawSync(bytes));

// Each damaged link made of a good one; `good` is the bundled picture's.
const kDamaged = [
  ['cut by one character', (good) => good.slice(0, -1)],
  ['cut by two characters', (good) => good.slice(0, -2)],
  ['cut to half', (good) => good.slice(0, Math.floor(good.length / 2))],
  ['a character changed in the middle', (good) => {
    const at = Math.floor(good.length / 2);
    return good.slice(0, at) + (good[at] === 'x' ? 'y' : 'x') + good.slice(at + 1);
  }],
  ['the last character changed', (good) => good.slice(0, -1) + (good.endsWith('A') ? 'B' : 'A')],
  ['a character no link holds', (good) => good.slice(0, 100) + '!' + good.slice(101)],
  ['a blank in it', (good) => good.slice(0, 100) + '%20' + good.slice(100)],
  ['base64 padding added', (good) => good + '=='],
  ['one character added', (good) => good + 'A'],
  ['bytes added after the stream', (good) => link(Buffer.concat([Buffer.from(good.slice(2), 'base64url'), Buffer.from('tail')]))],
  ['nothing after p=', () => 'p='],
  ['no deflate stream', () => link(Buffer.from('hello, friend'))],
  ['the cells alone, by hand', () => packed(bundled.subarray(7, 4007))],
  ['a wrong check', () => packed(payload({ check: 12345 }))],
  ['a format the page does not read', () => packed(payload({ format: 2 }))],
  ['a time of day past midnight', () => packed(payload({ hundredths: kDay }))],
  ['more than a picture', () => packed(payload({ extra: 1000 }))],
  ['a picture short of a cell', () => packed(payload().subarray(0, 4007))],
];

withPage(site, async ({ page, url }) => {
  let bundledLink = null;
  await runTest([
    ['a table of pictures goes through a link and back, cell for cell', async () => {
      await page.goto(url + 'studio.html');
      await page.waitForFunction(() => window.velquaShareLink && window.velquaStudio?.ready);
      const results = await page.evaluate(async (pictures) => {
        const out = [];
        for (const { name, cells, hundredths } of pictures) {
          const fragment = await window.velquaShareLink.encodePicture(Uint8Array.from(cells), hundredths);
          const back = await window.velquaShareLink.decodePicture('#' + fragment);
          out.push({ name, length: fragment.length, same: back.cells.every((v, i) => v === cells[i]) &&
                     back.cells.length === 4000, hundredths: back.hundredths, fragment });
        }
        return out;
      }, kPictures.map((p) => ({ ...p, cells: Array.from(p.cells) })));
      results.forEach((result, i) => {
        if (!result.same) throw new Error(`${result.name}: the cells came back changed`);
        if (result.hundredths !== kPictures[i].hundredths) throw new Error(`${result.name}: the time of day`);
        if (!/^p=[A-Za-z0-9_-]+$/.test(result.fragment)) throw new Error(`${result.name}: ${result.fragment}`);
      });
      console.log(`the bundled picture's fragment: ${results[0].length} characters; ` +
                  `noise: ${results[3].length}`);
    }],
    ['the bundled picture\'s link is at most 1,000 characters, from #share', async () => {
      await page.click('#start-bundled');
      await page.evaluate(() => { document.getElementById('time').value = '21:30:00.00'; });
      await page.click('#share');
      await page.waitForFunction(() => document.getElementById('share-link').value !== '');
      bundledLink = await page.$eval('#share-link', (e) => e.value);
      if (!bundledLink.startsWith(url + 'index.html#p=')) throw new Error(bundledLink);
      if (bundledLink.length > kLongestBundledLink) throw new Error(`${bundledLink.length} characters`);
      console.log(`the bundled picture's link: ${bundledLink.length} characters`);
    }],
    ['the link opens the show\'s page with its picture and time, ready to play', async () => {
      await page.goto(bundledLink);
      await page.waitForFunction(() => window.velquaPage?.state === 'ready');
      const held = await page.evaluate(() => ({ bytes: Array.from(window.velquaPage.pictureBytes),
                                                 time: window.velquaPage.timeHundredths,
                                                 message: document.getElementById('message').textContent }));
      if (!Buffer.from(held.bytes).equals(bundled)) throw new Error('the picture is not the bundled one');
      if (held.time !== 7740000) throw new Error(`time ${held.time}`);
      if (held.message) throw new Error(`the page says: ${held.message}`);
      await page.evaluate(() => { window.velquaPage.screens = []; });
      await startShow(page);
      const first = await page.evaluate(() => Array.from(window.velquaPage.screens.find(
        (cells) => cells.some((value, i) => i % 2 === 0 && value !== 32))));
      if (!Buffer.from(first).equals(bundled.subarray(7))) throw new Error('the show\'s first picture differs');
      await page.keyboard.press('q');
      await showEnded(page, 10000);
    }],
    ['the studio opens a link as a change of the work, which undo takes back', async () => {
      const empty = await page.evaluate(() => window.velquaShareLink.encodePicture(
        new Uint8Array(4000).map((_, i) => (i % 2 ? 0x1f : 0x2e)), 123456));
      await page.goto(`${url}studio.html?link#${empty}`);
      await page.waitForFunction(() => window.velquaStudio?.ready && location.hash === '');
      const opened = await page.evaluate(() => ({ cells: Array.from(window.velquaStudio.picture.cells),
                                                   time: document.getElementById('time').value }));
      if (!opened.cells.every((v, i) => v === (i % 2 ? 0x1f : 0x2e))) throw new Error('the link\'s cells');
      if (opened.time !== '00:20:34.56') throw new Error(`time ${opened.time}`);
      await page.click('#undo');
      const back = await page.evaluate(() => Array.from(window.velquaStudio.picture.cells));
      if (!Buffer.from(back).equals(bundled.subarray(7))) throw new Error('undo did not bring the work back');
      await page.goto(`${url}studio.html?bad#p=AAAA`);
      await page.waitForFunction(() => window.velquaStudio?.ready);
      const refused = await page.evaluate(() => ({ cells: Array.from(window.velquaStudio.picture.cells),
                                                    message: document.getElementById('message').textContent }));
      if (!/^This link's picture is refused: .+ Your own work is as it was\.$/.test(refused.message)) {
        throw new Error(`the studio says "${refused.message}"`);
      }
      if (!Buffer.from(refused.cells).equals(bundled.subarray(7))) throw new Error('the work changed');
    }],
    ['another link put into the show page\'s address plays its picture', async () => {
      const cells = Array.from({ length: 4000 }, (_, i) => (i % 2 ? 0x4e : 0x3e));
      const other = await page.evaluate((c) => window.velquaShareLink.encodePicture(Uint8Array.from(c), 100), cells);
      await page.goto(bundledLink);
      await page.waitForFunction(() => window.velquaPage?.state === 'ready');
      await page.evaluate((hash) => { location.hash = hash; }, other);
      // The page starts again: its old document goes while it is asked.
      let held = null;
      for (let tries = 0; tries < 50 && !held; tries++) {
        held = await page.evaluate(() => window.velquaPage?.state === 'ready' &&
                                         window.velquaPage.timeHundredths === 100 &&
                                         Array.from(window.velquaPage.pictureBytes)).catch(() => null);
        if (!held) await new Promise((resolve) => setTimeout(resolve, 100));
      }
      if (!held || !Buffer.from(held).equals(Buffer.concat([kHeader, Buffer.from(cells)]))) {
        throw new Error('the new link\'s picture is not the page\'s');
      }
    }],
    ['damaged, cut and hand-made links are each refused with a message', async () => {
      const good = new URL(bundledLink).hash.slice(1);
      const refusals = await page.evaluate(async (fragments) => {
        const out = [];
        for (const fragment of fragments) {
          try {
            await window.velquaShareLink.decodePicture('#' + fragment);
            out.push(null);
          } catch (error) {
            out.push(error instanceof window.velquaShareLink.ShareLinkError ? error.message : `other: ${error}`);
          }
        }
        return out;
      }, kDamaged.map(([, make]) => make(good)));
      refusals.forEach((message, i) => {
        if (message === null) throw new Error(`${kDamaged[i][0]}: taken`);
        if (message.startsWith('other: ') || !message) throw new Error(`${kDamaged[i][0]}: ${message}`);
        if (process.env.VELQUA_SHOW_REFUSALS) console.log(`${kDamaged[i][0]}: ${message}`);
      });
    }],
    ['the show\'s page refuses a damaged link and keeps its bundled picture', async () => {
      const good = new URL(bundledLink).hash.slice(1);
      for (const [index, [name, make]] of kDamaged.entries()) {
        await page.goto(`${url}index.html?try=${index}#${make(good)}`);
        await page.waitForFunction(() => window.velquaPage?.state === 'ready');
        const seen = await page.evaluate(() => ({ message: document.getElementById('message').textContent,
                                                   name: window.velquaPage.pictureName }));
        if (!/^This link's picture cannot be played: .+\. The bundled picture is ready instead\.$/.test(seen.message)) {
          throw new Error(`${name}: the page says "${seen.message}"`);
        }
        if (seen.name !== 'VELQUA.SCR') throw new Error(`${name}: the picture ${seen.name}`);
      }
    }],
  ]);
}).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
