import { describe, expect, it } from 'vitest';
import { detectTitlePage } from './titlePageDetect';

const opening = ['FADE IN:', '', 'INT. HOUSE - DAY', '', 'Bob sits.'];

describe('detectTitlePage', () => {
  it.each([
    [
      'title, bare credit, author, revision and date before FADE IN',
      ['THE LAST LIGHT', '', 'written by', '', 'Jane Doe', '', 'Second Draft', 'March 2, 2024', '', ...opening],
      [
        ['Title', 'THE LAST LIGHT'],
        ['Credit', 'written by'],
        ['Author', 'Jane Doe'],
        ['Draft date', 'March 2, 2024'],
        ['Revision', 'Second Draft'],
      ],
      9,
    ],
    [
      'a by-line with names and an & line after it',
      ['NIGHT RUN', 'Screenplay by Ann Lee', '& Bo Park', ...opening],
      [
        ['Title', 'NIGHT RUN'],
        ['Credit', 'Screenplay by'],
        ['Author', 'Ann Lee & Bo Park'],
      ],
      3,
    ],
    [
      'a revision line with a date, and a second revision line',
      ['NIGHT RUN', 'by Ann Lee', 'Revised draft 3/4/24', 'Polish', ...opening],
      [
        ['Title', 'NIGHT RUN'],
        ['Credit', 'by'],
        ['Author', 'Ann Lee'],
        ['Draft date', '3/4/24'],
        ['Revision', 'Revised draft'],
        ['Notes', 'Polish'],
      ],
      4,
    ],
    [
      'unsorted lines become notes before a contact line and contact lines after it',
      ['NIGHT RUN', 'by Ann Lee', 'Thanks to all', 'ann@example.com', 'Los Angeles', ...opening],
      [
        ['Title', 'NIGHT RUN'],
        ['Credit', 'by'],
        ['Author', 'Ann Lee'],
        ['Contact', 'ann@example.com\nLos Angeles'],
        ['Notes', 'Thanks to all'],
      ],
      5,
    ],
    [
      'a source running over two lines, copyright and a phone number',
      ['**"NIGHT RUN"**', 'by Ann Lee', 'Based on the novel by', 'Carl Ode', '© 2024 Ann Lee', '(555) 123-4567', ...opening],
      [
        ['Title', 'NIGHT RUN'],
        ['Credit', 'by'],
        ['Author', 'Ann Lee'],
        ['Source', 'Based on the novel by\nCarl Ode'],
        ['Contact', '(555) 123-4567'],
        ['Copyright', '© 2024 Ann Lee'],
      ],
      6,
    ],
    [
      'a strong scene heading ends the title page when there is no opening line',
      ['TITLE', 'by Ann Lee', 'INT. HOUSE - DAY', 'Bob sits.'],
      [
        ['Title', 'TITLE'],
        ['Credit', 'by'],
        ['Author', 'Ann Lee'],
      ],
      2,
    ],
  ])('%s', (_name, lines, pairs, bodyStart) => {
    expect(detectTitlePage(lines)).toEqual({ pairs, bodyStart });
  });

  it('without a by-line takes the lines up to the information title, side lines excepted', () => {
    const lines = ['A NOVEL IDEA', 'NIGHT RUN', 'First Draft', 'Jane Doe', ...opening];
    expect(detectTitlePage(lines, { title: 'Night Run', author: 'J. Doe' })).toEqual({
      pairs: [
        ['Title', 'A NOVEL IDEA\nNIGHT RUN'],
        ['Author', 'J. Doe'],
        ['Revision', 'First Draft'],
        ['Notes', 'Jane Doe'],
      ],
      bodyStart: 4,
    });
  });

  it.each([
    ['the first line is the first scene', ['INT. HOUSE - DAY', 'Bob sits.']],
    ['there is no opening or strong heading', ['NIGHT RUN', 'by Ann Lee', 'Bob sits.']],
    ['the opening lies past the first 120 non-blank lines', ['NIGHT RUN', 'by Ann Lee', ...Array(120).fill('Bob sits.'), 'FADE IN:']],
    ['more than 30 lines stand before the first scene', ['NIGHT RUN', 'by Ann Lee', ...Array(29).fill('x'), 'FADE IN:']],
    ['a line before the first scene is longer than 80', ['NIGHT RUN', 'by Ann Lee', 'x'.repeat(81), 'FADE IN:']],
    ['there is neither a by-line nor the information title', ['NIGHT RUN', 'Ann Lee', 'FADE IN:']],
  ])('answers the information pairs alone when %s', (_name, lines) => {
    expect(detectTitlePage(lines)).toEqual({ pairs: [], bodyStart: 0 });
    expect(detectTitlePage(lines, { title: 'Elsewhere', author: 'Ann Lee' })).toEqual({
      pairs: [
        ['Title', 'Elsewhere'],
        ['Author', 'Ann Lee'],
      ],
      bodyStart: 0,
    });
  });

  it.each(['Microsoft Word - Draft1.docx', 'Untitled', 'Document3', 'script12', 'night.fdx', '2024-01-05', '   ', 'x'.repeat(121)])(
    'ignores the information title %j',
    (title) => {
      expect(detectTitlePage(['INT. HOUSE - DAY'], { title, author: 'Ann Lee' })).toEqual({
        pairs: [['Author', 'Ann Lee']],
        bodyStart: 0,
      });
    },
  );
});
