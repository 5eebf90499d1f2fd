// The studio (studio.html): a table of typing by keys and the palette read
// back from the screen image file it saves; undo and redo through a run of
// edits; a reload keeps the work; the figure marks and #warnings after
// edits, in `velqua-kit scr info`'s words, a warning a way to its cell;
// pasted ANSI art and files opened giving what `velqua-kit scr from-ans`
// gives; a block copied and pasted with its colours; each save read back
// by the kit; touch placing the cursor, picking from the palette and
// typing, on a zoomed picture too; the simulated show's preview; the show
// of the picture played and back to editing; kept work that does not read.
'use strict';

const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { readPng } = require('./png_reader.js');
const { withPage, siteFolder, scratchFolder, runTest } = require('./browser.js');

const site = siteFolder();
const source = process.env.VELQUA_SOURCE_DIR || path.join(__dirname, '..', '..');
const scratch = scratchFolder();
const kit = process.env.VELQUA_KIT || path.join(source, 'build', 'velqua-kit');
const kHeader = Buffer.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0xa0, 0x0f]);
const kTime = '21:30:00.00';
const kWarningPrefix = 'velqua-kit: warning: ';

// --- keys through the DevTools protocol -------------------------------------

const kKeyCodes = {
  ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39, Home: 36, End: 35, PageUp: 33,
  PageDown: 34, Enter: 13, Escape: 27, Backspace: 8, Delete: 46, Insert: 45, Tab: 9,
};
const kModifierBits = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

function keyEvent(key, modifiers) {
  const bits = modifiers.reduce((sum, name) => sum | kModifierBits[name], 0);
  if (key in kKeyCodes) {
    const text = key === 'Enter' && !modifiers.length ? '\r' : '';
    return { key, code: key, windowsVirtualKeyCode: kKeyCodes[key], modifiers: bits, text };
  }
  const letter = /^[a-z]$/i.test(key);
  const text = modifiers.includes('Control') ? '' : key;
  return {
    key, text, unmodifiedText: text, modifiers: bits,
    code: letter ? `Key${key.toUpperCase()}` : '', windowsVirtualKeyCode: letter ? key.toUpperCase().charCodeAt(0) : 0,
  };
}

async function press(session, key, ...modifiers) {
  const event = keyEvent(key, modifiers);
  await session.send('Input.dispatchKeyEvent', { type: event.text ? 'keyDown' : 'rawKeyDown', ...event });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event, text: '' });
}

async function pressTimes(session, key, times, ...modifiers) {
  for (let i = 0; i < times; i++) await press(session, key, ...modifiers);
}

async function typeKeys(session, text) {
  for (const character of text) await press(session, character);
}

// --- the studio's state ------------------------------------------------------

async function openStudio(page, url, hash = '') {
  await page.goto(url + 'studio.html' + hash);
  await page.waitForFunction(() => window.velquaStudio?.ready &&
                                   document.querySelector('#warnings .count')?.textContent);
  await page.evaluate(() => document.getElementById('screen').focus());
}

const cellsOf = (page) => page.evaluate(() => Array.from(window.velquaStudio.picture.cells));
const cursorOf = (page) => page.evaluate(() => window.velquaStudio.picture.cursor);
const warningsOf = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#warnings li.warning')].map((item) => item.textContent));

async function saved(page, kind) {
  return Buffer.from(await page.evaluate(async (k) => Array.from(await window.velquaStudio.saveBytes(k)), kind));
}

function blank() {
  const cells = Buffer.alloc(4000);
  for (let i = 0; i < 4000; i += 2) cells.set([0x20, 0x07], i);
  return cells;
}

function sameBytes(actual, expected, what) {
  const a = Buffer.from(actual), e = Buffer.from(expected);
  if (a.equals(e)) return;
  const at = [...e].findIndex((value, i) => value !== a[i]);
  const cell = Math.floor(at / 2);
  throw new Error(`${what}: ${a.length} bytes, ${e.length} expected; first difference at byte ${at} ` +
                  `(row ${Math.floor(cell / 80) + 1}, column ${cell % 80 + 1}): ${a[at]} for ${e[at]}`);
}

// The kit run in the scratch folder: its standard output and its warnings
// (without the program's name).
function runKit(...args) {
  const run = spawnSync(kit, args, { cwd: scratch });
  if (run.status !== 0) throw new Error(`velqua-kit ${args.join(' ')}: ${run.stderr}`);
  const warnings = run.stderr.toString().split('\n').filter((line) => line)
    .map((line) => line.startsWith(kWarningPrefix) ? line.slice(kWarningPrefix.length) : `?? ${line}`);
  return { out: run.stdout, warnings };
}

function writeScratch(name, bytes) {
  fs.writeFileSync(path.join(scratch, name), bytes);
  return name;
}

const readScratch = (name) => fs.readFileSync(path.join(scratch, name));

function sameList(actual, expected, what) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`${what}:\n  page: ${JSON.stringify(actual, null, 1)}\n  kit:  ${JSON.stringify(expected, null, 1)}`);
  }
}

// --- the table of typing ------------------------------------------------------

// Cells typed from the cursor at (row, column) in the colours, by keys
// (text) or by the palette (codes): what each writes, as PC codes.
const kTyping = [
  { row: 1, column: 1, text: 'Hi!', foreground: 14, background: 1, blink: false, codes: [0x48, 0x69, 0x21] },
  { row: 12, column: 40, text: '█▓▒░', foreground: 12, background: 0, blink: true, codes: [0xdb, 0xb2, 0xb1, 0xb0] },
  // Column 80 holds the cursor: the last character written there stays.
  { row: 25, column: 78, text: 'abcd', foreground: 15, background: 4, blink: false, codes: [0x61, 0x62, 0x64] },
  { row: 20, column: 1, text: 'ÇüéΣ½ ~', foreground: 11, background: 5, blink: false,
    codes: [0x80, 0x81, 0x82, 0xe4, 0xab, 0x20, 0x7e] },
  // AltGr, which some systems report as Ctrl and Alt together.
  { row: 15, column: 2, text: 'µ@', altGraph: true, foreground: 9, background: 0, blink: false, codes: [0xe6, 0x40] },
  { row: 7, column: 70, palette: [0x01, 0x03, 0x7f, 0xfe], foreground: 10, background: 2, blink: true,
    codes: [0x01, 0x03, 0x7f, 0xfe] },
];

function expectedTyping() {
  const cells = blank();
  for (const c of kTyping) {
    const attribute = (c.blink ? 0x80 : 0) | c.background << 4 | c.foreground;
    c.codes.forEach((code, i) => cells.set([code, attribute], ((c.row - 1) * 80 + c.column - 1 + i) * 2));
  }
  return cells;
}

async function moveTo(session, row, column) {
  await press(session, 'Home', 'Control');
  await pressTimes(session, 'ArrowDown', row - 1);
  await pressTimes(session, 'ArrowRight', column - 1);
}

// The colours chosen by their keys, from what the studio holds.
async function chooseColours(page, session, c) {
  const now = await page.evaluate(() => ({ f: window.velquaStudio.foreground, b: window.velquaStudio.background,
                                           blink: window.velquaStudio.blink }));
  await pressTimes(session, 'ArrowUp', (c.foreground - now.f + 16) % 16, 'Control');
  await pressTimes(session, 'ArrowRight', (c.background - now.b + 8) % 8, 'Control');
  if (now.blink !== c.blink) await press(session, 'b', 'Control');
}

async function typeCase(page, session, c) {
  await moveTo(session, c.row, c.column);
  await chooseColours(page, session, c);
  if (c.altGraph) {
    for (const character of c.text) await press(session, character, 'Control', 'Alt');
    return;
  }
  if (c.text) {
    await typeKeys(session, c.text);
    return;
  }
  // The palette: Tab from the screen reaches it past the typing box, the
  // colours and the blink box; arrows choose, Enter draws, Escape returns.
  await page.evaluate(() => document.getElementById('palette').focus());
  for (const code of c.palette) {
    const glyph = await page.evaluate(() => window.velquaStudio.glyph);
    const rows = Math.floor(code / 32) - Math.floor(glyph / 32);
    const columns = code % 32 - glyph % 32;
    await pressTimes(session, rows < 0 ? 'ArrowUp' : 'ArrowDown', Math.abs(rows));
    await pressTimes(session, columns < 0 ? 'ArrowLeft' : 'ArrowRight', Math.abs(columns));
    await press(session, 'Enter');
  }
  await press(session, 'Escape');
}

// --- pasting ------------------------------------------------------------------

const kSauce = (() => {
  const record = Buffer.alloc(128, 0);
  record.write('SAUCE00', 0, 'latin1');
  record.write('Pasted with SAUCE'.padEnd(35), 7, 'latin1');
  record.writeUInt16LE(80, 96);
  record.writeUInt16LE(3, 98);
  record[94] = 1;
  record[95] = 1;
  return Buffer.concat([Buffer.from([26]), record]);
})();

// Art as bytes, and the text the paste carries: PC set bytes one a
// character, UTF-8 decoded.
const kPastes = [
  { name: 'PC set', bytes: Buffer.from('\x1b[0;1;33mPC \x1b[44mset\x1b[0m\r\n\x1b[31m\xdb\xdb\xb1\xb0 > <\r\n' +
                                       '\x1b[5;32m blink\x1b[38;5;208m 256\x1b[99x\r\n', 'latin1'), latin1: true },
  { name: 'UTF-8', bytes: Buffer.from('\x1b[0;96m██▓▒░ UTF-8 ☺ ♪\r\n\r\n\x1b[33m    >\r\n\x1b[101mX', 'utf8') },
  { name: 'SAUCE', bytes: Buffer.concat([Buffer.from('\x1b[1;37;41m SAUCE \x1b[0m\r\n\x1b[1;32m<', 'latin1'), kSauce]),
    latin1: true },
  { name: 'plain text', bytes: Buffer.from('plain text\n  with a figure: >\n', 'utf8') },
];

async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.getElementById('screen').focus();
    document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  }, text);
}

// --- the canvas's marks -----------------------------------------------------------

// The overlay's first colour down a cell's left edge, `inset` pixels in
// (its outline, solid or dashed).
async function markAt(page, row, column, inset) {
  return page.evaluate((r, c, i) => {
    const context = document.getElementById('marks').getContext('2d');
    const edge = context.getImageData((c - 1) * 9 + i, (r - 1) * 16, 1, 16).data;
    for (let y = 2; y < 14; y++) {
      const [red, green, blue, alpha] = edge.subarray(y * 4, y * 4 + 4);
      if (alpha) return `#${[red, green, blue].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
    }
    return 'none';
  }, row, column, inset);
}

// The RGB pixels of a PNG the page made, decoded by the browser.
async function pagePngPixels(page, bytes) {
  return page.evaluate(async (data) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(data)], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { width: bitmap.width, height: bitmap.height, rgb: Array.from(rgba).filter((_, i) => i % 4 !== 3) };
  }, Array.from(bytes));
}

withPage(site, async ({ page, url, log }) => {
  await page.setViewport({ width: 1000, height: 1000 });
  const session = await page.createCDPSession();
  let typed = null;
  await runTest([
    ['the studio opens on the bundled picture with its figures counted by the kit', async () => {
      await openStudio(page, url);
      const picture = fs.readFileSync(path.join(source, 'assets', 'VELQUA.SCR'));
      sameBytes(await cellsOf(page), picture.subarray(7, 4007), 'the cells');
      writeScratch('velqua.scr', picture);
      const info = runKit('scr', 'info', 'velqua.scr');
      const figures = /figures +(\d+)/.exec(info.out.toString())[1];
      const count = await page.$eval('#warnings li.count', (e) => e.textContent);
      if (count !== `velqua.scr: figures ${figures}`) throw new Error(`#warnings says "${count}"`);
      sameList(await warningsOf(page), info.warnings, '#warnings');
    }],
    ['work kept in the browser that does not read leaves the bundled picture', async () => {
      const bundled = fs.readFileSync(path.join(source, 'assets', 'VELQUA.SCR')).subarray(7);
      for (const kept of ['not JSON', 'null', '{}', '{"cells": "%%%"}', '{"cells": "AAAA"}', '{"cells": 7}']) {
        await page.evaluate((value) => localStorage.setItem('velqua-studio-work', value), kept);
        await openStudio(page, url);
        sameBytes(await cellsOf(page), bundled, `kept as ${kept}`);
        const message = await page.$eval('#message', (e) => e.textContent);
        if (message) throw new Error(`kept as ${kept}: the studio says ${message}`);
      }
    }],
    ['typing a table by keys and the palette gives those cells in the screen image file saved', async () => {
      await page.click('#start-empty');
      for (const c of kTyping) await typeCase(page, session, c);
      const scr = await saved(page, 'scr');
      sameBytes(scr.subarray(0, 7), kHeader, 'the header');
      sameBytes(scr.subarray(7), expectedTyping(), 'the cells');
      writeScratch('typed.scr', scr);
      const info = runKit('scr', 'info', 'typed.scr').out.toString();
      if (!/covers +all 2000 cells/.test(info)) throw new Error(info);
      typed = scr;
    }],
    ['a reload keeps the work, the cursor and the colours', async () => {
      const before = await page.evaluate(() => ({ cursor: window.velquaStudio.picture.cursor,
                                                   f: window.velquaStudio.foreground, blink: window.velquaStudio.blink }));
      await openStudio(page, url);
      sameBytes(await cellsOf(page), typed.subarray(7), 'the cells after the reload');
      const after = await page.evaluate(() => ({ cursor: window.velquaStudio.picture.cursor,
                                                  f: window.velquaStudio.foreground, blink: window.velquaStudio.blink }));
      sameList(after, before, 'the cursor and colours');
    }],
    ['undo and redo go back and forth through every edit', async () => {
      const states = [await cellsOf(page)];
      await moveTo(session, 3, 3);
      await typeKeys(session, 'ab');                          // two edits
      states.push(await cellsOf(page));
      await moveTo(session, 12, 40);
      await pressTimes(session, 'ArrowRight', 2, 'Shift');
      await press(session, 'ArrowDown', 'Shift');
      await press(session, 'x', 'Control');                   // cut: one edit
      states.push(await cellsOf(page));
      await press(session, 'Insert');                         // fill: one edit
      states.push(await cellsOf(page));
      await press(session, 'Escape');
      await press(session, 'Backspace');                      // one edit
      states.push(await cellsOf(page));
      const undoneTo = [3, 2, 1];
      for (const index of undoneTo) {
        await press(session, 'z', 'Control');
        sameBytes(await cellsOf(page), states[index], `undone to state ${index}`);
      }
      await press(session, 'z', 'Control');                   // "b" and then "a"
      await press(session, 'z', 'Control');
      sameBytes(await cellsOf(page), states[0], 'undone to the start');
      await press(session, 'y', 'Control');
      await press(session, 'y', 'Control');
      sameBytes(await cellsOf(page), states[1], 'redone to state 1');
      await press(session, 'z', 'Shift', 'Control');
      sameBytes(await cellsOf(page), states[2], 'redone to state 2 by Ctrl+Shift+Z');
      await press(session, 'y', 'Control');
      await press(session, 'y', 'Control');
      sameBytes(await cellsOf(page), states[4], 'redone to the end');
      await press(session, 'y', 'Control');
      sameBytes(await cellsOf(page), states[4], 'nothing more to redo');
    }],
    ['the figures are marked and #warnings says what the kit says, after each edit', async () => {
      await page.click('#start-empty');
      const edits = [
        { what: 'a figure', row: 10, column: 10, text: '>' },
        { what: 'a figure in row 1', row: 1, column: 5, text: '<' },
        { what: 'a letter under a dance', row: 9, column: 10, text: 'X' },
        { what: 'a figure above a figure', row: 20, column: 30, text: '<', below: '>' },
      ];
      for (const edit of edits) {
        await moveTo(session, edit.row, edit.column);
        await typeKeys(session, edit.text);
        if (edit.below) {
          await press(session, 'ArrowLeft');
          await press(session, 'ArrowDown');
          await typeKeys(session, edit.below);
        }
        writeScratch('marked.scr', await saved(page, 'scr'));
        const kitSays = runKit('scr', 'info', 'marked.scr');
        await page.evaluate(() => { document.getElementById('name').value = 'marked'; });
        await page.evaluate(() => document.getElementById('name').dispatchEvent(new Event('change')));
        sameList(await warningsOf(page), kitSays.warnings, `#warnings after ${edit.what}`);
        const count = /figures +(\d+)/.exec(kitSays.out.toString())[1];
        const said = await page.$eval('#warnings li.count', (e) => e.textContent);
        if (said !== `marked.scr: figures ${count}`) throw new Error(`after ${edit.what}: "${said}"`);
      }
      const warnings = await warningsOf(page);
      if (!warnings.some((text) => /row 1, column 5: the show ends with error 5/.test(text))) {
        throw new Error(`no error 5 for row 1: ${warnings.join('\n')}`);
      }
      if (!warnings.some((text) => /row 10, column 10: the cell above it holds character 58h/.test(text))) {
        throw new Error(`no warning for the letter under a dance: ${warnings.join('\n')}`);
      }
      // The figure's own cell and the cell above, the dance's two cells.
      // The letter the dance wipes is marked red, outside the dance's own mark.
      const marksSeen = [await markAt(page, 10, 10, 0), await markAt(page, 9, 10, 1), await markAt(page, 9, 10, 0)];
      if (marksSeen.join() !== '#55ff55,#ffff55,#ff5555') throw new Error(`marks at 10,10 and 9,10: ${marksSeen}`);
      if (await markAt(page, 12, 12, 0) !== 'none') throw new Error('a mark where there is no figure');
      // A warning, by Enter, takes the cursor to its cell.
      await page.evaluate(() => {
        [...document.querySelectorAll('#warnings li.warning')].find((li) => li.dataset.row === '1').focus();
      });
      await press(session, 'Enter');
      sameList(await cursorOf(page), { row: 1, column: 5 }, 'the cursor after Enter on the warning');
      if (await page.evaluate(() => document.activeElement.id) !== 'screen') throw new Error('focus not on the screen');
    }],
    ['pasted ANSI art gives the cells and the warnings scr from-ans gives', async () => {
      for (const art of kPastes) {
        await page.click('#start-empty');
        await paste(page, art.latin1 ? art.bytes.toString('latin1') : art.bytes.toString('utf8'));
        writeScratch('pasted.ans', art.bytes);
        const kitSays = runKit('scr', 'from-ans', 'pasted.ans', 'pasted.scr');
        sameBytes(await saved(page, 'scr'), readScratch('pasted.scr'), `${art.name}: the screen image file`);
        sameList(await warningsOf(page), kitSays.warnings, `${art.name}: #warnings`);
      }
      if (!(await warningsOf(page)).length) throw new Error('the table has no warning to compare');
    }],
    ['a file opened is read as the kit reads it, and names the picture', async () => {
      const files = [
        ['opened.ans', kPastes[1].bytes],
        ['opened.scr', Buffer.concat([kHeader, expectedTyping()])],
      ];
      for (const [name, bytes] of files) {
        writeScratch(name, bytes);
        const kitSays = name.endsWith('.ans') ? runKit('scr', 'from-ans', name, 'opened-kit.scr')
                                              : { warnings: runKit('scr', 'info', name).warnings };
        if (name.endsWith('.scr')) writeScratch('opened-kit.scr', bytes);
        await page.click('#start-empty');
        await (await page.$('#open-file')).uploadFile(path.join(scratch, name));
        await page.waitForFunction((n) => document.getElementById('name').value === n, {}, name.replace(/\..*/, ''));
        sameBytes(await saved(page, 'scr'), readScratch('opened-kit.scr'), `${name}: the picture`);
        sameList(await warningsOf(page), kitSays.warnings, `${name}: #warnings`);
        await page.$eval('#name', (e) => { e.value = 'velqua'; });
      }
    }],
    ['a block copied pastes with its colours, by the keys and by the clipboard\'s text', async () => {
      await page.click('#start-empty');
      await paste(page, '\x1b[1;33;44mAB\r\nCD');
      const source = (await cellsOf(page)).slice(0, 8);
      await moveTo(session, 1, 1);
      await press(session, 'ArrowRight', 'Shift');
      await press(session, 'ArrowDown', 'Shift');
      await press(session, 'c', 'Control');
      const block = await page.evaluate(() => window.velquaStudio.clipboard.text);
      if (block !== 'AB\nCD') throw new Error(`the copy's text: ${JSON.stringify(block)}`);
      await moveTo(session, 10, 20);
      await press(session, 'v', 'Control');
      await page.waitForFunction(() => !window.velquaStudio.pasteWaiting);
      await moveTo(session, 20, 70);
      await paste(page, block);  // the system's clipboard holding the studio's copy
      const cells = await cellsOf(page);
      const at = (row, column) => cells.slice(((row - 1) * 80 + column - 1) * 2, ((row - 1) * 80 + column + 1) * 2);
      for (const [row, column] of [[10, 20], [20, 70]]) {
        sameBytes([...at(row, column), ...at(row + 1, column)], [...source.slice(0, 4), ...cells.slice(160, 164)],
                  `the block at ${row},${column}`);
      }
      sameBytes(cells.slice(160, 164), [0x43, 0x1e, 0x44, 0x1e], 'row 2 of the source');
    }],
    ['text in #art-text, and a paste into a selection, land where they should', async () => {
      await page.click('#start-empty');
      await page.$eval('#art-text', (e) => { e.value = '\x1b[1;33mART\n\n\n  >'; });
      await page.click('#use-text');
      const cells = await cellsOf(page);
      sameBytes(cells.slice(0, 6), [0x41, 0x0e, 0x52, 0x0e, 0x54, 0x0e], 'row 1 from #art-text');
      if ((await warningsOf(page)).length !== 0) throw new Error('warnings for art with none');
      await moveTo(session, 5, 5);
      await pressTimes(session, 'ArrowRight', 1, 'Shift');   // a selection two cells wide
      await paste(page, 'WIDER');
      const after = await cellsOf(page);
      const row5 = String.fromCharCode(...after.slice((4 * 80 + 3) * 2, (4 * 80 + 8) * 2).filter((_, i) => i % 2 === 0));
      if (row5 !== ' WI  ') throw new Error(`row 5 after the paste into the selection: "${row5}"`);
    }],
    ['each save reads back by the kit', async () => {
      await page.click('#start-empty');
      await paste(page, kPastes[0].bytes.toString('latin1'));
      await page.evaluate((time) => {
        const set = (id, value) => { document.getElementById(id).value = value; };
        set('time', time);
        set('sauce-title', 'Studio test');
        set('sauce-author', 'velqua');
        set('sauce-group', 'tests');
      }, kTime);
      const scr = await saved(page, 'scr');
      writeScratch('saved.scr', scr);
      runKit('scr', 'info', 'saved.scr');
      for (const kind of ['ans', 'utf8']) {
        writeScratch(`saved-${kind}.ans`, await saved(page, kind));
        runKit('scr', 'from-ans', `saved-${kind}.ans`, `saved-${kind}.scr`);
        sameBytes(readScratch(`saved-${kind}.scr`), scr, `${kind} read back`);
      }
      const sauce = readScratch('saved-ans.ans').subarray(-128);
      if (sauce.subarray(0, 7).toString() !== 'SAUCE00' ||
          sauce.subarray(7, 42).toString('latin1').trimEnd() !== 'Studio test' ||
          sauce.subarray(42, 62).toString('latin1').trimEnd() !== 'velqua' ||
          sauce.subarray(62, 82).toString('latin1').trimEnd() !== 'tests') throw new Error('SAUCE fields');
      runKit('scr', 'png', 'saved.scr', 'kit.png');
      const kitPng = readPng(readScratch('kit.png'));
      const pagePng = await pagePngPixels(page, await saved(page, 'png'));
      if (pagePng.width !== kitPng.width || pagePng.height !== kitPng.height) throw new Error('PNG size');
      sameBytes(pagePng.rgb, kitPng.rgb, 'the PNG\'s pixels');
      runKit('show', 'gif', '-o', 'kit.gif', '--picture', 'saved.scr', '--time', kTime);
      sameBytes(await saved(page, 'gif'), readScratch('kit.gif'), 'the GIF');
      runKit('show', 'record', '-o', 'kit.cast', '--picture', 'saved.scr', '--time', kTime);
      sameBytes(await saved(page, 'cast'), readScratch('kit.cast'), 'the asciicast');
      const wav = await saved(page, 'wav');
      if (wav.subarray(0, 4).toString() !== 'RIFF' || wav.readUInt32LE(24) !== 48000) throw new Error('WAV header');
    }],
    ['touch places the cursor, picks from the palette and types', async () => {
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
      await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
      await page.click('#start-empty');
      await page.click('#fg-7');
      await page.click('#bg-0');
      if (await page.$eval('#blink', (e) => e.checked)) await page.click('#blink');
      const at = await page.$eval('#screen', (e) => {
        e.scrollIntoView();
        const r = e.getBoundingClientRect();
        return { x: r.left + r.width * (10.5 / 80), y: r.top + r.height * (4.5 / 25) };
      });
      await page.touchscreen.tap(at.x, at.y);
      sameList(await cursorOf(page), { row: 5, column: 11 }, 'the cursor after the tap');
      await session.send('Input.insertText', { text: 'Hi' });
      const glyph = await page.$eval('#palette', (e) => {
        e.scrollIntoView();
        const r = e.getBoundingClientRect();
        return { x: r.left + r.width * (27.5 / 32), y: r.top + r.height * (6.5 / 8) };
      });
      await page.touchscreen.tap(glyph.x, glyph.y);
      const cells = await cellsOf(page);
      sameBytes(cells.slice((4 * 80 + 10) * 2, (4 * 80 + 13) * 2), [0x48, 0x07, 0x69, 0x07, 0xdb, 0x07], 'row 5');
      // Three times as large, scrolled to the cursor: a tap in the middle
      // of what the box shows is the cell drawn there.
      const zoomed = await page.evaluate(() => {
        const zoom = document.getElementById('zoom');
        zoom.value = '3';
        zoom.dispatchEvent(new Event('change'));
        const box = document.getElementById('stage-box');
        box.scrollIntoView();
        const seen = box.getBoundingClientRect();
        const r = document.getElementById('screen').getBoundingClientRect();
        const x = seen.left + seen.width / 2, y = seen.top + Math.min(seen.height, innerHeight - seen.top) / 2;
        return { x, y, width: r.width, row: Math.floor((y - r.top) / r.height * 25) + 1,
                 column: Math.floor((x - r.left) / r.width * 80) + 1 };
      });
      if (zoomed.width < 3 * 300) throw new Error(`the zoomed picture is ${zoomed.width} pixels wide`);
      await page.touchscreen.tap(zoomed.x, zoomed.y);
      sameList(await cursorOf(page), { row: zoomed.row, column: zoomed.column }, 'the cursor after a tap, zoomed');
      await page.evaluate(() => {
        document.getElementById('zoom').value = '1';
        document.getElementById('zoom').dispatchEvent(new Event('change'));
      });
      await session.send('Emulation.setTouchEmulationEnabled', { enabled: false });
      await page.setViewport({ width: 1000, height: 1000 });
    }],
    ['the preview shows the simulated show on a time line, the picture as drawn', async () => {
      await page.click('#start-empty');
      await moveTo(session, 12, 30);
      await typeKeys(session, 'preview >');
      await page.$eval('#time', (e) => { e.value = '21:30:00.00'; });
      await page.click('#preview');
      const seen = await page.evaluate(() => {
        const timeline = document.getElementById('timeline');
        const pixels = (id) => document.getElementById(id).getContext('2d').getImageData(0, 0, 720, 400).data;
        const seek = (ms) => {
          timeline.value = String(ms);
          timeline.dispatchEvent(new Event('input'));
          return pixels('preview-screen');
        };
        const editor = pixels('screen');
        let shownAt = null, dancedAt = null;
        for (let ms = 0; ms <= 3000 && shownAt === null; ms += 10) {
          if (seek(ms).every((v, i) => v === editor[i])) shownAt = ms;
        }
        // Before the end, where the show gives its cursor back.
        for (let ms = shownAt ?? 0; ms <= +timeline.max - 1000 && dancedAt === null; ms += 50) {
          if (!seek(ms).every((v, i) => v === editor[i])) dancedAt = ms;
        }
        return { shownAt, dancedAt, length: +timeline.max, focus: document.activeElement.id };
      });
      if (seen.shownAt === null) throw new Error('the preview never shows the picture as the editor draws it');
      if (seen.dancedAt === null) throw new Error('no dance in the preview');
      if (seen.length < 20000) throw new Error(`a show of ${seen.length} ms`);
      if (seen.focus !== 'timeline') throw new Error(`focus on ${seen.focus}`);
    }],
    ['the show of the picture plays in the show\'s page, and back to editing', async () => {
      await page.evaluate(() => document.getElementById('screen').focus());
      await moveTo(session, 6, 7);
      const cells = await cellsOf(page);
      await press(session, 'Enter', 'Control');
      await page.waitForFunction(() => {
        const frame = document.getElementById('player-frame').contentWindow;
        return frame?.velquaPage?.state === 'ready';
      });
      const played = await page.evaluate(() =>
        Array.from(document.getElementById('player-frame').contentWindow.velquaPage.pictureBytes));
      sameBytes(played, Buffer.concat([kHeader, Buffer.from(cells)]), 'the picture the show\'s page holds');
      await page.click('#back');
      sameList(await cursorOf(page), { row: 6, column: 7 }, 'the cursor after coming back');
      if (await page.evaluate(() => document.activeElement.id) !== 'screen') throw new Error('focus not on the screen');
      // What the README shows: the bundled picture with a letter put
      // over a dance, its warning listed, the cursor on it.
      if (process.env.VELQUA_STUDIO_SCREENSHOT) {
        await page.setViewport({ width: 1280, height: 900 });
        await page.click('#start-bundled');
        await page.waitForFunction(() => window.velquaStudio.report.figures.length === 18);
        await page.evaluate(() => { document.getElementById('name').value = 'velqua'; });
        await moveTo(session, 2, 24);
        await typeKeys(session, 'A');
        await press(session, 'ArrowLeft');
        await page.evaluate(() => new Promise((resolve) => {
          window.scrollTo(0, 0);
          requestAnimationFrame(() => requestAnimationFrame(resolve));
        }));
        const bottom = await page.$eval('#warnings', (e) => Math.ceil(e.getBoundingClientRect().bottom + 8));
        await page.screenshot({ path: process.env.VELQUA_STUDIO_SCREENSHOT,
                                clip: { x: 0, y: 0, width: 1280, height: Math.min(bottom, 900) } });
        await page.setViewport({ width: 1000, height: 1000 });
      }
    }],
    ['the studio asks nothing of any server but the site', async () => {
      const paths = new Set(log.map((entry) => entry.path));
      for (const needed of ['/studio.html', '/velqua_studio.wasm', '/share_link.js']) {
        if (!paths.has(needed)) throw new Error(`${needed} not requested: ${[...paths]}`);
      }
    }],
  ]);
}).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
