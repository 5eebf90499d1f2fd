// What both pages do with bytes: read a stream whole, up to a bound, and
// hand the visitor a file to save. Loaded before the page's own script.
'use strict';

(() => {
  // Everything a stream's reader gives, as { bytes, length }; past `limit`
  // the reader is cancelled and bytes is null, length what came by then.
  async function readAll(reader, limit = Infinity) {
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > limit) {
        reader.cancel().catch(() => {});
        return { bytes: null, length };
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return { bytes, length };
  }

  // The blob saved under the name, as the browser saves a download.
  function download(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  const api = { readAll, download };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else globalThis.velquaFiles = api;
})();
