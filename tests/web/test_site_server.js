// The site's server (make serve-web) as a visitor meets it, started as its
// own process on a free port and stopped by its pid: every malformed
// request of the table is answered, each alone, and the server goes on
// serving files afterwards, whole and as they are. Needs node alone: the
// server serves a folder of the test's own, not the built site.
'use strict';

const assert = require('assert');
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const server = path.join(__dirname, '..', '..', 'web', 'serve_site.js');

// The first line of the server's answer to RAW, sent as it stands.
function statusOf(port, raw) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let received = Buffer.alloc(0);
    socket.on('connect', () => socket.write(raw));
    socket.on('data', (bytes) => { received = Buffer.concat([received, bytes]); });
    socket.on('error', reject);
    socket.on('close', () => resolve({ head: received.toString('latin1').split('\r\n')[0], received }));
    socket.setTimeout(10000, () => socket.destroy(new Error(`no answer to ${JSON.stringify(raw.slice(0, 60))}`)));
  });
}
const request = (port, method, target) =>
  statusOf(port, `${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

// The whole body of a GET, by node's own client: its length and a digest.
async function fetchBytes(port, target) {
  const response = await fetch(`http://127.0.0.1:${port}${target}`);
  const bytes = Buffer.from(await response.arrayBuffer());
  return { status: response.status, bytes };
}

const kMalformed = [
  ['a percent sign that decodes to nothing', 'GET', '/%', 400],
  ['a NUL, percent-encoded', 'GET', '/a%00b', 400],
  ['a target that is no URL', 'GET', 'http://[', 400],
  ['a broken UTF-8 sequence', 'GET', '/%E0%A4%A', 400],
  ['a ".." part, its slashes encoded', 'GET', '/..%2f..%2fetc%2fpasswd', 400],
  ['a ".." part inside a name', 'GET', '/a/..%2Findex.html', 400],
  ['a path longer than any file', 'GET', '/' + 'a'.repeat(5000), 400],
  ['a part longer than a name', 'GET', '/' + 'a'.repeat(300) + '/b', 400],
  ['a NUL as it stands (node\'s parser)', 'GET', '/a\0b', 400],
  ['headers beyond node\'s limit', 'GET', '/' + 'a'.repeat(20000), 431],
  ['a method that writes', 'POST', '/index.html', 405],
  ['dots resolved inside the site', 'GET', '/%2e%2e/%2e%2e/etc/passwd', 404],
  ['a folder', 'GET', '/sub', 404],
  ['nothing there', 'GET', '/missing.js', 404],
];

async function main() {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'velqua-site-'));
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>site</title>\n');
  fs.mkdirSync(path.join(site, 'sub'));
  // A large file, with no disk behind most of it: streamed whole.
  const large = 64 * 1024 * 1024 + 7;
  fs.writeFileSync(path.join(site, 'large.bin'), 'head');
  fs.truncateSync(path.join(site, 'large.bin'), large);
  const child = spawn(process.execPath, [server, site, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (bytes) => { stderr += bytes; });
  let failures = 0;
  try {
    const port = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (bytes) => {
        out += bytes;
        const found = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
        if (found) resolve(Number(found[1]));
      });
      child.on('exit', (code) => reject(new Error(`the server ended with ${code}: ${stderr}`)));
    });
    for (const [name, method, target, status] of kMalformed) {
      try {
        const { head } = await request(port, method, target);
        assert.match(head, new RegExp(`^HTTP/1\\.1 ${status} `), `${name}: ${head}`);
        assert.strictEqual(child.exitCode, null, `${name}: the server ended`);
        const index = await fetchBytes(port, '/');
        assert.strictEqual(index.status, 200, `${name}: the index afterwards`);
        console.log(`ok: ${name}: ${status}`);
      } catch (error) {
        failures++;
        console.log(`FAILED: ${name}\n${error.stack || error}`);
      }
    }
    const checks = {
      'a path with doubled slashes, as a page under //index.html asks for its scripts': async () => {
        for (const [target, expected] of [['//index.html', 200], ['//', 200], ['/sub//index.html', 404]]) {
          const { status, bytes } = await fetchBytes(port, target);
          assert.strictEqual(status, expected, target);
          if (status === 200) assert.deepStrictEqual(bytes, fs.readFileSync(path.join(site, 'index.html')));
        }
      },
      'the index, whole': async () => {
        const { status, bytes } = await fetchBytes(port, '/index.html');
        assert.strictEqual(status, 200);
        assert.deepStrictEqual(bytes, fs.readFileSync(path.join(site, 'index.html')));
      },
      'a large file, whole, to four visitors at once': async () => {
        const all = await Promise.all([1, 2, 3, 4].map(() => fetchBytes(port, '/large.bin')));
        for (const { status, bytes } of all) {
          assert.strictEqual(status, 200);
          assert.strictEqual(bytes.length, large);
          assert.strictEqual(bytes.subarray(0, 4).toString(), 'head');
          assert.ok(bytes.subarray(4).every((byte) => byte === 0));
        }
      },
      'HEAD gives the length, no body': async () => {
        const { head, received } = await request(port, 'HEAD', '/large.bin');
        assert.match(head, /^HTTP\/1\.1 200 /);
        const text = received.toString('latin1');
        assert.match(text, new RegExp(`\r\nContent-Length: ${large}\r\n`, 'i'));
        assert.ok(text.endsWith('\r\n\r\n'), 'a body after the headers');
      },
      'a visitor who goes away mid-file leaves the server serving': async () => {
        await new Promise((resolve) => {
          const socket = net.connect(port, '127.0.0.1', () => {
            socket.write('GET /large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
          });
          socket.once('data', () => { socket.destroy(); resolve(); });
        });
        const { status } = await fetchBytes(port, '/');
        assert.strictEqual(status, 200);
      },
    };
    for (const [name, check] of Object.entries(checks)) {
      try {
        await check();
        console.log(`ok: ${name}`);
      } catch (error) {
        failures++;
        console.log(`FAILED: ${name}\n${error.stack || error}`);
      }
    }
    assert.strictEqual(child.exitCode, null, 'the server ended');
    assert.strictEqual(stderr, '', 'the server reported an error');
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(site, { recursive: true, force: true });
  }
  if (failures > 0) process.exit(1);
  console.log('site server: every request answered, the server still serving');
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
