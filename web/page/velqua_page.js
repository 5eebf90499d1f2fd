// The page around the show: loads the module and the picture, shows the
// picture before the start, starts the show on a gesture, hands it the
// keys, draws its screen on the canvas and in #screen-text, plays its tone
// through the audio worklet, and says how it ended and what went wrong.
// What the canvas holds is always a screen: the picture as the show will
// load it before the start, the show's own once it runs; every word of the
// page stands outside it.
'use strict';

(() => {
  const kScreenWidth = 720;
  const kScreenHeight = 400;
  const kCellWidth = 9;
  const kCellHeight = 16;
  const kBundledPicture = 'VELQUA.SCR';
  const kLargestFile = 4 * 1024 * 1024;  // pictures are a few KB; art with SAUCE rarely 100 KB
  const kSampleRate = 48000;      // the tone renderer's rate
  const kLeadMilliseconds = 80;   // a tick may run late by this much unheard
  // NamedKey's order in pc_key_codes.h.
  const kNamedKeys = ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
                      'ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'Home', 'End', 'Insert',
                      'Delete', 'PageUp', 'PageDown', 'Tab'];
  const kCharacterKeys = { Enter: 13, Escape: 27, Backspace: 8 };
  const kModifierOnly = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock',
                                 'NumLock', 'ScrollLock', 'Fn', 'OS', 'Dead', 'Unidentified']);
  // Elements whose own keys are theirs: Enter and Space act on them.
  const kControls = 'button, input, select, textarea, a[href], summary, label, [contenteditable]';

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context2d = canvas.getContext('2d');
  const params = new URLSearchParams(location.search);

  const page = {
    state: 'loading',        // loading, reading (a visitor's file), ready, running, ended
    module: null,
    pictureName: kBundledPicture,
    pictureBytes: null,
    timeHundredths: null,    // ?time=, else the time of day at each start
    lastTimeHundredths: null,
    recordSound: false,      // tests: the worklet keeps what it played
    metrics: { gestureAt: 0, firstPictureMs: null, draws: 0, uploads: 0, uploadedPixels: 0 },
    showStartedAt: 0,
    stoppedBy: null,         // what ended the last show early: 'a key', 'a tap', 'a click'
    notes: new Map(),        // what the page says: topic -> words
    queued: null,            // a file dropped during the show, for after it
    audio: null,             // the last show's { node, pending, started, origin, closed, report }
    synthBytes: null,
    workletUrl: null,
    ended: null,             // a promise for the last show's exit status
  };
  window.velquaPage = page;

  // --- messages ------------------------------------------------------------

  // Each topic's words stay until that topic is said again: a bad ?time=
  // is said as long as the page is open, a picture's trouble until the next
  // picture.
  const kTopics = ['link', 'picture', 'drop', 'sound', 'time'];
  function note(topic, text) {
    if (text) page.notes.set(topic, text); else page.notes.delete(topic);
    const message = $('message');
    message.replaceChildren(...kTopics.filter((t) => page.notes.has(t)).map((t) => {
      const line = document.createElement('p');
      line.textContent = page.notes.get(t);
      return line;
    }));
    message.hidden = page.notes.size === 0;
    fit();
  }

  function listWarnings(lines) {
    const list = $('warnings');
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    list.hidden = lines.length === 0;
    $('warnings-title').hidden = lines.length === 0;
  }

  // Runs an event's work; whatever it throws is said, not thrown into the
  // console.
  function guarded(topic, what, work) {
    return (...args) => {
      Promise.resolve().then(() => work(...args)).catch((error) => {
        note(topic, `${what()}: ${error && error.message ? error.message : error}`);
      });
    };
  }

  function hundredthsNow() {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
           Math.floor(now.getMilliseconds() / 10);
  }

  // "HH:MM:SS.hh", "HH:MM:SS" or "HH:MM", as the kit's --time reads it.
  function readTimeOfDay(text) {
    const match = /^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{2}))?)?$/.exec(text);
    if (!match) return null;
    const [h, m, s, c] = [match[1], match[2], match[3] || '0', match[4] || '0'].map(Number);
    if (h > 23 || m > 59 || s > 59) return null;
    return ((h * 60 + m) * 60 + s) * 100 + c;
  }

  function timeText(hundredths) {
    const two = (n) => String(n).padStart(2, '0');
    const s = Math.floor(hundredths / 100);
    return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}.${two(hundredths % 100)}`;
  }

  // A name as the page quotes it: short enough to read.
  function quoted(text) {
    return text.length > 60 ? `${text.slice(0, 57)}...` : text;
  }

  function sizeText(bytes) {
    return bytes >= 1024 * 1024 ? `${(bytes / 1024 / 1024).toFixed(1)} MiB` : `${bytes.toLocaleString('en')} bytes`;
  }

  function tooLarge(name, size) {
    return `${name} is ${sizeText(size)}: the page takes pictures of up to 4 MiB ` +
           `(${kLargestFile.toLocaleString('en')} bytes).`;
  }

  // --- the module's results ------------------------------------------------

  function resultBytes(pointer) {
    const length = page.module._velqua_result_length();
    return page.module.HEAPU8.slice(pointer, pointer + length);
  }

  function resultText(pointer) {
    return new TextDecoder().decode(resultBytes(pointer));
  }

  function withBytes(bytes, use) {
    const pointer = page.module._malloc(Math.max(bytes.length, 1));
    page.module.HEAPU8.set(bytes, pointer);  // after the allocation, which may grow the memory
    try {
      return use(pointer);
    } finally {
      page.module._free(pointer);
    }
  }

  // --- the screen ----------------------------------------------------------

  function elapsedMilliseconds() {
    return page.state === 'running' || page.state === 'ended'
      ? performance.now() - page.showStartedAt : 0;
  }

  // The module's pixels as an image, made again when its memory grew.
  let pixels = null;  // { buffer, pointer, image }
  function pixelImage() {
    const pointer = page.module._velqua_pixels();
    const buffer = page.module.HEAPU8.buffer;
    if (!pixels || pixels.buffer !== buffer || pixels.pointer !== pointer) {
      const data = new Uint8ClampedArray(buffer, pointer, kScreenWidth * kScreenHeight * 4);
      pixels = { buffer, pointer, image: new ImageData(data, kScreenWidth, kScreenHeight) };
    }
    return pixels.image;
  }

  // Uploads the cells that show differently from the last drawing (all of
  // them when `whole`), and nothing when none does.
  function draw(whole) {
    page.metrics.draws++;
    const packed = page.module._velqua_draw(elapsedMilliseconds(), whole ? 1 : 0);
    if (packed === 0) return;
    const [top, left, bottom, right] = [0, 8, 16, 24].map((shift) => (packed >>> shift) & 0xFF);
    const x = (left - 1) * kCellWidth, y = (top - 1) * kCellHeight;
    const width = (right - left + 1) * kCellWidth, height = (bottom - top + 1) * kCellHeight;
    context2d.putImageData(pixelImage(), 0, 0, x, y, width, height);
    page.metrics.uploads++;
    page.metrics.uploadedPixels += width * height;
    $('screen-text').textContent = resultText(page.module._velqua_screen_text());
    if (page.state === 'running' && page.metrics.firstPictureMs === null && pictureShown()) {
      page.metrics.firstPictureMs = performance.now() - page.metrics.gestureAt;
    }
  }

  function pictureShown() {
    return $('screen-text').textContent.trim() !== '';
  }

  // A frame is asked for only when the screen changed, or when the blink
  // phase turns on a screen where something blinks: between them the page
  // runs nothing.
  let frameAsked = false;
  let blinkTimer = null;
  function askFrame() {
    if (frameAsked || !page.module) return;
    frameAsked = true;
    requestAnimationFrame(() => {
      frameAsked = false;
      draw(false);
      askBlink();
    });
  }

  function askBlink() {
    clearTimeout(blinkTimer);
    blinkTimer = null;
    if (page.state !== 'running' && page.state !== 'ended') return;
    const elapsed = elapsedMilliseconds();
    const next = page.module._velqua_next_blink(elapsed);
    if (next >= 0) blinkTimer = setTimeout(askFrame, Math.ceil(next - elapsed));
  }

  // The screen's cells as the display memory holds them (4000 bytes).
  page.cells = () => {
    const pointer = page.module._velqua_cells();
    return page.module.HEAPU8.slice(pointer, pointer + 4000);
  };
  // The canvas brought up to date now, rather than at the next frame; the
  // blink phase it was drawn in (bit 0: blinking characters shown).
  page.drawNow = () => {
    const phase = page.module._velqua_blink_phase(elapsedMilliseconds());
    draw(false);
    return phase;
  };

  function nameTheCanvas() {
    const what = page.state === 'running' ? 'the show playing' : page.state === 'ended'
      ? 'the screen the show ended on' : 'the picture before the show';
    canvas.setAttribute('aria-label', `${page.pictureName}: ${what}`);
  }

  // The picture as the show's loader will leave it, on the canvas until
  // the start.
  function showPoster() {
    withBytes(page.posterCells, (pointer) => page.module._velqua_show_cells(pointer));
    draw(true);
    nameTheCanvas();
  }

  // --- fitting the window --------------------------------------------------

  // The screen as large as the window lets it be with all of it in view:
  // whole device pixels a pixel where they fit (3 x 4 of them a pixel at
  // 4:3, 1 x 1 and up with square pixels), else smoothly scaled.
  function fit() {
    const stage = $('stage');
    const full = document.fullscreenElement === stage;
    const ratio = window.devicePixelRatio || 1;
    const square = $('square').checked;
    const room = full ? { width: window.innerWidth, height: window.innerHeight } : {
      width: document.documentElement.clientWidth - 16,
      // What went wrong with the link stays in view beside the screen: it
      // says why this is not the picture or the show the link meant. So
      // does the row of controls, whose Play again has the focus after a
      // show.
      height: window.innerHeight - $('title').offsetHeight - $('ending').offsetHeight -
              $('message').offsetHeight - $('controls').offsetHeight - 24,
    };
    const [unitX, unitY] = square ? [1, 1] : [3, 4];
    const whole = Math.floor(Math.min(room.width * ratio / (kScreenWidth * unitX),
                                      room.height * ratio / (kScreenHeight * unitY)));
    let width, height;
    if (whole >= 1) {
      width = kScreenWidth * unitX * whole / ratio;
      height = kScreenHeight * unitY * whole / ratio;
    } else {
      const aspect = square ? kScreenWidth / kScreenHeight : 4 / 3;
      width = Math.max(1, Math.min(room.width, room.height * aspect));
      height = width / aspect;
    }
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.classList.toggle('crisp', whole >= 1);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if ($('stage').requestFullscreen) {
      $('stage').requestFullscreen().catch((error) => note('sound', `Full screen: ${error.message}`));
    } else {
      note('sound', 'Full screen: this browser cannot show the screen full screen.');
    }
  }

  // --- sound ---------------------------------------------------------------

  function stored(key, fallback) {
    try {
      return localStorage.getItem(key) ?? fallback;
    } catch {
      return fallback;
    }
  }

  function store(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch {
      // A browser that keeps nothing (private windows): the choice lasts the visit.
    }
  }

  function applyVolume() {
    const muted = $('mute').getAttribute('aria-pressed') === 'true';
    const level = Number($('volume').value) / 100;
    $('mute').textContent = muted ? 'Sound off (m)' : 'Sound on (m)';
    if (page.gain) page.gain.gain.value = muted ? 0 : level * level;
  }

  function setMuted(muted) {
    $('mute').setAttribute('aria-pressed', String(muted));
    store('velqua-muted', muted ? '1' : '0');
    applyVolume();
  }

  // One audio context for the page, made while it loads: making one holds
  // the page's thread for some 60 ms, which would hold up the show's first
  // ticks. Browsers keep it suspended until the start gesture resumes it.
  // Each show gets a worklet node of its own, through the page's volume;
  // its tone changes wait in `pending` until the node runs.
  function openAudioContext() {
    const context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
    page.audioContext = context;
    page.gain = context.createGain();
    page.gain.connect(context.destination);
    applyVolume();
    page.workletReady = context.audioWorklet.addModule(page.workletUrl);
  }

  function newAudio() {
    return { node: null, pending: [], started: false, origin: 0, closed: null, report: null };
  }

  async function openAudio(audio) {
    const context = page.audioContext;
    if (!context) return;
    // Not awaited: a browser that keeps the context suspended still gets
    // the node, which then starts its tick 0 once the context runs.
    context.resume().catch(() => {});
    await page.workletReady;
    if (page.audio !== audio) return;  // a later show came first
    audio.node = new AudioWorkletNode(context, 'velqua-tone', {
      numberOfInputs: 0, outputChannelCount: [1],
      processorOptions: { synthBytes: page.synthBytes, record: page.recordSound },
    });
    // The worklet says when it has sounded the show's end and stopped.
    audio.node.port.onmessage = (event) => {
      if (event.data.type !== 'ended') return;
      audio.report = event.data;
      endAudio(audio);
    };
    audio.node.connect(page.gain);
    if (audio.started) startWorklet(audio);
    flushTones(audio);
  }

  function endAudio(audio) {
    if (!audio.node) return;
    audio.node.port.postMessage({ type: 'stop' });
    audio.node.disconnect();
    audio.node = null;
  }

  // Tick 0 sounds a lead after the time base opened, or, when the worklet
  // came later than that, a lead after now: every change still comes
  // before its sample.
  function startWorklet(audio) {
    const late = performance.now() - audio.origin;
    const delay = Math.max(kLeadMilliseconds - late, kLeadMilliseconds / 2);
    audio.node.port.postMessage({ type: 'start', delayFrames: Math.round(delay * kSampleRate / 1000) });
  }

  function flushTones(audio) {
    if (!audio.node) return;
    if (audio.pending.length) {
      audio.node.port.postMessage({ type: 'changes', changes: audio.pending });
      audio.pending = [];
    }
    if (audio.closed !== null) {
      audio.node.port.postMessage({ type: 'close', tick: audio.closed });
    }
  }

  // What the worklet heard: the leads of the changes, the samples played,
  // where the sound ended. Null until the worklet has stopped.
  page.soundReport = () => (page.audio && page.audio.report) || null;

  // A wait of the show: a timer, then a message. Browsers hold a timer set
  // from within a timer's callback to 4 ms at least once such calls nest;
  // coming back through a message keeps every timer of the show unnested.
  const wakeChannel = new MessageChannel();
  const wakers = [];
  let wakeTimer = null;
  wakeChannel.port1.onmessage = () => wakers.shift()();

  // A key or a tap cuts the show's wait short, so that a show waiting for
  // a key sees it at once.
  function wakeShow() {
    if (wakeTimer === null) return;
    clearTimeout(wakeTimer);
    wakeTimer = null;
    wakeChannel.port2.postMessage(0);
  }

  function pressKey(code, named, modifiers, by = 'a key') {
    if (!page.module._velqua_key(code, named, modifiers)) return;
    page.stoppedBy = by;
    wakeShow();
  }

  // The module's news (platform/web/page_bridge.cpp).
  const bridge = {
    // Rounded up: a timer never fires before its time, so the show wakes
    // once for its deadline rather than early and again.
    wait(milliseconds) {
      return new Promise((resolve) => {
        wakers.push(resolve);
        wakeTimer = setTimeout(() => {
          wakeTimer = null;
          wakeChannel.port2.postMessage(0);
        }, Math.ceil(milliseconds));
      });
    },
    screenChanged() {
      askFrame();
      if (page.screens) page.screens.push(page.cells());
      if (page.screenTimes) page.screenTimes.push(performance.now() - page.runStartedAt);
    },
    toneOpened() {
      const audio = page.audio;
      if (!audio) return;
      audio.origin = performance.now();
      audio.started = true;
      if (audio.node) startWorklet(audio);
    },
    toneChanged(tick, hz) {
      const audio = page.audio;
      if (!audio) return;
      if (page.toneLog) page.toneLog.push([tick, hz]);
      audio.pending.push([tick, hz]);
      if (audio.node) queueMicrotask(() => flushTones(audio));
    },
    toneClosed(tick) {
      const audio = page.audio;
      if (!audio) return;
      audio.closed = tick;
      flushTones(audio);
    },
  };

  // --- running the show ----------------------------------------------------

  function showButtons() {
    const idle = page.state === 'ready' || page.state === 'ended';
    $('start').hidden = page.state !== 'ready';
    $('start').disabled = page.state !== 'ready';
    $('start-words').textContent = page.state === 'loading' ? 'Loading\u2026'
      : `Play ${page.pictureName} with sound`;
    $('again').hidden = page.state !== 'ended';
    for (const id of ['picture-file', 'save-cast', 'save-wav', 'save-png']) $(id).disabled = !idle;
    nameTheCanvas();
    fit();
  }

  function describeEnding(status) {
    const seeded = page.timeHundredths === null
      ? `seeded from the clock at ${timeText(page.lastTimeHundredths)}`
      : `at ?time=${timeText(page.lastTimeHundredths)}`;
    if (status === 0) {
      return page.stoppedBy ? `The show of ${page.pictureName} (${seeded}) ended: ${page.stoppedBy} stopped it, and it cleared the screen.`
                           : `The show of ${page.pictureName} (${seeded}) ended with its tune; the picture stays.`;
    }
    const report = resultText(page.module._velqua_show_output()).split('\r\n')
      .find((line) => line.includes(' in module ')) || '';
    const what = report.split(' in module ')[0];
    return `The show of ${page.pictureName} ended with a run-time error${what ? ': ' + what : ''} (exit status ${status}).`;
  }

  async function start() {
    if (page.state !== 'ready' && page.state !== 'ended') return;
    page.metrics.gestureAt = performance.now();
    page.metrics.firstPictureMs = null;
    page.state = 'running';
    page.stoppedBy = null;
    note('drop', '');
    $('show-status').textContent = '';
    $('ending').textContent = 'The show is playing: any key, or a tap on the screen, ends it.';
    showButtons();
    canvas.focus({ preventScroll: true });
    if (page.audio) endAudio(page.audio);
    const audio = newAudio();
    page.audio = audio;
    const opening = openAudio(audio).catch((error) => note('sound', `No sound: ${error.message}`));
    page.showStartedAt = performance.now();
    const hundredths = page.timeHundredths ?? hundredthsNow();
    page.lastTimeHundredths = hundredths;
    page.runStartedAt = performance.now();
    page.ended = page.module.ccall('velqua_run', 'number', ['number'], [hundredths], { async: true });
    askFrame();
    const status = await page.ended;
    page.state = 'ended';
    // The last screen is drawn before the status says the show is over, so
    // that whoever reads the status finds the screen it ended on.
    page.drawNow();
    askBlink();
    $('show-status').textContent = String(status);
    $('ending').textContent = describeEnding(status);
    showButtons();
    $('again').focus({ preventScroll: true });
    await opening;
    if (page.queued) {
      const file = page.queued;
      page.queued = null;
      chooseFile(file);
    }
  }

  function backToStart() {
    if (page.state === 'running') return;
    page.state = 'ready';
    clearTimeout(blinkTimer);
    showPoster();
    $('show-status').textContent = '';
    $('ending').textContent = '';
    showButtons();
    $('start').focus({ preventScroll: true });
  }

  // --- keys and taps -------------------------------------------------------

  function keyOf(event) {
    let modifiers = 0;
    if (event.shiftKey) modifiers |= 1;
    if (event.altKey) modifiers |= 2;
    if (event.ctrlKey) modifiers |= 4;
    const named = kNamedKeys.indexOf(event.key);
    if (named >= 0) return [0, named, modifiers];
    if (event.key in kCharacterKeys) return [kCharacterKeys[event.key], -1, modifiers];
    if ([...event.key].length === 1) return [event.key.codePointAt(0), -1, modifiers];
    return null;
  }

  function aimedAtControl(event) {
    return event.target instanceof Element && event.target !== canvas &&
           event.target.closest(kControls) !== null;
  }

  const isActivation = (event) => event.key === 'Enter' || event.key === ' ';
  const plain = (event) => !event.ctrlKey && !event.altKey && !event.metaKey;

  document.addEventListener('keydown', (event) => {
    const onControl = aimedAtControl(event);
    if (page.state === 'running') {
      if (kModifierOnly.has(event.key) || event.metaKey) return;
      if (onControl && isActivation(event)) return;  // the control's own
      const key = keyOf(event);
      event.preventDefault();
      if (!key || event.repeat && page.startKey === event.code) return;
      pressKey(...key);
      return;
    }
    if (onControl && isActivation(event)) {
      // The start and again buttons start the show by their own click; the
      // key that pressed them is not the show's.
      if (event.target.id === 'start' || event.target.id === 'again') page.startKey = event.code;
      return;
    }
    if (event.repeat || !plain(event)) return;
    if (event.key === 'f') {
      toggleFullscreen();
    } else if (event.key === 'm') {
      setMuted($('mute').getAttribute('aria-pressed') !== 'true');
    } else if (isActivation(event) && (page.state === 'ready' || page.state === 'ended')) {
      event.preventDefault();
      page.startKey = event.code;
      start();
    }
  });
  document.addEventListener('keyup', (event) => {
    if (event.code === page.startKey) page.startKey = null;
  });

  $('start').addEventListener('click', () => start());
  $('again').addEventListener('click', () => start());
  $('stage').addEventListener('pointerdown', (event) => {
    if (page.state !== 'running') return;
    event.preventDefault();
    // The show hears a key (Space) either way; the page says which it was.
    pressKey(32, -1, 0, event.pointerType === 'mouse' ? 'a click' : 'a tap');
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('mute').addEventListener('click', () => setMuted($('mute').getAttribute('aria-pressed') !== 'true'));
  $('volume').addEventListener('input', () => {
    store('velqua-volume', $('volume').value);
    applyVolume();
  });
  $('square').addEventListener('change', (event) => {
    $('stage').classList.toggle('square', event.target.checked);
    fit();
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', () => {
    $('fullscreen').setAttribute('aria-pressed', String(document.fullscreenElement !== null));
    fit();
  });

  // --- pictures ------------------------------------------------------------

  // The kit's module (velqua_kit.js), loaded the first time it is wanted.
  function kit() {
    if (!page.kitModule) {
      page.kitModule = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'velqua_kit.js';
        script.onload = () => VelquaKit().then(resolve, reject);
        script.onerror = () => reject(new Error('velqua_kit.js could not be loaded'));
        document.head.appendChild(script);
      });
      page.kitModule.catch(() => { page.kitModule = null; });
    }
    return page.kitModule;
  }

  // Runs one of the kit's calls on the bytes; its result's bytes. The
  // memory is looked at after the input's room is made, which may grow it.
  function kitCall(module, bytes, call) {
    const input = module._kit_input(bytes.length);
    module.HEAPU8.set(bytes, input);
    const status = call(module);
    const pointer = module._kit_result();
    return { status, bytes: module.HEAPU8.slice(pointer, pointer + module._kit_result_length()) };
  }

  function kitText(module, call) {
    call(module);
    const pointer = module._kit_result();
    return new TextDecoder().decode(module.HEAPU8.slice(pointer, pointer + module._kit_result_length()));
  }

  function usePicture(name, screenImage, cells, warnings) {
    withBytes(screenImage, (pointer) => page.module._velqua_set_picture(pointer, screenImage.length));
    page.pictureName = name;
    page.pictureBytes = screenImage;
    page.posterCells = cells;
    listWarnings(warnings);
  }

  // A screen image file of the whole text screen (B800h:0000h, 4000
  // bytes), whose cells the loader leaves as they are.
  const kWholeScreenHeader = [0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F];
  function wholeScreen(bytes) {
    return bytes.length >= 4007 && kWholeScreenHeader.every((byte, i) => bytes[i] === byte);
  }

  // The bytes as the show's picture, through the kit's readers (which
  // also give its warnings), or as they are for the bundled picture.
  // The words that say why they are none, or null when they are one.
  async function takePicture(name, bytes, { trusted = false } = {}) {
    if (bytes.length > kLargestFile) return tooLarge(name, bytes.length);
    if (trusted && wholeScreen(bytes)) {
      usePicture(name, bytes, bytes.slice(7, 4007), []);
      return null;
    }
    const module = await kit();
    const nameBytes = new TextEncoder().encode(name + '\0');
    const namePointer = module._malloc(nameBytes.length);
    module.HEAPU8.set(nameBytes, namePointer);
    const result = kitCall(module, bytes, (m) => m._kit_read_picture(namePointer));
    module._free(namePointer);
    if (result.status !== 0) return new TextDecoder().decode(result.bytes);
    const cellsAt = module._kit_picture_cells();
    const cells = module.HEAPU8.slice(cellsAt, cellsAt + 4000);
    const warnings = kitText(module, (m) => m._kit_picture_warnings()).split('\n').filter(Boolean);
    usePicture(name, result.bytes, cells, warnings);
    return null;
  }

  // The simulated show of the picture as text (the tests compare it with
  // the native build's); a key at keyMilliseconds unless it is negative.
  page.simulate = async (hundredths, keyMilliseconds) => {
    const module = await kit();
    const result = kitCall(module, page.pictureBytes, (m) => m._kit_simulate(hundredths, keyMilliseconds));
    return new TextDecoder().decode(result.bytes);
  };

  // A visitor's file: shown at once before the start, or said why not.
  // During a show it waits for the show's end.
  async function chooseFile(file) {
    if (page.state === 'running') {
      page.queued = file;
      note('drop', `${file.name} is next: it is shown when this show ends.`);
      return;
    }
    if (page.state === 'loading' || page.state === 'reading') {
      note('drop', `${file.name} came while the page was still ${page.state === 'loading'
        ? 'loading' : 'reading the last file'}: give it again in a moment.`);
      return;
    }
    note('drop', '');
    if (file.size > kLargestFile) {
      note('picture', tooLarge(file.name, file.size));
      return;
    }
    const previous = page.state;
    page.state = 'reading';
    showButtons();
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const problem = await takePicture(file.name, bytes);
      note('picture', problem ? `${problem}${problem.startsWith(file.name) ? '' : ` (${file.name})`}` : '');
      page.state = previous;
      if (!problem) backToStart(); else showButtons();
    } catch (error) {
      page.state = previous;
      showButtons();
      throw error;
    }
  }
  const chooseGuarded = guarded('picture', () => 'The file could not be read', chooseFile);

  $('picture-file').addEventListener('change', (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    if (files.length === 1) chooseGuarded(files[0]);
  });

  // What a drop holds: one file, or the words that say why it is not one.
  function droppedFile(transfer) {
    const items = [...(transfer.items || [])].filter((item) => item.kind === 'file');
    const folder = items.map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
      .find((entry) => entry && entry.isDirectory);
    if (folder) return `${folder.name} is a folder: drop one picture file, not a folder.`;
    const files = [...transfer.files];
    if (files.length === 0) return 'Nothing to play was dropped: drop one picture file.';
    if (files.length > 1) {
      return `${files.length} files were dropped (${quoted(files.map((f) => f.name).join(', '))}): ` +
             'drop one picture at a time.';
    }
    return files[0];
  }

  const stage = $('stage');
  stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dragging'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dragging'));
  stage.addEventListener('drop', (event) => {
    event.preventDefault();
    stage.classList.remove('dragging');
    const dropped = droppedFile(event.dataTransfer);
    if (typeof dropped === 'string') note('drop', dropped); else chooseGuarded(dropped);
  });
  // A picture pasted: a file as it is, text as a text file.
  document.addEventListener('paste', (event) => {
    if (event.target instanceof Element && event.target.closest('input, textarea, [contenteditable]')) return;
    const files = [...event.clipboardData.files];
    const text = event.clipboardData.getData('text/plain');
    if (files.length === 0 && !text) return;
    event.preventDefault();
    chooseGuarded(files[0] || new File([text], 'the pasted text'));
  });

  // --- saving --------------------------------------------------------------

  const { download, readAll } = window.velquaFiles;

  function baseName() {
    return page.pictureName.replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '_') || 'velqua';
  }

  $('save-png').addEventListener('click', guarded('picture', () => 'The PNG could not be saved', () => {
    canvas.toBlob((blob) => download(`${baseName()}-screen.png`, blob), 'image/png');
  }));
  // The whole show as the kit simulates it, at the time the last show took.
  async function recorded(what) {
    const hundredths = page.lastTimeHundredths ?? page.timeHundredths ?? hundredthsNow();
    const module = await kit();
    return kitCall(module, page.pictureBytes, (m) => m._kit_record(hundredths, what)).bytes;
  }
  page.recorded = recorded;
  $('save-cast').addEventListener('click', guarded('picture', () => 'The asciicast could not be saved', async () => {
    download(`${baseName()}.cast`, new Blob([await recorded(0)], { type: 'application/x-asciicast' }));
  }));
  $('save-wav').addEventListener('click', guarded('picture', () => 'The WAV could not be saved', async () => {
    download(`${baseName()}.wav`, new Blob([await recorded(1)], { type: 'audio/wav' }));
  }));

  // --- loading -------------------------------------------------------------

  // The bytes at `url`, refused past the page's bound before they are all
  // read.
  async function fetchBytes(url, name = url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    const declared = Number(response.headers.get('Content-Length'));
    if (declared > kLargestFile) throw new Error(tooLarge(name, declared));
    const { bytes, length } = await readAll(response.body.getReader(), kLargestFile);
    if (!bytes) throw new Error(tooLarge(name, length));
    return bytes;
  }

  // ?picture= as a file beside the page, or the words that refuse it: the
  // page fetches nothing from elsewhere.
  function pictureUrl(text) {
    const refused = `?picture=${quoted(text)} is refused: the page plays a picture served beside it, ` +
                    'named as a file (MY.SCR, art/logo.ans)';
    if (text === '') return { refused: '?picture= names no file' };
    if (/^[a-z][a-z0-9+.-]*:/i.test(text) || /^[/\\]|\\|\/\/|(^|\/)\.\.?(\/|$)/.test(text)) {
      return { refused };
    }
    const url = new URL(text, location.href);
    const folder = location.pathname.replace(/[^/]*$/, '');
    if (url.origin !== location.origin || !url.pathname.startsWith(folder) || url.search || url.hash) {
      return { refused };
    }
    return { url: url.href, name: decodeURIComponent(url.pathname.split('/').pop()) || text };
  }

  // The picture the page opens with: ?picture='s, a share link's, or the
  // bundled one, with the words that say why it is not the one asked for.
  async function firstPicture() {
    if (location.hash.startsWith('#p=')) {
      const shared = await sharedPicture();
      if (shared.bytes) {
        const problem = await takePicture('shared.scr', shared.bytes);
        if (!problem) {
          page.timeHundredths ??= shared.hundredths;
          return;
        }
        note('link', `This link's picture cannot be played: ${problem} The bundled picture is ready instead.`);
      } else {
        note('link', shared.problem);
      }
    }
    const asked = params.get('picture');
    if (asked !== null && !page.notes.has('link')) {
      const where = pictureUrl(asked);
      if (where.refused) {
        note('picture', `${where.refused}; the bundled picture ${kBundledPicture} is ready instead.`);
      } else {
        try {
          const problem = await takePicture(where.name, await fetchBytes(where.url, where.name));
          if (!problem) return;
          note('picture', `${problem} The bundled picture ${kBundledPicture} is ready instead.`);
        } catch (error) {
          const words = error.message.startsWith(where.name) ? error.message
            : `The picture ${where.name} could not be loaded (${error.message}).`;
          note('picture', `${words} The bundled picture ${kBundledPicture} is ready instead.`);
        }
      }
    }
    await takePicture(kBundledPicture, await page.bundled, { trusted: true });
  }

  // The picture a studio's link carries in the address's fragment, with
  // its time of day; share_link.js is loaded for it alone. Why, when the
  // link is refused.
  async function sharedPicture() {
    try {
      await new Promise((resolve, reject) => {
        const script = Object.assign(document.createElement('script'), { src: 'share_link.js' });
        script.onload = resolve;
        script.onerror = () => reject(new Error('share_link.js could not be loaded'));
        document.head.appendChild(script);
      });
      const { cells, hundredths } = await window.velquaShareLink.decodePicture(location.hash);
      return { bytes: Uint8Array.of(...kWholeScreenHeader, ...cells), hundredths };
    } catch (error) {
      return { problem: `This link's picture cannot be played: ${error.message}. ` +
                        'The bundled picture is ready instead.' };
    }
  }

  async function load() {
    const timeParameter = params.get('time');
    if (timeParameter !== null) {
      page.timeHundredths = readTimeOfDay(timeParameter);
      if (page.timeHundredths === null) {
        note('time', `?time=${quoted(timeParameter)} is not a time of day (HH:MM, HH:MM:SS or ` +
                     'HH:MM:SS.hh, 00:00 to 23:59:59.99): each show here is seeded from the clock ' +
                     'instead, so it is not the show that link meant.');
      }
    }
    page.bundled = fetchBytes(kBundledPicture);
    page.bundled.catch(() => {});
    const [module, synth, worklet] = await Promise.all([
      VelquaModule({ velqua: bridge }),
      fetchBytes('tone_synth.wasm'),
      fetchBytes('tone_worklet.js'),
    ]);
    page.module = module;
    page.synthBytes = synth;
    page.workletUrl = URL.createObjectURL(new Blob([worklet], { type: 'text/javascript' }));
    try {
      openAudioContext();
    } catch (error) {
      note('sound', `No sound: ${error.message}`);
    }
    await firstPicture();
    backToStart();
  }

  $('volume').value = stored('velqua-volume', '100');
  $('mute').setAttribute('aria-pressed', String(stored('velqua-muted', '0') === '1'));
  applyVolume();
  fit();
  // Another picture's link put into the address bar of this page: the
  // page starts again with it.
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith('#p=')) location.reload();
  });

  load().catch((error) => note('picture', `The page could not start: ${error.message}`));
})();
