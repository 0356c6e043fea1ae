import { codePointLength } from '../../model/codePoints';
import { ElementPosition } from '../../model/elements';
import type { ColumnFrame, LayoutLine } from './gridLayout';
import { firstLineAtOrAfter, type LineSource } from './lineList';

/**
 * Conversions between document positions and the pixel grid of the writing
 * surface, over the paginated lines: where the caret is drawn, where Up and
 * Down take it, which position a pointer lands on (one column only inside a
 * dual-dialogue section), and when a click below a section leaves it.
 *
 * A document that lays out no line at all (a column section with two empty
 * sides and nothing else) has the caret at the grid's origin, Up and Down
 * leave the position alone, and every point lands at the document's start.
 */

/** The pixel grid, measured from the top-left corner of the element that holds the sheets. */
export interface GridMetrics {
  /** x of grid column 0. */
  readonly leftInset: number;
  /** y of surface row 0. */
  readonly topInset: number;
  /** Width of one grid cell. */
  readonly charWidth: number;
  /** Height of one row. */
  readonly lineHeight: number;
}

/** A place on the laid-out lines: a line index and code points from that line's start. */
export interface LineColumn {
  readonly line: number;
  readonly column: number;
}

/** Where the caret is drawn: its left edge, its top and its height, in pixels. */
export interface CaretBox {
  readonly x: number;
  readonly y: number;
  readonly height: number;
}

/** Half a row: a point within it above or below a frame still counts as inside. */
const frameMargin = 0.5;

/** Float noise allowance when comparing distances on fractional surface rows. */
const epsilon = 1e-9;

/**
 * The laid-out line that shows the position and the column in it: the last
 * line of the element starting at or before the offset, so a position at a
 * wrap point shows at the start of the next line. Line 0 with the offset as
 * column when no line belongs to the element.
 */
export function lineColumnOf(position: ElementPosition, lines: LineSource): LineColumn {
  let found = -1;
  for (let l = firstLineAtOrAfter(lines, position.element); l < lines.length; l++) {
    const line = lines.at(l)!;
    if (line.element !== position.element || line.startOffset > position.offset) break;
    found = l;
  }
  if (found < 0) return { line: 0, column: position.offset };
  return { line: found, column: position.offset - lines.at(found)!.startOffset };
}

/** The caret's box at the position; at the grid's origin when there are no lines. */
export function caretBox(position: ElementPosition, lines: LineSource, metrics: GridMetrics): CaretBox {
  const { line, column } = lineColumnOf(position, lines);
  const laid = lines.at(line);
  const indent = laid ? laid.indent : 0;
  const row = laid ? laid.row : 0;
  return {
    x: metrics.leftInset + (indent + (laid ? column : 0)) * metrics.charWidth,
    y: metrics.topInset + row * metrics.lineHeight,
    height: metrics.lineHeight,
  };
}

/** The position at a line (clamped to the list) and a column (clamped to the line's text). */
export function positionAtLineColumn(lineIndex: number, column: number, lines: LineSource): ElementPosition {
  if (lines.length === 0) return new ElementPosition(0, 0);
  const line = lines.at(Math.min(lines.length - 1, Math.max(0, lineIndex)))!;
  const at = Math.min(codePointLength(line.text), Math.max(0, column));
  return new ElementPosition(line.element, line.startOffset + at);
}

/** The target of Up: the same column on the line before; from the first line, the start of the script. */
export function positionAbove(position: ElementPosition, lines: LineSource): ElementPosition {
  if (lines.length === 0) return position;
  const { line, column } = lineColumnOf(position, lines);
  return line === 0 ? positionAtLineColumn(0, 0, lines) : positionAtLineColumn(line - 1, column, lines);
}

/** The target of Down: the same column on the line after; from the last line, the end of the script. */
export function positionBelow(position: ElementPosition, lines: LineSource): ElementPosition {
  if (lines.length === 0) return position;
  const last = lines.length - 1;
  const { line, column } = lineColumnOf(position, lines);
  return line >= last ? positionAtLineColumn(last, Infinity, lines) : positionAtLineColumn(line + 1, column, lines);
}

/**
 * The position nearest to the grid point (row, column), both fractional:
 * on the line whose row middle is nearest, then whose text span is nearest
 * horizontally, then the first; in it the nearest character boundary.
 */
export function nearestPosition(lines: LineSource, row: number, column: number): ElementPosition {
  let best = -1;
  let bestRow = Infinity;
  let bestSpan = Infinity;
  let l = -1;
  for (const line of lines) {
    l++;
    const rowDistance = Math.abs(line.row + 0.5 - row);
    if (rowDistance > bestRow + epsilon) continue;
    const end = line.indent + codePointLength(line.text);
    const span = column < line.indent ? line.indent - column : column > end ? column - end : 0;
    if (rowDistance < bestRow - epsilon || span < bestSpan - epsilon) {
      best = l;
      bestRow = rowDistance;
      bestSpan = span;
    }
  }
  if (best < 0) return new ElementPosition(0, 0);
  const line = lines.at(best)!;
  const at = Math.floor(column - line.indent + 0.5);
  return new ElementPosition(line.element, line.startOffset + Math.min(codePointLength(line.text), Math.max(0, at)));
}

/**
 * The frame whose row band (half a row beyond its rows either way) holds the
 * row and which lies nearest horizontally; the first on a tie, so the exact
 * middle of the gutter goes to the left side.
 */
export function frameAtPoint(frames: readonly ColumnFrame[], row: number, column: number): ColumnFrame | undefined {
  let best: ColumnFrame | undefined;
  let bestDistance = Infinity;
  for (const frame of frames) {
    if (row < frame.row - frameMargin || row >= frame.row + frame.rowCount + frameMargin) continue;
    const right = frame.col + frame.width;
    const distance = column < frame.col ? frame.col - column : column > right ? column - right : 0;
    if (distance < bestDistance - epsilon) {
      best = frame;
      bestDistance = distance;
    }
  }
  return best;
}

/** The lines of the frame's side that lie in the frame's rows. */
export function linesInFrame(lines: LineSource, frame: ColumnFrame): LayoutLine[] {
  const inFrame: LayoutLine[] = [];
  for (let l = firstLineAtOrAfter(lines, frame.from); l < lines.length && lines.at(l)!.element < frame.to; l++) {
    const line = lines.at(l)!;
    if (line.row >= frame.row && line.row < frame.row + frame.rowCount) inFrame.push(line);
  }
  return inFrame;
}

function gridPoint(x: number, y: number, metrics: GridMetrics): { row: number; column: number } {
  return { row: (y - metrics.topInset) / metrics.lineHeight, column: (x - metrics.leftInset) / metrics.charWidth };
}

/**
 * The position a click or drag at the pixel point lands on. Within a column
 * section's rows it stays in the nearer side: below the side's last line at
 * its end, above its first line at its start.
 */
export function positionAtPoint(
  x: number,
  y: number,
  lines: LineSource,
  metrics: GridMetrics,
  frames?: readonly ColumnFrame[],
): ElementPosition {
  const { row, column } = gridPoint(x, y, metrics);
  const frame = frames && frameAtPoint(frames, row, column);
  const framed = frame ? linesInFrame(lines, frame) : [];
  if (framed.length > 0) {
    const first = framed[0];
    const last = framed[framed.length - 1];
    if (row >= last.row + 1) return new ElementPosition(last.element, last.startOffset + codePointLength(last.text));
    if (row < first.row) return new ElementPosition(first.element, first.startOffset);
    return nearestPosition(framed, row, column);
  }
  return nearestPosition(lines, row, column);
}

/**
 * The element whose column section a click at the pixel point leaves: the
 * element nearest the point, when the point lies half a row or more below
 * the bottom of that element's section on its last page; otherwise none.
 */
export function columnExitAtPoint(
  x: number,
  y: number,
  lines: LineSource,
  metrics: GridMetrics,
  frames: readonly ColumnFrame[],
): number | undefined {
  if (lines.length === 0) return undefined;
  const { row, column } = gridPoint(x, y, metrics);
  const element = nearestPosition(lines, row, column).element;
  let bottom = -Infinity;
  for (const frame of frames) {
    if (element >= frame.from && element < frame.to) bottom = Math.max(bottom, frame.row + frame.rowCount);
  }
  return bottom > -Infinity && row >= bottom + frameMargin ? element : undefined;
}
