// The tests' own DevTools client: values cross the pipe whole however the
// browser splits its writes, a page's exception reaches the caller, a wait
// ends when its condition comes true and fails at its timeout, and closing
// the browser leaves neither its process nor its scratch folder behind.
'use strict';

const fs = require('fs');
const { openBrowser, runTest } = require('./browser.js');

async function expectFailure(promise, pattern) {
  const outcome = await promise.then(() => null, (error) => error);
  if (!outcome) throw new Error(`no failure, ${pattern} expected`);
  if (!pattern.test(outcome.message)) throw new Error(`failed with "${outcome.message}", ${pattern} expected`);
}

(async () => {
  const { browser, close, folder } = await openBrowser();
  const page = await browser.newPage();
  await page.goto('about:blank');
  await runTest([
    ['a value of megabytes and one of every script arrive whole', async () => {
      const text = 'a ░▒▓█ ♪ é 𝄞 '.repeat(50000);
      const back = await page.evaluate((t, n) => ({ text: t, numbers: Array.from({ length: n }, (_, i) => i) }),
                                       text, 1 << 20);
      if (back.text !== text) throw new Error('the text came back changed');
      if (back.numbers.length !== 1 << 20 || back.numbers.some((value, i) => value !== i)) {
        throw new Error('the numbers came back changed');
      }
    }],
    ['a promise is awaited, a page exception is the caller\'s', async () => {
      const value = await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(42), 50)));
      if (value !== 42) throw new Error(`resolved to ${value}`);
      await expectFailure(page.evaluate(() => { throw new RangeError('out of the page'); }), /RangeError: out of the page/);
      await expectFailure(page.$eval('#nothing', (element) => element.id), /no element matches "#nothing"/);
    }],
    ['a wait ends when its condition holds, and fails at its timeout', async () => {
      await page.evaluate(() => { window.later = false; setTimeout(() => { window.later = true; }, 300); });
      await page.waitForFunction(() => window.later, { polling: 20, timeout: 5000 });
      await expectFailure(page.waitForFunction((x) => window.never === x, { timeout: 200 }, 1), /200 ms exceeded/);
      await page.waitForFunction((x) => x === 2, { polling: 'raf' }, 2);
    }],
    ['closing ends the browser and removes its folder', async () => {
      await close();
      const alive = (() => {
        try {
          process.kill(browser.pid, 0);
          return true;
        } catch {
          return false;
        }
      })();
      if (alive) throw new Error(`the browser, pid ${browser.pid}, is still there`);
      if (fs.existsSync(folder)) throw new Error(`${folder} is still there`);
    }],
  ]);
})().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
