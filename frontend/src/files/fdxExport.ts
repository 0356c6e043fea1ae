import { isColumnMarker } from '../model/columns';
import type { ElementKind, ScriptElement } from '../model/elements';
import { trimWhitespace } from '../model/whitespace';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody, type TitlePage } from '../model/titlePage';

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

/**
 * A text as XML character data: the five markup characters as entities,
 * characters that would make the document not well-formed dropped, and
 * everything else, line breaks included, unchanged.
 */
export function escapeFdxText(text: string): string {
  return text.replace(notXml, '').replace(/[&<>"']/g, (ch) => entities[ch]);
}

const paragraph = (indent: string, type: string, text: string): string =>
  `${indent}<Paragraph Type="${escapeFdxText(type)}"><Text>${escapeFdxText(text)}</Text></Paragraph>\n`;

/** A dual cue's text without its final "^" mark. */
function withoutDualMark(text: string): string {
  return text.endsWith('^') ? trimWhitespace(text.slice(0, -1)) : text;
}

const isDualCue = (element: ScriptElement) => element.kind === 'character' && element.text.endsWith('^');
const inSpeech = (element: ScriptElement) => element.kind === 'dialogue' || element.kind === 'parenthetical';

/**
 * The body in blocks: a speech (a cue and its lines) that a cue marked "^"
 * follows forms a dual-dialogue block with it and every further marked
 * speech; every other element stands alone.
 */
function bodyBlocks(elements: readonly ScriptElement[]): { dual: boolean; elements: ScriptElement[] }[] {
  const blocks: { dual: boolean; elements: ScriptElement[] }[] = [];
  let lastSpeech: { dual: boolean; elements: ScriptElement[] } | undefined;
  for (let i = 0; i < elements.length; ) {
    const element = elements[i];
    if (element.kind !== 'character') {
      blocks.push({ dual: false, elements: [element] });
      lastSpeech = undefined;
      i++;
      continue;
    }
    let end = i + 1;
    while (end < elements.length && inSpeech(elements[end])) end++;
    const speech = elements.slice(i, end);
    if (isDualCue(element) && lastSpeech) {
      lastSpeech.dual = true;
      lastSpeech.elements.push(...speech);
    } else {
      lastSpeech = { dual: false, elements: speech };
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
 * A script text as a minimal FDX document: one paragraph per body element
 * with its type and plain text, a speech beside another (a cue marked "^")
 * inside a dual-dialogue block, then the title page laid out as title pages
 * are. Column sections are written as consecutive speeches; scene numbers
 * and styles are not kept. Never fails.
 */
export function writeFdx(text: string): string {
  const { page } = parseTitlePage(text);
  const elements = elementsFromBody(scriptBody(text)).filter((element) => !isColumnMarker(element.text));
  let out =
    '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n' +
    '<FinalDraft DocumentType="Script" Template="No" Version="1">\n' +
    '  <Content>\n';
  const write = (element: ScriptElement, indent: string, dual: boolean) => {
    // A cue marked "^" with no speech to stand beside keeps its mark as text.
    const body = element.kind === 'character' && dual ? withoutDualMark(element.text) : element.text;
    out += paragraph(indent, fdxParagraphTypes[element.kind], body);
  };
  for (const block of bodyBlocks(elements)) {
    if (!block.dual) {
      for (const element of block.elements) write(element, '    ', false);
      continue;
    }
    out += '    <Paragraph>\n      <DualDialogue>\n';
    for (const element of block.elements) write(element, '        ', true);
    out += '      </DualDialogue>\n    </Paragraph>\n';
  }
  out += '  </Content>\n';
  if (!page.isEmpty) out += titlePageBlock(page);
  return out + '</FinalDraft>\n';
}
