import { codePoints } from '../../model/codePoints';
import type { GridMetrics } from './caretGeometry';
import type { PageLook } from '../lookSettings';
import { editorRowsPerPage } from './pagination';

/**
 * The pixel sizes of the writing surface, all derived from the look's font
 * size and the measured cell width, and the placement of a line drawn one
 * glyph per cell when the font is not monospaced.
 */

/** The surface's sizes in pixels (rows where named so). */
export interface PageMetrics {
  readonly fontPx: number;
  /** L: 1.5 × the font size. */
  readonly lineHeight: number;
  /** w: the measured cell width. */
  readonly charWidth: number;
  /** Above the first and below the last row of a sheet: 2L. */
  readonly sheetMargin: number;
  /** y of surface row 0: 2L. */
  readonly topInset: number;
  /** x of grid column 0: 15w. */
  readonly leftInset: number;
  /** Sheet and surface width: 85w (15 columns of margin, 60 of text, 10 of margin). */
  readonly sheetWidth: number;
  /** 54 rows and both margins: 58L. */
  readonly sheetHeight: number;
  /** Rows between two pages' rows: 4 + the page gap (at least 0) / L; `paginate`'s gap rows. */
  readonly gapRows: number;
  /** Rows from one page's first row to the next: 54 + gap rows. */
  readonly strideRows: number;
  /** The grid of the caret geometry. */
  readonly grid: GridMetrics;
}

/** The metrics of a look's size and page gap with the measured cell width. */
export function pageMetrics(look: Pick<PageLook, 'size' | 'pageGap'>, charW: number): PageMetrics {
  const lineHeight = 1.5 * look.size;
  const sheetMargin = 2 * lineHeight;
  const gapRows = (Math.max(0, look.pageGap) + 2 * sheetMargin) / lineHeight;
  const topInset = 2 * lineHeight;
  const leftInset = 15 * charW;
  return {
    fontPx: look.size,
    lineHeight,
    charWidth: charW,
    sheetMargin,
    topInset,
    leftInset,
    sheetWidth: 85 * charW,
    sheetHeight: editorRowsPerPage * lineHeight + 2 * sheetMargin,
    gapRows,
    strideRows: editorRowsPerPage + gapRows,
    grid: { leftInset, topInset, charWidth: charW, lineHeight },
  };
}

/** y of the top of sheet `page` (from 0): the first sheet starts at the top of the surface. */
export function sheetTop(metrics: PageMetrics, page: number): number {
  return metrics.topInset + page * metrics.strideRows * metrics.lineHeight - metrics.sheetMargin;
}

/** The surface's height for the page count (at least 1): it ends 2L below the last sheet. */
export function surfaceHeight(metrics: PageMetrics, pageCount: number): number {
  const pages = Math.max(1, pageCount);
  return (
    metrics.topInset +
    (pages - 1) * metrics.strideRows * metrics.lineHeight +
    editorRowsPerPage * metrics.lineHeight +
    2 * metrics.sheetMargin
  );
}

/** One laid-out line to draw one glyph per cell. */
export interface GlyphCellLine {
  readonly text: string;
  readonly charW: number;
  readonly lineH: number;
  readonly fontPx: number;
}

/** Where each glyph of a glyph-cell line goes, relative to the line's top-left corner. */
export interface GlyphCells {
  /** The line's code points. */
  readonly glyphs: string[];
  /** The centre of each glyph's cell: (i + 0.5) × w. */
  readonly x: number[];
  /** The text's baseline: 1.02 × the font size below the line's top. */
  readonly baseline: number;
  /** The box: max(1, count × w) wide and L high. */
  readonly width: number;
  readonly height: number;
}

/** The placement of a line drawn one glyph per cell, each centred on its cell. */
export function glyphCells(line: GlyphCellLine): GlyphCells {
  const glyphs = codePoints(line.text);
  return {
    glyphs,
    x: glyphs.map((_, i) => (i + 0.5) * line.charW),
    baseline: 1.02 * line.fontPx,
    width: Math.max(1, glyphs.length * line.charW),
    height: line.lineH,
  };
}
