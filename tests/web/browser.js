// The tests' browser: Debian's chromium, headless, started and stopped by
// the test itself with a profile of its own in a scratch folder and driven
// over its DevTools pipe (devtools_pipe.js), and the site served by a
// server of the test's own on 127.0.0.1.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch } = require('./devtools_pipe.js');
const { startServer } = require('../../web/serve_site.js');

const kChromium = process.env.VELQUA_CHROMIUM || '/usr/bin/chromium';
const kSkip = 77;  // ctest's SKIP_RETURN_CODE

// The built site, or a skip that says how to build it.
function siteFolder() {
  const site = process.env.VELQUA_WEB_SITE ||
               path.join(__dirname, '..', '..', 'build-web', 'site');
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    console.log(`skipped: no web site in ${site} (make web builds it)`);
    process.exit(kSkip);
  }
  return site;
}

// A scratch folder of the test's own, removed at the end.
function scratchFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velqua-web-test-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Runs the test's cases in order; the first failure ends it with status 1.
async function runTest(cases) {
  for (const [name, run] of cases) {
    try {
      await run();
      console.log(`ok: ${name}`);
    } catch (error) {
      console.log(`FAILED: ${name}\n${error.stack || error}`);
      process.exit(1);
    }
  }
}

// Ctrl+C, a hang-up or a kill ends the test through its exit handlers,
// which stop the browser and remove the scratch folders.
function endOnSignals() {
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    if (process.listenerCount(signal) === 0) {
      process.once(signal, () => process.exit(128 + os.constants.signals[signal]));
    }
  }
}

// Chromium headless on a profile of its own, with none of its background
// work and no throttling of a page's timers; `close` ends it by its pid and
// removes its scratch folder, as does the test's exit if a case failed.
async function openBrowser() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velqua-web-browser-'));
  const args = [
    '--headless', '--hide-scrollbars', '--mute-audio', '--no-first-run', '--no-default-browser-check',
    `--user-data-dir=${path.join(folder, 'profile')}`, '--password-store=basic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-extensions', '--disable-default-apps', '--disable-breakpad', '--disable-dev-shm-usage',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
    '--disable-renderer-backgrounding', '--disable-hang-monitor', '--disable-ipc-flooding-protection',
    '--force-color-profile=srgb', '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser = null;
  const remove = () => fs.rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
  const onExit = () => {
    browser?.kill();
    remove();
  };
  process.on('exit', onExit);
  endOnSignals();
  browser = await launch(kChromium, args);
  const close = async () => {
    await browser.close();
    process.off('exit', onExit);
    remove();
  };
  return { browser, close, folder };
}

// The site, the browser and a page; `run(context)` does the test's work.
// Fails on any request that fails and on any error the page throws.
async function withPage(site, run, extras = {}) {
  const log = [];
  const { server, url } = await startServer(site, 0, log, extras);
  const { browser, close } = await openBrowser();
  const problems = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
      if (!response.url().startsWith(url) && !response.url().startsWith('blob:') &&
          !response.url().startsWith('data:')) problems.push(`fetched from elsewhere: ${response.url()}`);
    });
    await run({ page, url, log, problems, browser });
  } finally {
    await close();
    server.close();
  }
  if (problems.length) throw new Error(problems.join('\n'));
}

// The page loaded and ready for its start gesture.
async function openShowPage(page, url, query = '') {
  await page.goto(url + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.velquaPage && window.velquaPage.state === 'ready');
}

// Clicks the start button and waits until the picture stands.
async function startShow(page) {
  await page.click('#start');
  await page.waitForFunction(() => window.velquaPage.metrics.firstPictureMs !== null);
}

// Waits for the show's end; its exit status.
async function showEnded(page, timeout = 60000) {
  await page.waitForFunction(() => document.getElementById('show-status').textContent !== '',
                             { timeout, polling: 50 });
  return page.$eval('#show-status', (element) => element.textContent);
}

function screenText(page) {
  return page.$eval('#screen-text', (element) => element.textContent);
}

module.exports = {
  openBrowser, withPage, openShowPage, siteFolder, scratchFolder, runTest, startShow, showEnded,
  screenText,
};
