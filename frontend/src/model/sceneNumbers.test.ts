import { describe, expect, it } from 'vitest';
import { sceneNumberOf, splitPrintedSceneNumber, stripSceneNumbers, withoutPrintedNumbers, writtenSceneNumber } from './sceneNumbers';

describe('sceneNumberOf', () => {
  it.each([
    [0, '1'],
    [41, '42'],
  ])('%i gives %s', (ordinal, number) => {
    expect(sceneNumberOf(ordinal)).toBe(number);
  });
});

describe('splitPrintedSceneNumber', () => {
  it.each([
    ['number in front and behind', '12A INT. HOUSE - DAY 12A', 'INT. HOUSE - DAY', '12A'],
    ['short number behind', 'INT. HOUSE - DAY 7', 'INT. HOUSE - DAY', '7'],
    ['number behind a dash alone is part of the heading', 'INT. HOUSE - 7', 'INT. HOUSE - 7', undefined],
    ['number behind a dash that repeats the front one', '7 INT. HOUSE - 7', 'INT. HOUSE', '7'],
    ['apartment number taken for a scene number', 'INT. APARTMENT 4B', 'INT. APARTMENT', '4B'],
    ['road number taken for a scene number', 'EXT. ROUTE 66', 'EXT. ROUTE', '66'],
    ['revision mark', '12 INT. HOUSE - DAY *', 'INT. HOUSE - DAY', '12'],
    ['number welded onto the last word', '12 INT. HOUSE - DAY12', 'INT. HOUSE - DAY', '12'],
    ['welded number followed by a period', '12 INT. HOUSE - DAY12.', 'INT. HOUSE - DAY', '12'],
    ['welded number ending in a letter, in another case', '12A INT. HOUSE - DAY12a', 'INT. HOUSE - DAY', '12A'],
    ['a number in front never cuts the end of a longer number behind', '1 INT. HOUSE - 21', 'INT. HOUSE - 21', '1'],
    ['nor of a number welded onto a word', '2 INT. HOUSE - DAY12', 'INT. HOUSE - DAY12', '2'],
    ['four digits behind are a year, not a number', 'EXT. FIELD - 1985', 'EXT. FIELD - 1985', undefined],
    ['prefix word and separator', 'SC. 4A - EXT. FIELD', 'EXT. FIELD', '4A'],
    ['lower-case letters in front are upper-cased', '12a int. house - day', 'int. house - day', '12A'],
    ['no heading shape: trimmed, no number', '  HELLO 12 ', 'HELLO 12', undefined],
  ])('%s: %j', (_name, line, heading, sceneNumber) => {
    expect(splitPrintedSceneNumber(line)).toEqual({ heading, sceneNumber });
  });
});

describe('stripSceneNumbers', () => {
  it.each([
    ['INT. HOUSE - DAY #12#', 'INT. HOUSE - DAY'],
    ['INT. HOUSE - DAY #I-1-A#  ', 'INT. HOUSE - DAY'],
    ['INT. HOUSE - DAY - FLASHBACK (1944) #110A#', 'INT. HOUSE - DAY - FLASHBACK (1944)'],
    ['12 INT. HOUSE - DAY 12 #12#', 'INT. HOUSE - DAY'],
    ['INT. HOUSE #1# - DAY', 'INT. HOUSE #1# - DAY'],
    ['HELLO 12', 'HELLO 12'],
  ])('%j gives %j', (text, heading) => {
    expect(stripSceneNumbers(text)).toBe(heading);
  });
});

describe('the written scene number of a heading', () => {
  it.each<[string, string | undefined, string]>([
    ['INT. HOUSE - DAY #12#', '12', 'INT. HOUSE - DAY #12#'],
    ['INT. HOUSE - DAY #1A#', '1A', 'INT. HOUSE - DAY #1A#'],
    ['INT. HOUSE - DAY #1a#', '1a', 'INT. HOUSE - DAY #1a#'],
    ['INT. HOUSE - DAY #I-1-A#  ', 'I-1-A', 'INT. HOUSE - DAY #I-1-A#'],
    ['INT. HOUSE - DAY #1.#', '1.', 'INT. HOUSE - DAY #1.#'],
    ['INT. HOUSE - DAY - FLASHBACK (1944) #110A#', '110A', 'INT. HOUSE - DAY - FLASHBACK (1944) #110A#'],
    ['INT. HOUSE - DAY  # 4 #', '4', 'INT. HOUSE - DAY  # 4 #'],
    ['INT. HOUSE - DAY # #', undefined, 'INT. HOUSE - DAY # #'],
    ['12 INT. HOUSE - DAY 12 #12#', '12', 'INT. HOUSE - DAY #12#'],
    ['INT. HOUSE #1# - DAY', undefined, 'INT. HOUSE #1# - DAY'],
    ['INT. HOUSE - DAY ##', undefined, 'INT. HOUSE - DAY ##'],
    ['12 INT. HOUSE - DAY 12', undefined, 'INT. HOUSE - DAY'],
  ])('%j: written number %j, without printed numbers %j', (text, number, kept) => {
    expect(writtenSceneNumber(text)).toBe(number);
    expect(withoutPrintedNumbers(text)).toBe(kept);
  });
});
