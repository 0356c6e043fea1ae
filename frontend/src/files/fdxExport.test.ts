import { describe, expect, it } from 'vitest';
import { escapeFdxText, writeFdx } from './fdxExport';

const head = [
  '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
  '<FinalDraft DocumentType="Script" Template="No" Version="1">',
  '  <Content>',
];
const para = (type: string, text: string, indent = '    ') => `${indent}<Paragraph Type="${type}"><Text>${text}</Text></Paragraph>`;
const doc = (...lines: string[]) => [...lines, ''].join('\n');
/** A dual-dialogue block of [type, text] paragraphs. */
const dual = (...paragraphs: [string, string][]) => [
  '    <Paragraph>',
  '      <DualDialogue>',
  ...paragraphs.map(([type, text]) => para(type, text, '        ')),
  '      </DualDialogue>',
  '    </Paragraph>',
];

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
    ['a dual cue with no speech before it loses its mark, which prints nothing', 'Rain.\n\nJOHN ^\nHi.', [para('Action', 'Rain.'), para('Character', 'JOHN'), para('Dialogue', 'Hi.')]],
    [
      'a speech and the dual speech after it stand in one dual-dialogue block, the mark dropped',
      'Rain.\n\nANN\nHi.\n\nJOHN ^\n(low)\nHi.',
      [
        para('Action', 'Rain.'),
        ...dual(['Character', 'ANN'], ['Dialogue', 'Hi.'], ['Character', 'JOHN'], ['Parenthetical', '(low)'], ['Dialogue', 'Hi.']),
      ],
    ],
    [
      'ampersand, apostrophe and double quote are escaped; a typographic apostrophe is not',
      'Rain.\n\nBOB\nTom & Jerry\'s "hat" <b> it\u2019s',
      [para('Action', 'Rain.'), para('Character', 'BOB'), para('Dialogue', 'Tom &amp; Jerry&apos;s &quot;hat&quot; &lt;b&gt; it\u2019s')],
    ],
    [
      'a column section of two speeches is a dual-dialogue block',
      'Rain.\n\n/* COLUMNS */\n\nBOB\nLeft.\n\n/* COLUMN */\n\nALICE\nRight.\n\n/* END COLUMNS */',
      [
        para('Action', 'Rain.'),
        ...dual(['Character', 'BOB'], ['Dialogue', 'Left.'], ['Character', 'ALICE'], ['Dialogue', 'Right.']),
      ],
    ],
    [
      'a column section with an action on a side is flattened into its elements',
      'Rain.\n\n/* COLUMNS */\n\nA door.\n\n/* COLUMN */\n\nALICE\nRight.\n\n/* END COLUMNS */',
      [para('Action', 'Rain.'), para('Action', 'A door.'), para('Character', 'ALICE'), para('Dialogue', 'Right.')],
    ],
    [
      'what never prints is left out, and a page break starts the next paragraph on a new page',
      'Rain.\n\n# Act\n\n= Synopsis.\n\n[[A note.]]\n\n/*\n\nINT. GONE - DAY\n\n*/\n\nHe waits. [[hm]]\n\n===\n\nINT. HOUSE - DAY',
      [para('Action', 'Rain.'), para('Action', 'He waits.'), '    <Paragraph Type="Scene Heading" StartsNewPage="Yes"><Text>INT. HOUSE - DAY</Text></Paragraph>'],
    ],
    [
      "a heading's written scene number is its paragraph's Number, its mark left out of the text; counted numbers are not written",
      'INT. HOUSE - DAY #12#\n\nRain.\n\nEXT. YARD #I-1-A#\n\nEXT. ROAD\n\n.FLASHBACK # 1A #',
      [
        '    <Paragraph Type="Scene Heading" Number="12"><Text>INT. HOUSE - DAY</Text></Paragraph>',
        para('Action', 'Rain.'),
        '    <Paragraph Type="Scene Heading" Number="I-1-A"><Text>EXT. YARD</Text></Paragraph>',
        para('Scene Heading', 'EXT. ROAD'),
        '    <Paragraph Type="Scene Heading" Number="1A"><Text>FLASHBACK</Text></Paragraph>',
      ],
    ],
    [
      'emphasis as runs of its style, centred text centred, lyrics in italics, an escaped star as a star',
      'x\n\n**FADE IN:** He *runs* _fast_ ***now***.\n\n> THE END <\n\nBOB\n~La la.\n\nA \\*star\\*.',
      [
        para('Action', 'x'),
        '    <Paragraph Type="Action"><Text Style="Bold">FADE IN:</Text><Text> He </Text><Text Style="Italic">runs</Text><Text> </Text>' +
          '<Text Style="Underline">fast</Text><Text> </Text><Text Style="Bold+Italic">now</Text><Text>.</Text></Paragraph>',
        '    <Paragraph Type="Action" Alignment="Center"><Text>THE END</Text></Paragraph>',
        para('Character', 'BOB'),
        '    <Paragraph Type="Dialogue"><Text Style="Italic">La la.</Text></Paragraph>',
        para('Action', 'A *star*.'),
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
