import { describe, expect, it } from 'vitest';
import { classifyLineList, classifyLines, lineClassifier } from './classifyLines';

const types = (...lines: string[]) => classifyLines(lines.join('\n')).map((l) => l.type);

describe('classifyLines', () => {
  it('gives one blank line for an empty text, and a blank last line after a final line feed', () => {
    expect(classifyLines('')).toEqual([{ type: 'blank', text: '', lineNumber: 1, isDual: false }]);
    expect(classifyLines('Action.\n').map((l) => [l.type, l.lineNumber])).toEqual([
      ['action', 1],
      ['blank', 2],
    ]);
  });

  it.each<[string, string[], string[]]>([
    ['a scene', ['INT. HOUSE - DAY', '', 'Bob sits.', '', 'BOB', '(quietly)', 'Hello.', '', 'CUT TO:'],
      ['scene-heading', 'blank', 'action', 'blank', 'character', 'parenthetical', 'dialogue', 'blank', 'transition']],
    ['a cue on the last non-blank line is a character', ['Action.', '', 'THE END', '', ''],
      ['action', 'blank', 'character', 'blank', 'blank']],
    ['a lone cue candidate with text later is action', ['Action.', '', 'BOB', '', 'More.'],
      ['action', 'blank', 'action', 'blank', 'action']],
    ['FADE OUT. before more text is a transition', ['Action.', '', 'FADE OUT.', '', 'More.'],
      ['action', 'blank', 'transition', 'blank', 'action']],
    ['a cue on the first line is not a cue', ['BOB', 'Hello.'], ['action', 'action']],
    ['cues of every shape the syntax makes a cue',
      ['x', '', '1ST COP', 'Hi.', '', 'MAN\u2019S VOICE', 'Hi.', '', '"BARTHOLOMEW"', 'Hi.', '', 'EDWARD (V.O.) (CONT\u2019D)', 'Hi.', '', "WILL (V.O.)(CONT'D)", 'Hi.', '', '\u0417\u041e\u042f', 'Hi.', '', 'ZO\u00cb & AL', 'Hi.'],
      ['action', 'blank', 'character', 'dialogue', 'blank', 'character', 'dialogue', 'blank', 'character', 'dialogue', 'blank', 'character', 'dialogue', 'blank', 'character', 'dialogue', 'blank', 'character', 'dialogue', 'blank', 'character', 'dialogue']],
    ['a line with a lower-case letter or none at all is no cue', ['x', '', 'McCLANE', 'Hi.', '', '1234', 'Hi.'],
      ['action', 'blank', 'action', 'action', 'blank', 'action', 'action']],
    ['a column marker stays an action', ['x', '', '/* COLUMNS */', 'y'], ['action', 'blank', 'action', 'action']],
    ['a forced cue on the first line is', ['@McCLANE', 'Hello.'], ['character', 'dialogue']],
    ['a heading right after a cue is dialogue', ['', 'BOB', 'INT. HOUSE - DAY'], ['blank', 'character', 'dialogue']],
    ['a strong heading after dialogue closes the speech', ['', 'BOB', 'Hello.', 'INT. HOUSE - DAY', 'He goes.'],
      ['blank', 'character', 'dialogue', 'scene-heading', 'action']],
    ['a weak heading after dialogue stays dialogue', ['', 'BOB', 'Hello.', 'Int. Kitchen'],
      ['blank', 'character', 'dialogue', 'dialogue']],
    ['a strict transition interrupts a speech', ['', 'BOB', 'CUT TO:'], ['blank', 'character', 'transition']],
    ['a colon line inside a speech is dialogue', ['', 'BOB', 'LATER:'], ['blank', 'character', 'dialogue']],
    ['a colon line between blank lines is a transition', ['Action.', '', 'LATER:', '', 'More.'],
      ['action', 'blank', 'transition', 'blank', 'action']],
    ['a colon line on the first line before a blank one', ['LATER:', '', 'More.'], ['transition', 'blank', 'action']],
    ['a whitespace-only line closes a speech', ['', 'BOB', 'Hello.', ' \t', 'Bob leaves.'],
      ['blank', 'character', 'dialogue', 'blank', 'action']],
    ['a repeated heading with a CONTINUED mark is action',
      ['INT. HOUSE - DAY', '', 'Action.', '', 'INT. HOUSE - DAY (CONTINUED)'],
      ['scene-heading', 'blank', 'action', 'blank', 'action']],
    ['a CONTINUED heading after a forced heading is a heading', ['.INT. HOUSE - DAY', '', 'INT. HOUSE - DAY (CONTINUED)'],
      ['scene-heading', 'blank', 'scene-heading']],
    ['a CONTINUED heading of another place is a heading', ['INT. HOUSE - DAY', '', 'EXT. YARD - DAY (CONTINUED)'],
      ['scene-heading', 'blank', 'scene-heading']],
    ['a mid-line heading clears the identity', ['INT. HOUSE - DAY', '', 'He stops. INT. HOUSE - DAY', '', 'INT. HOUSE - DAY (CONTINUED)'],
      ['scene-heading', 'blank', 'scene-heading', 'blank', 'scene-heading']],
    ['an ellipsis is no forced heading', ['...'], ['action']],
    ['a period and a space is no forced heading', ['. HOUSE'], ['action']],
    ['a carriage return at a line end is trimmed', ['INT. HOUSE - DAY\r', '\r', 'BOB\r', 'Hi.\r'],
      ['scene-heading', 'blank', 'character', 'dialogue']],
    ['U+0085 is no whitespace, so the line is not blank', ['Action.', '\u0085'], ['action', 'action']],
  ])('%s', (_, lines, expected) => {
    expect(types(...lines)).toEqual(expected);
  });

  it.each<[string, string, string, string]>([
    ['a lone "!"', '!', 'action', ''],
    ['forced action keeps spaces after the mark', '  !  Spaced', 'action', '  Spaced'],
    ['a lone ">"', '>', 'transition', ''],
    ['forced transition', '> Later that night ', 'transition', 'Later that night'],
    ['centred text keeps its marks', '> THE END <', 'action', '> THE END <'],
    ['forced heading', '.5 SECONDS', 'scene-heading', '5 SECONDS'],
    ['forced cue drops the mark', '@ Bob ^', 'character', 'Bob ^'],
  ])('force mark: %s', (_, line, type, text) => {
    const [classified] = classifyLines(line);
    expect([classified.type, classified.text]).toEqual([type, text]);
  });

  it('marks a dual cue and keeps "^" in its text', () => {
    const lines = classifyLines(['', 'BOB', 'Hi.', '', 'ALICE ^', 'Hello.', '', '@carol^', 'Yo.'].join('\n'));
    expect(lines.map((l) => [l.type, l.text, l.isDual])).toEqual([
      ['blank', '', false],
      ['character', 'BOB', false],
      ['dialogue', 'Hi.', false],
      ['blank', '', false],
      ['character', 'ALICE ^', true],
      ['dialogue', 'Hello.', false],
      ['blank', '', false],
      ['character', 'carol^', true],
      ['dialogue', 'Yo.', false],
    ]);
  });

  it('keeps the line as written for ordinary rules', () => {
    const lines = classifyLines(['  INT. HOUSE - DAY  ', '', '  BOB (V.O.)', '\tHello. '].join('\n'));
    expect(lines.map((l) => l.text)).toEqual(['  INT. HOUSE - DAY  ', '', '  BOB (V.O.)', '\tHello. ']);
  });
});

describe('lineClassifier state', () => {
  const lines = [
    'INT. HOUSE - DAY', '', 'Bob sits.', '', 'INT. HOUSE - DAY (CONTINUED)', '', 'BOB', 'Hi.', '',
    '.FORCED', '', 'INT. HOUSE - DAY (CONTINUED)', '', 'EXT. YARD - NIGHT', '', 'EXT. YARD - NIGHT (CONTINUED)',
  ];
  const straight = classifyLineList(lines).map((l) => l.type);

  it('reads on from the state of any line as a straight read does', () => {
    const states = [];
    const reader = lineClassifier(lines);
    for (let i = 0; i < lines.length; i++) {
      states.push(reader.state());
      reader.read(i);
    }
    for (let from = 0; from < lines.length; from++) {
      const resumed = lineClassifier(lines);
      resumed.resume(states[from]);
      const rest = lines.slice(from).map((_, k) => resumed.read(from + k));
      expect(rest, `from line ${from}`).toEqual(straight.slice(from));
    }
  });

  it('carries the last heading\'s identity, and forgets what it read before a resume', () => {
    const reader = lineClassifier(lines);
    reader.read(0);
    const afterHouse = reader.state();
    expect(afterHouse.lastIdentity).toBe('INT HOUSE DAY');
    // Back at the house after the yard, its CONTINUED repeat is no heading of its own.
    reader.read(13);
    reader.resume(afterHouse);
    expect(reader.read(4)).toBe('action');
    reader.read(13);
    expect(reader.state().lastIdentity).toBe('EXT YARD NIGHT');
    reader.read(13);
    reader.resume({ ...afterHouse, lastIdentity: undefined });
    expect(reader.read(4)).toBe('scene-heading');
  });
});
