import { columnRegions, columnSeparatorMarker, columnsEndMarker, columnsStartMarker, isColumnMarker } from './columns';
import { makeElement, type ScriptElement } from './elements';
import { sceneHeadingRules } from './rules/sceneHeadingRules';
import { trimWhitespace } from './whitespace';

/**
 * Fountain's dual dialogue, "NAME ^" after a speech, is a column section of
 * the two speeches in the element list. Reading makes the section with the
 * program's markers; writing leaves the markers out again where the section
 * still has that shape, so a file keeps the form it was written in while
 * sections made in the editor keep their markers.
 */

/** True for a cue that marks its speech as the right side of dual dialogue. */
export function isDualCueText(text: string): boolean {
  return trimWhitespace(text).endsWith(sceneHeadingRules.fountain.dualCue);
}

const isSpeechLine = (element: ScriptElement) => element.kind === 'dialogue' || element.kind === 'parenthetical';

/** One past the last element of the speech whose cue stands at `cue`. */
function speechEnd(elements: readonly ScriptElement[], cue: number): number {
  let end = cue + 1;
  while (end < elements.length && isSpeechLine(elements[end])) end++;
  return end;
}

/**
 * The elements with every speech whose cue ends in "^" put beside the speech
 * just before it, as a column section; the same list when there is none.
 * A "^" speech with no speech right before it, or after one already paired,
 * stays where it is.
 */
export function sectionsFromDualCues(elements: ScriptElement[]): ScriptElement[] {
  let result: ScriptElement[] | undefined;
  let copied = 0;
  let lastSpeech = -1; // the cue of the last speech outside any section, when nothing came between
  let inSection = false;
  for (let e = 0; e < elements.length; e++) {
    const element = elements[e];
    const marker = isColumnMarker(element.text);
    if (marker) {
      inSection = trimWhitespace(element.text) !== columnsEndMarker;
      lastSpeech = -1;
      continue;
    }
    if (inSection || element.kind !== 'character') {
      if (!isSpeechLine(element)) lastSpeech = -1;
      continue;
    }
    const end = speechEnd(elements, e);
    if (lastSpeech >= 0 && isDualCueText(element.text)) {
      result ??= [];
      result.push(...elements.slice(copied, lastSpeech));
      result.push(makeElement('action', columnsStartMarker), ...elements.slice(lastSpeech, e));
      result.push(makeElement('action', columnSeparatorMarker), ...elements.slice(e, end));
      result.push(makeElement('action', columnsEndMarker));
      copied = end;
      lastSpeech = -1;
    } else {
      lastSpeech = e;
    }
    e = end - 1;
  }
  if (!result) return elements;
  result.push(...elements.slice(copied));
  return result;
}

/** True when the side is exactly one speech: a cue and its lines, each holding text. */
function isWholeSpeech(side: readonly ScriptElement[]): boolean {
  if (side.length === 0 || side[0].kind !== 'character') return false;
  return side.every((element, i) => trimWhitespace(element.text) !== '' && (i === 0 || isSpeechLine(element)));
}

/**
 * The elements with the markers left out of every section that reads back
 * from the "^" form: a left side that is one speech whose cue has no "^",
 * a right side that is one speech whose cue has it, and no speech line after
 * it that would join the right side. Sections inside boneyard or a note
 * (`commented` true at their start marker) keep their markers. The same list
 * when there is none.
 */
export function dualCuesFromSections(elements: readonly ScriptElement[], commented: readonly unknown[] = []): readonly ScriptElement[] {
  let result: ScriptElement[] | undefined;
  let copied = 0;
  for (const region of columnRegions(elements)) {
    if (commented[region.startIndex]) continue;
    if (region.endIndex >= elements.length || region.sepIndex >= region.endIndex) continue;
    const left = elements.slice(region.startIndex + 1, region.sepIndex);
    const right = elements.slice(region.sepIndex + 1, region.endIndex);
    if (!isWholeSpeech(left) || !isWholeSpeech(right)) continue;
    if (isDualCueText(left[0].text) || !isDualCueText(right[0].text)) continue;
    const after = elements[region.endIndex + 1];
    if (after && isSpeechLine(after)) continue;
    result ??= [];
    result.push(...elements.slice(copied, region.startIndex), ...left, ...right);
    copied = region.endIndex + 1;
  }
  if (!result) return elements;
  result.push(...elements.slice(copied));
  return result;
}
