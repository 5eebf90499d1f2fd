// A plain static server for the web edition's site, on 127.0.0.1 only:
// what any static host does, with no special header, so that what works
// here works there. `node web/serve_site.js DIR [PORT]` for a look (make
// serve-web); the tests start it inside their own process.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.json': 'application/json',
};

// Resolves to { server, url }; every request is counted in `log`.
// `extras` maps further paths ("/fixture.scr") to their bytes, served
// beside the site's files.
function startServer(root, port = 0, log = [], extras = {}) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname) === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const file = path.resolve(base, '.' + name);
    const inside = file.startsWith(base + path.sep);
    const read = name in extras ? (done) => done(null, Buffer.from(extras[name]))
      : inside ? (done) => fs.readFile(file, done) : (done) => done(new Error('outside'));
    read((error, bytes) => {
      const ok = !error;
      log.push({ path: url.pathname, status: ok ? 200 : 404, bytes: ok ? bytes.length : 0 });
      if (!ok) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
        return;
      }
      const type = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': bytes.length });
      response.end(bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

module.exports = { startServer };

if (require.main === module) {
  const [root = 'build-web/site', port = '8018'] = process.argv.slice(2);
  startServer(root, Number(port)).then(({ url }) => {
    console.log(`velqua's web edition: ${url} (Ctrl+C stops the server)`);
  }, (error) => {
    console.error(`serve_site: ${error.message}`);
    process.exit(1);
  });
}
