// The site's server's memory while it sends a large file to many visitors
// at once: a sparse file of SIZE MB in a folder of its own, fetched by
// CLIENTS parallel GETs that drain it, the server started as its own
// process and stopped by its pid. Prints the server's peak resident
// memory (VmHWM) and what it sent.
//   node bench/site_server_memory.js [SIZE-MB [CLIENTS [SERVER-SCRIPT]]]
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [sizeMb = '300', clients = '8', script = path.join(__dirname, '..', 'web', 'serve_site.js')] =
  process.argv.slice(2);

function drain(port) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/large.bin' }, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => { bytes += chunk.length; });
      response.on('end', () => resolve(bytes));
      response.on('error', reject);
    }).on('error', reject);
  });
}

function peakKb(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/^VmHWM:\s+(\d+) kB/m)[1]);
}

async function main() {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'velqua-site-bench-'));
  const size = Number(sizeMb) * 1000 * 1000;
  let child = null;
  try {
    fs.writeFileSync(path.join(site, 'index.html'), 'index\n');
    fs.writeFileSync(path.join(site, 'large.bin'), '');
    fs.truncateSync(path.join(site, 'large.bin'), size);
    child = spawn(process.execPath, [script, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const port = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (bytes) => {
        out += bytes;
        const found = out.match(/127\.0\.0\.1:(\d+)\//);
        if (found) resolve(Number(found[1]));
      });
      child.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
    });
    const idle = peakKb(child.pid);
    const start = process.hrtime.bigint();
    const sent = await Promise.all(Array.from({ length: Number(clients) }, () => drain(port)));
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    console.log(`site_server_idle_rss_kb=${idle}`);
    console.log(`site_server_peak_rss_kb=${peakKb(child.pid)}`);
    console.log(`site_server_clients=${clients}`);
    console.log(`site_server_file_mb=${sizeMb}`);
    console.log(`site_server_sent_whole=${sent.every((bytes) => bytes === size) ? 1 : 0}`);
    console.log(`site_server_seconds=${seconds.toFixed(2)}`);
  } finally {
    if (child) child.kill('SIGTERM');
    fs.rmSync(site, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`site_server_memory: ${error.stack || error}`);
  process.exit(1);
});
