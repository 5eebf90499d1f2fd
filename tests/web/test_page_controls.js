// The page's controls and what it says: each save button by Enter and by
// Space saves its file and starts no show; the canvas is labelled with the
// picture; a table of bad inputs (?time=, ?picture= forms, files too large,
// empty, several at once, one dropped during a show), each with the words
// the page must say and keep saying, and no error thrown; the kit's
// warnings for a visitor's picture, in `velqua-kit scr from-ans`'s words.
'use strict';

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  withPage, openShowPage, siteFolder, scratchFolder, runTest, startShow, showEnded,
} = require('./browser.js');

const site = siteFolder();
const scratch = scratchFolder();
const downloads = path.join(scratch, 'downloads');
fs.mkdirSync(downloads);

const kHeader = Buffer.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0xa0, 0x0f]);
const kTooLarge = Buffer.concat([kHeader, Buffer.alloc(4 * 1024 * 1024, 0x20)]);
// ANSI art with a figure in row 1 and one whose dance wipes a letter.
const kWarnedArt = Buffer.from('  <  hello\r\n\r\n      W\r\n      >\r\n', 'latin1');
const kExtras = { '/big.scr': kTooLarge, '/empty.ans': Buffer.alloc(0) };

const kRefused = 'is refused: the page plays a picture served beside it';
const kBundledInstead = 'the bundled picture VELQUA.SCR is ready instead.';

// ?time= and ?picture= as a link gives them: the words the page says.
const kLinkCases = [
  ['?time=25:00', /\?time=25:00 is not a time of day .* seeded from the clock instead/],
  ['?time=12:60', /\?time=12:60 is not a time of day/],
  ['?time=abc', /\?time=abc is not a time of day/],
  ['?time=', /\?time= is not a time of day/],
  ['?picture=missing.scr', /The picture missing\.scr could not be loaded \(404 Not Found\)\. The bundled/],
  ['?picture=http://127.0.0.2:9/x.scr', new RegExp(`picture=http://127\\.0\\.0\\.2:9/x\\.scr ${kRefused}.*${kBundledInstead}`)],
  ['?picture=//127.0.0.2/x.scr', new RegExp(kRefused)],
  ['?picture=data:application/octet-stream;base64,/QC4AACgDw', new RegExp(`picture=data:.* ${kRefused}`)],
  ['?picture=../x.scr', new RegExp(kRefused)],
  ['?picture=/VELQUA.SCR', new RegExp(kRefused)],
  ['?picture=', /\?picture= names no file; the bundled picture VELQUA\.SCR is ready instead\./],
  ['?picture=big.scr', /big\.scr is 4\.0 MiB: the page takes pictures of up to 4 MiB \(4,194,304 bytes\)\. The bundled/],
  ['?picture=empty.ans', /empty\.ans is not a picture the show can play .*: it is empty.*The bundled/],
];

const messageOf = (page) => page.$eval('#message', (e) => (e.hidden ? '' : e.textContent));

async function waitForMessage(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(
    document.getElementById('message').textContent), { timeout: 10000, polling: 50 }, pattern.source);
}

async function downloaded(name) {
  const file = path.join(downloads, name);
  for (let tries = 0; tries < 100 && !fs.existsSync(file); tries++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  if (!fs.existsSync(file)) throw new Error(`${name} was not saved`);
  const bytes = fs.readFileSync(file);
  fs.rmSync(file);
  return bytes;
}

// Drops the files (name -> bytes) onto the screen as a browser's drop does.
function drop(page, files) {
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, bytes] of list) transfer.items.add(new File([new Uint8Array(bytes)], name));
    document.getElementById('stage').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(([name, bytes]) => [name, Array.from(bytes)]));
}

withPage(site, async ({ page, url, problems }) => {
  const session = await page.createCDPSession();
  await session.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const saves = [['save-png', 'VELQUA-screen.png', 'PNG'], ['save-cast', 'VELQUA.cast', '{"version"'],
                 ['save-wav', 'VELQUA.wav', 'RIFF']];
  const cases = [];
  for (const key of ['Enter', ' ']) {
    for (const [id, file, head] of saves) {
      cases.push([`${id} by ${key === ' ' ? 'Space' : key} saves ${file} and starts no show`, async () => {
        await openShowPage(page, url, '?time=21:30:00.00');
        await page.evaluate((button) => document.getElementById(button).focus(), id);
        await page.keyboard.press(key);
        const bytes = await downloaded(file);
        if (!bytes.toString('latin1', 0, 12).includes(head)) throw new Error(`${file} begins ${bytes.subarray(0, 12)}`);
        const state = await page.evaluate(() => window.velquaPage.state);
        if (state !== 'ready') throw new Error(`the page is ${state}`);
      }]);
    }
  }
  for (const [query, pattern] of kLinkCases) {
    cases.push([`${query}: the page says so, and still does after a show`, async () => {
      await openShowPage(page, url, query);
      await waitForMessage(page, pattern);
      if (query.startsWith('?picture=') && await page.evaluate(() => window.velquaPage.pictureName) !== 'VELQUA.SCR') {
        throw new Error('the bundled picture is not the one offered');
      }
      await startShow(page);
      await page.keyboard.press('x');
      await showEnded(page, 10000);
      const message = await messageOf(page);
      if (!pattern.test(message)) throw new Error(`after the show the page says: ${message}`);
      const ending = await page.$eval('#ending', (e) => e.textContent);
      if (query.startsWith('?time=') && !/seeded from the clock at/.test(ending)) throw new Error(ending);
      // The one answer a missing picture is expected to bring.
      for (let i = problems.length - 1; i >= 0; i--) if (/^404: .*missing\.scr$/.test(problems[i])) problems.splice(i, 1);
    }]);
  }
  cases.push(['a file past the bound, an empty file, several files: each said, by name', async () => {
    await openShowPage(page, url);
    const big = path.join(scratch, 'big.scr');
    fs.writeFileSync(big, kTooLarge);
    await (await page.$('#picture-file')).uploadFile(big);
    await waitForMessage(page, /^big\.scr is 4\.0 MiB: the page takes pictures of up to 4 MiB/);
    const empty = path.join(scratch, 'nothing.ans');
    fs.writeFileSync(empty, '');
    await (await page.$('#picture-file')).uploadFile(empty);
    await waitForMessage(page, /^nothing\.ans is not a picture the show can play .*: it is empty/);
    await drop(page, [['one.ans', kWarnedArt], ['two.ans', kWarnedArt]]);
    await waitForMessage(page, /2 files were dropped \(one\.ans, two\.ans\): drop one picture at a time\./);
    if (await page.evaluate(() => window.velquaPage.pictureName) !== 'VELQUA.SCR') throw new Error('picture changed');
  }]);
  cases.push(['a file that grows the kit\'s memory is read', async () => {
    const large = path.join(scratch, 'large.ans');
    fs.writeFileSync(large, Buffer.alloc(4 * 1024 * 1024 - 16, 0x41));
    await (await page.$('#picture-file')).uploadFile(large);
    await page.waitForFunction(() => window.velquaPage.pictureName === 'large.ans' &&
                                     window.velquaPage.state === 'ready', { timeout: 20000 });
  }]);
  cases.push(['a file dropped during a show waits for its end, and is said', async () => {
    await openShowPage(page, url);
    await startShow(page);
    await drop(page, [['later.ans', kWarnedArt]]);
    await waitForMessage(page, /^later\.ans is next: it is shown when this show ends\./);
    await page.keyboard.press('x');
    // The show's end, then the dropped picture in its place at once.
    await page.waitForFunction(() => window.velquaPage.pictureName === 'later.ans' &&
                                     window.velquaPage.state === 'ready', { timeout: 10000 });
    if (await messageOf(page) !== '') throw new Error(`the page still says: ${await messageOf(page)}`);
    const label = await page.$eval('#screen', (e) => e.getAttribute('aria-label'));
    if (!label.startsWith('later.ans')) throw new Error(`the canvas is labelled "${label}"`);
  }]);
  cases.push(['the kit\'s warnings are listed in scr from-ans\'s words', async () => {
    const art = path.join(scratch, 'warned.ans');
    fs.writeFileSync(art, kWarnedArt);
    const expected = kitWarnings(art);
    await openShowPage(page, url);
    await (await page.$('#picture-file')).uploadFile(art);
    await page.waitForFunction(() => window.velquaPage.pictureName === 'warned.ans');
    const items = await page.evaluate(() => [...document.querySelectorAll('#warnings li')].map((e) => e.textContent));
    if (expected.length === 0) throw new Error('the kit warns of nothing');
    if (items.join('\n') !== expected.join('\n')) {
      throw new Error(`the page lists:\n${items.join('\n')}\nthe kit says:\n${expected.join('\n')}`);
    }
  }]);
  cases.push(['f and m outside the show: full screen, sound off, remembered on the next visit', async () => {
    await openShowPage(page, url);
    await page.evaluate(() => document.getElementById('square').focus());
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'));
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.keyboard.press('m');
    await page.evaluate(() => { document.getElementById('volume').value = '35';
      document.getElementById('volume').dispatchEvent(new Event('input')); });
    await openShowPage(page, url);
    const kept = await page.evaluate(() => [document.getElementById('mute').getAttribute('aria-pressed'),
                                            document.getElementById('volume').value]);
    if (kept.join() !== 'true,35') throw new Error(`mute and volume on the next visit: ${kept}`);
    if (await page.evaluate(() => window.velquaPage.state) !== 'ready') throw new Error('a key started the show');
    await page.keyboard.press('m');
  }]);
  cases.push(['nothing is drawn while nothing changes', async () => {
    await openShowPage(page, url);
    // The frame the start screen asked for, drawn.
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const before = await page.evaluate(async (source) => {
      const next = eval(source);
      await next();
      await next();
      return window.velquaPage.metrics.draws;
    }, `(${frame})`);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const after = await page.evaluate(() => window.velquaPage.metrics.draws);
    if (after !== before) throw new Error(`${after - before} drawings of a screen that stood still`);
  }]);
  // The whole screen in view, from a phone to a desktop, either way up:
  // whole device pixels a pixel where they fit (3 x 4 at 4:3).
  // [width, height, device pixel ratio, square pixels, whole device pixels a pixel]
  const kWindows = [[1366, 768, 1, false, false], [390, 844, 3, false, false], [844, 390, 3, false, false],
                    [1920, 1080, 2, false, true], [1366, 768, 1, true, true], [390, 844, 2, true, true]];
  for (const [width, height, scale, square, crisp] of kWindows) {
    cases.push([`${width} x ${height} at ${scale} x${square ? ', square pixels' : ''}: the screen fits`, async () => {
      await page.setViewport({ width, height, deviceScaleFactor: scale });
      await openShowPage(page, url);
      if (square) await page.evaluate(() => document.getElementById('square').click());
      const fit = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        return { r: canvas.getBoundingClientRect().toJSON(), crisp: canvas.classList.contains('crisp'),
                 ratio: devicePixelRatio, vw: document.documentElement.clientWidth, vh: innerHeight };
      });
      const { r } = fit;
      if (r.top < 0 || r.left < 0 || r.bottom > fit.vh || r.right > fit.vw) {
        throw new Error(`the screen at ${JSON.stringify(r)} in a ${fit.vw} x ${fit.vh} window`);
      }
      if (fit.crisp !== crisp) throw new Error(`crisp: ${fit.crisp}`);
      // Whole pixels: 3 x 4 device pixels a pixel at 4:3, n x n when square.
      const [unitX, unitY] = square ? [720, 400] : [2160, 1600];
      const wholeX = r.width * fit.ratio / unitX, wholeY = r.height * fit.ratio / unitY;
      if (crisp && (Math.abs(wholeX - Math.round(wholeX)) > 1e-3 || Math.abs(wholeX - wholeY) > 1e-3)) {
        throw new Error(`crisp at ${wholeX} x ${wholeY} of ${unitX} x ${unitY} device pixels`);
      }
      const aspect = r.width / r.height, wanted = square ? 1.8 : 4 / 3;
      if (!crisp && Math.abs(aspect - wanted) > 0.01) throw new Error(`aspect ${aspect}`);
      if (square) await page.evaluate(() => document.getElementById('square').click());
    }]);
  }
  // A link that went wrong: what it says stands in view with the whole
  // screen, at a desktop's window and a phone's.
  for (const [width, height] of [[1366, 768], [1366, 683], [390, 844]]) {
    cases.push([`${width} x ${height}: a refused link's words in view with the screen`, async () => {
      await page.setViewport({ width, height });
      await openShowPage(page, url, '?picture=http://127.0.0.2:9/x.scr');
      await waitForMessage(page, new RegExp(kRefused));
      const seen = await page.evaluate(() => ({
        screen: document.getElementById('screen').getBoundingClientRect().toJSON(),
        message: document.getElementById('message').getBoundingClientRect().toJSON(),
        vw: document.documentElement.clientWidth, vh: innerHeight,
      }));
      for (const box of [seen.screen, seen.message]) {
        if (box.top < 0 || box.left < 0 || box.bottom > seen.vh || box.right > seen.vw) {
          throw new Error(`${JSON.stringify(box)} in a ${seen.vw} x ${seen.vh} window`);
        }
      }
    }]);
  }
  await runTest(cases);
}, kExtras).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});

// `velqua-kit scr from-ans`'s warnings for the file, run beside it, as
// lines without the program's name.
function kitWarnings(file) {
  const run = spawnSync(process.env.VELQUA_KIT, ['scr', 'from-ans', path.basename(file), 'out.scr'],
                        { cwd: path.dirname(file), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`scr from-ans: ${run.stderr}`);
  return run.stderr.split('\n').filter(Boolean).map((line) => line.replace(/^velqua-kit: warning: /, ''));
}
