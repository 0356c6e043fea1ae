import { describe, expect, it } from 'vitest';
import { escapeFdxText, writeFdx } from './fdxExport';

const head = [
  '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
  '<FinalDraft DocumentType="Script" Template="No" Version="1">',
  '  <Content>',
];
const para = (type: string, text: string, indent = '    ') => `${indent}<Paragraph Type="${type}"><Text>${text}</Text></Paragraph>`;
const doc = (...lines: string[]) => [...lines, ''].join('\n');

describe('writeFdx', () => {
  it.each([
    ['an empty script gives one empty scene heading and no title page', '', [para('Scene Heading', '')]],
    [
      'each element kind gets its paragraph type',
      'INT. HOUSE - DAY\n\nRain.\n\nBOB\n(quietly)\nHello.\n\nCUT TO:',
      [
        para('Scene Heading', 'INT. HOUSE - DAY'),
        para('Action', 'Rain.'),
        para('Character', 'BOB'),
        para('Parenthetical', '(quietly)'),
        para('Dialogue', 'Hello.'),
        para('Transition', 'CUT TO:'),
      ],
    ],
    ['a dual cue with no speech before it keeps its mark', 'Rain.\n\nJOHN ^\nHi.', [para('Action', 'Rain.'), para('Character', 'JOHN ^'), para('Dialogue', 'Hi.')]],
    [
      'a speech and the dual speech after it stand in one dual-dialogue block, the mark dropped',
      'Rain.\n\nANN\nHi.\n\nJOHN ^\n(low)\nHi.',
      [
        para('Action', 'Rain.'),
        '    <Paragraph>',
        '      <DualDialogue>',
        para('Character', 'ANN', '        '),
        para('Dialogue', 'Hi.', '        '),
        para('Character', 'JOHN', '        '),
        para('Parenthetical', '(low)', '        '),
        para('Dialogue', 'Hi.', '        '),
        '      </DualDialogue>',
        '    </Paragraph>',
      ],
    ],
    [
      'ampersand, apostrophe and double quote are escaped; a typographic apostrophe is not',
      'Rain.\n\nBOB\nTom & Jerry\'s "hat" <b> it\u2019s',
      [para('Action', 'Rain.'), para('Character', 'BOB'), para('Dialogue', 'Tom &amp; Jerry&apos;s &quot;hat&quot; &lt;b&gt; it\u2019s')],
    ],
    [
      'a column section is flattened into the left speech and then the right one',
      'Rain.\n\n/* COLUMNS */\n\nBOB\nLeft.\n\n/* COLUMN */\n\nALICE\nRight.\n\n/* END COLUMNS */',
      [
        para('Action', 'Rain.'),
        para('Character', 'BOB'),
        para('Dialogue', 'Left.'),
        para('Character', 'ALICE'),
        para('Dialogue', 'Right.'),
      ],
    ],
  ])('%s', (_name, text, paragraphs) => {
    expect(writeFdx(text)).toBe(doc(...head, ...paragraphs, '  </Content>', '</FinalDraft>'));
  });

  it('lays the title page out as title pages are, one typed paragraph a line, after the body', () => {
    const line = (alignment: string, type: string | undefined, text: string) =>
      `      <Paragraph Alignment="${alignment}"${type ? ` Type="${type}"` : ''}><Text>${text}</Text></Paragraph>`;
    const space = (count: number) => Array.from({ length: count }, () => line('Center', undefined, ''));
    expect(writeFdx('Title: A\nContact: Ann\n   555 0100\nAuthor: B & C\nDraft date: May 1\n\nRain.')).toBe(
      doc(
        ...head,
        para('Action', 'Rain.'),
        '  </Content>',
        '  <TitlePage>',
        '    <Content>',
        ...space(16),
        line('Center', 'Title', 'A'),
        ...space(1),
        line('Center', 'Author', 'B &amp; C'),
        ...space(12),
        line('Left', 'Contact', 'Ann'),
        line('Left', 'Contact', '555 0100'),
        line('Right', 'Draft date', 'May 1'),
        '    </Content>',
        '  </TitlePage>',
        '</FinalDraft>',
      ),
    );
  });
});

describe('escapeFdxText', () => {
  it.each([
    ['line breaks and tabs stay', 'a\nb\tc\r', 'a\nb\tc\r'],
    ['control characters are dropped', 'a\u0000b\u0007c\u001fd', 'abcd'],
    ['lone surrogates are dropped and pairs kept', 'x\ud800y\udc00z 🎬', 'xyz 🎬'],
    ['the two non-characters U+FFFE and U+FFFF are dropped', 'a\ufffeb\uffff', 'ab'],
  ])('%s', (_name, text, escaped) => {
    expect(escapeFdxText(text)).toBe(escaped);
  });

});
