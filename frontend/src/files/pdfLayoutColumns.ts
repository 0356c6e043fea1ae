import { isColumnMarker } from '../model/columns';
import type { LineType } from '../model/elements';
import { classifyLines } from '../model/classifyLines';
import { trimWhitespace, trimWhitespaceEnd } from '../model/whitespace';
import {
  bodyFontSize,
  dualColumnWidth,
  dualParentheticalIndent,
  dualParentheticalWidth,
  textWidth,
  wrapToWidth,
} from './pdfLayoutGeometry';

/**
 * The pieces of the page walk that stand side by side: the speeches of dual
 * dialogue and the two columns of a column section, each laid out as lines
 * of a column before the walk places them row by row.
 */

/** A classified line as the page walk reads it. */
export interface WalkLine {
  readonly type: LineType;
  readonly text: string;
  readonly isDual: boolean;
  readonly lineNumber: number;
}

/** One printed line of a block: its text, x and weight. */
export interface BlockLine {
  readonly text: string;
  readonly x: number;
  readonly bold?: boolean;
}

/** The speech of one cue: the cue text and its dialogue and parenthetical lines. */
export interface Speech {
  readonly cue: string;
  readonly items: readonly WalkLine[];
}

/** A cue as printed: trimmed, without a final "^" dual mark, in capitals. */
const cueText = (line: string): string => {
  const trimmed = trimWhitespace(line);
  return (trimmed.endsWith('^') ? trimWhitespaceEnd(trimmed.slice(0, -1)) : trimmed).toUpperCase();
};

const isSpeechLine = (line: WalkLine): boolean =>
  (line.type === 'dialogue' || line.type === 'parenthetical') && !isColumnMarker(line.text);

/** The speech whose cue is line i; answers it and the index of the first line after it. */
export function collectSpeech(lines: readonly WalkLine[], i: number): [Speech, number] {
  let next = i + 1;
  while (next < lines.length && isSpeechLine(lines[next])) next++;
  return [{ cue: cueText(lines[i].text), items: lines.slice(i + 1, next) }, next];
}

/**
 * The lines of a speech in a dual-dialogue column at `x`: the cue centred in
 * the column (it may reach past its edges), dialogue wrapped to the column,
 * parentheticals indented and narrower.
 */
export function dualSpeechLines(speech: Speech, x: number): BlockLine[] {
  const lines: BlockLine[] = [{ text: speech.cue, x: x + (dualColumnWidth - textWidth(speech.cue, bodyFontSize)) / 2 }];
  for (const item of speech.items) {
    const [width, at] =
      item.type === 'parenthetical' ? [dualParentheticalWidth, x + dualParentheticalIndent] : [dualColumnWidth, x];
    for (const text of wrapToWidth(item.text, width)) lines.push({ text, x: at });
  }
  return lines;
}

/**
 * The rows of one column's text, classified afresh: blank lines are empty
 * rows; headings (bold), cues (centred, never left of the column),
 * transitions, parentheticals, action and dialogue each take a row per
 * wrapped line. Headings here are not counted as scenes.
 */
export function columnRows(text: string, x: number): BlockLine[][] {
  const rows: BlockLine[][] = [];
  for (const line of classifyLines(text)) {
    const trimmed = trimWhitespace(line.text);
    switch (line.type) {
      case 'blank':
        rows.push([]);
        break;
      case 'scene-heading':
        rows.push([{ text: trimmed.toUpperCase(), x, bold: true }]);
        break;
      case 'character': {
        const cue = trimmed.toUpperCase();
        rows.push([{ text: cue, x: Math.max(x, x + (dualColumnWidth - textWidth(cue, bodyFontSize)) / 2) }]);
        break;
      }
      case 'transition':
        rows.push([{ text: trimmed.toUpperCase(), x }]);
        break;
      case 'parenthetical':
        for (const wrapped of wrapToWidth(line.text, dualParentheticalWidth)) {
          rows.push([{ text: wrapped, x: x + dualParentheticalIndent }]);
        }
        break;
      default:
        for (const wrapped of wrapToWidth(line.text, dualColumnWidth)) rows.push([{ text: wrapped, x }]);
    }
  }
  return rows;
}
