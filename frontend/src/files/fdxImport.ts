import { reportError } from '../diagnostics/reportError';
import { trimWhitespace, trimWhitespaceStart } from '../model/whitespace';

/** The failure of an FDX text that cannot be read as a Final Draft document; its message is for the user. */
export class FdxImportError extends Error {
  override readonly name = 'FdxImportError';
}

/** What the import needs of an XML parser: the web view's `DOMParser`, or any parser with its shape. */
export interface XmlParser {
  parseFromString(text: string, type: 'application/xml'): Document;
}

const titleKeys: readonly [readonly string[], string][] = [
  [['title'], 'Title'],
  [['author', 'written by'], 'Author'],
  [['contact'], 'Contact'],
  [['draft', 'date'], 'Draft date'],
  [['copyright'], 'Copyright'],
  [['source'], 'Source'],
  [['notes'], 'Notes'],
];

// A document type or entity declaration could make the parser expand
// entities without bound; a Final Draft file never carries one.
const declaration = /<!(?:DOCTYPE|ENTITY)/i;

function defaultParser(): XmlParser {
  if (typeof DOMParser === 'undefined') throw new Error('No XML parser is available to read FDX');
  return new DOMParser();
}

/** The element children of a node, in document order. */
function childElements(node: Element): Element[] {
  const children: Element[] = [];
  for (let child = node.firstElementChild; child; child = child.nextElementSibling) children.push(child);
  return children;
}

/** The elements of that name below a node, in document order; `into` says which elements to search inside. */
function findBelow(node: Element, name: string, into: (element: Element) => boolean = () => true, found: Element[] = []): Element[] {
  for (let child = node.firstElementChild; child; child = child.nextElementSibling) {
    if (child.localName === name) found.push(child);
    if (into(child)) findBelow(child, name, into, found);
  }
  return found;
}

/**
 * A paragraph's text: its `Text` runs in document order, each read once
 * (a run nested in another is part of the outer one's text), leaving out the
 * runs of paragraphs nested inside it (script notes, dual dialogue).
 */
function paragraphText(paragraph: Element): string {
  return findBelow(paragraph, 'Text', (element) => element.localName !== 'Text' && element.localName !== 'Paragraph')
    .map((text) => text.textContent ?? '')
    .join('');
}

const typeOf = (paragraph: Element) => trimWhitespace(paragraph.getAttribute('Type') ?? '');

function titlePageLines(doc: Document): string[] {
  const titlePage = doc.getElementsByTagName('TitlePage')[0];
  if (!titlePage) return [];
  const fields = new Map<string, string>();
  for (const paragraph of findBelow(titlePage, 'Paragraph')) {
    if (paragraph.parentElement?.localName !== 'Content') continue;
    const text = trimWhitespace(paragraphText(paragraph));
    const type = typeOf(paragraph).toLowerCase();
    const key = titleKeys.find(([needles]) => needles.some((needle) => type.includes(needle)))?.[1];
    if (text !== '' && key !== undefined) fields.set(key, text);
  }
  return fields.size === 0 ? [] : [...[...fields].map(([key, value]) => `${key}: ${value}`), ''];
}

/** The lines one body paragraph adds; `dualCue` puts " ^" after a character's name. */
function paragraphLines(type: string, text: string, dualCue: boolean): string[] {
  if (type === 'Scene Heading') return ['', text.toUpperCase()];
  if (trimWhitespace(text) === '') return [];
  switch (type) {
    case 'Character':
      return ['', dualCue ? `${text.toUpperCase()} ^` : text.toUpperCase()];
    case 'Dialogue':
      return [text];
    case 'Parenthetical': {
      const trimmed = trimWhitespace(text);
      return [trimmed.startsWith('(') && trimmed.endsWith(')') ? trimmed : `(${trimmed})`];
    }
    case 'Transition':
      return ['', `> ${text.toUpperCase()}`];
    case 'New Act':
    case 'End of Act':
      return ['', `> ${text.toUpperCase()} <`];
    case 'Lyrics':
    case 'Singing':
      return [`~${text}`];
    default:
      return ['', text];
  }
}

function dualDialogueLines(dual: Element): string[] {
  let characters = 0;
  return findBelow(dual, 'Paragraph').flatMap((paragraph) => {
    const type = typeOf(paragraph);
    const lines = paragraphLines(type, paragraphText(paragraph), type === 'Character' && characters > 0);
    if (type === 'Character' && lines.length > 0) characters++;
    return lines;
  });
}

function bodyLines(content: Element): string[] {
  return childElements(content).flatMap((child) => {
    if (child.localName === 'DualDialogue') return dualDialogueLines(child);
    if (child.localName !== 'Paragraph') return [];
    // Final Draft writes a dual-dialogue block inside a paragraph of its own.
    const duals = findBelow(child, 'DualDialogue', (element) => element.localName !== 'DualDialogue');
    const own = paragraphLines(typeOf(child), paragraphText(child), false);
    return [...own, ...duals.flatMap(dualDialogueLines)];
  });
}

function parse(text: string, parser: XmlParser): Document {
  let doc: Document;
  try {
    doc = parser.parseFromString(text, 'application/xml');
  } catch (error) {
    reportError(error, { operation: 'fdx-to-fountain-parse' });
    throw new FdxImportError('This Final Draft file could not be read.', { cause: error });
  }
  const failure = doc.getElementsByTagName('parsererror')[0];
  if (failure) {
    // Web views put the parser's own line inside the error element's first div.
    const detail = trimWhitespace(failure.getElementsByTagName('div')[0]?.textContent ?? '').split('\n')[0];
    throw new FdxImportError(`This Final Draft file is damaged: it is not well-formed XML${detail ? ` (${detail})` : ''}.`);
  }
  return doc;
}

/**
 * The script text of an FDX document: a title-page block from its title page,
 * then the body as Fountain-style text whose blank lines, capitals and marks
 * give each paragraph its element kind. Fails with `FdxImportError` when the
 * text is not well-formed XML, declares a document type or entities, or has
 * no `FinalDraft` root, so that a damaged file is never opened as an empty
 * script that a save would write over it.
 */
export function fdxToScriptText(text: string, parser: XmlParser = defaultParser()): string {
  const xml = trimWhitespaceStart(text);
  if (declaration.test(xml)) {
    throw new FdxImportError('This Final Draft file declares a document type or entities, which FDX files never do; it was not read.');
  }
  const doc = parse(xml, parser);
  const root = doc.documentElement;
  if (!root || root.localName !== 'FinalDraft') {
    throw new FdxImportError('This file is XML but not a Final Draft document.');
  }
  const title = titlePageLines(doc);
  const content = findBelow(root, 'Content').find((element) => element.parentElement?.localName === 'FinalDraft');
  if (!content) return title.join('\n');
  const joined = [...title, ...bodyLines(content)].join('\n').replace(/\n{3,}/g, '\n\n');
  return `${trimWhitespace(joined)}\n`;
}
