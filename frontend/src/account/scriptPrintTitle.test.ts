import { describe, expect, it } from 'vitest';
import { fileBaseFromTitle, scriptPrintTitle } from './scriptPrintTitle';

describe('scriptPrintTitle', () => {
  it.each([
    ['no title line', 'INT. HOUSE - DAY\n\nRain.\n', 'Screenplay'],
    ['a title with a value, trimmed', 'Title:   Big Fish  \nAuthor: Me\n\nINT. HOUSE - DAY\n', 'Big Fish'],
    ['any case of the key', 'TITLE: Loud\n', 'Loud'],
    ['a space before the colon does not count', 'Title : Nope\n\nFADE IN:\n', 'Screenplay'],
    ['a key indented does not count', '  Title: Nope\n', 'Screenplay'],
    ['the value on the next non-blank line', 'Title:\n\n   Under It\nCredit: by\n', 'Under It'],
    ['CR LF line ends', 'Title:\r\n   Windows Title\r\n', 'Windows Title'],
    ['an empty title at the end', 'Author: A\nTitle:   ', 'Screenplay'],
    ['the first title line wins', 'Title: One\nTitle: Two\n', 'One'],
    ['a title line later in the text', 'Author: A\n\nTitle: Late\n', 'Late'],
  ])('%s', (_name, text, title) => {
    expect(scriptPrintTitle(text)).toBe(title);
  });
});

describe('fileBaseFromTitle', () => {
  it.each([
    ['a plain title', 'Big Fish', 'Big Fish'],
    ['path separators of both kinds', '../../etc/passwd', '....etcpasswd'],
    ['a Windows path', 'C:\\Users\\x\\evil', 'C:Usersxevil'],
    ['control characters', 'Bell\u0007 and\u001b[31m tab\tand DEL\u007f NEL\u0085', 'Bell and[31m taband DEL NEL'],
    ['nothing left', '/\\\u0001', 'Screenplay'],
    ['letters of any script kept', 'Ночь — été', 'Ночь — été'],
  ])('%s', (_name, title, base) => {
    expect(fileBaseFromTitle(title)).toBe(base);
  });

  it('makes every print title a name without separators or control characters', () => {
    const title = scriptPrintTitle('Title: a/b\\c\u0000d\n');
    expect(fileBaseFromTitle(title)).toBe('abcd');
  });
});
