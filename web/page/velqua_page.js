// The page around the show: loads the module and the picture, starts the
// show on a gesture, hands it the keys, draws its screen on the canvas and
// in #screen-text, plays its tone through the audio worklet, and says how it
// ended. What the canvas holds is always the show's screen: every word of
// the page stands outside it (the start button lies over it only before a
// show has run).
'use strict';

(() => {
  const kScreenWidth = 720;
  const kScreenHeight = 400;
  const kBlankRow = ' '.repeat(80);
  const kBlankText = (kBlankRow + '\n').repeat(25);
  const kSampleRate = 48000;      // the tone renderer's rate
  const kLeadMilliseconds = 80;   // a tick may run late by this much unheard
  // NamedKey's order in pc_key_codes.h.
  const kNamedKeys = ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
                      'ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'Home', 'End', 'Insert',
                      'Delete', 'PageUp', 'PageDown', 'Tab'];
  const kCharacterKeys = { Enter: 13, Escape: 27, Backspace: 8 };
  const kModifierOnly = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock',
                                 'NumLock', 'ScrollLock', 'Fn', 'OS', 'Dead', 'Unidentified']);

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context2d = canvas.getContext('2d');
  const image = context2d.createImageData(kScreenWidth, kScreenHeight);
  const params = new URLSearchParams(location.search);

  const page = {
    state: 'loading',        // loading, ready, running, ended
    module: null,
    pictureName: 'VELQUA.SCR',
    timeHundredths: null,    // ?time=, else the time of day at each start
    lastTimeHundredths: null,
    recordSound: false,      // tests: the worklet keeps what it played
    metrics: { gestureAt: 0, firstPictureMs: null },
    showStartedAt: 0,
    keyEnded: false,
    dirty: true,
    lastPhase: -1,
    audio: null,             // { context, node, pending, started, origin }
    synthBytes: null,
    workletUrl: null,
    ended: null,             // a promise for the last show's exit status
  };
  window.velquaPage = page;

  // --- messages ------------------------------------------------------------

  function say(text) {
    const message = $('message');
    message.textContent = text;
    message.hidden = !text;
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
    page.module.HEAPU8.set(bytes, pointer);
    try {
      return use(pointer);
    } finally {
      page.module._free(pointer);
    }
  }

  function withText(text, use) {
    return withBytes(new TextEncoder().encode(text + '\0'), use);
  }

  // --- the screen ----------------------------------------------------------

  function elapsedMilliseconds() {
    return page.state === 'running' || page.state === 'ended'
      ? performance.now() - page.showStartedAt : 0;
  }

  function draw() {
    const elapsed = elapsedMilliseconds();
    const pointer = page.module._velqua_raster(elapsed);
    image.data.set(page.module.HEAPU8.subarray(pointer, pointer + kScreenWidth * kScreenHeight * 4));
    context2d.putImageData(image, 0, 0);
    $('screen-text').textContent = resultText(page.module._velqua_screen_text());
    if (page.state === 'running' && page.metrics.firstPictureMs === null && pictureShown()) {
      page.metrics.firstPictureMs = performance.now() - page.metrics.gestureAt;
    }
  }

  // The screen's cells as the display memory holds them (4000 bytes).
  page.cells = () => {
    const pointer = page.module._velqua_cells();
    return page.module.HEAPU8.slice(pointer, pointer + 4000);
  };
  // The canvas brought up to date now, rather than at the next frame; the
  // blink phase it was drawn in (bit 0: blinking characters shown).
  page.drawNow = () => {
    page.lastPhase = page.module._velqua_blink_phase(elapsedMilliseconds());
    page.dirty = false;
    draw();
    return page.lastPhase;
  };

  function pictureShown() {
    return $('screen-text').textContent !== kBlankText;
  }

  function frame() {
    if (page.module && page.state !== 'loading') {
      const phase = page.module._velqua_blink_phase(elapsedMilliseconds());
      if (page.dirty || phase !== page.lastPhase) {
        page.dirty = false;
        page.lastPhase = phase;
        draw();
      }
    }
    requestAnimationFrame(frame);
  }

  // --- sound ---------------------------------------------------------------

  // One audio context for the page, made while it loads: making one holds
  // the page's thread for some 60 ms, which would hold up the show's first
  // ticks. Browsers keep it suspended until the start gesture resumes it.
  // Each show gets a worklet node of its own; its tone changes wait in
  // `pending` until the node runs.
  function openAudioContext() {
    const context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
    page.audioContext = context;
    page.workletReady = context.audioWorklet.addModule(page.workletUrl);
  }

  function newAudio() {
    return { node: null, pending: [], started: false, origin: 0, closed: null };
  }

  async function openAudio(audio) {
    const context = page.audioContext;
    // Not awaited: a browser that keeps the context suspended still gets
    // the node, which then starts its tick 0 once the context runs.
    context.resume().catch(() => {});
    await page.workletReady;
    audio.node = new AudioWorkletNode(context, 'velqua-tone', {
      numberOfInputs: 0, outputChannelCount: [1],
      processorOptions: { synthBytes: page.synthBytes, record: page.recordSound },
    });
    audio.node.connect(context.destination);
    if (audio.started) startWorklet(audio);
    flushTones(audio);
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

  // What the worklet heard: the leads of the changes, the samples played.
  page.soundReport = () => new Promise((resolve) => {
    const node = page.audio && page.audio.node;
    if (!node) { resolve(null); return; }
    node.port.onmessage = (event) => resolve(event.data);
    node.port.postMessage({ type: 'report' });
  });

  // A wait of the show: a timer, then a message. Browsers hold a timer set
  // from within a timer's callback to 4 ms at least once such calls nest;
  // coming back through a message keeps every timer of the show unnested,
  // so that a wait for the next tick (1.7 ms) lasts about that long.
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

  function pressKey(code, named, modifiers) {
    if (!page.module._velqua_key(code, named, modifiers)) return;
    page.keyEnded = true;
    wakeShow();
  }

  // The module's news (platform/web/page_bridge.cpp).
  const bridge = {
    wait(milliseconds) {
      return new Promise((resolve) => {
        wakers.push(resolve);
        wakeTimer = setTimeout(() => {
          wakeTimer = null;
          wakeChannel.port2.postMessage(0);
        }, Math.floor(milliseconds));
      });
    },
    screenChanged() {
      page.dirty = true;
      if (page.screens) page.screens.push(page.cells());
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
    $('start').textContent = 'Play the show with sound (click, tap, Enter or Space)';
    $('again').hidden = page.state !== 'ended';
    for (const id of ['picture-file', 'save-cast', 'save-wav']) $(id).disabled = !idle;
  }

  function describeEnding(status) {
    if (status === 0) {
      return page.keyEnded ? 'The show ended: a key stopped it, and it cleared the screen.'
                           : 'The show ended with its tune; the picture stays.';
    }
    const report = resultText(page.module._velqua_show_output()).split('\r\n')
      .find((line) => line.includes(' in module ')) || '';
    const what = report.split(' in module ')[0];
    return `The show ended with a run-time error${what ? ': ' + what : ''} (exit status ${status}).`;
  }

  async function start() {
    if (page.state !== 'ready' && page.state !== 'ended') return;
    page.metrics.gestureAt = performance.now();
    page.metrics.firstPictureMs = null;
    page.state = 'running';
    page.keyEnded = false;
    say('');
    $('show-status').textContent = '';
    $('ending').textContent = 'The show is playing: any key, or a tap on the screen, ends it.';
    showButtons();
    canvas.focus();
    const audio = newAudio();
    page.audio = audio;
    const opening = openAudio(audio).catch((error) => say(`No sound: ${error.message}`));
    page.showStartedAt = performance.now();
    const hundredths = page.timeHundredths ?? hundredthsNow();
    page.lastTimeHundredths = hundredths;
    page.dirty = true;
    page.ended = page.module.ccall('velqua_run', 'number', ['number'], [hundredths], { async: true });
    const status = await page.ended;
    page.state = 'ended';
    // The last screen is drawn before the status says the show is over, so
    // that whoever reads the status finds the screen it ended on.
    page.drawNow();
    $('show-status').textContent = String(status);
    $('ending').textContent = describeEnding(status);
    showButtons();
    opening.then(() => {
      // The node goes on a little past the end, for the last edge to fade.
      setTimeout(() => { if (page.audio !== audio && audio.node) audio.node.disconnect(); }, 10000);
    });
  }

  function backToStart() {
    if (page.state === 'running') return;
    page.state = 'ready';
    page.module._velqua_reset_screen();
    page.dirty = true;
    $('show-status').textContent = '';
    $('ending').textContent = '';
    showButtons();
    $('start').focus();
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

  document.addEventListener('keydown', (event) => {
    if (page.state === 'running') {
      if (kModifierOnly.has(event.key) || event.metaKey) return;
      const key = keyOf(event);
      event.preventDefault();
      if (!key || event.repeat && page.startKey === event.code) return;
      pressKey(...key);
      return;
    }
    if ((event.key === 'Enter' || event.key === ' ') && !event.repeat &&
        (page.state === 'ready' || page.state === 'ended') &&
        !(event.target instanceof HTMLInputElement) && event.target.id !== 'again') {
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
    pressKey(32, -1, 0);
  });

  $('square').addEventListener('change', (event) => {
    $('stage').classList.toggle('square', event.target.checked);
    $('stage').classList.toggle('four-three', !event.target.checked);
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
    }
    return page.kitModule;
  }

  // Runs one of the kit's calls on the bytes; its result's bytes.
  function kitCall(module, bytes, call) {
    module.HEAPU8.set(bytes, module._kit_input(bytes.length));
    const status = call(module);
    const pointer = module._kit_result();
    return { status, bytes: module.HEAPU8.slice(pointer, pointer + module._kit_result_length()) };
  }

  function usePicture(name, screenImage) {
    withBytes(screenImage, (pointer) => page.module._velqua_set_picture(pointer, screenImage.length));
    page.pictureName = name;
    page.pictureBytes = screenImage;
    say('');
  }

  // The bytes as the show's picture: a screen image file as it is (a
  // damaged one is the show's to report), anything else through the kit's
  // readers. False, with the page saying why, when they are no picture.
  async function takePicture(name, bytes) {
    if (bytes.length > 0 && bytes[0] === 0xFD) {
      usePicture(name, bytes);
      return true;
    }
    const module = await kit();
    const nameBytes = new TextEncoder().encode(name + '\0');
    const namePointer = module._malloc(nameBytes.length);
    module.HEAPU8.set(nameBytes, namePointer);
    const result = kitCall(module, bytes, (m) => m._kit_read_picture(namePointer));
    module._free(namePointer);
    if (result.status !== 0) {
      say(new TextDecoder().decode(result.bytes));
      return false;
    }
    usePicture(name, result.bytes);
    return true;
  }

  // The simulated show of the picture as text (the tests compare it with
  // the native build's); a key at keyMilliseconds unless it is negative.
  page.simulate = async (hundredths, keyMilliseconds) => {
    const module = await kit();
    const result = kitCall(module, page.pictureBytes, (m) => m._kit_simulate(hundredths, keyMilliseconds));
    return new TextDecoder().decode(result.bytes);
  };

  async function chooseFile(file) {
    if (!file || page.state === 'running' || page.state === 'loading') return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (await takePicture(file.name, bytes)) backToStart();
  }

  $('picture-file').addEventListener('change', (event) => {
    chooseFile(event.target.files[0]);
    event.target.value = '';
  });
  const stage = $('stage');
  stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dragging'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dragging'));
  stage.addEventListener('drop', (event) => {
    event.preventDefault();
    stage.classList.remove('dragging');
    chooseFile(event.dataTransfer.files[0]);
  });

  // --- saving --------------------------------------------------------------

  function download(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function baseName() {
    return page.pictureName.replace(/\.[^.]*$/, '') || 'velqua';
  }

  $('save-png').addEventListener('click', () => {
    canvas.toBlob((blob) => download(`${baseName()}-screen.png`, blob), 'image/png');
  });
  // The whole show as the kit simulates it, at the time the last show took.
  async function recorded(what) {
    const hundredths = page.lastTimeHundredths ?? page.timeHundredths ?? hundredthsNow();
    const module = await kit();
    return kitCall(module, page.pictureBytes, (m) => m._kit_record(hundredths, what)).bytes;
  }
  page.recorded = recorded;
  $('save-cast').addEventListener('click', async () => {
    download(`${baseName()}.cast`, new Blob([await recorded(0)], { type: 'application/x-asciicast' }));
  });
  $('save-wav').addEventListener('click', async () => {
    download(`${baseName()}.wav`, new Blob([await recorded(1)], { type: 'audio/wav' }));
  });

  // --- loading -------------------------------------------------------------

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The picture a studio's link carries in the address's fragment, with
  // its time of day; share_link.js is loaded for it alone. Null when there
  // is none; why, when the link is refused.
  async function sharedPicture() {
    if (!location.hash.startsWith('#p=')) return null;
    await new Promise((resolve, reject) => {
      const script = Object.assign(document.createElement('script'), { src: 'share_link.js' });
      script.onload = resolve;
      script.onerror = () => reject(new Error('share_link.js could not be loaded'));
      document.head.appendChild(script);
    });
    try {
      const { cells, hundredths } = await window.velquaShareLink.decodePicture(location.hash);
      return { bytes: Uint8Array.of(0xfd, 0x00, 0xb8, 0x00, 0x00, 0xa0, 0x0f, ...cells), hundredths };
    } catch (error) {
      return { problem: `This link's picture cannot be played: ${error.message}. ` +
                        'The bundled picture is ready instead.' };
    }
  }

  async function load() {
    const timeText = params.get('time');
    if (timeText !== null) {
      page.timeHundredths = readTimeOfDay(timeText);
      if (page.timeHundredths === null) say(`?time=${timeText}: not a time of day (HH:MM:SS.hh)`);
    }
    const pictureName = params.get('picture') || 'VELQUA.SCR';
    const [module, picture, synth, worklet] = await Promise.all([
      VelquaModule({ velqua: bridge }),
      fetchBytes(pictureName).catch((error) => error),
      fetchBytes('tone_synth.wasm'),
      fetchBytes('tone_worklet.js'),
    ]);
    page.module = module;
    page.synthBytes = synth;
    page.workletUrl = URL.createObjectURL(new Blob([worklet], { type: 'text/javascript' }));
    try {
      openAudioContext();
    } catch (error) {
      say(`No sound: ${error.message}`);
    }
    const shared = await sharedPicture();
    if (shared?.bytes) {
      usePicture('shared.scr', shared.bytes);
      page.timeHundredths ??= shared.hundredths;
    } else if (picture instanceof Error) {
      say(`The picture ${pictureName} could not be loaded (${picture.message}).`);
    } else {
      await takePicture(pictureName.split('/').pop(), picture);
    }
    if (shared?.problem) say(shared.problem);
    page.state = 'ready';
    module._velqua_reset_screen();
    page.dirty = true;
    showButtons();
    $('start').focus();
  }

  // Another picture's link put into the address bar of this page: the
  // page starts again with it.
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith('#p=')) location.reload();
  });

  $('screen-text').textContent = kBlankText;
  requestAnimationFrame(frame);
  load().catch((error) => say(`The page could not start: ${error.message}`));
})();
