import { describe, expect, it } from 'vitest';
import { blankExportPageHeaders, classifyPdfText, looksLikeExtractedLayout } from './pdfClassify';

type Row = readonly [number, string];
const A = 72; // action and headings
const D = 180; // dialogue
const P = 223; // parentheticals
const C = 266; // cues

function classify(rows: readonly Row[]): string {
  return classifyPdfText(rows.map((row) => row[1]).join('\n'), rows.map((row) => row[0]));
}

const lines = (...texts: string[]) => `${texts.join('\n')}\n`;

describe('classifyPdfText on PDF lines', () => {
  it('derives the threshold 125 from columns at 72, 180, 223 and 266 and classifies a page', () => {
    const page: Row[] = [
      [A, 'INT. HOUSE - DAY'],
      [A, 'Bob enters the room and looks'],
      [A, 'around for his keys.'],
      [C, 'BOB'],
      [D, 'Where did I put'],
      [127, 'them this time?'],
      [P, '(beat)'],
      [D, 'Mary?'],
      [C, 'MARY (V.O.)'],
      [D, 'Kitchen.'],
      [A, 'He goes.'],
      [C, 'MARY'],
      [D, 'Thanks.'],
      [C, 'BOB'],
      [D, 'Sure.'],
      [A, 'EXT. ROAD - NIGHT'],
      [A, 'Rain.'],
    ];
    // The line at 127 lies right of 125, so it continues the speech; with the
    // default threshold of 130 it would have ended it.
    expect(classify(page)).toBe(
      lines(
        'INT. HOUSE - DAY',
        '',
        'Bob enters the room and looks around for his keys.',
        '',
        'BOB',
        'Where did I put them this time?',
        '(beat)',
        'Mary?',
        '',
        'MARY (V.O.)',
        'Kitchen.',
        '',
        'He goes.',
        '',
        'MARY',
        'Thanks.',
        '',
        'BOB',
        'Sure.',
        '',
        'EXT. ROAD - NIGHT',
        '',
        'Rain.',
      ),
    );
  });

  it('ends a speech at the first line at x 130 or less when fewer than 10 lines are measured', () => {
    const rows: Row[] = [
      [C, 'BOB'],
      [D, 'Hi.'],
      [C, 'BOB'],
      [D, 'Yes.'],
      [131, 'still talking'],
      [128, 'He nods.'],
    ];
    expect(classify(rows)).toBe(lines('BOB', 'Hi.', '', 'BOB', 'Yes. still talking', '', 'He nods.'));
  });

  it('drops page numbers, (MORE) and CONTINUED lines and the (CONT\'D) of a cue', () => {
    const rows: Row[] = [
      [A, 'INT. HOUSE - DAY'],
      [C, 'JOHN'],
      [D, 'Hello'],
      [D, '(MORE)'],
      [540, '12.'],
      [A, 'CONTINUED: (3)'],
      [C, "JOHN (CONT'D)"],
      [D, 'there.'],
      [540, '13'],
      [A, 'continued'],
    ];
    expect(classify(rows)).toBe(lines('INT. HOUSE - DAY', '', 'JOHN', 'Hello', '', 'JOHN', 'there.'));
  });

  it("drops this program's own page header and its page number, also where a speech ran to the foot of the page", () => {
    const rows: Row[] = [
      [437, 'Rev. 1 \u2014 Dec 14, 2026 4:22 PM'],
      [566, '1.'],
      [A, 'INT. HOUSE - DAY'],
      [C, 'BOB'],
      [D, 'Are you there?'],
      [425, 'Rev. 12 \u2014 Jan 1, 2027 12:05 AM'],
      [566, '2.'],
      [A, 'Mary nods.'],
      [C, 'BOB'],
      [D, 'Good.'],
    ];
    // The header starts right of the dialogue column: kept, it would join BOB's dialogue.
    expect(classify(rows)).toBe(lines('INT. HOUSE - DAY', '', 'BOB', 'Are you there?', '', 'Mary nods.', '', 'BOB', 'Good.'));
  });

  it.each([
    ['a revision note in the action', 'Rev. 2 - a note on the wall.'],
    ['a header without its time', 'Rev. 1 \u2014 Dec 14, 2026'],
    ['a header with text after it', 'Rev. 1 \u2014 Dec 14, 2026 4:22 PM, he says.'],
  ])('keeps a line that only resembles the page header: %s', (_name, line) => {
    expect(classify([[A, 'Bob reads.'], [A, line]])).toBe(lines('Bob reads.', '', line));
  });

  it.each([
    ['with (CONTINUED) after it', 'INT. HOUSE - DAY', 'INT. HOUSE - DAY (CONTINUED)', 'INT. HOUSE - DAY'],
    ['with the same printed scene number', '12 INT. HOUSE - DAY 12', '12 INT. HOUSE - DAY 12', 'INT. HOUSE - DAY'],
  ])('writes a heading repeated at the top of the next page once: %s', (_name, first, repeat, written) => {
    const rows: Row[] = [
      [A, first],
      [A, 'Bob waits by the'],
      [540, '2.'],
      [A, repeat],
      [A, 'door for a while.'],
    ];
    expect(classify(rows)).toBe(lines(written, '', 'Bob waits by the door for a while.'));
  });

  it('keeps a heading printed again without a mark or a number as a scene of its own', () => {
    const rows: Row[] = [
      [A, 'INT. HOUSE - DAY'],
      [A, 'Bob waits.'],
      [A, 'EXT. ROAD - DAY'],
      [A, 'Rain.'],
      [A, 'INT. HOUSE - DAY'],
      [A, 'Mary waits.'],
      [A, 'INT. HOUSE - DAY'],
      [A, 'Bob leaves.'],
    ];
    expect(classify(rows)).toBe(
      lines('INT. HOUSE - DAY', '', 'Bob waits.', '', 'EXT. ROAD - DAY', '', 'Rain.', '', 'INT. HOUSE - DAY', '', 'Mary waits.', '', 'INT. HOUSE - DAY', '', 'Bob leaves.'),
    );
  });

  it('takes a name printed once at the cue place, with lines at the dialogue place below it, as a cue', () => {
    const rows: Row[] = [
      [A, 'INT. HOUSE - DAY'],
      [C, 'BOB'],
      [D, 'Hi.'],
      [C, 'STRANGER'],
      [D, 'Who lives'],
      [D, 'here?'],
      [C, 'BOB'],
      [P, '(beat)'],
      [D, 'Me.'],
      [A, 'They stare.'],
    ];
    expect(classify(rows)).toBe(
      lines('INT. HOUSE - DAY', '', 'BOB', 'Hi.', '', 'STRANGER', 'Who lives here?', '', 'BOB', '(beat)', 'Me.', '', 'They stare.'),
    );
  });

  it.each([
    ['a straight apostrophe', "(CONT'D)"],
    ['a typographic apostrophe', '(CONT\u2019D)'],
  ])("drops a (CONT'D) with %s only where the page continued a speech, and keeps the writer's own", (_name, mark) => {
    const rows: Row[] = [
      [A, 'INT. HOUSE - DAY'],
      [C, 'EVE'],
      [D, 'Hello'],
      [D, '(MORE)'],
      [540, '2.'],
      [C, `EVE ${mark}`],
      [D, 'there.'],
      [A, 'She sits.'],
      [C, `EVE ${mark}`],
      [D, 'Again.'],
    ];
    expect(classify(rows)).toBe(lines('INT. HOUSE - DAY', '', 'EVE', 'Hello', '', 'EVE', 'there.', '', 'She sits.', '', `EVE ${mark}`, 'Again.'));
  });

  it('keeps a heading whose printed number differs from the last one', () => {
    const rows: Row[] = [
      [A, '12 INT. HOUSE - DAY 12'],
      [A, 'Bob waits.'],
      [A, '13 INT. HOUSE - DAY 13'],
      [A, 'Mary waits.'],
    ];
    expect(classify(rows)).toBe(lines('INT. HOUSE - DAY', '', 'Bob waits.', '', 'INT. HOUSE - DAY', '', 'Mary waits.'));
  });

  it('leaves a name that is a cue only once, or never followed by speech, as action', () => {
    const rows: Row[] = [
      [C, 'SUDDENLY'],
      [A, 'The lights go out.'],
      [C, 'BANG'],
      [C, 'BANG'],
      [A, 'EXT. ROAD - NIGHT'],
    ];
    expect(classify(rows)).toBe(lines('SUDDENLY', '', 'The lights go out.', '', 'BANG', '', 'BANG', '', 'EXT. ROAD - NIGHT'));
  });

  it('never takes a name with a typographic apostrophe as a cue', () => {
    const rows: Row[] = [
      [C, 'O\u2019BRIEN'],
      [D, 'Hello.'],
      [C, 'O\u2019BRIEN'],
      [D, 'Bye.'],
    ];
    expect(classify(rows)).toBe(lines('O\u2019BRIEN', '', 'Hello.', '', 'O\u2019BRIEN', '', 'Bye.'));
  });

  it('forces a heading-shaped line right of the margin into action, and joins it to a speech', () => {
    const rows: Row[] = [
      [A, 'INT. HOUSE - DAY'],
      [A, 'Bob reads a sign.'],
      [D, 'INT. KITCHEN - DAY'],
      [C, 'BOB'],
      [D, 'It says'],
      [D, 'INT. KITCHEN - DAY'],
      [C, 'BOB'],
      [D, 'Odd.'],
      [A, 'He waits.'],
      [A, 'And waits.'],
      [C, 'BOB'],
      [D, 'More words.'],
      [A, 'He leaves.'],
      [A, 'EXT. ROAD - NIGHT'],
    ];
    expect(classify(rows)).toBe(
      lines(
        'INT. HOUSE - DAY',
        '',
        'Bob reads a sign.',
        '',
        '!INT. KITCHEN - DAY',
        '',
        'BOB',
        'It says INT. KITCHEN - DAY',
        '',
        'BOB',
        'Odd.',
        '',
        'He waits.',
        '',
        'And waits.',
        '',
        'BOB',
        'More words.',
        '',
        'He leaves.',
        '',
        'EXT. ROAD - NIGHT',
      ),
    );
  });
});

describe('classifyPdfText on plain text', () => {
  const cue = ' '.repeat(22);
  const speech = ' '.repeat(10);

  it('reads indented plain text by its columns, ending a speech at the margin', () => {
    const text = [
      'INT. HOUSE - DAY',
      '',
      'Bob enters.',
      '',
      `${cue}BOB`,
      `${speech}Where are my keys?`,
      `${speech}And my hat?`,
      'Mary shrugs.',
      `\t\t\t  MARY`,
      `${speech}No idea.`,
      '',
      `${cue}BOB`,
      `${speech}Fine.`,
      'He leaves.',
      `${cue}MARY`,
      `${speech}Bye.`,
      'EXT. ROAD - NIGHT',
    ].join('\n');
    // The blank line after the heading adds to the one written with it.
    expect(classifyPdfText(text)).toBe(
      lines(
        'INT. HOUSE - DAY',
        '',
        '',
        'Bob enters.',
        '',
        'BOB',
        'Where are my keys? And my hat?',
        '',
        'Mary shrugs.',
        '',
        'MARY',
        'No idea.',
        '',
        'BOB',
        'Fine.',
        '',
        'He leaves.',
        '',
        'MARY',
        'Bye.',
        '',
        'EXT. ROAD - NIGHT',
      ),
    );
  });

  it('without any positions ends a speech at a line longer than 45 once the typical line is that long', () => {
    const long = 'Bob walks over to the window and looks out at the long road.';
    const text = ['INT. HOUSE - DAY', 'BOB', 'Hello.', 'Are you there?', long, 'BOB', 'Bye.', 'EXT. ROAD - NIGHT'].join('\n');
    expect(classifyPdfText(text)).toBe(
      lines('INT. HOUSE - DAY', '', 'BOB', 'Hello. Are you there?', '', long, '', 'BOB', 'Bye.', '', 'EXT. ROAD - NIGHT'),
    );
  });
});

describe('looksLikeExtractedLayout', () => {
  it.each([
    ['extracted lines with cues right after other lines', 'INT. HOUSE - DAY\nBob sits.\nBOB\nHi.\nMARY\nHello.\nEXT. ROAD - NIGHT\n', true],
    ['Fountain with blank lines before its cues', 'INT. HOUSE - DAY\n\nBob sits.\n\nBOB\nHi.\n\nMARY\nHello.\n\nEXT. ROAD - NIGHT\n', false],
    ['a single heading', 'INT. HOUSE - DAY\nBOB\nHi.\nMARY\nHello.\n', false],
    ['headings without cues', 'INT. HOUSE - DAY\nBob sits.\nEXT. ROAD - NIGHT\nRain.\nCUT TO:\nTHE END\n', false],
  ])('%s: %s', (_name, text, expected) => {
    expect(looksLikeExtractedLayout(text)).toBe(expected);
  });
});

describe('blankExportPageHeaders', () => {
  it('blanks the page header and the page number printed after it, and nothing else', () => {
    const input = ['THE LAST LIGHT', '2024', 'Rev. 1 \u2014 Dec 14, 2026 4:22 PM', '1.', 'INT. HOUSE - DAY', '3.'];
    expect(blankExportPageHeaders(input)).toEqual(['THE LAST LIGHT', '2024', '', '', 'INT. HOUSE - DAY', '3.']);
  });
});
