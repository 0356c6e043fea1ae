import { columnRegions, isColumnMarker } from '../model/columns';
import { isDualCueText } from '../model/dualCues';
import { bold, italic, underline } from '../model/markup';
import { writtenSceneNumber } from '../model/sceneNumbers';
import type { ElementKind, ScriptElement } from '../model/elements';
import { trimWhitespace } from '../model/whitespace';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody, type TitlePage } from '../model/titlePage';
import { printedScript, printMark } from './printedScript';

/** The FDX paragraph type of each element kind. */
export const fdxParagraphTypes: Readonly<Record<ElementKind, string>> = Object.freeze({
  'scene-heading': 'Scene Heading',
  action: 'Action',
  character: 'Character',
  dialogue: 'Dialogue',
  parenthetical: 'Parenthetical',
  transition: 'Transition',
});

const entities: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&apos;',
};

/**
 * Characters that no XML 1.0 document may hold: controls other than tab,
 * line feed and carriage return, lone surrogates, U+FFFE and U+FFFF.
 */
const notXml = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
// Any character `notXml` can take, paired surrogates among them: the web view runs a pattern with a
// look-behind without its compiler, so a text holding none of them skips it.
const mayHoldNotXml = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF\uD800-\uDFFF]/;

/**
 * A text as XML character data: the five markup characters as entities,
 * characters that would make the document not well-formed dropped, and
 * everything else, line breaks included, unchanged.
 */
export function escapeFdxText(text: string): string {
  const kept = mayHoldNotXml.test(text) ? text.replace(notXml, '') : text;
  return kept.replace(/[&<>"']/g, (ch) => entities[ch]);
}

/** One paragraph to write: its type, its text in styled runs, how it is placed, and a heading's written scene number. */
interface FdxParagraph {
  readonly kind: ElementKind;
  readonly runs: readonly { text: string; style: number }[];
  readonly centred: boolean;
  readonly newPage: boolean;
  readonly number?: string;
}

const styleNames: readonly [number, string][] = [
  [bold, 'Bold'],
  [italic, 'Italic'],
  [underline, 'Underline'],
];

function paragraphXml(indent: string, paragraph: FdxParagraph): string {
  const attributes =
    `Type="${escapeFdxText(fdxParagraphTypes[paragraph.kind])}"` +
    (paragraph.number !== undefined ? ` Number="${escapeFdxText(paragraph.number)}"` : '') +
    (paragraph.centred ? ' Alignment="Center"' : '') +
    (paragraph.newPage ? ' StartsNewPage="Yes"' : '');
  const runs = paragraph.runs.length > 0 ? paragraph.runs : [{ text: '', style: 0 }];
  const texts = runs.map(({ text, style }) => {
    const names = styleNames.filter(([bit]) => style & bit).map(([, name]) => name);
    return `<Text${names.length > 0 ? ` Style="${names.join('+')}"` : ''}>${escapeFdxText(text)}</Text>`;
  });
  return `${indent}<Paragraph ${attributes}>${texts.join('')}</Paragraph>\n`;
}

/** The text of a printed element in runs of one style, its marks left out. */
function styledRuns(text: string, styles: Uint8Array): { text: string; style: number }[] {
  const runs: { text: string; style: number }[] = [];
  // The kept characters since `from` go to the last run in one piece.
  let from = 0;
  const keep = (to: number) => {
    if (to > from) runs[runs.length - 1].text += text.slice(from, to);
  };
  for (let u = 0; u < text.length; u++) {
    const style = styles[u] ?? 0;
    if (style & printMark) {
      keep(u);
      from = u + 1;
    } else if (runs.length === 0 || runs[runs.length - 1].style !== style) {
      keep(u);
      runs.push({ text: '', style });
      from = u;
    }
  }
  keep(text.length);
  // What stood between a mark and the text ("> THE END <") is no part of the text.
  if (runs.length > 0) {
    runs[0].text = runs[0].text.trimStart();
    runs[runs.length - 1].text = runs[runs.length - 1].text.trimEnd();
  }
  return runs.filter((run) => run.text !== '');
}

const inSpeech = (kind: ElementKind) => kind === 'dialogue' || kind === 'parenthetical';

/** True when the elements are one or more whole speeches: each cue followed by its lines only. */
function isSpeeches(elements: readonly ScriptElement[]): boolean {
  return elements.length > 0 && elements[0].kind === 'character' && elements.every((e) => e.kind === 'character' || inSpeech(e.kind));
}

/**
 * The body in blocks of paragraphs: a column section whose two sides are
 * speeches is one dual-dialogue block, and a speech whose cue is marked "^"
 * right after such a block or after a speech joins it; any other section is
 * written as its elements in order; every other element stands alone. What
 * never prints is left out; a page break makes the next paragraph start a
 * new page.
 */
function bodyBlocks(elements: readonly ScriptElement[]): { dual: boolean; paragraphs: FdxParagraph[] }[] {
  const printed = printedScript(elements);
  const list = printed.elements;
  const sections = new Map(columnRegions(list).map((region) => [region.startIndex, region]));
  const blocks: { dual: boolean; paragraphs: FdxParagraph[] }[] = [];
  let lastSpeech: { dual: boolean; paragraphs: FdxParagraph[] } | undefined;
  let newPage = false;
  const paragraphOf = (i: number): FdxParagraph => {
    const element = list[i];
    const runs = styledRuns(element.text, printed.styles[i]);
    const number = element.kind === 'scene-heading' ? writtenSceneNumber(element.text) : undefined;
    const paragraph = { kind: element.kind, runs, centred: printed.constructs[i] === 'centred', newPage, number };
    newPage = false;
    return paragraph;
  };
  for (let i = 0; i < list.length; ) {
    const element = list[i];
    const region = sections.get(i);
    if (region) {
      const left = list.slice(region.startIndex + 1, region.sepIndex);
      const right = list.slice(region.sepIndex + 1, Math.min(region.endIndex, list.length));
      const end = Math.min(region.endIndex + 1, list.length);
      if (isSpeeches(left) && isSpeeches(right)) {
        const paragraphs: FdxParagraph[] = [];
        for (let k = region.startIndex + 1; k < end; k++) if (!isColumnMarker(list[k].text)) paragraphs.push(paragraphOf(k));
        lastSpeech = { dual: true, paragraphs };
        blocks.push(lastSpeech);
        i = end;
        continue;
      }
    }
    if (isColumnMarker(element.text) || printed.constructs[i] === 'page-break') {
      if (printed.constructs[i] === 'page-break') {
        newPage = true;
        // A speech on the next page cannot stand beside one on this page.
        lastSpeech = undefined;
      }
      i++;
      continue;
    }
    if (element.kind !== 'character') {
      blocks.push({ dual: false, paragraphs: [paragraphOf(i)] });
      lastSpeech = undefined;
      i++;
      continue;
    }
    let end = i + 1;
    while (end < list.length && inSpeech(list[end].kind)) end++;
    const dualCue = isDualCueText(elements[printed.source[i]].text);
    if (dualCue && lastSpeech) {
      lastSpeech.dual = true;
      for (let k = i; k < end; k++) lastSpeech.paragraphs.push(paragraphOf(k));
    } else {
      lastSpeech = { dual: false, paragraphs: [] };
      for (let k = i; k < end; k++) lastSpeech.paragraphs.push(paragraphOf(k));
      blocks.push(lastSpeech);
    }
    i = end;
  }
  return blocks;
}

/** Where each title-page field stands on the page: the centred block, the bottom left, or the bottom right. */
const titleAlignment = (key: string): 'Center' | 'Left' | 'Right' => {
  const lower = key.toLowerCase();
  if (['title', 'credit', 'author', 'authors', 'source'].includes(lower)) return 'Center';
  return lower === 'contact' ? 'Left' : 'Right';
};

/** Lines of space above the title and between the centred block and the bottom ones. */
const titleTopSpace = 16;
const titleBottomSpace = 12;

/**
 * The title page as paragraphs placed the way a title page is laid out (the
 * centred block of title, credit, authors and source; the contact at the
 * bottom left; dates, revision, copyright and notes at the bottom right),
 * one paragraph a line, each also typed with its field's key so that the key
 * comes back exactly.
 */
function titlePageBlock(page: TitlePage): string {
  const line = (alignment: string, type: string | undefined, text: string) =>
    `      <Paragraph Alignment="${alignment}"${type === undefined ? '' : ` Type="${escapeFdxText(type)}"`}><Text>${escapeFdxText(text)}</Text></Paragraph>\n`;
  const space = (count: number) => line('Center', undefined, '').repeat(count);
  const linesOf = (value: string) => value.split(/\r\n|[\n\r\u2028\u2029]/).map(trimWhitespace).filter((l) => l !== '');
  const placed = (alignment: string) =>
    page.fields
      .filter((field) => titleAlignment(field.key) === alignment)
      .map((field) => linesOf(field.value).map((text) => line(alignment, field.key, text)).join(''));
  return (
    '  <TitlePage>\n    <Content>\n' +
    space(titleTopSpace) +
    placed('Center').join(space(1)) +
    space(titleBottomSpace) +
    placed('Left').join('') +
    placed('Right').join('') +
    '    </Content>\n  </TitlePage>\n'
  );
}

/**
 * A script text as a minimal FDX document: one paragraph per printed body
 * element with its type and its text in runs of one style (bold, italic,
 * underline; the marks left out), centred text centred, a column section of
 * two speeches (and a speech marked "^" after it) inside a dual-dialogue
 * block, a page break as the next paragraph starting a new page; then the
 * title page laid out as title pages are. Boneyard, notes, sections and
 * synopses are left out; other column sections are written as their
 * elements in order; a heading's "#…#" scene number is its paragraph's
 * Number, the counted numbers are not written. Never fails.
 */
export function writeFdx(text: string): string {
  const { page } = parseTitlePage(text);
  const elements = elementsFromBody(scriptBody(text));
  let out =
    '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n' +
    '<FinalDraft DocumentType="Script" Template="No" Version="1">\n' +
    '  <Content>\n';
  const blocks = bodyBlocks(elements);
  // A script that prints nothing is one empty heading, as an empty script is.
  if (blocks.length === 0) out += paragraphXml('    ', { kind: 'scene-heading', runs: [], centred: false, newPage: false });
  for (const block of blocks) {
    if (!block.dual) {
      for (const paragraph of block.paragraphs) out += paragraphXml('    ', paragraph);
      continue;
    }
    out += '    <Paragraph>\n      <DualDialogue>\n';
    for (const paragraph of block.paragraphs) out += paragraphXml('        ', paragraph);
    out += '      </DualDialogue>\n    </Paragraph>\n';
  }
  out += '  </Content>\n';
  if (!page.isEmpty) out += titlePageBlock(page);
  return out + '</FinalDraft>\n';
}
