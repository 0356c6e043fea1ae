import { trimWhitespace } from '../model/whitespace';
import { isCueLike, isHardWrap, isStructuralLine, percentile } from './importLineTests';

/** Fewest non-blank lines before either repair is tried. */
export const minRepairLines = 10;
/** A typical line longer than this is prose that no repair touches. */
export const maxProseWidth = 100;

const isBlank = (line: string) => trimWhitespace(line) === '';
const isParenthetical = (line: string) => line.startsWith('(') && line.endsWith(')');

/**
 * Text whose every line is followed by a blank line, as some programs save
 * scripts, with the single blank lines removed and longer runs of blank lines
 * made one. Text without clear evidence of double spacing comes back unchanged.
 */
export function undoubleSpace(text: string): string {
  const lines = text.split('\n');
  const trimmed = lines.map(trimWhitespace);
  const nonBlank = trimmed.filter((line) => line !== '');
  const n = nonBlank.length;
  if (n < minRepairLines) return text;
  const width = percentile(nonBlank.map((line) => line.length), 0.9);

  let adjacentPairs = 0;
  let gappedPairs = 0;
  let cueGaps = 0;
  let wrappedGaps = 0;
  for (let i = 0; i < lines.length - 1; i++) {
    const line = trimmed[i];
    if (line === '') continue;
    if (trimmed[i + 1] !== '') {
      adjacentPairs++;
      continue;
    }
    const afterGap = trimmed[i + 2] ?? '';
    if (afterGap === '') continue;
    gappedPairs++;
    const cueLike = isCueLike(line);
    const structural = isStructuralLine(line);
    if (cueLike && !isCueLike(afterGap) && !structural) cueGaps++;
    if (!structural && !cueLike && isHardWrap(line, afterGap, width)) wrappedGaps++;
  }
  const doubleSpaced =
    adjacentPairs <= n * 0.05 &&
    (cueGaps >= 2 || (width <= maxProseWidth && gappedPairs > 0 && wrappedGaps >= Math.max(3, gappedPairs * 0.3)));
  if (!doubleSpaced) return text;

  const out: string[] = [];
  let blanksSince = 0;
  for (const line of lines) {
    if (isBlank(line)) {
      blanksSince++;
      continue;
    }
    if (out.length > 0 && blanksSince >= 2) out.push('');
    out.push(line);
    blanksSince = 0;
  }
  return out.join('\n');
}

/**
 * A cue as the reflow must keep it: a cue-like line, and also the cues of
 * Fountain that the plain cue test does not know, so that their dialogue is
 * never joined to them: a dual cue ("BOB ^") and a cue with an extension in
 * any letter case ("BOB (cont'd)"). A forced cue ("@McCLANE") is told apart
 * by its mark before the structural test, which would otherwise take it.
 */
function isReflowCue(line: string): boolean {
  const name = line.replace(/[ \t]*\^$/, '').replace(/[ \t]*\([^()]*\)$/, '');
  return name !== '' && isCueLike(name);
}

type LineRole = 'blank' | 'cue' | 'structural' | 'parenthetical' | 'prose';

function roleOf(line: string): LineRole {
  if (line === '') return 'blank';
  if (line.length > 1 && line.startsWith('@')) return 'cue';
  if (isStructuralLine(line)) return 'structural';
  if (isReflowCue(line)) return 'cue';
  return isParenthetical(line) ? 'parenthetical' : 'prose';
}

type ReflowState = 'blank' | 'alone' | 'action' | 'cue' | 'paren' | 'open-paren' | 'dialogue';

/**
 * Prose whose paragraphs and speeches were broken into lines at a fixed
 * width, joined back: continuation lines go onto the line they continue,
 * every line loses its indentation, and paragraphs are separated by one blank
 * line. Text without clear evidence of hard wrapping comes back unchanged.
 */
export function reflowHardWraps(text: string): string {
  const lines = text.split('\n').map(trimWhitespace);
  const roles = lines.map(roleOf);
  if (roles.filter((role) => role !== 'blank').length < minRepairLines) return text;
  const width = percentile(lines.filter((_, i) => roles[i] === 'prose').map((line) => line.length), 0.9);
  if (width === 0 || width > maxProseWidth) return text;
  // Only lines outside speech count as evidence: a script this program wrote
  // has neighbouring lines only in speeches, whose lines are elements of their own.
  let wraps = 0;
  let inSpeech = false;
  for (let i = 0; i + 1 < lines.length; i++) {
    if (roles[i] === 'blank') inSpeech = false;
    else if (roles[i] === 'cue' && (i === 0 || roles[i - 1] === 'blank')) inSpeech = true;
    if (!inSpeech && roles[i] === 'prose' && roles[i + 1] === 'prose' && isHardWrap(lines[i], lines[i + 1], width)) wraps++;
  }
  if (wraps < 3) return text;

  const out: string[] = [];
  // A word broken at a hyphen ("three-" / "thirty") joins without a space.
  const append = (line: string) => {
    const last = out[out.length - 1];
    out[out.length - 1] = /\p{L}-$/u.test(last) ? last + line : `${last} ${line}`;
  };
  const speaking = (state: ReflowState) => state === 'cue' || state === 'paren' || state === 'dialogue';
  const parenState = (line: string): ReflowState => (line.endsWith(')') ? 'paren' : 'open-paren');
  let state: ReflowState = 'blank';
  lines.forEach((line, i) => {
    // In a speech, a line opening with "..." or "!" is what the character says.
    const role = speaking(state) && roles[i] === 'structural' && /^(?:\.\.\.|!)/.test(line) ? 'prose' : roles[i];
    if (role === 'blank') {
      if (state !== 'blank') out.push('');
      state = 'blank';
    } else if (state === 'open-paren') {
      append(line);
      state = parenState(line);
    } else if (role === 'structural') {
      if (state !== 'blank') out.push('');
      out.push(line);
      state = 'alone';
    } else if ((state === 'cue' || state === 'paren' || state === 'dialogue') && line.startsWith('(')) {
      out.push(line);
      state = parenState(line);
    } else if (state === 'dialogue') {
      append(line);
    } else if (state === 'cue' || state === 'paren') {
      out.push(line);
      state = 'dialogue';
    } else if (state === 'blank' && role === 'cue') {
      out.push(line);
      state = 'cue';
    } else if (state === 'action' && (/^[a-z]/.test(line) || isHardWrap(out[out.length - 1], line, width))) {
      // A wrapped line goes on its paragraph, also one that opens with a capital word ("REGGIE.").
      append(line);
    } else {
      if (state !== 'blank') out.push('');
      out.push(line);
      state = 'action';
    }
  });
  return out.join('\n');
}
