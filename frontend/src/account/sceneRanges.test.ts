import { describe, expect, it } from 'vitest';
import { putBackRange, sceneBoundariesOf, sceneLineRange } from './sceneRanges';

describe('sceneBoundariesOf', () => {
  it.each([
    {
      name: 'lines before the first heading form a range without a scene',
      text: 'FADE IN:\n\nINT. HOUSE - DAY\nA door.',
      ranges: [
        { index: 0, heading: '', sceneNumber: '', startLine: 0, endLine: 2 },
        { index: 1, heading: 'INT. HOUSE - DAY', sceneNumber: '1', startLine: 2, endLine: 4 },
      ],
    },
    {
      name: 'a first-line heading is scene 1 at index 0; printed numbers are stripped',
      text: 'INT. HOUSE - DAY\n\nA door.\n\n12 EXT. YARD - NIGHT 12\n\nRain.\n',
      ranges: [
        { index: 0, heading: 'INT. HOUSE - DAY', sceneNumber: '1', startLine: 0, endLine: 4 },
        { index: 1, heading: 'EXT. YARD - NIGHT', sceneNumber: '2', startLine: 4, endLine: 8 },
      ],
    },
    {
      name: 'a heading numbered in its "#…#" mark has that number, and the count goes on',
      text: 'INT. HOUSE - DAY #12A#\n\nA door.\n\nEXT. YARD - NIGHT\n\nRain.',
      ranges: [
        { index: 0, heading: 'INT. HOUSE - DAY', sceneNumber: '12A', startLine: 0, endLine: 4 },
        { index: 1, heading: 'EXT. YARD - NIGHT', sceneNumber: '2', startLine: 4, endLine: 7 },
      ],
    },
    {
      name: 'a "." line starts no range',
      text: 'INT. HOUSE - DAY\n\n.FLASHBACK\n\nA door.',
      ranges: [{ index: 0, heading: 'INT. HOUSE - DAY', sceneNumber: '1', startLine: 0, endLine: 5 }],
    },
    { name: 'a text without headings is one range', text: 'Just words.', ranges: [{ index: 0, heading: '', sceneNumber: '', startLine: 0, endLine: 1 }] },
    { name: 'an empty text has none', text: '', ranges: [] },
  ])('$name', ({ text, ranges }) => {
    expect(sceneBoundariesOf(text)).toEqual(ranges);
  });

  it('a heading line after an "@" cue is the cue\'s dialogue, not a scene', () => {
    const text = 'INT. A - DAY\n\n@McCLANE\nint. b - day\n';
    expect(sceneBoundariesOf(text).map((r) => r.heading)).toEqual(['INT. A - DAY']);
  });
});

describe('sceneLineRange and putBackRange', () => {
  const text = 'INT. A - DAY\n\nOne.\n\nINT. B - DAY\n\nTwo.';
  const ranges = sceneBoundariesOf(text);

  it.each([
    { selection: [], range: { start: 0, end: 7 } },
    { selection: [1], range: { start: 4, end: 7 } },
    { selection: [0, 1], range: { start: 0, end: 7 } },
    { selection: [5], range: { start: 0, end: 7 } },
  ])('selection $selection covers $range', ({ selection, range }) => {
    expect(sceneLineRange(text, ranges, selection)).toEqual(range);
  });

  it.each([
    { reported: 'INT. A - DAY\n\nOne more.\n\n\n', expected: 'INT. A - DAY\n\nOne more.\n\nINT. B - DAY\n\nTwo.' },
    { reported: 'INT. A - DAY\n\nOne more.', expected: 'INT. A - DAY\n\nOne more.\n\nINT. B - DAY\n\nTwo.' },
    { reported: 'INT. A - DAY\n\nOne.\n\nINT. C - DAY\n\nNew.\n', expected: 'INT. A - DAY\n\nOne.\n\nINT. C - DAY\n\nNew.\n\nINT. B - DAY\n\nTwo.' },
  ])('a scene report keeps one blank line before the next scene: $reported', ({ reported, expected }) => {
    const put = putBackRange(text, { start: 0, end: 4 }, reported);
    expect(put.text).toBe(expected);
    expect(put.text.split('\n').slice(put.range.end).join('\n')).toBe('INT. B - DAY\n\nTwo.');
  });

  it('keeps a scene\'s two blank lines, and the last scene\'s report as it is', () => {
    const spaced = 'INT. A - DAY\n\nOne.\n\n\nINT. B - DAY';
    expect(putBackRange(spaced, { start: 0, end: 5 }, 'INT. A - DAY\n\nOne!').text).toBe('INT. A - DAY\n\nOne!\n\n\nINT. B - DAY');
    expect(putBackRange(text, { start: 4, end: 7 }, 'INT. B - DAY\n\nTwo!\n\n').text).toBe('INT. A - DAY\n\nOne.\n\nINT. B - DAY\n\nTwo!\n\n');
  });
});
