// A whole show nobody stops: the tune ends it with the picture kept; the
// tune as the page played it, recorded at the worklet's output, follows the
// tick schedule edge for edge at the context's sample rate, and its node
// ends within a render quantum of the show's close. How late and how dear
// it all was in real time is bench/web_page_bench.js's to measure.
'use strict';

const { execFileSync } = require('child_process');
const path = require('path');
const {
  withPage, openShowPage, siteFolder, runTest, startShow, showEnded, screenText,
} = require('./browser.js');

const site = siteFolder();
const source = process.env.VELQUA_SOURCE_DIR || path.join(__dirname, '..', '..');

// Sample at which tick T begins: ceil(T x 2048 / 1193180 x 48000).
function tickStartSample(tick) {
  return Math.ceil(tick * 4915200 / 59659);
}

// Where the square wave crosses zero, to the sample and its fraction, for
// the schedule [[tick, hz], ...] up to the tick the sound stopped: each
// wave starts high at its tick, an edge every half period after.
function scheduledCrossings(schedule, closedTick) {
  const crossings = [];
  let level = 0;  // -1, 0, +1
  for (let i = 0; i < schedule.length; i++) {
    const [tick, hz] = schedule[i];
    const start = tickStartSample(tick);
    const end = tickStartSample(i + 1 < schedule.length ? schedule[i + 1][0] : closedTick);
    if (hz === 0 || hz > 20000) { level = 0; continue; }
    if (level < 0) crossings.push(start);
    level = 1;
    const half = 24000 / hz;
    for (let k = 1; start + k * half < end; k++) {
      crossings.push(start + k * half);
      level = -level;
    }
  }
  return crossings;
}

// Where the recorded wave goes from high to low or back, at the zero
// crossing interpolated between two samples. The band-limited steps ring a
// little around each edge and around a stop: a crossing counts only when
// the wave swings from beyond half its level on one side to beyond it on
// the other, and a run of near-silence forgets the side it was on.
function recordedCrossings(samples) {
  const kSwing = 0.25, kQuiet = 0.05, kQuietRun = 8;
  const crossings = [];
  let side = 0, quiet = 0;
  for (let n = 0; n < samples.length; n++) {
    const s = samples[n];
    quiet = Math.abs(s) < kQuiet ? quiet + 1 : 0;
    if (quiet >= kQuietRun) side = 0;
    const now = s > kSwing ? 1 : s < -kSwing ? -1 : 0;
    if (now === 0 || now === side) continue;
    if (side !== 0) {
      let k = n;
      while (k > 0 && Math.sign(samples[k - 1]) !== -now) k--;
      const a = samples[k - 1], b = samples[k];
      crossings.push(k - 1 + a / (a - b));
    }
    side = now;
  }
  return crossings;
}

withPage(site, async ({ page, url }) => {
  let report;
  await runTest([
    ['the tune ends the show, the picture kept, status 0', async () => {
      await openShowPage(page, url);
      await page.evaluate(() => { window.velquaPage.recordSound = true; window.velquaPage.toneLog = []; });
      await startShow(page);
      const status = await showEnded(page, 60000);
      if (status !== '0') throw new Error(`status ${status}`);
      const words = await page.$eval('#ending', (e) => e.textContent);
      if (!/with its tune/.test(words)) throw new Error(`the page says: ${words}`);
      const text = await screenText(page);
      if (!text.includes('a tune, a picture and a few dancers')) throw new Error(`picture gone:\n${text}`);
      if (await page.evaluate(() => document.activeElement.id) !== 'again') throw new Error('focus not on Play again');
      const seen = await page.evaluate(() => {
        const box = document.getElementById('again').getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, height: window.innerHeight };
      });
      if (seen.top < 0 || seen.bottom > seen.height) {
        throw new Error(`Play again out of view: ${seen.top}-${seen.bottom} of ${seen.height} px`);
      }
    }],
    ['the worklet\'s node ends within a render quantum of the show\'s close', async () => {
      await page.waitForFunction(() => window.velquaPage.soundReport() !== null, { timeout: 10000, polling: 50 });
      report = await page.evaluate(() => {
        const r = window.velquaPage.soundReport();
        return { ...r, samples: Array.from(r.samples), log: window.velquaPage.toneLog,
                 closed: window.velquaPage.audio.closed, node: window.velquaPage.audio.node !== null };
      });
      if (report.sampleRate !== 48000) throw new Error(`context at ${report.sampleRate} Hz`);
      if (report.node) throw new Error('the node is still connected');
      const after = report.lastFrame - report.endFrame;
      if (after < 128 || after >= 256) throw new Error(`the node ran ${after} frames past the close`);
      if (report.samples.length !== report.lastFrame - report.startFrame) {
        throw new Error(`${report.samples.length} samples recorded for ${report.lastFrame - report.startFrame} frames`);
      }
      const tail = report.samples.slice(report.endFrame - report.startFrame + 64);
      if (tail.some((s) => Math.abs(s) > 1e-3)) throw new Error('sound after the close');
    }],
    ['the tone changes are the simulated show\'s', async () => {
      const simulated = execFileSync(process.env.VELQUA_WEB_SIMULATION,
        [path.join(source, 'assets', 'VELQUA.SCR'), '21:30:00.00', '-1'], { encoding: 'utf8' });
      const changes = [];
      for (const line of simulated.split('\n')) {
        const [word, tick, on, hz] = line.split(' ');
        if (word !== 'tone') continue;
        const sounding = on === 'on' ? Number(hz) : 0;
        if (!changes.length || changes[changes.length - 1][1] !== sounding) changes.push([Number(tick), sounding]);
      }
      const relative = (list) => list.map(([tick, hz]) => `${tick - list[0][0]}:${hz}`).join(' ');
      // The show's end silences the last note at whichever step boundary
      // follows its start, which the page's timing decides: every change
      // before that is the tune's own.
      const native = relative(changes.filter(([, hz], i) => i > 0 || hz !== 0).slice(0, -1));
      const live = relative(report.log[report.log.length - 1][1] === 0 ? report.log.slice(0, -1) : report.log);
      if (report.closed <= report.log[report.log.length - 1][0]) throw new Error('closed before the last note');
      if (live !== native) {
        const a = live.split(' '), b = native.split(' ');
        const at = a.findIndex((x, i) => x !== b[i]);
        throw new Error(`change ${at}: page ${a[at]}, simulated ${b[at]} (${a.length} and ${b.length})`);
      }
    }],
    ['the worklet\'s output follows the tick schedule edge for edge', async () => {
      // An edge due less than a band-limited step's half width before the
      // close is cut by the stop's own step, heard or not as the close
      // falls: every edge before that is decided.
      const kStepHalfWidth = 16;
      const decided = (at) => at < tickStartSample(report.closed) - kStepHalfWidth;
      const expected = scheduledCrossings(report.log, report.closed).filter(decided);
      const heard = recordedCrossings(report.samples).filter(decided);
      if (heard.length !== expected.length) {
        throw new Error(`${heard.length} edges heard, ${expected.length} scheduled`);
      }
      heard.forEach((at, i) => {
        if (Math.abs(at - expected[i]) > 1) {
          throw new Error(`edge ${i} at sample ${at.toFixed(2)}, scheduled at ${expected[i].toFixed(2)}`);
        }
      });
      console.log(`${heard.length} edges, each within a sample of its place`);
    }],
  ]);
}).catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
