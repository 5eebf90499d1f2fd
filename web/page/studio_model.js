// The picture being made in the studio, without the page: its 4000 cell
// bytes, the cursor and the selection on them, and the history of its
// changes for undo and redo. Every change goes through `change`, which
// keeps the cells as they were before it.
'use strict';

(() => {
  const kColumns = 80;
  const kRows = 25;
  const kCellBytes = kColumns * kRows * 2;
  const kHistoryKept = 1000;
  const kBlank = [0x20, 0x07];

  function blankCells() {
    const cells = new Uint8Array(kCellBytes);
    for (let i = 0; i < kCellBytes; i += 2) cells.set(kBlank, i);
    return cells;
  }

  const clampRow = (row) => Math.min(Math.max(row, 1), kRows);
  const clampColumn = (column) => Math.min(Math.max(column, 1), kColumns);
  const offset = (row, column) => ((row - 1) * kColumns + (column - 1)) * 2;

  class StudioPicture {
    constructor(cells = blankCells()) {
      this.cells = Uint8Array.from(cells);
      this.cursor = { row: 1, column: 1 };
      this.anchor = null;  // the selection's other corner, when there is one
      this.undone = [];
      this.done = [];
    }

    // The cells after `edit(cells)`, kept in the history when they changed.
    change(edit) {
      const before = Uint8Array.from(this.cells);
      edit(this.cells);
      if (before.every((value, i) => value === this.cells[i])) return false;
      this.done.push(before);
      if (this.done.length > kHistoryKept) this.done.shift();
      this.undone = [];
      return true;
    }

    undo() {
      if (!this.done.length) return false;
      this.undone.push(this.cells);
      this.cells = this.done.pop();
      return true;
    }

    redo() {
      if (!this.undone.length) return false;
      this.done.push(this.cells);
      this.cells = this.undone.pop();
      return true;
    }

    cell(row, column) {
      const at = offset(row, column);
      return { character: this.cells[at], attribute: this.cells[at + 1] };
    }

    moveTo(row, column, extend = false) {
      if (extend && !this.anchor) this.anchor = { ...this.cursor };
      if (!extend) this.anchor = null;
      this.cursor = { row: clampRow(row), column: clampColumn(column) };
    }

    moveBy(rows, columns, extend = false) {
      this.moveTo(this.cursor.row + rows, this.cursor.column + columns, extend);
    }

    // The selection, or the cell under the cursor: { top, left, bottom, right }.
    area() {
      const other = this.anchor || this.cursor;
      return {
        top: Math.min(other.row, this.cursor.row), bottom: Math.max(other.row, this.cursor.row),
        left: Math.min(other.column, this.cursor.column), right: Math.max(other.column, this.cursor.column),
      };
    }

    // Writes one character in the attribute at the cursor and steps right;
    // in column 80 the cursor stays, as in a text-mode editor's overwrite.
    type(character, attribute) {
      const { row, column } = this.cursor;
      this.anchor = null;
      this.change((cells) => cells.set([character, attribute], offset(row, column)));
      this.cursor.column = clampColumn(column + 1);
    }

    // Back one cell, and that cell blank in the attribute.
    backspace(attribute) {
      this.anchor = null;
      if (this.cursor.column === 1) return;
      this.cursor.column -= 1;
      const { row, column } = this.cursor;
      this.change((cells) => cells.set([0x20, attribute], offset(row, column)));
    }

    fill(character, attribute) {
      const area = this.area();
      this.change((cells) => {
        for (let row = area.top; row <= area.bottom; row++) {
          for (let column = area.left; column <= area.right; column++) {
            cells.set([character, attribute], offset(row, column));
          }
        }
      });
    }

    erase() {
      this.fill(...kBlank);
    }

    // The selection's cells: { width, height, cells }.
    copy() {
      const area = this.area();
      const width = area.right - area.left + 1;
      const height = area.bottom - area.top + 1;
      const block = new Uint8Array(width * height * 2);
      for (let row = 0; row < height; row++) {
        const start = offset(area.top + row, area.left);
        block.set(this.cells.subarray(start, start + width * 2), row * width * 2);
      }
      return { width, height, cells: block };
    }

    // A block laid with its top left at the selection's (or the cursor's),
    // cut to the selection when there is one, else to the screen.
    paste(block) {
      const area = this.area();
      const selected = this.anchor !== null;
      const right = selected ? area.right : kColumns;
      const bottom = selected ? area.bottom : kRows;
      this.change((cells) => {
        for (let row = 0; row < block.height && area.top + row <= bottom; row++) {
          for (let column = 0; column < block.width && area.left + column <= right; column++) {
            const from = (row * block.width + column) * 2;
            cells.set(block.cells.subarray(from, from + 2), offset(area.top + row, area.left + column));
          }
        }
      });
    }

    // A whole picture in place of this one, a change like any other.
    replace(cells) {
      this.anchor = null;
      return this.change((own) => own.set(cells));
    }
  }

  const api = { StudioPicture, blankCells, kCellBytes, kColumns, kRows };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else globalThis.velquaStudioModel = api;
})();
