import { compiled } from './patterns';
import { alternation } from './regexBuilders';
import { sceneHeadingRules as rules } from './rules/sceneHeadingRules';
import { isWhitespaceUnit, trimWhitespace } from './whitespace';

/** The transition phrases, compared after a final "." or ":" is removed. */
export const transitionWords: readonly string[] = Object.freeze([
  'CUT TO', 'CUT TO BLACK', 'HARD CUT', 'HARD CUT TO', 'JUMP CUT', 'JUMP CUT TO', 'MATCH CUT',
  'MATCH CUT TO', 'SMASH CUT', 'SMASH CUT TO', 'SMASH CUT TO BLACK', 'SMASH TO BLACK', 'FLASH CUT',
  'FLASH CUT TO', 'TIME CUT', 'QUICK CUT', 'DISSOLVE', 'DISSOLVE TO', 'DISSOLVE OUT', 'CROSS DISSOLVE',
  'CROSSFADE', 'MATCH DISSOLVE', 'MATCH DISSOLVE TO', 'RIPPLE DISSOLVE', 'FADE IN', 'FADE OUT',
  'FADE TO', 'FADE TO BLACK', 'FADE TO WHITE', 'FADE OUT TO BLACK', 'FADE UP', 'WIPE TO', 'IRIS IN',
  'IRIS OUT', 'INTERCUT WITH', 'BACK TO SCENE',
]);

const knownTransitions: ReadonlySet<string> = new Set(transitionWords);
const longestPhrase = Math.max(...transitionWords.map((w) => w.length));
// Every phrase starts with one of these units, and has one of the second ones
// after it; most lines are turned away by their first two characters.
const phraseStarts = new Uint8Array(0x10000);
const phraseSeconds = new Uint8Array(0x10000);
for (const phrase of transitionWords) {
  phraseStarts[phrase.charCodeAt(0)] = 1;
  phraseSeconds[phrase.charCodeAt(1)] = 1;
}

/**
 * False only when the trimmed text can be neither a transition line nor an
 * upper-case colon line: it neither ends with ":" nor starts as a known
 * phrase does. Read from three characters, before any of those tests runs.
 */
export function couldBeTransition(text: string): boolean {
  return couldBeTransitionFrom(text.charCodeAt(0), text.charCodeAt(1), text.charCodeAt(text.length - 1));
}

/** `couldBeTransition` from the text's first, second and last units, for a reader that has them already. */
export function couldBeTransitionFrom(first: number, second: number, last: number): boolean {
  if (last === 0x3a /* : */) return true;
  // A known phrase matches the text's own characters from its start, in their case.
  return phraseStarts[first] === 1 && phraseSeconds[second] === 1;
}

/** True when the text holds a capital A to Z and equals its own upper-case form. */
export function isUpperCaseText(text: string): boolean {
  // An ASCII lower-case letter settles it without building the upper-case copy.
  return /[A-Z]/.test(text) && !/[a-z]/.test(text) && text === text.toUpperCase();
}

/** True when the trimmed line, less one final "." or ":", is a known transition phrase. */
export function isKnownTransition(line: string): boolean {
  return isKnownTransitionText(trimWhitespace(line));
}

/** `isKnownTransition` of a text already trimmed. */
function isKnownTransitionText(text: string): boolean {
  if (phraseStarts[text.charCodeAt(0)] !== 1) return false;
  // Where the text ends without its final mark and the whitespace before that.
  let end = text.length;
  const last = text[end - 1];
  const marked = last === '.' || last === ':';
  if (marked) {
    end--;
    while (end > 0 && isWhitespaceUnit(text.charCodeAt(end - 1))) end--;
  }
  // A text longer than every phrase is none of them, with or without its mark.
  if (end > longestPhrase) return false;
  return knownTransitions.has(marked && isUpperCaseText(text) ? trimWhitespace(text.slice(0, end)) : text);
}

/** True for CUT TO:, SMASH CUT TO: and the like, or a known transition phrase. */
export function isTransitionLine(line: string): boolean {
  return isTransitionText(trimWhitespace(line));
}

/** `isTransitionLine` of a text already trimmed. */
export function isTransitionText(text: string): boolean {
  // The shape ends with a colon: most lines are turned away by their last character.
  return (text.endsWith(':') && compiled.transitionShape.test(text)) || isKnownTransitionText(text);
}

/** True for an upper-case line of more than one character ending in ":" (LATER:, JOHN:). */
export function isUpperCaseColonLine(line: string): boolean {
  return isUpperCaseColonText(trimWhitespace(line));
}

/** `isUpperCaseColonLine` of a text already trimmed. */
export function isUpperCaseColonText(text: string): boolean {
  return text.length > 1 && text.endsWith(':') && isUpperCaseText(text);
}

/** True when the line reads as a transition, strictly or as an upper-case colon line. */
export function isTransitionLike(line: string): boolean {
  return isTransitionLine(line) || isUpperCaseColonLine(line);
}

const lineBreakPattern = new RegExp(alternation(rules.lineBreaks), 'gu');

/** The text with every line-break sequence of the rule data turned into "\n" (CR LF counting as one). */
export function normalizeLineBreaks(text: string): string {
  return text.replace(lineBreakPattern, '\n');
}

const anyLineBreakPattern = new RegExp(alternation([...rules.lineBreaks, '\n']), 'gu');

/**
 * The text's lines as `normalizeLineBreaks` would separate them, and the
 * break sequence that ends each line but the last, as written.
 */
export function splitAtLineBreaks(text: string): { lines: string[]; breaks: string[] } {
  const lines: string[] = [];
  const breaks: string[] = [];
  let start = 0;
  for (const match of text.matchAll(anyLineBreakPattern)) {
    lines.push(text.slice(start, match.index));
    breaks.push(match[0]);
    start = match.index + match[0].length;
  }
  lines.push(text.slice(start));
  return { lines, breaks };
}
