/**
 * Offsets inside element texts count Unicode code points. A text without
 * surrogates is handled directly; otherwise it is split into code points, a
 * lone surrogate counting as one.
 */

/** True when the text holds no UTF-16 surrogate unit, paired or alone. */
export function hasNoSurrogates(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdfff) return false;
  }
  return true;
}

/** The text's code points, each as its own string. */
export function codePoints(text: string): string[] {
  if (hasNoSurrogates(text)) return text.split('');
  // String iteration yields whole pairs and lone surrogates as one item each.
  return Array.from(text);
}

/** The number of code points in the text. */
export function codePointLength(text: string): number {
  if (hasNoSurrogates(text)) return text.length;
  let count = 0;
  for (const _ of text) count++;
  return count;
}

/**
 * The text from code-point offset `start` up to, not including, `end` (the
 * text's end when missing). Offsets past the end are clamped to it; a pair is
 * never split.
 */
export function codePointSlice(text: string, start: number, end?: number): string {
  if (hasNoSurrogates(text)) return text.slice(Math.max(0, start), end === undefined ? undefined : Math.max(0, end));
  const points = codePoints(text);
  return points.slice(Math.max(0, start), end === undefined ? undefined : Math.max(0, end)).join('');
}
