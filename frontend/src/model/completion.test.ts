import { describe, expect, it } from 'vitest';
import {
  applyCompletion,
  buildCompletionPool,
  completionPoolOfElements,
  completionSuggestions,
  cueName,
  headingPrefixOf,
  headingRestOf,
  timeOfDayStart,
  typedTimeOfDay,
  type CompletionPool,
} from './completion';
import { bodyFromElements, elementsFromBody } from './scriptText';

describe('text pieces', () => {
  it.each([
    ['  mary (v.o.) ^ ', 'mary'],
    ["(CONT'D)", ''],
    ['BOB ^', 'BOB'],
    ["JOHN (V.O.) (CONT'D)", 'JOHN'],
  ])('cueName of %j is %j', (text, name) => {
    expect(cueName(text)).toBe(name);
  });

  it.each([
    ['INT. KIT', 'INT. ', 'KIT'],
    ['  12 EXT. - PARK - DAY ', '12 EXT. - ', 'PARK - DAY'],
    ['KIT', '', 'KIT'],
    ['INT.', 'INT.', ''],
  ])('%j splits into prefix %j and rest %j', (text, prefix, rest) => {
    expect(headingPrefixOf(text)).toBe(prefix);
    expect(headingRestOf(text)).toBe(rest);
  });

  it.each([
    ['after a spaced hyphen', 'INT. KITCHEN - n', 15, 'N'],
    ['after a hyphen and trailing space', 'INT. KITCHEN - ', 15, ''],
    ['after an em dash, no spaces', 'INT. KITCHEN—mo', 13, 'MO'],
    ['after an en dash and spaces', 'INT. KITCHEN –  da', 16, 'DA'],
    ['the last separator wins', 'INT. HOUSE - KITCHEN - ni', 23, 'NI'],
    ['a hyphen at the end without a space', 'INT. KITCHEN -', -1, undefined],
    ['a hyphen inside a word', 'EXT. JACK-O-LANTERN', -1, undefined],
    ['a dash between setting and location is never reached', 'INT. - KITCHEN', -1, undefined],
    ['no heading shape: the whole text is searched', 'KITCHEN - d', 10, 'D'],
  ])('%s: %j', (_name, text, start, typed) => {
    expect(timeOfDayStart(text)).toBe(start);
    expect(typedTimeOfDay(text)).toBe(typed);
  });
});

describe('buildCompletionPool', () => {
  it('counts cue names and heading rests from the classified body', () => {
    const body = [
      'INT. KITCHEN - DAY',
      'JOHN\nHi.',
      'MARY (V.O.)\nHello.',
      'EXT. PARK - NIGHT',
      'JOHN ^\nYes.',
      'INT. KITCHEN - DAY #12#',
      "(CONT'D)\nNo name.",
    ].join('\n\n');
    // A heading's "#…#" scene number is no part of its location.
    expect(buildCompletionPool(body)).toEqual({
      characters: ['JOHN', 'MARY'],
      locations: ['KITCHEN - DAY', 'PARK - NIGHT'],
    });
  });

  it('ranks equally used names by their last cue, then by code units', () => {
    expect(buildCompletionPool('x\n\nZED\nA.\n\nAMY\nB.').characters).toEqual(['AMY', 'ZED']);
    expect(buildCompletionPool('x\n\nBOB\nA.\n\nAL\nB.\n\nBOB\nC.').characters).toEqual(['BOB', 'AL']);
    expect(buildCompletionPool('x\n\nBOB\nA.\n\nAL\nB.\n\nBOB\nC.\n\nAL\nD.').characters).toEqual(['AL', 'BOB']);
  });
});

describe('completionPoolOfElements', () => {
  it('reads the pool of the written body from the elements, markers and forced forms included', () => {
    const body = [
      'INT. KITCHEN - DAY',
      '@McCLANE\nHi.',
      '/* COLUMNS */',
      'JOHN\nLeft.',
      '/* COLUMN */',
      'MARY ^\nRight.',
      '/* END COLUMNS */',
      '.FLASHBACK #3#',
      'INT. KITCHEN - DAY #1A#',
      'JOHN (CONT\'D)\nAgain.',
    ].join('\n\n');
    const elements = elementsFromBody(body);
    expect(completionPoolOfElements(elements)).toEqual(buildCompletionPool(bodyFromElements(elements)));
    expect(completionPoolOfElements(elements).characters).toEqual(['JOHN', 'MARY', 'MCCLANE']);
    expect(completionPoolOfElements(elements).locations).toEqual(['KITCHEN - DAY', 'FLASHBACK']);
  });
});

describe('completionSuggestions and applyCompletion', () => {
  const pool: CompletionPool = {
    characters: ['JOHN', 'JOANNA', 'MARY', 'ANN', 'ZED', 'AL', 'BO'],
    locations: ['KITCHEN - DAY', 'KITCHEN - NIGHT', 'KITCHEN - LATER', 'PARK', 'A', 'B', 'C'],
  };

  it.each<[string, string, string, string[]]>([
    ['a typed name prefix, any case', 'character', 'jo', ['JOHN', 'JOANNA']],
    ['an exact name is never offered', 'character', 'JOHN', []],
    ['an empty cue: the first six names', 'character', '  ', ['JOHN', 'JOANNA', 'MARY', 'ANN', 'ZED', 'AL']],
    ['a location prefix', 'scene-heading', 'INT. KIT', ['KITCHEN - DAY', 'KITCHEN - NIGHT', 'KITCHEN - LATER']],
    ['times after a separator', 'scene-heading', 'INT. KITCHEN - ', ['DAY', 'NIGHT', 'MORNING', 'EVENING', 'DUSK', 'DAWN']],
    ['a typed time', 'scene-heading', 'INT. KITCHEN - n', ['NIGHT']],
    ['a typed time after a long dash', 'scene-heading', 'INT. KITCHEN—mo', ['MORNING', 'MOMENTS LATER']],
    ['no space after the hyphen: locations', 'scene-heading', 'INT. KITCHEN -', ['KITCHEN - DAY', 'KITCHEN - NIGHT', 'KITCHEN - LATER']],
    ['a heading without a setting', 'scene-heading', 'KIT', ['KITCHEN - DAY', 'KITCHEN - NIGHT', 'KITCHEN - LATER']],
    ['an empty heading: the first six locations', 'scene-heading', '', ['KITCHEN - DAY', 'KITCHEN - NIGHT', 'KITCHEN - LATER', 'PARK', 'A', 'B']],
    ['a heading with a scene number', 'scene-heading', 'INT. KIT #12#', ['KITCHEN - DAY', 'KITCHEN - NIGHT', 'KITCHEN - LATER']],
    ['a time in a heading with a scene number', 'scene-heading', 'INT. KITCHEN - n #12#', ['NIGHT']],
    ['other kinds get none', 'action', 'jo', []],
  ])('%s', (_name, kind, text, expected) => {
    expect(completionSuggestions(kind, text, pool)).toEqual(expected);
  });

  it('stops at the limit', () => {
    expect(completionSuggestions('character', '', pool, 2)).toEqual(['JOHN', 'JOANNA']);
  });

  it.each([
    ['a location after the setting', 'scene-heading', 'INT. KIT', 'KITCHEN - NIGHT', 'INT. KITCHEN - NIGHT'],
    ['a time replaces the time typed so far', 'scene-heading', 'Int. Kitchen - n', 'night', 'Int. Kitchen - NIGHT'],
    ['a time after a long dash', 'scene-heading', 'INT. KITCHEN—mo', 'MOMENTS LATER', 'INT. KITCHEN—MOMENTS LATER'],
    ['the space typed after the setting stays', 'scene-heading', 'ext. ', 'KITCHEN - NIGHT', 'ext. KITCHEN - NIGHT'],
    ['spaces typed after the setting stay as typed', 'scene-heading', 'INT.  ', 'PARK', 'INT.  PARK'],
    ['a setting with no space typed yet gets one before the location', 'scene-heading', 'EXT.', 'PARK', 'EXT. PARK'],
    ['a location typed right after the setting keeps its spelling', 'scene-heading', 'INT.KIT', 'KITCHEN - DAY', 'INT.KITCHEN - DAY'],
    ['a heading without a setting is replaced whole', 'scene-heading', 'KIT', 'KITCHEN - DAY', 'KITCHEN - DAY'],
    ['a location before a scene number, which stays', 'scene-heading', 'INT. KIT #12#', 'KITCHEN - NIGHT', 'INT. KITCHEN - NIGHT #12#'],
    ['a time before a scene number, which stays', 'scene-heading', 'INT. KITCHEN - n  #1A#', 'NIGHT', 'INT. KITCHEN - NIGHT  #1A#'],
    ['a cue drops what was typed, extension included', 'character', 'jo (V.O.)', 'joanna', 'JOANNA'],
    ['other kinds take the suggestion as it is', 'action', 'x', 'Maybe', 'Maybe'],
  ])('%s', (_name, kind, text, suggestion, expected) => {
    expect(applyCompletion(kind, text, suggestion)).toBe(expected);
  });
});
