import { reportError } from '../diagnostics/reportError';
import { classifyLineList } from '../model/classifyLines';
import { kindOfLineType, makeElement, type ElementKind, type ScriptElement } from '../model/elements';
import { sceneHeadingRules as rules } from '../model/rules/sceneHeadingRules';
import { sceneNumberMarkOf } from '../model/sceneNumbers';
import { bodyFromElements } from '../model/scriptText';
import { formatTitlePage, knownTitleKeys, TitlePage, withTitlePage } from '../model/titlePage';
import { isWhitespaceUnit, trimWhitespace, trimWhitespaceStart } from '../model/whitespace';
import { titlePageFromLayout } from './titlePageDetect';

/** The failure of an FDX text that cannot be read as a Final Draft document; its message is for the user. */
export class FdxImportError extends Error {
  override readonly name = 'FdxImportError';
}

/** What the import needs of an XML parser: the web view's `DOMParser`, or any parser with its shape. */
export interface XmlParser {
  parseFromString(text: string, type: 'application/xml'): Document;
}

// A Type that names a title-page field, tested in this order as parts of the
// lower-cased Type; the older typed form of title pages.
const titleKeys: readonly [readonly string[], string][] = [
  [['title'], 'Title'],
  [['credit'], 'Credit'],
  [['author', 'written by'], 'Author'],
  [['contact'], 'Contact'],
  [['draft', 'date'], 'Draft date'],
  [['revision'], 'Revision'],
  [['copyright'], 'Copyright'],
  [['source'], 'Source'],
  [['notes'], 'Notes'],
];

/** The element kind of each paragraph Type that names one; the text decides for any other Type. */
export const fdxElementKinds: ReadonlyMap<string, ElementKind> = new Map<string, ElementKind>([
  ['Scene Heading', 'scene-heading'],
  ['Shot', 'scene-heading'],
  ['Action', 'action'],
  ['General', 'action'],
  ['Character', 'character'],
  ['Dialogue', 'dialogue'],
  ['Parenthetical', 'parenthetical'],
  ['Transition', 'transition'],
]);

const noScriptMessage = 'This Final Draft file has no script in it.';

function defaultParser(): XmlParser {
  if (typeof DOMParser === 'undefined') throw new Error('No XML parser is available to read FDX');
  return new DOMParser();
}

/** Every element is searched inside. */
const everywhere = () => true;

/** The elements of that name below a node, in document order; `into` says which elements to search inside. */
function findBelow(node: Element, name: string, into: (element: Element) => boolean = everywhere, found: Element[] = []): Element[] {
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
  return textRuns(paragraph)
    .map((text) => text.textContent ?? '')
    .join('');
}

/** A run nested in another is part of the outer one's text; a nested paragraph has runs of its own. */
const holdsOwnRuns = (element: Element) => element.localName !== 'Text' && element.localName !== 'Paragraph';

/** The `Text` runs of a paragraph that are its own, in document order. */
function textRuns(paragraph: Element): Element[] {
  return findBelow(paragraph, 'Text', holdsOwnRuns);
}

const styleMarks: readonly [RegExp, string][] = [
  [/bold/i, '**'],
  [/italic/i, '*'],
];

/**
 * A body paragraph's text as the text form writes it: each styled run
 * between its emphasis marks ("**", "*", "_"; the spaces at its ends left
 * outside), literal stars and underscores escaped, and centred action
 * between "> " and " <".
 */
function bodyParagraphText(paragraph: Element): string {
  const nodes = textRuns(paragraph);
  let marked: string;
  // Most paragraphs hold one run.
  if (nodes.length === 1) marked = markedRun(runText(nodes[0]), nodes[0].getAttribute('Style') ?? '');
  else {
    const runs: { text: string; style: string }[] = [];
    for (const node of nodes) {
      const text = runText(node);
      const style = node.getAttribute('Style') ?? '';
      const last = runs[runs.length - 1];
      if (last && last.style === style) last.text += text;
      else runs.push({ text, style });
    }
    marked = runs.map(({ text, style }) => markedRun(text, style)).join('');
  }
  const alignment = paragraph.getAttribute('Alignment');
  const centred = alignment !== null && trimWhitespace(alignment).toLowerCase() === 'center' && typeOf(paragraph) === 'Action';
  return centred && trimWhitespace(marked) !== '' ? `> ${trimWhitespace(marked)} <` : marked;
}

/** A run's text with its literal stars and underscores escaped. */
function runText(node: Element): string {
  const text = node.textContent ?? '';
  return literalMarks.test(text) ? text.replace(/[*_]/g, (mark) => `\\${mark}`) : text;
}

const literalMarks = /[*_]/;

/** A run's text between the emphasis marks its Style names, the spaces at its ends left outside. */
function markedRun(text: string, style: string): string {
  if (style === '') return text;
  const core = text.trim();
  if (core === '' || !/bold|italic|underline/i.test(style)) return text;
  let open = styleMarks.filter(([pattern]) => pattern.test(style)).map(([, mark]) => mark).join('');
  if (/underline/i.test(style)) open = `_${open}`;
  const close = [...open].reverse().join('');
  const at = text.indexOf(core);
  return `${text.slice(0, at)}${open}${core}${close}${text.slice(at + core.length)}`;
}

const typeOf = (paragraph: Element) => trimWhitespace(paragraph.getAttribute('Type') ?? '');

/** The title-page key a paragraph's Type names, keeping the Type's spelling when it is a key itself; none for any other Type. */
function titleKeyOfType(type: string): string | undefined {
  const lower = type.toLowerCase();
  if (knownTitleKeys.includes(lower)) return type;
  const named = titleKeys.find(([needles]) => needles.some((needle) => lower.includes(needle)))?.[1];
  if (named !== undefined) return named;
  // A key of the text form's own (as the export writes one) that is no paragraph Type.
  return !paragraphTypes.has(type) && /^[A-Za-z][A-Za-z0-9 ]*$/.test(type) ? type : undefined;
}

/** The paragraph Types of a script's body, which name no title-page field. */
const paragraphTypes: ReadonlySet<string> = new Set([
  ...fdxElementKinds.keys(),
  'Center',
  'New Act',
  'End of Act',
  'Lyrics',
  'Singing',
  'Cast List',
]);

/** Where a title-page paragraph stands: its Alignment, else centred for the "Center" Type, else on the left. */
function alignmentOf(paragraph: Element): 'centre' | 'left' | 'other' {
  const alignment = trimWhitespace(paragraph.getAttribute('Alignment') ?? '').toLowerCase();
  if (alignment === 'center' || (alignment === '' && typeOf(paragraph) === 'Center')) return 'centre';
  return alignment === '' || alignment === 'left' || alignment === 'full' ? 'left' : 'other';
}

/**
 * The title-page fields of a document. A paragraph whose Type names a field
 * gives that field (several join as its lines); every other paragraph is read
 * by where it stands: the centred block at the top gives the title, credit,
 * authors and source, the bottom left the contact, and the rest dates,
 * revisions, copyright and notes by their words.
 */
function titlePageFields(doc: Document): TitlePage {
  const titlePage = doc.getElementsByTagName('TitlePage')[0];
  if (!titlePage) return new TitlePage();
  const typed = new Map<string, string[]>();
  const centre: string[][] = [[]];
  const left: string[] = [];
  const other: string[] = [];
  let belowCentre = false;
  for (const paragraph of findBelow(titlePage, 'Paragraph')) {
    if (paragraph.parentElement?.localName !== 'Content') continue;
    const lines = paragraphText(paragraph).split(lineBreaks).map(trimWhitespace);
    const key = titleKeyOfType(typeOf(paragraph));
    if (key !== undefined) {
      const values = typed.get(key) ?? [];
      typed.set(key, [...values, ...lines.filter((line) => line !== '')]);
      continue;
    }
    if (lines.every((line) => line === '')) {
      // Blank paragraphs space the page out; in the centred block they part its groups.
      if (centre[centre.length - 1].length > 0) centre.push([]);
      continue;
    }
    const place = alignmentOf(paragraph);
    if (place === 'centre' && !belowCentre) centre[centre.length - 1].push(...lines);
    else if (place === 'left') left.push(...lines);
    else other.push(...lines);
    if (place !== 'centre') belowCentre = true;
  }
  const pairs = new Map<string, string>();
  for (const [key, value] of titlePageFromLayout({ centre, left, other })) pairs.set(key, value);
  for (const [key, values] of typed) {
    const known = [...pairs.keys()].find((k) => k.toLowerCase() === key.toLowerCase());
    const laid = known === undefined ? undefined : pairs.get(known);
    if (known !== undefined) pairs.delete(known);
    pairs.set(key, [...values, ...(laid === undefined ? [] : [laid])].join('\n'));
  }
  const order = (key: string) => {
    const index = standardTitleKeys.indexOf(key.toLowerCase());
    return index < 0 ? standardTitleKeys.length : index;
  };
  return TitlePage.from([...pairs].sort((a, b) => order(a[0]) - order(b[0])));
}

const lineBreaks = /\r\n|[\n\r\u2028\u2029\u0085]/;
const standardTitleKeys = ['title', 'credit', 'author', 'authors', 'source', 'draft date', 'date', 'revision', 'contact', 'copyright', 'notes'];

/**
 * One body paragraph as the import sees it: its Type, its text, whether it is a later cue of a
 * dual-dialogue block, whether it starts a new page, and the scene number it carries.
 */
interface BodyParagraph {
  readonly type: string;
  readonly text: string;
  readonly dualCue: boolean;
  readonly newPage: boolean;
  readonly number: string | undefined;
}

/** True when the paragraph says it starts a new page. */
const startsNewPage = (paragraph: Element) => trimWhitespace(paragraph.getAttribute('StartsNewPage') ?? '').toLowerCase() === 'yes';

/** The scene number a paragraph carries, when it can stand in a "#…#" mark: no "#" and no line break in it. */
function numberOf(paragraph: Element): string | undefined {
  const number = trimWhitespace(paragraph.getAttribute('Number') ?? '');
  return number === '' || number.includes(sceneNumberMark) || lineBreaks.test(number) ? undefined : number;
}

const sceneNumberMark = rules.fountain.sceneNumberMark;
const pageBreak = '===';

/**
 * The lines a paragraph of a Type that names no kind stands on, so that the
 * line classifier reads its kind from its text in its place: most after a
 * blank line, lyrics inside the speech before them.
 */
function readingLines(paragraph: BodyParagraph, pieces: readonly string[]): string[] {
  const { type } = paragraph;
  const kind = fdxElementKinds.get(type);
  // Paragraphs of a known kind stand in their forced forms, so that their neighbours read right.
  if (kind === 'scene-heading') return ['', ...pieces.map((p) => `.${p}`)];
  if (kind === 'character') return ['', ...pieces.map((p) => `@${p}${paragraph.dualCue ? ' ^' : ''}`)];
  if (kind === 'dialogue' || kind === 'parenthetical') return [...pieces];
  if (kind === 'transition') return ['', ...pieces.map((p) => `> ${p}`)];
  if (kind === 'action') return ['', ...pieces.map((p) => `!${p}`)];
  if (type === 'Lyrics' || type === 'Singing') return [...pieces];
  // Act breaks are centred lines.
  if (type === 'New Act' || type === 'End of Act') return ['', ...pieces.map((p) => `> ${p} <`)];
  return ['', ...pieces];
}

/**
 * The elements of the body paragraphs: the kind their Type names, else the
 * kind the line classifier reads from the text where it stands; the text as
 * written (a parenthetical inside its parentheses, a later dual cue with " ^",
 * a heading with the scene number it carries in a "#…#" mark), a paragraph
 * of several lines giving one element a line; a page break ("===") before
 * the paragraph that starts a new page.
 */
function bodyElements(paragraphs: readonly BodyParagraph[]): ScriptElement[] {
  // Only a paragraph whose Type names no kind is read by the classifier; most files hold none
  // that holds text (a dual-dialogue block's own paragraph holds none), and then their lines are
  // neither written out nor classified.
  const readsAny = paragraphs.some((paragraph) => !fdxElementKinds.has(paragraph.type) && trimWhitespace(paragraph.text) !== '');
  const lines: string[] = [];
  const placed: { paragraph: BodyParagraph; pieces: string[]; firstLine: number; pageBreak: boolean }[] = [];
  let newPage = false;
  for (const paragraph of paragraphs) {
    // A page break on a paragraph that holds nothing goes to the next one that does.
    newPage ||= paragraph.newPage;
    const pieces = linePieces(paragraph.text);
    if (pieces.length === 0) continue;
    let firstLine = -1;
    if (readsAny) {
      if (newPage) lines.push('', pageBreak);
      const reading = readingLines(paragraph, pieces);
      firstLine = lines.length + reading.length - pieces.length;
      lines.push(...reading);
    }
    placed.push({ paragraph, pieces, firstLine, pageBreak: newPage });
    newPage = false;
  }
  const classified = readsAny ? classifyLineList(lines) : [];
  const elements: ScriptElement[] = [];
  for (const { paragraph, pieces, firstLine, pageBreak: breaks } of placed) {
    if (breaks) elements.push(makeElement('action', pageBreak));
    pieces.forEach((piece, i) => {
      const kind = fdxElementKinds.get(paragraph.type) ?? kindOfLineType(classified[firstLine + i].type) ?? 'action';
      let text = piece;
      if (kind === 'parenthetical' && !(text.startsWith('(') && text.endsWith(')'))) text = `(${text})`;
      if (kind === 'character' && paragraph.dualCue) text = `${text} ^`;
      // The number goes with the heading's first line, unless the text already ends in a mark of its own.
      if (kind === 'scene-heading' && i === 0 && paragraph.number !== undefined && sceneNumberMarkOf(text) === undefined) {
        text = `${text} ${sceneNumberMark}${paragraph.number}${sceneNumberMark}`;
      }
      elements.push(makeElement(kind, text));
    });
  }
  return elements;
}

/** The lines of a paragraph's text, trimmed, without the empty ones. */
function linePieces(text: string): string[] {
  // Most paragraphs are one line.
  if (!lineBreaks.test(text)) {
    const piece = trimWhitespace(text);
    return piece === '' ? [] : [piece];
  }
  return text.split(lineBreaks).map(trimWhitespace).filter((piece) => piece !== '');
}

function dualDialogueParagraphs(dual: Element): BodyParagraph[] {
  let characters = 0;
  return findBelow(dual, 'Paragraph').map((paragraph, index) => {
    const type = typeOf(paragraph);
    const text = bodyParagraphText(paragraph);
    const cue = type === 'Character' && trimWhitespace(text) !== '';
    // Only the block as a whole can start a page: a break between its speeches would part them.
    const read = { type, text, dualCue: cue && characters > 0, newPage: index === 0 && startsNewPage(paragraph), number: numberOf(paragraph) };
    if (cue) characters++;
    return read;
  });
}

const outsideDualDialogue = (element: Element) => element.localName !== 'DualDialogue';

function bodyParagraphs(content: Element): BodyParagraph[] {
  const paragraphs: BodyParagraph[] = [];
  for (let child = content.firstElementChild; child; child = child.nextElementSibling) {
    if (child.localName === 'DualDialogue') paragraphs.push(...dualDialogueParagraphs(child));
    if (child.localName !== 'Paragraph') continue;
    paragraphs.push({ type: typeOf(child), text: bodyParagraphText(child), dualCue: false, newPage: startsNewPage(child), number: numberOf(child) });
    // Final Draft writes a dual-dialogue block inside a paragraph of its own.
    for (const dual of findBelow(child, 'DualDialogue', outsideDualDialogue)) paragraphs.push(...dualDialogueParagraphs(dual));
  }
  return paragraphs;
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

/** What stands before an XML text's root element: whether it declares a document type, and the root's name. */
interface XmlProlog {
  readonly declaresType: boolean;
  readonly root: string;
}

/**
 * Reads the prolog of an XML text: whitespace, the declaration, processing
 * instructions, comments and a document type declaration (with its
 * internal subset), up to the root element's name. None when something
 * else stands first, or the prolog does not end.
 */
export function readXmlProlog(text: string): XmlProlog | undefined {
  let at = 0;
  let declaresType = false;
  for (;;) {
    while (at < text.length && (isWhitespaceUnit(text.charCodeAt(at)) || text[at] === '\ufeff')) at++;
    if (text.startsWith('<?', at)) {
      const end = text.indexOf('?>', at + 2);
      if (end < 0) return undefined;
      at = end + 2;
    } else if (text.startsWith('<!--', at)) {
      const end = text.indexOf('-->', at + 4);
      if (end < 0) return undefined;
      at = end + 3;
    } else if (text.slice(at, at + 9).toUpperCase() === '<!DOCTYPE') {
      declaresType = true;
      const close = text.indexOf('>', at);
      const subset = text.indexOf('[', at);
      const end = subset >= 0 && subset < close ? text.indexOf('>', text.indexOf(']', subset)) : close;
      if (close < 0 || end < 0) return undefined;
      at = end + 1;
    } else {
      const root = /^<([A-Za-z_][\w.:-]*)/.exec(text.slice(at, at + 200));
      return root ? { declaresType, root: root[1] } : undefined;
    }
  }
}

/** True when a text is to be read as FDX: an XML declaration first, or a `FinalDraft` root after any prolog. */
export function looksLikeFdx(text: string): boolean {
  if (trimWhitespaceStart(text).startsWith('<?xml')) return true;
  return readXmlProlog(text)?.root === 'FinalDraft';
}

/**
 * The script text of an FDX document: a title-page block from its title page,
 * then the body written in the text form so that every paragraph reads back
 * as the element its Type names (the text decides only for other Types),
 * with its text as written. Fails with `FdxImportError` when the text is not
 * well-formed XML, declares a document type or entities, has no `FinalDraft`
 * root, or holds neither a script nor a title page, so that a damaged file
 * is never opened as an empty script that a save would write over it.
 */
export function fdxToScriptText(text: string, parser: XmlParser = defaultParser()): string {
  const xml = trimWhitespaceStart(text);
  if (xml === '') throw new FdxImportError(noScriptMessage);
  // A document type could make the parser expand entities without bound; a
  // Final Draft file never declares one. A prolog that cannot be read is
  // searched whole for a declaration.
  const prolog = readXmlProlog(xml);
  if (prolog ? prolog.declaresType : /<!(?:DOCTYPE|ENTITY)/i.test(xml)) {
    throw new FdxImportError('This Final Draft file declares a document type or entities, which FDX files never do; it was not read.');
  }
  const doc = parse(xml, parser);
  const root = doc.documentElement;
  if (!root || root.localName !== 'FinalDraft') {
    throw new FdxImportError('This file is XML but not a Final Draft document.');
  }
  const page = titlePageFields(doc);
  const content = findBelow(root, 'Content').find((element) => element.parentElement?.localName === 'FinalDraft');
  const elements = content ? bodyElements(bodyParagraphs(content)) : [];
  if (elements.length === 0 && page.isEmpty) throw new FdxImportError(noScriptMessage);
  const body = bodyFromElements(elements);
  return body === '' ? `${formatTitlePage(page)}\n` : withTitlePage(`${body}\n`, page);
}
