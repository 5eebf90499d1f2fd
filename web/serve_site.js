// A plain static server for the web edition's site, on 127.0.0.1 only:
// what any static host does, with no special header, so that what works
// here works there. `node web/serve_site.js DIR [PORT]` for a look (make
// serve-web); the tests start it inside their own process.
//
// Whatever a visitor sends, the server goes on: a request it cannot read
// (a target that is no URL, a percent sign that decodes to nothing, a NUL,
// a ".." part, a path longer than any file's) gets 400, another method
// than GET or HEAD 405, and anything that still goes wrong 500, each for
// that request alone. Files are sent as streams, a block at a time, so
// that its memory does not grow with their size or with the number of
// visitors.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { pipeline } = require('stream');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.json': 'application/json',
};

// Longer than any path of the site; a name part longer than a file system
// takes (NAME_MAX) names no file either.
const kLongestPath = 1024;
const kLongestPart = 255;

class BadRequest extends Error {}

// The site's path a request target names ("/" is the index), or a
// BadRequest that says why it names none.
function pathOf(target) {
  let url;
  try {
    // A path (origin form) is read as one, "//name" included, which a URL
    // relative to a base would take for a host; an absolute URL as itself.
    url = target.startsWith('/') ? new URL(`http://127.0.0.1${target}`) : new URL(target);
  } catch {
    throw new BadRequest('the request target is no URL');
  }
  let name;
  try {
    name = decodeURIComponent(url.pathname);
  } catch {
    throw new BadRequest('the path does not decode');
  }
  if (name.length > kLongestPath) throw new BadRequest('the path is too long');
  const parts = name.split('/');
  if (name.includes('\0') || parts.some((part) => part === '..' || part.length > kLongestPart)) {
    throw new BadRequest('the path names no file');
  }
  // Repeated slashes name what one does, as a file system reads them.
  const file = name.replace(/\/{2,}/g, '/');
  return { url, name: file === '/' ? '/index.html' : file };
}

function answer(response, status, text) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  response.end(text);
}

// The file opened once and sent from that descriptor: what was looked at
// (a regular file) is what is sent.
function sendFile(file, request, response, done) {
  fs.open(file, 'r', (openError, fd) => {
    if (openError) return done(404, 0);
    fs.fstat(fd, (statError, status) => {
      if (statError || !status.isFile()) {
        fs.close(fd, () => done(404, 0));
        return;
      }
      const type = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': status.size });
      done(200, status.size);
      if (request.method === 'HEAD') {
        fs.close(fd, () => response.end());
        return;
      }
      // pipeline closes the file and the response whichever side fails (a
      // visitor who goes away included).
      pipeline(fs.createReadStream(null, { fd }), response, () => {});
    });
  });
}

function handle(base, extras, log, request, response) {
  let url;
  let name;
  try {
    ({ url, name } = pathOf(request.url));
  } catch (error) {
    if (!(error instanceof BadRequest)) throw error;
    log.push({ path: request.url, status: 400, bytes: 0 });
    answer(response, 400, `bad request: ${error.message}\n`);
    return;
  }
  const record = (status, bytes) => {
    log.push({ path: url.pathname, status, bytes });
    if (status === 404) answer(response, 404, 'not found\n');
  };
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    log.push({ path: url.pathname, status: 405, bytes: 0 });
    response.setHeader('Allow', 'GET, HEAD');
    answer(response, 405, 'only GET and HEAD\n');
    return;
  }
  if (Object.hasOwn(extras, name)) {
    const bytes = Buffer.from(extras[name]);
    const type = kTypes[path.extname(name).toLowerCase()] || 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': bytes.length });
    record(200, bytes.length);
    response.end(request.method === 'HEAD' ? undefined : bytes);
    return;
  }
  const file = path.resolve(base, '.' + name);
  if (!file.startsWith(base + path.sep)) return record(404, 0);
  sendFile(file, request, response, record);
}

// Resolves to { server, url }; every request is counted in `log`.
// `extras` maps further paths ("/fixture.scr") to their bytes, served
// beside the site's files.
function startServer(root, port = 0, log = [], extras = {}) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    try {
      handle(base, extras, log, request, response);
    } catch (error) {
      answer(response, 500, 'internal error\n');
      console.error(`serve_site: ${request.url}: ${error.stack || error}`);
    }
  });
  // What node's own parser cannot read (a NUL in the target, headers too
  // long) is answered as node answers it; a socket gone already, not at all.
  server.on('clientError', (error, socket) => {
    if (!socket.writable || error.code === 'ECONNRESET') {
      socket.destroy();
      return;
    }
    const status = error.code === 'HPE_HEADER_OVERFLOW' ? '431 Request Header Fields Too Large' : '400 Bad Request';
    socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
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
