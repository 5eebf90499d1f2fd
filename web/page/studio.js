// The studio: a picture for the show made on the 80 x 25 screen itself,
// by keyboard, pointer or touch; the figures that will dance marked on it
// and the kit's warnings beside it; the show of it played in the show's own
// page; saved in the kit's formats by the kit's code (velqua_studio.js);
// shared as a link that carries it (share_link.js). The work is kept in the
// browser's storage after every change.
'use strict';

(() => {
  const { StudioPicture, blankCells, kCellBytes } = globalThis.velquaStudioModel;
  const shareLink = globalThis.velquaShareLink;
  const kStore = 'velqua-studio-work';
  const kWidth = 720;
  const kHeight = 400;
  const kCell = { width: 9, height: 16 };
  const kBlinkMilliseconds = 16 * 1000 / 70.086;  // 16 retraces of the 70 Hz text mode
  const kGifSeconds = 8;
  const kVga = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  const kColourNames = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'grey', 'dark grey',
                        'bright blue', 'bright green', 'bright cyan', 'bright red', 'bright magenta',
                        'yellow', 'white'];
  const kSaves = {
    scr: { suffix: '.scr', type: 'application/octet-stream' },
    ans: { suffix: '.ans', type: 'application/octet-stream' },
    utf8: { suffix: '.utf8.ans', type: 'text/plain; charset=utf-8' },
    png: { suffix: '.png', type: 'image/png' },
    gif: { suffix: '.gif', type: 'image/gif' },
    cast: { suffix: '.cast', type: 'application/x-asciicast' },
    wav: { suffix: '.wav', type: 'audio/wav' },
  };

  const $ = (id) => document.getElementById(id);
  const screen = $('screen');
  const screenContext = screen.getContext('2d');
  const marks = $('marks').getContext('2d');
  const image = screenContext.createImageData(kWidth, kHeight);

  const studio = {
    ready: false,
    kit: null,             // the kit's code (studio_kit.js)
    picture: new StudioPicture(),
    foreground: 7,
    background: 0,
    blink: false,
    glyph: 0xdb,
    glyphs: [],            // the 256 glyphs, as the terminal edition draws them
    codes: new Map(),      // a glyph's PC code
    clipboard: null,       // { block, text } of the last copy
    copyWaiting: false,    // a copy by the keys, until its copy event comes
    pasteWaiting: false,
    report: { figures: [], count: '', warnings: [] },
    readWarnings: null,    // the kit's warnings on the art last pasted or opened
    lastPhase: true,
    metrics: { keyToScreenMs: null },
  };
  window.velquaStudio = studio;

  function say(text) {
    $('message').textContent = text;
    $('message').hidden = !text;
  }

  const attribute = () => (studio.blink ? 0x80 : 0) | (studio.background << 4) | studio.foreground;
  const hex = (value, digits = 2) => value.toString(16).toUpperCase().padStart(digits, '0') + 'h';

  function pictureName() {
    return ($('name').value.trim() || 'velqua').replace(/[/\\]/g, '_');
  }

  // --- drawing -------------------------------------------------------------

  const charactersShown = () => Math.floor(performance.now() / kBlinkMilliseconds) % 2 === 0;
  const hasBlink = () => studio.picture.cells.some((value, i) => i % 2 === 1 && value & 0x80);

  const raster = (cells, shown) => studio.kit.raster(cells, shown);

  function cellBox(context, row, column, colour, inset = 0.5, dash = []) {
    context.setLineDash(dash);
    context.strokeStyle = colour;
    context.strokeRect((column - 1) * kCell.width + inset, (row - 1) * kCell.height + inset,
                       kCell.width - 2 * inset, kCell.height - 2 * inset);
  }

  // The figures with the two cells each dance writes, the cells the
  // warnings are about, the selection and the cursor, over the raster.
  function drawMarks() {
    const picture = studio.picture;
    marks.clearRect(0, 0, kWidth, kHeight);
    marks.lineWidth = 1;
    for (const figure of studio.report.figures) {
      cellBox(marks, figure.row, figure.column, '#55ff55');
      if (figure.row > 1) cellBox(marks, figure.row - 1, figure.column, '#ffff55', 1.5, [2, 2]);
    }
    // A wipe is marked on the cell wiped, anything else on the figure.
    for (const warning of studio.report.warnings) {
      if (!warning.row) continue;
      const wipes = / above it/.test(warning.text) && warning.row > 1;
      cellBox(marks, warning.row - (wipes ? 1 : 0), warning.column, '#ff5555', wipes ? 0.5 : 1.5);
    }
    if (picture.anchor) {
      const area = picture.area();
      marks.fillStyle = 'rgba(85, 170, 255, 0.35)';
      marks.fillRect((area.left - 1) * kCell.width, (area.top - 1) * kCell.height,
                     (area.right - area.left + 1) * kCell.width, (area.bottom - area.top + 1) * kCell.height);
    }
    marks.lineWidth = 2;
    cellBox(marks, picture.cursor.row, picture.cursor.column, '#000000', 1);
    marks.lineWidth = 1;
    cellBox(marks, picture.cursor.row, picture.cursor.column, '#ffffff', 0.5);
  }

  function draw() {
    studio.lastPhase = charactersShown();
    image.data.set(raster(studio.picture.cells, studio.lastPhase));
    screenContext.putImageData(image, 0, 0);
    drawMarks();
  }

  function frame() {
    if (studio.ready && hasBlink() && charactersShown() !== studio.lastPhase) draw();
    requestAnimationFrame(frame);
  }

  // The 256 characters, 32 a row, as the raster draws them.
  function drawPalette() {
    const cells = blankCells();
    for (let code = 0; code < 256; code++) {
      const at = (Math.floor(code / 32) * 80 + code % 32) * 2;
      cells.set([code, 0x0f], at);
    }
    const pixels = raster(cells, true);
    const context = $('palette').getContext('2d');
    const part = context.createImageData(288, 128);
    for (let y = 0; y < 128; y++) {
      part.data.set(pixels.subarray(y * kWidth * 4, (y * kWidth + 288) * 4), y * 288 * 4);
    }
    context.putImageData(part, 0, 0);
    context.lineWidth = 2;
    cellBox(context, Math.floor(studio.glyph / 32) + 1, studio.glyph % 32 + 1, '#ff55ff', 1);
  }

  // --- what the kit says ---------------------------------------------------

  function readReport() {
    const report = studio.kit.report(studio.picture.cells, pictureName() + '.scr');
    report.warnings = report.warnings.map(warningAt);
    studio.report = report;
  }

  // A warning with the cell it names, when it names one.
  function warningAt(text) {
    const cell = / at row (\d+), column (\d+)/.exec(text);
    return cell ? { text, row: +cell[1], column: +cell[2] } : { text };
  }

  function listWarnings() {
    const list = $('warnings');
    const warnings = studio.readWarnings || studio.report.warnings;
    list.replaceChildren();
    const count = document.createElement('li');
    count.className = 'count';
    count.textContent = studio.report.count;
    list.append(count);
    for (const warning of warnings) {
      const item = document.createElement('li');
      item.className = 'warning';
      item.textContent = warning.text;
      if (warning.row) {
        item.tabIndex = 0;
        item.dataset.row = warning.row;
        item.dataset.column = warning.column;
        item.title = 'Go to the cell';
      }
      list.append(item);
    }
    $('figure-count').textContent = `${studio.report.figures.length} figure` +
      `${studio.report.figures.length === 1 ? '' : 's'} will dance; ` +
      `${warnings.length} warning${warnings.length === 1 ? '' : 's'}.`;
  }

  function goToWarning(item) {
    if (!item || !item.dataset.row) return;
    studio.picture.moveTo(+item.dataset.row, +item.dataset.column);
    screen.focus();
    shown();
  }
  $('warnings').addEventListener('click', (event) => goToWarning(event.target.closest('li')));
  $('warnings').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      goToWarning(event.target.closest('li'));
    }
  });

  // --- the state shown and kept --------------------------------------------

  function describe() {
    const { row, column } = studio.picture.cursor;
    const cell = studio.picture.cell(row, column);
    const colours = `${kColourNames[studio.foreground]} on ${kColourNames[studio.background]}` +
                    (studio.blink ? ', blinking' : '');
    const area = studio.picture.area();
    const selection = studio.picture.anchor
      ? `; selected rows ${area.top}-${area.bottom}, columns ${area.left}-${area.right}` : '';
    $('where').textContent = `Row ${row}, column ${column}: ${hex(cell.character)} ` +
      `"${studio.glyphs[cell.character] || ''}" in ${hex(cell.attribute)}${selection}. ` +
      `Drawing in ${colours} (${hex(attribute())}).`;
    $('glyph').textContent = `${studio.glyphs[studio.glyph] || ''} ${hex(studio.glyph)}`;
    // One stop of Tab for each row of swatches, on the colour chosen;
    // arrow keys go along the row.
    for (const button of document.querySelectorAll('.swatch')) {
      const chosen = button.dataset.kind === 'fg' ? studio.foreground : studio.background;
      button.setAttribute('aria-pressed', String(+button.dataset.colour === chosen));
      button.tabIndex = +button.dataset.colour === chosen ? 0 : -1;
    }
    $('blink').checked = studio.blink;
  }

  function save() {
    const p = studio.picture;
    const work = {
      cells: btoa(String.fromCharCode(...p.cells)), cursor: p.cursor,
      foreground: studio.foreground, background: studio.background, blink: studio.blink,
      glyph: studio.glyph, name: $('name').value, time: $('time').value,
      title: $('sauce-title').value, author: $('sauce-author').value, group: $('sauce-group').value,
    };
    try {
      localStorage.setItem(kStore, JSON.stringify(work));
    } catch (error) {
      say(`Your work could not be kept in this browser (${error.message}): save it as a file.`);
    }
  }

  function restore() {
    // Work kept by another version of the page, or changed by hand, that
    // does not read is left for the bundled picture, not half taken.
    let work, cells;
    try {
      work = JSON.parse(localStorage.getItem(kStore));
      cells = Uint8Array.from(atob(work.cells), (c) => c.charCodeAt(0));
    } catch {
      return false;
    }
    if (cells.length !== kCellBytes) return false;
    studio.picture = new StudioPicture(cells);
    studio.picture.moveTo(work.cursor?.row ?? 1, work.cursor?.column ?? 1);
    studio.foreground = (work.foreground ?? 7) & 15;
    studio.background = (work.background ?? 0) & 7;
    studio.blink = !!work.blink;
    studio.glyph = (work.glyph ?? 0xdb) & 255;
    for (const [id, key] of [['name', 'name'], ['time', 'time'], ['sauce-title', 'title'],
                             ['sauce-author', 'author'], ['sauce-group', 'group']]) {
      if (typeof work[key] === 'string') $(id).value = work[key];
    }
    return true;
  }

  // After a move: the marks and the words. After a change: the report too.
  function shown() {
    drawMarks();
    describe();
    save();
  }

  function changed() {
    studio.readWarnings = null;
    readReport();
    draw();
    listWarnings();
    describe();
    save();
  }

  // A picture read by the kit, in place of the one being made (or laid
  // into the selection), with the kit's warnings on it.
  function takeRead(read) {
    if (read.problem) {
      say(read.problem);
      return false;
    }
    say('');
    const picture = studio.picture;
    if (picture.anchor) {
      picture.paste({ width: 80, height: 25, cells: read.cells });
    } else {
      picture.replace(read.cells);
    }
    changed();
    studio.readWarnings = read.warnings.map(warningAt);
    listWarnings();
    return true;
  }

  // --- editing -------------------------------------------------------------

  function codeOf(character) {
    const code = character.codePointAt(0);
    if (code >= 0x20 && code < 0x7f) return code;
    return studio.codes.get(character);
  }

  function typeText(text) {
    for (const character of text) {
      const code = codeOf(character);
      if (code === undefined) {
        say(`"${character}" is not one of the PC's characters: the palette holds them all.`);
        continue;
      }
      studio.picture.type(code, attribute());
    }
    changed();
  }

  function blockText(block) {
    const rows = [];
    for (let row = 0; row < block.height; row++) {
      let text = '';
      for (let column = 0; column < block.width; column++) {
        text += studio.glyphs[block.cells[(row * block.width + column) * 2]];
      }
      rows.push(text);
    }
    return rows.join('\n');
  }

  // The selection as the studio's own copy, and its text on the system's
  // clipboard: through the copy event the key brings, which the browser
  // always lets the page fill, else (a button, or no event came) through
  // the clipboard's interface where it is allowed.
  function copy(byKey = false) {
    const block = studio.picture.copy();
    studio.clipboard = { block, text: blockText(block) };
    studio.copyWaiting = byKey;
    setTimeout(() => {
      if (byKey && !studio.copyWaiting) return;
      studio.copyWaiting = false;
      navigator.clipboard?.writeText(studio.clipboard.text).catch(() => {});
    }, byKey ? 100 : 0);
  }

  function pasteBlock() {
    if (!studio.clipboard) return;
    studio.picture.paste(studio.clipboard.block);
    changed();
  }

  // Pasted text: the studio's own copy as it was copied (or no text at
  // all, where the browser keeps the system's clipboard from the page),
  // anything else as art the kit reads.
  function pasteText(text) {
    if (!text || (studio.clipboard && text === studio.clipboard.text)) {
      pasteBlock();
      return;
    }
    takeRead(studio.kit.readArt('pasted.ans', textBytes(text)));
  }

  // Text as bytes for the kit's reader. Art in the PC set that reached the
  // page as text was decoded one byte a character: with an ESC in it and no
  // character beyond U+00FF, it is those bytes again; anything else is UTF-8.
  function textBytes(text) {
    const bytes = /[\u0100-\uffff]/.test(text) || !text.includes('\x1b') || !/[\x80-\xff]/.test(text)
      ? null : Uint8Array.from(text, (c) => c.charCodeAt(0));
    return bytes || new TextEncoder().encode(text);
  }

  function pickUp() {
    const { row, column } = studio.picture.cursor;
    const cell = studio.picture.cell(row, column);
    studio.glyph = cell.character;
    studio.foreground = cell.attribute & 15;
    studio.background = (cell.attribute >> 4) & 7;
    studio.blink = (cell.attribute & 0x80) !== 0;
    drawPalette();
  }

  const kMoves = {
    ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1],
  };

  // The keys with Ctrl (or the Mac's Command): true when taken.
  function controlKey(event) {
    const p = studio.picture;
    switch (event.key.toLowerCase()) {
      case 'z': (event.shiftKey ? p.redo() : p.undo()) && changed(); return true;
      case 'y': p.redo() && changed(); return true;
      // Not taken, so that the browser's copy event follows.
      case 'c': copy(true); return false;
      case 'x': copy(true); p.erase(); changed(); return false;
      case 'a': p.moveTo(1, 1); p.moveTo(25, 80, true); shown(); return true;
      case 'b': studio.blink = !studio.blink; shown(); return true;
      case 'k': pickUp(); shown(); return true;
      case 'f': p.fill(studio.glyph, attribute()); changed(); return true;
      case 'arrowup': studio.foreground = (studio.foreground + 1) % 16; shown(); return true;
      case 'arrowdown': studio.foreground = (studio.foreground + 15) % 16; shown(); return true;
      case 'arrowright': studio.background = (studio.background + 1) % 8; shown(); return true;
      case 'arrowleft': studio.background = (studio.background + 7) % 8; shown(); return true;
      case 'home': p.moveTo(1, 1, event.shiftKey); shown(); return true;
      case 'end': p.moveTo(25, 80, event.shiftKey); shown(); return true;
      case 'enter': $('play').click(); return true;
      case 'v':
        // The paste event brings what the system's clipboard holds; where
        // none comes (no access to it), the studio's own copy is pasted.
        studio.pasteWaiting = true;
        setTimeout(() => {
          if (studio.pasteWaiting) pasteBlock();
          studio.pasteWaiting = false;
        }, 100);
        return false;
      default: return false;
    }
  }

  function plainKey(event, altGraph = false) {
    const p = studio.picture;
    const { row, column } = p.cursor;
    if (event.key in kMoves) {
      p.moveBy(...kMoves[event.key], event.shiftKey);
      shown();
      return true;
    }
    switch (event.key) {
      case 'Home': p.moveTo(row, 1, event.shiftKey); shown(); return true;
      case 'End': p.moveTo(row, 80, event.shiftKey); shown(); return true;
      case 'PageUp': p.moveTo(1, column, event.shiftKey); shown(); return true;
      case 'PageDown': p.moveTo(25, column, event.shiftKey); shown(); return true;
      case 'Enter': p.moveTo(row + 1, 1); shown(); return true;
      case 'Escape': p.moveTo(row, column); shown(); return true;
      case 'Backspace': p.backspace(attribute()); changed(); return true;
      case 'Delete': p.erase(); changed(); return true;
      case 'Insert': p.fill(studio.glyph, attribute()); changed(); return true;
      default:
        if ([...event.key].length === 1 && (!event.altKey || altGraph)) {
          typeText(event.key);
          return true;
        }
        return false;
    }
  }

  function editorKey(event) {
    if (!studio.ready || event.isComposing) return;
    const started = performance.now();
    // AltGr comes as Ctrl and Alt together on some systems: a character.
    const altGraph = event.ctrlKey && event.altKey && [...event.key].length === 1;
    const taken = (event.ctrlKey || event.metaKey) && !altGraph
      ? !event.altKey && controlKey(event) : plainKey(event, altGraph);
    if (!taken) return;
    event.preventDefault();
    studio.metrics.keyToScreenMs = performance.now() - started;
  }
  screen.addEventListener('keydown', editorKey);
  $('typing').addEventListener('keydown', editorKey);
  // What a touch keyboard types comes as input, not as keys.
  $('typing').addEventListener('input', (event) => {
    const text = event.target.value;
    event.target.value = '';
    if (text && studio.ready) typeText(text);
  });

  // The copy or cut the keys made (their keydown did the work), or one
  // from the browser's menu, which copies or cuts the selection here.
  function clipboardEvent(event, cut) {
    if (document.activeElement !== screen || !studio.ready) return;
    if (!studio.copyWaiting) {
      copy();
      if (cut) {
        studio.picture.erase();
        changed();
      }
    }
    studio.copyWaiting = false;
    event.clipboardData.setData('text/plain', studio.clipboard.text);
    event.preventDefault();
  }
  document.addEventListener('copy', (event) => clipboardEvent(event, false));
  document.addEventListener('cut', (event) => clipboardEvent(event, true));
  document.addEventListener('paste', (event) => {
    const target = document.activeElement;
    if (!studio.ready || (target !== screen && target !== $('typing'))) return;
    studio.pasteWaiting = false;
    event.preventDefault();
    pasteText(event.clipboardData.getData('text/plain'));
  });

  // --- pointer and touch ---------------------------------------------------

  function cellAt(event) {
    const box = screen.getBoundingClientRect();
    return {
      row: Math.min(25, Math.max(1, Math.floor((event.clientY - box.top) / box.height * 25) + 1)),
      column: Math.min(80, Math.max(1, Math.floor((event.clientX - box.left) / box.width * 80) + 1)),
    };
  }

  let dragFrom = null;
  screen.addEventListener('pointerdown', (event) => {
    // A touch places the cursor when it lifts: a finger that moves on
    // scrolls a zoomed picture instead (the browser cancels the pointer).
    if (event.pointerType === 'touch') return;
    const cell = cellAt(event);
    studio.picture.moveTo(cell.row, cell.column);
    dragFrom = event.pointerType === 'mouse' ? cell : null;
    screen.focus();
    shown();
  });
  // A tap brings up the touch keyboard through the typing box.
  screen.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch') return;
    const cell = cellAt(event);
    studio.picture.moveTo(cell.row, cell.column);
    $('typing').focus({ preventScroll: true });
    shown();
  });
  screen.addEventListener('pointermove', (event) => {
    if (!dragFrom || !(event.buttons & 1)) return;
    const cell = cellAt(event);
    studio.picture.moveTo(dragFrom.row, dragFrom.column);
    if (cell.row !== dragFrom.row || cell.column !== dragFrom.column) {
      studio.picture.moveTo(cell.row, cell.column, true);
    }
    shown();
  });
  screen.addEventListener('pointerup', () => { dragFrom = null; });

  // --- the palette and the colours ------------------------------------------

  function chooseGlyph(code, put) {
    studio.glyph = code & 255;
    drawPalette();
    if (put) {
      studio.picture.type(studio.glyph, attribute());
      changed();
    } else {
      describe();
      save();
    }
  }

  const palette = $('palette');
  palette.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    const box = palette.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / box.width * 32);
    const row = Math.floor((event.clientY - box.top) / box.height * 8);
    chooseGlyph(Math.min(7, Math.max(0, row)) * 32 + Math.min(31, Math.max(0, column)), true);
  });
  palette.addEventListener('keydown', (event) => {
    const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -32, ArrowDown: 32 };
    if (event.key in steps) {
      chooseGlyph((studio.glyph + steps[event.key] + 256) % 256, false);
    } else if (event.key === 'Home' || event.key === 'End') {
      chooseGlyph(event.key === 'Home' ? 0 : 255, false);
    } else if (event.key === 'Enter' || event.key === ' ') {
      chooseGlyph(studio.glyph, true);
    } else if (event.key === 'Escape') {
      screen.focus();
    } else {
      return;
    }
    event.preventDefault();
  });

  function makeSwatches() {
    for (const [kind, count, box] of [['fg', 16, 'foregrounds'], ['bg', 8, 'backgrounds']]) {
      for (let colour = 0; colour < count; colour++) {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'swatch';
        button.style.background = kVga[colour];
        button.dataset.kind = kind;
        button.dataset.colour = colour;
        button.id = `${kind}-${colour}`;
        button.setAttribute('aria-label', `${kind === 'fg' ? 'foreground' : 'background'} ${colour}, ` +
                            kColourNames[colour]);
        button.addEventListener('click', () => {
          if (kind === 'fg') studio.foreground = colour;
          else studio.background = colour;
          shown();
        });
        button.addEventListener('keydown', (event) => {
          const step = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 }[event.key];
          if (!step || event.ctrlKey || event.altKey || event.metaKey) return;
          event.preventDefault();
          const next = (colour + step + count) % count;
          if (kind === 'fg') studio.foreground = next;
          else studio.background = next;
          shown();
          $(`${kind}-${next}`).focus();
        });
        $(box).append(button);
      }
    }
    $('blink').addEventListener('change', (event) => {
      studio.blink = event.target.checked;
      shown();
    });
  }

  // --- the buttons ----------------------------------------------------------

  function onButton(id, run) {
    $(id).addEventListener('click', () => {
      if (!studio.ready) return;
      run();
      screen.focus();
    });
  }
  onButton('undo', () => studio.picture.undo() && changed());
  onButton('redo', () => studio.picture.redo() && changed());
  onButton('copy', () => { copy(); shown(); });
  onButton('cut', () => { copy(); studio.picture.erase(); changed(); });
  // The button reads the system's clipboard where the browser lets it.
  $('paste').addEventListener('click', async () => {
    if (!studio.ready) return;
    let text = null;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      text = null;
    }
    pasteText(text);
    screen.focus();
  });
  onButton('fill', () => { studio.picture.fill(studio.glyph, attribute()); changed(); });
  onButton('erase', () => { studio.picture.erase(); changed(); });
  onButton('pick', () => { pickUp(); shown(); });
  onButton('start-empty', () => { studio.picture.replace(blankCells()); changed(); });
  onButton('start-bundled', () => startBundled().catch((error) => say(error.message)));
  onButton('use-text', () => {
    const text = $('art-text').value;
    if (text) takeRead(studio.kit.readArt('pasted.ans', textBytes(text)));
    else say('The box is empty: paste ANSI art or text into it first.');
  });
  $('open-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file || !studio.ready) return;
    studio.picture.anchor = null;
    if (takeRead(studio.kit.readArt(file.name, new Uint8Array(await file.arrayBuffer())))) {
      $('name').value = file.name.replace(/\.[^.]*$/, '') || 'velqua';
      save();
    }
  });
  // A larger picture, scrolled in its box, for cells a finger can hit;
  // a zoomed picture lets a finger scroll it, a tap still places the cursor.
  $('zoom').addEventListener('change', (event) => {
    const zoom = Number(event.target.value) || 1;
    $('stage').style.setProperty('--zoom', String(zoom));
    $('stage').classList.toggle('zoomed', zoom > 1);
    const { row, column } = studio.picture.cursor;
    const box = $('stage-box');
    box.scrollLeft = (column - 1) / 80 * box.scrollWidth - box.clientWidth / 2;
    box.scrollTop = (row - 1) / 25 * box.scrollHeight - box.clientHeight / 2;
  });
  $('name').addEventListener('change', () => changed());
  for (const id of ['time', 'sauce-title', 'sauce-author', 'sauce-group']) {
    $(id).addEventListener('change', () => save());
  }

  async function startBundled() {
    const response = await fetch('VELQUA.SCR');
    if (!response.ok) throw new Error(`VELQUA.SCR could not be loaded (${response.status})`);
    studio.picture.anchor = null;
    takeRead(studio.kit.readArt('VELQUA.SCR', new Uint8Array(await response.arrayBuffer())));
  }

  // --- time of day, play, share ------------------------------------------------

  // The time of day of the field ("HH:MM:SS.hh", "HH:MM:SS", "HH:MM"), else now.
  function timeOfDay() {
    const text = $('time').value.trim();
    const match = /^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{2}))?)?$/.exec(text);
    if (match) {
      const [h, m, s, c] = [match[1], match[2], match[3] || '0', match[4] || '0'].map(Number);
      if (h <= 23 && m <= 59 && s <= 59) return ((h * 60 + m) * 60 + s) * 100 + c;
    }
    if (text) say(`"${text}" is not a time of day (HH:MM:SS.hh): the time now is taken.`);
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
           Math.floor(now.getMilliseconds() / 10);
  }

  function timeText(hundredths) {
    const two = (n) => String(n).padStart(2, '0');
    return `${two(Math.floor(hundredths / 360000))}:${two(Math.floor(hundredths / 6000) % 60)}:` +
           `${two(Math.floor(hundredths / 100) % 60)}.${two(hundredths % 100)}`;
  }

  async function linkFragment() {
    return shareLink.encodePicture(studio.picture.cells, timeOfDay());
  }

  $('share').addEventListener('click', async () => {
    if (!studio.ready) return;
    const url = new URL('index.html', location.href);
    url.hash = await linkFragment();
    $('share-link').value = url.href;
    $('share-link').select();
    try {
      await navigator.clipboard.writeText(url.href);
      $('where').textContent = `The link (${url.href.length} characters) is in the clipboard.`;
    } catch {
      $('where').textContent = `The link is ${url.href.length} characters long: copy it from the box.`;
    }
  });

  // The show of the picture in the show's own page, opened with the link.
  $('play').addEventListener('click', async () => {
    if (!studio.ready) return;
    const frame = document.createElement('iframe');
    frame.id = 'player-frame';
    frame.title = 'The show of your picture';
    frame.allow = 'autoplay';
    frame.src = `index.html#${await linkFragment()}`;
    $('player-frame').replaceWith(frame);
    $('player').hidden = false;
    frame.addEventListener('load', () => frame.focus());
    $('back').scrollIntoView({ block: 'start' });
  });
  $('back').addEventListener('click', () => {
    const frame = document.createElement('iframe');
    frame.id = 'player-frame';
    frame.title = 'The show of your picture';
    $('player-frame').replaceWith(frame);
    $('player').hidden = true;
    screen.focus();
    screen.scrollIntoView({ block: 'nearest' });
  });

  // The whole show simulated at once by the kit, nobody pressing a key,
  // drawn at the time the time line says; Run moves the time line on in
  // real time. A change of the picture makes it stale: Preview again.
  const preview = { runningFrom: null, context: $('preview-screen').getContext('2d') };

  function drawPreview() {
    const milliseconds = +$('timeline').value;
    const rgba = studio.kit.previewRaster(milliseconds);
    if (!rgba.length) return;
    const pixels = preview.context.createImageData(kWidth, kHeight);
    pixels.data.set(rgba);
    preview.context.putImageData(pixels, 0, 0);
    $('preview-time').textContent = `${(milliseconds / 1000).toFixed(2)} s of ` +
                                    `${(+$('timeline').max / 1000).toFixed(2)} s`;
  }

  function runPreview(now) {
    if (preview.runningFrom === null) return;
    const at = now - preview.runningFrom;
    $('timeline').value = String(Math.min(at, +$('timeline').max));
    drawPreview();
    if (at >= +$('timeline').max) {
      preview.runningFrom = null;
      $('preview-run').textContent = 'Run';
      return;
    }
    requestAnimationFrame(runPreview);
  }

  $('preview').addEventListener('click', () => {
    if (!studio.ready) return;
    const length = Math.floor(studio.kit.preview(studio.picture.cells, timeOfDay()));
    const timeline = $('timeline');
    timeline.max = String(length);
    timeline.value = String(Math.min(+timeline.value, length));
    timeline.disabled = false;
    $('preview-run').disabled = false;
    $('preview-screen').hidden = false;
    drawPreview();
    timeline.focus();
  });
  $('timeline').addEventListener('input', () => {
    preview.runningFrom = null;
    $('preview-run').textContent = 'Run';
    drawPreview();
  });
  $('preview-run').addEventListener('click', () => {
    if (preview.runningFrom !== null) {
      preview.runningFrom = null;
      $('preview-run').textContent = 'Run';
      return;
    }
    if (+$('timeline').value >= +$('timeline').max) $('timeline').value = '0';
    preview.runningFrom = performance.now() - +$('timeline').value;
    $('preview-run').textContent = 'Stop';
    requestAnimationFrame(runPreview);
  });

  // --- saving ------------------------------------------------------------------

  const { download } = window.velquaFiles;

  function pngBytes() {
    const canvas = document.createElement('canvas');
    canvas.width = kWidth;
    canvas.height = kHeight;
    const context = canvas.getContext('2d');
    const pixels = context.createImageData(kWidth, kHeight);
    pixels.data.set(raster(studio.picture.cells, true));
    context.putImageData(pixels, 0, 0);
    return new Promise((resolve) => canvas.toBlob(async (blob) => {
      resolve(new Uint8Array(await blob.arrayBuffer()));
    }, 'image/png'));
  }

  function today() {
    const now = new Date();
    return `${now.getFullYear()}${String(now.getMonth() + 1).padStart(2, '0')}` +
           String(now.getDate()).padStart(2, '0');
  }

  // The bytes of one of the saves, made by the kit's code.
  studio.saveBytes = async (kind) => {
    const cells = studio.picture.cells;
    switch (kind) {
      case 'scr': return studio.kit.screenImage(cells);
      case 'ans':
      case 'utf8':
        return studio.kit.ansi(cells, kind === 'utf8', {
          title: $('sauce-title').value, author: $('sauce-author').value, group: $('sauce-group').value,
          date: today(),
        });
      case 'png': return pngBytes();
      default: return studio.kit.record(cells, timeOfDay(), kind, kGifSeconds);
    }
  };

  $('saves').addEventListener('click', async (event) => {
    const kind = event.target.dataset?.save;
    if (!kind || !studio.ready) return;
    event.target.disabled = true;
    try {
      const bytes = await studio.saveBytes(kind);
      download(pictureName() + kSaves[kind].suffix, new Blob([bytes], { type: kSaves[kind].type }));
    } finally {
      event.target.disabled = false;
    }
  });

  // --- loading -------------------------------------------------------------------

  // A picture the address carries, taken as a change of the work (undo
  // brings the work back); its address cleared, so that a reload keeps
  // what is made of it.
  async function takeLink() {
    if (!shareLink.carriesPicture(location.hash)) return;
    try {
      const { cells, hundredths } = await shareLink.decodePicture(location.hash);
      studio.picture.replace(cells);
      $('time').value = timeText(hundredths);
      changed();
    } catch (error) {
      if (!(error instanceof shareLink.ShareLinkError)) throw error;
      say(`This link's picture is refused: ${error.message}. Your own work is as it was.`);
    }
    history.replaceState(null, '', location.pathname + location.search);
  }

  async function load() {
    studio.kit = globalThis.velquaStudioKit.studioKit(await globalThis.VelquaStudio());
    studio.glyphs = studio.kit.glyphs();
    studio.glyphs.forEach((glyph, code) => {
      if (!studio.codes.has(glyph)) studio.codes.set(glyph, code);
    });
    makeSwatches();
    const restored = restore();
    if (!restored) {
      await startBundled();
      studio.picture = new StudioPicture(studio.picture.cells);  // nothing to undo yet
    }
    await takeLink();
    drawPalette();
    changed();
    studio.ready = true;
    screen.focus();
    requestAnimationFrame(frame);
  }

  // A link put into the address bar of the open studio.
  window.addEventListener('hashchange', () => {
    if (studio.ready) takeLink().catch((error) => say(error.message));
  });

  load().catch((error) => say(`The studio could not start: ${error.message}`));
})();
