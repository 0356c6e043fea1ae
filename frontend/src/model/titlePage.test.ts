import { describe, expect, it } from 'vitest';
import {
  TitlePage,
  formatTitlePage,
  parseTitleLine,
  parseTitlePage,
  scriptBody,
  withTitlePage,
} from './titlePage';

const fieldsOf = (page: TitlePage) => page.fields.map((f) => [f.key, f.value]);

describe('parseTitleLine', () => {
  it.each([
    ['Title: Night Run', { key: 'Title', value: 'Night Run' }],
    ['Draft date : June 1', { key: 'Draft date', value: 'June 1' }],
    ['  Contact:', { key: 'Contact', value: '' }],
    ['Title:\tTabbed', { key: 'Title', value: 'Tabbed' }],
    ['Title:  two spaces', { key: 'Title', value: ' two spaces' }],
    ['Title: x\r', { key: 'Title', value: 'x' }],
    ['Rev 2: blue', { key: 'Rev 2', value: 'blue' }],
  ])('%j is a title line', (line, expected) => {
    expect(parseTitleLine(line)).toEqual(expected);
  });

  it.each([
    ['a period in the would-be key', 'INT. HOUSE: NIGHT'],
    ['no colon', 'Title Night Run'],
    ['key starting with a digit', '2nd: draft'],
    ['non-ASCII key', 'Título: X'],
    ['carriage return inside', 'Title: a\rb'],
    ['line separator inside', 'Title: a\u2028b'],
    ['paragraph separator inside', 'Title: a\u2029b'],
    ['two carriage returns at the end', 'Title: x\r\r'],
  ])('%s is no title line', (_name, line) => {
    expect(parseTitleLine(line)).toBeUndefined();
  });
});

describe('parseTitlePage', () => {
  it.each([
    ['two fields, then the body', 'Title: X\nNotes: y\n\nINT. HOUSE', [['Title', 'X'], ['Notes', 'y']], 3],
    ['no known key: the whole text is body', 'Foo: bar\n\nINT. HOUSE', [], 0],
    ['first line not a title line', 'INT. HOUSE\nTitle: X', [], 0],
    ['block without a blank line runs to the end', 'Title: X\nAuthor: Y', [['Title', 'X'], ['Author', 'Y']], 2],
    ['a known key later in the block makes it a page', 'Foo: bar\nAuthor: Y\n\nbody', [['Foo', 'bar'], ['Author', 'Y']], 3],
    ['a whitespace-only line ends the block', 'Title: X\n \t\nbody', [['Title', 'X']], 2],
    [
      'continuation lines, trimmed, one per value line',
      'Contact:\n   Jane Doe\n   (555) 123-4567\n\nbody',
      [['Contact', 'Jane Doe\n(555) 123-4567']],
      4,
    ],
    ['a title-line value continued', 'Title: The\n  Long Night\n\nbody', [['Title', 'The\nLong Night']], 3],
    ['an indented line that reads as key and value continues the value', 'Contact:\n   Jane\n\tPhone: 555-0100\n\nb', [['Contact', 'Jane\nPhone: 555-0100']], 4],
    ['an unindented one opens a new field', 'Contact:\n   Jane\nPhone: 555\n\nb', [['Contact', 'Jane'], ['Phone', '555']], 4],
    ['keys and values trimmed', 'Title :  X  \n\nb', [['Title', 'X']], 2],
  ])('%s', (_name, text, fields, bodyStartLine) => {
    const parsed = parseTitlePage(text);
    expect(fieldsOf(parsed.page)).toEqual(fields);
    expect(parsed.bodyStartLine).toBe(bodyStartLine);
  });

  it('scriptBody takes the lines after the block, or the whole text without one', () => {
    expect(scriptBody('Title: X\nNotes: y\n\nINT. HOUSE\n\nBOB')).toBe('INT. HOUSE\n\nBOB');
    expect(scriptBody('Foo: bar\n\nINT. HOUSE')).toBe('Foo: bar\n\nINT. HOUSE');
    expect(scriptBody('Title: X\nAuthor: Y')).toBe('');
    expect(scriptBody('Title: X\n')).toBe('');
  });
});

describe('formatTitlePage and withTitlePage', () => {
  it('writes single-line values inline and multi-line values indented, and reads them back', () => {
    const page = new TitlePage([
      { key: 'Title', value: 'Night Run' },
      { key: 'Contact', value: 'Jane Doe\n(555) 123-4567' },
      { key: 'Notes', value: '' },
    ]);
    const block = formatTitlePage(page);
    expect(block).toBe('Title: Night Run\nContact:\n   Jane Doe\n   (555) 123-4567\nNotes: ');
    expect(fieldsOf(parseTitlePage(`${block}\n\nbody`).page)).toEqual(fieldsOf(page));
  });

  it('leaves out empty value lines, which would end the block, and splits at every line break', () => {
    const page = new TitlePage([
      { key: 'Contact', value: 'Jane\n\n  \nDoe' },
      { key: 'Notes', value: 'a\u2028b\r\nc' },
      { key: 'Title', value: 'X' },
    ]);
    const text = withTitlePage('INT. HOUSE', page);
    expect(text).toBe('Contact:\n   Jane\n   Doe\nNotes:\n   a\n   b\n   c\nTitle: X\n\nINT. HOUSE');
    expect(fieldsOf(parseTitlePage(text).page)).toEqual([
      ['Contact', 'Jane\nDoe'],
      ['Notes', 'a\nb\nc'],
      ['Title', 'X'],
    ]);
    expect(scriptBody(text)).toBe('INT. HOUSE');
  });

  it.each([
    ['empty page: the body alone', 'INT. HOUSE', new TitlePage(), 'INT. HOUSE'],
    ['empty page over a text with a page: its body', 'Title: A\n\nINT. HOUSE', new TitlePage(), 'INT. HOUSE'],
    ['a page and an empty body: the block and one line break', '', TitlePage.from([['Title', 'A']]), 'Title: A\n'],
    ['a page and a blank body', ' \n\t', TitlePage.from([['Title', 'A']]), 'Title: A\n'],
    ['a page replaces the old one', 'Title: A\n\nBODY', TitlePage.from([['Title', 'B']]), 'Title: B\n\nBODY'],
  ])('%s', (_name, text, page, expected) => {
    expect(withTitlePage(text, page)).toBe(expected);
  });
});

describe('TitlePage', () => {
  it('reads values by key ignoring case, the first field in order winning', () => {
    const page = new TitlePage([
      { key: 'Authors', value: 'A' },
      { key: 'Author', value: 'B' },
      { key: 'DATE', value: 'June' },
      { key: 'TITLE', value: 'T' },
    ]);
    expect(page.author).toBe('A');
    expect(page.draftDate).toBe('June');
    expect(page.title).toBe('T');
    expect(page.contact).toBeUndefined();
    expect(page.value('nothing', 'title')).toBe('T');
  });

  it('setting keeps the key spelling and place, removes on a blank value and leaves the receiver alone', () => {
    const page = new TitlePage([
      { key: 'TITLE', value: 'Old' },
      { key: 'Draft date', value: 'June' },
    ]);
    const renamed = page.setting('title', 'New');
    expect(fieldsOf(renamed)).toEqual([['TITLE', 'New'], ['Draft date', 'June']]);
    expect(fieldsOf(page.setting('Draft date', '  '))).toEqual([['TITLE', 'Old']]);
    expect(fieldsOf(page.setting('Contact', ' me '))).toEqual([['TITLE', 'Old'], ['Draft date', 'June'], ['Contact', ' me ']]);
    expect(fieldsOf(page.setting('Contact', ''))).toEqual(fieldsOf(page));
    expect(fieldsOf(page)).toEqual([['TITLE', 'Old'], ['Draft date', 'June']]);
  });

  it('from drops blank values and keeps keys and values unchanged', () => {
    expect(fieldsOf(TitlePage.from([['Title', ' X '], ['Credit', ' '], ['author', 'Y']]))).toEqual([
      ['Title', ' X '],
      ['author', 'Y'],
    ]);
    expect(TitlePage.from([]).isEmpty).toBe(true);
  });

  it('cannot be changed through its fields', () => {
    const fields = [{ key: 'Title', value: 'X' }];
    const page = new TitlePage(fields);
    fields[0].value = 'changed';
    expect(page.title).toBe('X');
    expect(() => (page.fields as TitlePageFieldArray).push({ key: 'a', value: 'b' })).toThrow();
  });
});

type TitlePageFieldArray = { key: string; value: string }[];
