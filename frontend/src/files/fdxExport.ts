import { isColumnMarker } from '../model/columns';
import type { ElementKind } from '../model/elements';
import { trimWhitespace } from '../model/whitespace';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';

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

/**
 * A script text as a minimal FDX document: one paragraph per body element
 * with its type and plain text, then the title page's values as centred
 * paragraphs. Dual dialogue is written as consecutive speeches; keys, scene
 * numbers and styles are not kept. Never fails.
 */
export function writeFdx(text: string): string {
  const { page } = parseTitlePage(text);
  const elements = elementsFromBody(scriptBody(text)).filter((element) => !isColumnMarker(element.text));
  let out =
    '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n' +
    '<FinalDraft DocumentType="Script" Template="No" Version="1">\n' +
    '  <Content>\n';
  for (const element of elements) {
    const body = element.kind === 'character' ? withoutDualMark(element.text) : element.text;
    out += paragraph('    ', fdxParagraphTypes[element.kind], body);
  }
  out += '  </Content>\n';
  if (!page.isEmpty) {
    out += '  <TitlePage>\n    <Content>\n';
    for (const field of page.fields) out += paragraph('      ', 'Center', field.value);
    out += '    </Content>\n  </TitlePage>\n';
  }
  return out + '</FinalDraft>\n';
}
