// The studio's module (velqua_studio.js) as the studio page calls it: the
// kit's code on a picture's 4000 cell bytes, each call's bytes placed in
// the module's heap and its result copied out. The heap is read again
// after every call into the module, as a call may grow it.
'use strict';

(() => {
  const kCellBytes = 4000;
  const decode = (bytes) => new TextDecoder().decode(bytes);

  function studioKit(m) {
    // One call on the bytes, with strings it takes by pointer; its
    // result's bytes (the call returns their length).
    function call(bytes, strings, run) {
      const pointers = strings.map((text) => {
        const encoded = new TextEncoder().encode(text + '\0');
        const pointer = m._malloc(encoded.length);
        m.HEAPU8.set(encoded, pointer);
        return pointer;
      });
      try {
        const input = m._studio_input(bytes.length);
        m.HEAPU8.set(bytes, input);
        const length = run(...pointers);
        const result = m._studio_result();
        return m.HEAPU8.slice(result, result + length);
      } finally {
        pointers.forEach((pointer) => m._free(pointer));
      }
    }

    return {
      // The 256 glyphs of the PC set, as the terminal edition draws them.
      glyphs: () => [...decode(call(new Uint8Array(0), [], () => m._studio_glyphs()))],
      // 720 x 400 RGBA, blinking characters shown or not.
      raster: (cells, shown) => call(cells, [], () => m._studio_raster(shown ? 1 : 0)),
      // `scr info` of the cells as a file named `name`: { figures, count, warnings }.
      report(cells, name) {
        const report = { figures: [], count: '', warnings: [] };
        for (const line of decode(call(cells, [name], (n) => m._studio_report(n))).split('\n')) {
          const [kind, ...fields] = line.split('\t');
          if (kind === 'F') report.figures.push({ glyph: fields[0], row: +fields[1], column: +fields[2] });
          if (kind === 'C') report.count = `${name}: ${fields[0].replace(/\s+/g, ' ')}`;
          if (kind === 'W') report.warnings.push(fields.join('\t'));
        }
        return report;
      },
      // Bytes pasted or opened as the kit reads them: { cells, warnings }
      // or { problem }.
      readArt(name, bytes) {
        let status = 0;
        const result = call(bytes, [name], (n) => {
          status = m._studio_read_art(n);
          return m._studio_result_length();
        });
        if (status !== 0) return { problem: decode(result) };
        const warnings = decode(result.subarray(kCellBytes)).split('\n').filter((line) => line);
        return { cells: result.slice(0, kCellBytes), warnings };
      },
      screenImage: (cells) => call(cells, [], () => m._studio_screen_image()),
      // ANSI art: the PC set with a SAUCE record of { title, author, group,
      // date }, or UTF-8.
      ansi: (cells, utf8, sauce) => call(cells, [sauce.title, sauce.author, sauce.group, sauce.date],
                                         (...fields) => m._studio_ansi(utf8 ? 1 : 0, ...fields)),
      // The show recorded: 'cast', 'wav', or 'gif' of its first seconds.
      record: (cells, hundredths, kind, seconds) =>
        call(cells, [], () => m._studio_record(hundredths, { cast: 0, wav: 1, gif: 2 }[kind], seconds)),
      // The show simulated and kept; its length in milliseconds.
      preview(cells, hundredths) {
        let length = 0;
        call(cells, [], () => {
          length = m._studio_preview(hundredths);
          return 0;
        });
        return length;
      },
      // The kept show's screen at a time, RGBA; empty when none is kept.
      previewRaster(milliseconds) {
        const length = m._studio_preview_raster(milliseconds);
        const result = m._studio_result();
        return m.HEAPU8.slice(result, result + length);
      },
    };
  }

  globalThis.velquaStudioKit = { studioKit };
})();
