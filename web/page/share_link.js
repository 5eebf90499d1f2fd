// A picture carried in a link's fragment, "#p=" and then base64url (no
// padding) of the raw deflate stream, as the browser's CompressionStream
// makes it, of:
//
//   1 byte    the format, 1
//   4000      the cells, character and attribute pairs row by row
//   4         the time of day in hundredths since midnight, little-endian
//   4         FNV-1a of the 4005 bytes before, little-endian
//
// The check is what tells a link damaged in passing, cut short or made by
// hand from one this page made: a link is taken whole or refused with the
// reason, never played half. Loaded by the studio, and by the show's page
// only when its address carries a picture, after page_files.js.
'use strict';

(() => {
  const { readAll } = globalThis.velquaFiles ?? require('./page_files.js');
  const kFormat = 1;
  const kCellBytes = 4000;
  const kPayloadBytes = 1 + kCellBytes + 4 + 4;
  const kDayHundredths = 24 * 60 * 60 * 100;
  const kPrefix = 'p=';
  const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

  class ShareLinkError extends Error {}

  function fnv1a(bytes) {
    let hash = 2166136261;
    for (const byte of bytes) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
    return hash;
  }

  function base64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 3) {
      const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
      const digits = Math.min(4, Math.ceil((bytes.length - i) * 4 / 3));
      for (let d = 0; d < digits; d++) text += kAlphabet[(n >> (18 - 6 * d)) & 63];
    }
    return text;
  }

  function fromBase64url(text) {
    for (let i = 0; i < text.length; i++) {
      if (!kAlphabet.includes(text[i])) {
        throw new ShareLinkError(`the link holds "${text[i]}" at character ${i + 1} of its picture, ` +
                                 'which no link of this page holds: it was changed or damaged');
      }
    }
    if (text.length % 4 === 1) throw new ShareLinkError('the link is cut short');
    const bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
    let at = 0;
    for (let i = 0; i < text.length; i += 4) {
      const chunk = text.slice(i, i + 4);
      let n = 0;
      for (let d = 0; d < 4; d++) n = (n << 6) | (d < chunk.length ? kAlphabet.indexOf(chunk[d]) : 0);
      for (let b = 0; b < chunk.length - 1; b++) bytes[at++] = (n >> (16 - 8 * b)) & 255;
    }
    // The bits left over in the last character are 0 in a link this page
    // made; any other is a change.
    if (base64url(bytes) !== text) throw new ShareLinkError('the link was changed or damaged');
    return bytes;
  }

  // The bytes through the transform, or null past `limit`.
  async function streamThrough(bytes, transform, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
    return (await readAll(reader, limit)).bytes;
  }

  // Whether the stream is whole without its last byte: some inflaters pass
  // over bytes after the stream's end, and a byte added is a change too.
  async function completeWithout(packed) {
    if (packed.length < 2) return false;
    try {
      const shorter = await streamThrough(packed.subarray(0, packed.length - 1),
                                          new DecompressionStream('deflate-raw'), kPayloadBytes);
      return shorter !== null && shorter.length === kPayloadBytes;
    } catch {
      return false;
    }
  }

  // The fragment (without "#") for the cells and the time of day.
  async function encodePicture(cells, hundredths) {
    if (cells.length !== kCellBytes) throw new RangeError(`${cells.length} cell bytes, not ${kCellBytes}`);
    const time = Math.trunc(hundredths);
    if (!(time >= 0 && time < kDayHundredths)) throw new RangeError(`time of day ${hundredths}`);
    const payload = new Uint8Array(kPayloadBytes);
    const view = new DataView(payload.buffer);
    payload[0] = kFormat;
    payload.set(cells, 1);
    view.setUint32(1 + kCellBytes, time, true);
    view.setUint32(kPayloadBytes - 4, fnv1a(payload.subarray(0, kPayloadBytes - 4)), true);
    const packed = await streamThrough(payload, new CompressionStream('deflate-raw'), Infinity);
    return kPrefix + base64url(packed);
  }

  // Whether a fragment (with or without "#") is meant to carry a picture.
  function carriesPicture(fragment) {
    return fragment.replace(/^#/, '').startsWith(kPrefix);
  }

  // { cells, hundredths } of a fragment, or a ShareLinkError that says why
  // it is refused.
  async function decodePicture(fragment) {
    const text = fragment.replace(/^#/, '');
    if (!text.startsWith(kPrefix)) throw new ShareLinkError('the link carries no picture');
    const body = text.slice(kPrefix.length);
    if (body === '') throw new ShareLinkError('the link\'s picture is empty: it was cut short');
    const packed = fromBase64url(body);
    let payload;
    try {
      payload = await streamThrough(packed, new DecompressionStream('deflate-raw'), kPayloadBytes);
    } catch {
      throw new ShareLinkError('the link\'s picture is damaged or cut short');
    }
    if (payload === null || await completeWithout(packed)) {
      throw new ShareLinkError('the link holds more than a picture');
    }
    if (payload.length !== kPayloadBytes) {
      throw new ShareLinkError(`the link holds ${payload.length} bytes, not a picture's ${kPayloadBytes}: ` +
                               'it was cut short or made by hand');
    }
    if (payload[0] !== kFormat) {
      throw new ShareLinkError(`the link is of format ${payload[0]}, which this page does not read`);
    }
    const view = new DataView(payload.buffer);
    if (view.getUint32(kPayloadBytes - 4, true) !== fnv1a(payload.subarray(0, kPayloadBytes - 4))) {
      throw new ShareLinkError('the link\'s check does not match its picture: it was changed or damaged');
    }
    const hundredths = view.getUint32(1 + kCellBytes, true);
    if (hundredths >= kDayHundredths) {
      throw new ShareLinkError(`the link's time of day (${hundredths} hundredths) is past midnight`);
    }
    return { cells: payload.slice(1, 1 + kCellBytes), hundredths };
  }

  const api = { encodePicture, decodePicture, carriesPicture, ShareLinkError };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else globalThis.velquaShareLink = api;
})();
