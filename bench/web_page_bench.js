// The web edition measured in real time, in headless Chromium on two cores
// (taskset -c 0,1): whole shows of the page alternated with
// asciinema-player playing the same show's asciicast (`velqua-kit show
// record`), the renderer's and GPU process's CPU over each; and, from the
// page's shows, the bytes it loads, the first picture after the gesture,
// tick lateness, the tone changes' lead at the worklet, and how far each of
// the show's screen changes fell from the simulated show's time for it.
// asciinema-player comes from npm into a scratch folder of this script's
// own; nothing else is downloaded.
//
//   node bench/web_page_bench.js [RUNS]      (make web first; VELQUA_KIT,
//   VELQUA_WEB_SIMULATION as for tests/web)
// Prints lines beginning "bench: web: " and "bench: web-cpu: ";
// VELQUA_BENCH_OFFSETS=FILE also writes the last show's screen changes and
// the simulated show's as JSON, for a closer look.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { launch } = require('../tests/web/devtools_pipe.js');
const { startServer } = require('../web/serve_site.js');

const source = path.join(__dirname, '..');
const site = process.env.VELQUA_WEB_SITE || path.join(source, 'build-web', 'site');
const kPlayerPackage = 'asciinema-player@3.19.0';
const kTime = '21:30:00.00';
const kClockTicks = 100;  // USER_HZ of /proc/PID/stat
const runs = Number(process.argv[2] || 3);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velqua-web-bench-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true, maxRetries: 10 }));

const gzipSize = (bytes) => zlib.gzipSync(bytes, { level: 9 }).length;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The player's own folder: its bundle, a page that plays the cast at once.
function playerSite() {
  const folder = path.join(scratch, 'player');
  fs.mkdirSync(folder);
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--silent', '--prefix', folder, kPlayerPackage],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  const bundle = path.join(folder, 'node_modules', 'asciinema-player', 'dist', 'bundle');
  const files = {};
  for (const name of fs.readdirSync(bundle)) files[`/${name}`] = fs.readFileSync(path.join(bundle, name));
  const cast = path.join(scratch, 'show.cast');
  execFileSync(process.env.VELQUA_KIT, ['show', 'record', '-o', cast, '--picture',
                                        path.join(source, 'assets', 'VELQUA.SCR'), '--time', kTime]);
  files['/show.cast'] = fs.readFileSync(cast);
  files['/player.html'] = Buffer.from(
    '<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="asciinema-player.css">' +
    '</head><body><div id="player"></div><script src="asciinema-player.min.js"></script><script>' +
    'window.player = AsciinemaPlayer.create("show.cast", document.getElementById("player"), ' +
    '{ autoPlay: true, fit: "width" });</script></body></html>');
  return files;
}

// The CPU time, in seconds, of the browser's renderer and GPU processes.
function renderCpu(browserPid) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(name), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  let ticks = 0;
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      let command = '';
      try { command = fs.readFileSync(`/proc/${child.pid}/cmdline`, 'utf8'); } catch { /* gone */ }
      if (/--type=(renderer|gpu-process)/.test(command)) ticks += child.ticks;
      walk(child.pid);
    }
  };
  walk(browserPid);
  return ticks / kClockTicks;
}

async function openBrowser() {
  const folder = fs.mkdtempSync(path.join(scratch, 'browser-'));
  const chromium = process.env.VELQUA_CHROMIUM || '/usr/bin/chromium';
  const args = ['-c', '0,1', chromium, '--headless', '--hide-scrollbars', '--mute-audio', '--no-first-run',
    `--user-data-dir=${path.join(folder, 'profile')}`, '--password-store=basic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-extensions', '--disable-default-apps', '--disable-breakpad', '--disable-dev-shm-usage',
    '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await launch('taskset', args);
  process.on('exit', () => browser.kill());
  return browser;
}

async function ready(page, predicate, timeout = 60000) {
  await page.waitForFunction(predicate, { timeout, polling: 100 });
}

// One whole show of the page: its CPU, and what the page measured.
async function pageShow(url, log) {
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    log.splice(0);  // what the page loads, not what the player did
    await page.goto(`${url}?time=${kTime}`);
    await ready(page, () => window.velquaPage && window.velquaPage.state === 'ready');
    await page.evaluate(() => {
      window.velquaPage.screens = [];
      window.velquaPage.screenTimes = [];
    });
    await sleep(500);
    const before = renderCpu(browser.pid);
    const started = Date.now();
    await page.click('#start');
    await ready(page, () => document.getElementById('show-status').textContent !== '');
    const seconds = (Date.now() - started) / 1000;
    const cpu = renderCpu(browser.pid) - before;
    await ready(page, () => window.velquaPage.soundReport() !== null, 10000);
    const measured = await page.evaluate(() => {
      const p = window.velquaPage, m = p.module;
      const r = p.soundReport();
      return { metrics: p.metrics, lateness: JSON.parse(m.UTF8ToString(m._velqua_tick_lateness())),
               leads: r.leads, lateChanges: r.lateChanges, times: p.screenTimes,
               screens: p.screens.map((cells) => Array.from(cells)) };
    });
    return { cpu, seconds, loaded: log.splice(0), ...measured };
  } finally {
    await browser.close();
  }
}

// asciinema-player playing the show's cast for as long as the page's show.
async function playerShow(url, seconds) {
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    await page.goto(`${url}player.html`);
    await ready(page, () => document.querySelector('.ap-player, .ap-wrapper') !== null, 20000);
    const before = renderCpu(browser.pid);
    await sleep(seconds * 1000);
    return renderCpu(browser.pid) - before;
  } finally {
    await browser.close();
  }
}

function cellsHash(cells) {
  let hash = 2166136261;
  for (const byte of cells) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
  return hash.toString(16).padStart(8, '0');
}

// Each simulated screen change found, in order, among the page's; its time
// on the page less its simulated time, in ms, less the median of those
// differences: the two clocks' common start, which neither knows to the
// millisecond (the page's first call into the show takes its time).
function screenOffsets(run) {
  const simulated = execFileSync(process.env.VELQUA_WEB_SIMULATION,
    [path.join(source, 'assets', 'VELQUA.SCR'), kTime, '-1'], { encoding: 'utf8', maxBuffer: 64 << 20 })
    .split('\n').filter((line) => line.startsWith('screen ')).map((line) => line.split(' '))
    .map(([, ns, hash]) => ({ ms: Number(ns) / 1e6, hash }));
  const hashes = run.screens.map(cellsHash);
  const offsets = [];
  let at = 0;
  for (const frame of simulated) {
    const found = hashes.indexOf(frame.hash, at);
    if (found < 0) continue;
    offsets.push(run.times[found] - frame.ms);
    at = found + 1;
  }
  const origin = median(offsets);
  if (process.env.VELQUA_BENCH_OFFSETS) {
    fs.writeFileSync(process.env.VELQUA_BENCH_OFFSETS, JSON.stringify({ simulated, times: run.times, hashes }));
  }
  return { matched: offsets.length, of: simulated.length, offsets: offsets.map((o) => o - origin) };
}

async function main() {
  const log = [];
  const extras = playerSite();
  const { server, url } = await startServer(site, 0, log, extras);
  try {
    const pages = [], players = [];
    for (let i = 0; i < runs; i++) {
      pages.push(await pageShow(url, log));
      players.push(await playerShow(url, pages[i].seconds));
    }
    const last = pages[pages.length - 1];
    const pageCpu = median(pages.map((r) => r.cpu)), playerCpu = median(players.map((r) => r));
    const seconds = median(pages.map((r) => r.seconds));
    console.log(`bench: web-cpu: renderer and GPU CPU over a whole show (median of ${runs}, two cores): ` +
      `page ${pageCpu.toFixed(2)} s, asciinema-player on the show's asciicast ${playerCpu.toFixed(2)} s, ` +
      `ratio ${(pageCpu / playerCpu).toFixed(2)} over ${seconds.toFixed(1)} s; page draws ` +
      `${last.metrics.draws}, uploads ${last.metrics.uploads} of ` +
      `${(last.metrics.uploadedPixels / 1e6).toFixed(2)} Mpixels`);
    const served = new Map();
    for (const entry of last.loaded) if (entry.status === 200) served.set(entry.path, entry.bytes);
    let bytes = 0, gzip = 0;
    for (const name of served.keys()) {
      bytes += served.get(name);
      gzip += gzipSize(fs.readFileSync(path.join(site, name === '/' ? 'index.html' : name)));
    }
    const siteGzip = fs.readdirSync(site).reduce((sum, name) =>
      sum + gzipSize(fs.readFileSync(path.join(site, name))), 0);
    const leads = last.leads.map((frames) => frames / 48).sort((a, b) => a - b);
    const { matched, of, offsets } = screenOffsets(last);
    const far = offsets.map(Math.abs).sort((a, b) => a - b);
    console.log(`bench: web: first picture ${last.metrics.firstPictureMs.toFixed(1)} ms after the gesture; ` +
      `page loads ${bytes} bytes (${gzip} gzip) in ${served.size} files; site ${siteGzip} bytes gzip; ` +
      `tick lateness median ${last.lateness.medianMs} ms, p99 ${last.lateness.p99Ms} ms, max ` +
      `${last.lateness.maxMs.toFixed(1)} ms over ${last.lateness.ticks} ticks; tone changes ahead of their ` +
      `sample by ${leads[0].toFixed(1)} ms at least (${last.lateChanges} late), ` +
      `${leads[Math.floor(leads.length / 2)].toFixed(1)} ms median; screen changes against the ` +
      `simulated show (${matched} of ${of} found): median ${median(far).toFixed(2)} ms off, ` +
      `${far.filter((o) => o > 1).length} more than 1 ms, at most ${far[far.length - 1].toFixed(2)} ms ` +
      `(earliest ${Math.min(...offsets).toFixed(2)}, latest ${Math.max(...offsets).toFixed(2)})`);
  } finally {
    server.close();
  }
}

main().then(() => process.exit(0), (error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
