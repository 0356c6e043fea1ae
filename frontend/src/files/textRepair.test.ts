import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { reflowHardWraps, undoubleSpace } from './textRepair';

const doubled = (lines: string[]) => lines.map((line) => `${line}\n`).join('\n');

// A double-spaced scene: every line followed by a blank line, paragraphs by two.
const doubleSpacedScene = [
  'INT. HOUSE - DAY',
  '',
  '',
  'Bob walks in and looks',
  '',
  'around the room.',
  '',
  '',
  'BOB',
  '',
  'Hello there.',
  '',
  '',
  'MARY',
  '',
  'Hi.',
  '',
  '',
  'They sit down at the',
  '',
  'table together.',
  '',
  '',
  'BOB',
  '',
  'Good.',
  '',
].join('\n');

describe('undoubleSpace', () => {
  it('leaves 9 non-blank lines alone, and repairs 10 with two cue gaps', () => {
    const nine = ['INT. HOUSE - DAY', 'BOB', 'Hi.', 'MARY', 'Hello.', 'They sit.', 'It rains.', 'The end.', 'Yes.'];
    expect(undoubleSpace(doubled(nine))).toBe(doubled(nine));
    const ten = [...nine, 'No.'];
    expect(undoubleSpace(doubled(ten))).toBe(ten.join('\n'));
  });

  it('removes single blank lines and makes longer runs one blank line', () => {
    expect(undoubleSpace(doubleSpacedScene)).toBe(
      [
        'INT. HOUSE - DAY',
        '',
        'Bob walks in and looks',
        'around the room.',
        '',
        'BOB',
        'Hello there.',
        '',
        'MARY',
        'Hi.',
        '',
        'They sit down at the',
        'table together.',
        '',
        'BOB',
        'Good.',
      ].join('\n'),
    );
  });

  it('leaves text alone when more than 5 % of its lines are followed directly by another', () => {
    const text = `Two lines\nside by side.\n\n${doubleSpacedScene}`;
    expect(undoubleSpace(text)).toBe(text);
  });

  it('leaves ordinary single-spaced Fountain alone', () => {
    const text = 'INT. HOUSE - DAY\n\nBob sits.\n\nBOB\nHello.\n\nMARY\nHi.\n\nThey sit.\n\nCUT TO:\n\nEXT. ROAD - NIGHT\n\nRain.\n';
    expect(undoubleSpace(text)).toBe(text);
  });

  it('takes prose wrapped over gaps as evidence without any cue', () => {
    const prose = Array.from({ length: 6 }, (_, i) => [`The wind rises over paragraph ${i} and then`, 'it dies down again.']).flat();
    expect(undoubleSpace(doubled(prose))).toBe(prose.join('\n'));
  });
});

// Hard-wrapped prose: paragraphs broken at 30 characters.
const wrappedAction = [
  'The house stands at the end of',
  'a long road. Nobody has lived',
  'there for years, and the paint',
  'peels from every wall.',
];

describe('reflowHardWraps', () => {
  it('joins wrapped paragraphs and speeches and keeps the screenplay lines apart', () => {
    const text = [
      'INT. HOUSE - DAY',
      ...wrappedAction,
      '',
      'BOB',
      '(quietly, looking',
      'around)',
      'I never thought I would see',
      'this place again.',
      '',
      'MARY (V.O.)',
      'Me neither.',
      'CUT TO:',
      'THE ATTIC',
      'dust everywhere',
    ].join('\n');
    expect(reflowHardWraps(text)).toBe(
      [
        'INT. HOUSE - DAY',
        '',
        wrappedAction.join(' '),
        '',
        'BOB',
        '(quietly, looking around)',
        'I never thought I would see this place again.',
        '',
        'MARY (V.O.)',
        'Me neither.',
        '',
        'CUT TO:',
        '',
        'THE ATTIC dust everywhere',
      ].join('\n'),
    );
  });

  it('joins a lower-case continuation to action but starts a new paragraph for an all-capitals line', () => {
    const text = [...wrappedAction, 'A CRASH', 'from upstairs', ...Array(5).fill('more and more lines of it')].join('\n');
    const lines = reflowHardWraps(text).split('\n');
    expect(lines.slice(0, 3)).toEqual([wrappedAction.join(' '), '', `A CRASH from upstairs ${Array(5).fill('more and more lines of it').join(' ')}`]);
  });

  it.each([
    ['fewer than 10 non-blank lines', wrappedAction.join('\n')],
    ['lines wider than 100', [...wrappedAction, ...Array(8).fill('x'.repeat(120))].join('\n')],
    ['fewer than 3 hard wraps', ['INT. HOUSE - DAY', 'Bob sits.', 'He waits.', 'BOB', 'Hello.', 'MARY', 'Hi.', 'It rains.', 'Night falls.', 'The end.'].join('\n')],
  ])('leaves text with %s unchanged', (_name, text) => {
    expect(reflowHardWraps(text)).toBe(text);
  });

  it.each<[string, string[], string[]]>([
    ['a wrapped line opening with a capital word', ['He takes the key and hands it to', 'REGGIE.'], ['He takes the key and hands it to REGGIE.']],
    ['a word broken at a hyphen', ['She counts to three-', 'thirty and stops.'], ['She counts to three-thirty and stops.']],
    ['short lines without full stops', ['A door', 'A window'], ['A door', '', 'A window']],
  ])('after wrapped prose, joins %s as a writer would', (_name, lines, expected) => {
    const text = [...wrappedAction, '', ...lines, '', ...wrappedAction].join('\n');
    expect(reflowHardWraps(text).split('\n').slice(2, 2 + expected.length)).toEqual(expected);
  });

  it('keeps dialogue lines opening with "..." or "!" in their speech', () => {
    const text = [...wrappedAction, '', 'BOB', '...and then', 'it rains.', '', 'MARY', '!Never', 'again.', '', ...wrappedAction].join('\n');
    expect(reflowHardWraps(text).split('\n').slice(2, 8)).toEqual(['BOB', '...and then it rains.', '', 'MARY', '!Never again.', '']);
  });

  it('takes no speech for evidence, so a script this program wrote stays as it is', () => {
    // Twelve elements: short capital action lines and speeches of several dialogue lines.
    const text = ['SILENCE.', '', 'BOB', 'I was there', 'and then', 'and then some', '', 'NOTHING', '', 'MARY', 'you were', 'not there', 'at all'].join('\n');
    expect(reflowHardWraps(text)).toBe(text);
  });

  it.each([
    ['a dual cue', 'BOB ^'],
    ['a dual cue without its space', 'BOB^'],
    ['a forced cue', '@McCLANE'],
    ['a cue with an extension in lower case', "BOB (cont'd)"],
  ])('keeps the dialogue of %s in valid Fountain', (_name, cue) => {
    const text = ['INT. HOUSE - DAY', '', ...wrappedAction, '', 'MARY', 'Hello.', '', cue, 'yes, I am here.', '', ...wrappedAction].join('\n');
    const result = reflowHardWraps(text).split('\n');
    const at = result.indexOf(cue);
    expect(at).toBeGreaterThan(0);
    expect(result[at + 1]).toBe('yes, I am here.');
  });
});

describe('both repairs keep every word', () => {
  const words = (text: string) => text.split(/\s+/).filter((word) => word !== '');
  const line = fc.oneof(
    fc.constantFrom('', '', 'INT. HOUSE - DAY', 'BOB', 'MARY (V.O.)', 'BOB ^', '@McCLANE', '(beat)', '(quietly,', 'then)', 'CUT TO:'),
    fc.constantFrom('He walks to the door and', 'opens it slowly.', 'the wind picks up', 'Rain.', 'A CRASH', 'Well, I never'),
  );

  it('in any mix of screenplay and prose lines', () => {
    fc.assert(
      fc.property(fc.array(line, { maxLength: 60 }), (lines) => {
        const text = lines.join('\n');
        expect(words(undoubleSpace(text))).toEqual(words(text));
        expect(words(reflowHardWraps(text))).toEqual(words(text));
      }),
    );
  });
});
