import { recognizeSceneHeading } from '../model/recognisers';
import { wordEndGuard as end, wordStartGuard as start } from '../model/patterns';
import { isWhitespaceUnit, trimWhitespace } from '../model/whitespace';

/** A guess at the title page of a text that has none in the program's own form. */
export interface TitlePageGuess {
  /** Ordered [key, value] pairs, every value non-blank. */
  readonly pairs: readonly (readonly [string, string])[];
  /** Index of the line where the script proper begins; 0 when no line was taken. */
  readonly bodyStart: number;
}

/** The title and author that a PDF's document information offers. */
export interface TitlePageInfo {
  readonly title?: string;
  readonly author?: string;
}

const maxOpeningSearch = 120;
const maxTitleLines = 30;
const maxTitleLineLength = 80;
const maxInfoLength = 120;

// Word boundaries are those of the rule data's word characters.
const re = (source: string) => new RegExp(source, 'iu');

const creditWords =
  'written|screenplay|teleplay|story|script|original|adapted|adaptation|directed|created|developed|an|a|and|&|for|the|screen|television';
const opening = re(`^(?:FADE IN|FADE UP|OPEN ON|COLD OPEN|TEASER)${end}`);
const byLine = re(`^(?:(?:${creditWords})[ ,]+)*by${end}[ :]*`);
const source = re(`^(?:based on|based upon|adapted from|inspired by|from the novel|from the book|from the play|from the story)${end}`);
const revision = [
  re(`${start}(?:revised|revision|revisions|draft|polish|rewrite|shooting script|production script)${end}`),
  re(`${start}rev\\.`),
];
const copyright = [re(`^(?:©|\\(c\\)|copyright${end})`), re(`${start}(?:WGA|registered)${end}`)];
const contact = [
  /@|https?:/i,
  re(`${start}www\\.`),
  /\(?[0-9]{3}\)?[ .-][0-9]{3}[ .-][0-9]{4}/,
  re(`${start}(?:agent|agency|manager|management|entertainment|represented|literary|attorney|suite|street|avenue|road)${end}`),
  re(`${start}(?:(?:c/o|ave|blvd|apt)\\.?|st\\.|p\\.?o\\.? box)`),
  re(`${start}[0-9]{5}(?:-[0-9]{4})?$`),
];
const andStart = re(`^(?:&|and${end})`);
const andEnd = re(`(?:&|,|${start}and)$`);
const continuedSource = re(`(?:&|,|${start}and| by)$`);
const hasDigit = /[0-9]/;

const month =
  '(?:january|jan|february|feb|march|mar|april|apr|may|june|jun|july|jul|august|aug|september|sept|sep|october|oct|november|nov|december|dec)';
const ordinal = '(?:st|nd|rd|th)?';
const dateShapes = [
  `${month}\\.? +[0-9]{1,2}${ordinal},? +[0-9]{4}`,
  `[0-9]{1,2}${ordinal} +${month}\\.?,? +[0-9]{4}`,
  `${month}\\.?,? +[0-9]{4}`,
  '[0-9]{1,2}[/.-][0-9]{1,2}[/.-][0-9]{2,4}',
  '[0-9]{4}-[0-9]{2}-[0-9]{2}',
].map((shape) => re(`${start}${shape}${end}`));

const documentNames = /\.(?:doc|docx|pdf|fdx|fdr|fountain|txt|celtx|wps|pages|rtf)$/i;
const placeholderNames = re(`^(?:untitled|microsoft word|document[0-9]+|script[0-9]+)${end}`);

/** True for a credit line such as "Written by" or "Screenplay by Ann Lee" that is not a source line. */
export function isByLine(line: string): boolean {
  return byLine.test(line) && !source.test(line);
}

const matchesAny = (patterns: readonly RegExp[], line: string) => patterns.some((pattern) => pattern.test(line));

/** The first date found in the line, shapes tried in order; none when it holds no date. */
function findDate(line: string): string | undefined {
  for (const shape of dateShapes) {
    const found = shape.exec(line);
    if (found) return found[0];
  }
  return undefined;
}

/** The line trimmed, without emphasis runs at its ends and without surrounding quotes. */
function cleanLine(line: string): string {
  let text = trimWhitespace(line).replace(/^[*_]+/, '').replace(/[*_]+$/, '');
  if (/^["\u201c]/.test(text) && /["\u201d]$/.test(text)) text = text.slice(1, -1);
  return trimWhitespace(text);
}

/** A document-information value worth using, or none for blanks, file names and placeholders. */
function cleanInfoValue(value: string | undefined): string | undefined {
  if (value === undefined) return undefined;
  const text = trimWhitespace(value);
  if (text === '' || text.length > maxInfoLength) return undefined;
  if (documentNames.test(text) || placeholderNames.test(text)) return undefined;
  const onlyNumbering = [...text].every((ch) => /[0-9._-]/.test(ch) || isWhitespaceUnit(ch.charCodeAt(0)));
  return onlyNumbering ? undefined : text;
}

/** Index of the first opening line or strong scene heading among the first non-blank lines; −1 when none. */
function findBodyStart(lines: readonly string[]): number {
  let examined = 0;
  for (let i = 0; i < lines.length && examined < maxOpeningSearch; i++) {
    const text = trimWhitespace(lines[i]);
    if (text === '') continue;
    examined++;
    if (opening.test(text) || recognizeSceneHeading(text)?.strong) return i;
  }
  return -1;
}

function stripSeparators(text: string): string {
  const isSeparator = (unit: number) => isWhitespaceUnit(unit) || ',;:\u2013\u2014-'.includes(String.fromCharCode(unit));
  let from = 0;
  let to = text.length;
  while (from < to && isSeparator(text.charCodeAt(from))) from++;
  while (to > from && isSeparator(text.charCodeAt(to - 1))) to--;
  return text.slice(from, to);
}

/** The fields collected from the lines around the credit. */
class SideFields {
  readonly copyright: string[] = [];
  readonly contact: string[] = [];
  readonly notes: string[] = [];
  draftDate: string | undefined;
  revision: string | undefined;

  /** Takes the line into a field and answers true, or answers false for a line it has no field for. */
  take(line: string): boolean {
    if (matchesAny(copyright, line)) return this.copyright.push(line) > 0;
    if (matchesAny(contact, line)) return this.contact.push(line) > 0;
    const date = findDate(line);
    if (matchesAny(revision, line)) {
      let revisionText = line;
      if (date !== undefined && this.draftDate === undefined) {
        this.draftDate = date;
        revisionText = stripSeparators(line.replace(date, ''));
      }
      if (this.revision !== undefined) this.notes.push(line);
      else this.revision = revisionText;
      return true;
    }
    if (date !== undefined && line.length <= date.length + 12) {
      if (this.draftDate === undefined) this.draftDate = line;
      else this.notes.push(line);
      return true;
    }
    return false;
  }
}

/**
 * Finds where the script proper begins and sorts the loose lines before it
 * into title-page keys. The document information (a PDF's title and author)
 * helps find the title and is the answer, with `bodyStart` 0, whenever the
 * lines give no title page.
 */
export function detectTitlePage(lines: readonly string[], documentInfo?: TitlePageInfo): TitlePageGuess {
  const infoTitle = cleanInfoValue(documentInfo?.title);
  const infoAuthor = cleanInfoValue(documentInfo?.author);
  const fallback: TitlePageGuess = {
    pairs: [
      ...(infoTitle !== undefined ? [['Title', infoTitle] as const] : []),
      ...(infoAuthor !== undefined ? [['Author', infoAuthor] as const] : []),
    ],
    bodyStart: 0,
  };

  const bodyStart = findBodyStart(lines);
  if (bodyStart <= 0) return fallback;
  const before = lines.slice(0, bodyStart).map(cleanLine).filter((line) => line !== '');
  if (before.length === 0 || before.length > maxTitleLines || before.some((line) => line.length > maxTitleLineLength)) {
    return fallback;
  }

  const byIndex = before.findIndex(isByLine);
  const titleIndex =
    infoTitle === undefined ? -1 : before.findIndex((line) => line.toLowerCase() === infoTitle.toLowerCase());
  if (byIndex < 0 && titleIndex < 0) return fallback;

  const side = new SideFields();
  const titleEnd = byIndex >= 0 ? byIndex : titleIndex + 1;
  const sorted = sortTitleLines(before, titleEnd, byIndex, side, false);
  const title = sorted.titleLines.length > 0 ? sorted.titleLines.join('\n') : (infoTitle ?? '');
  if (title === '' && sorted.authors.length === 0 && infoAuthor === undefined) return fallback;
  return { pairs: titlePairs({ ...sorted, title }, side, infoAuthor), bodyStart };
}

/** What the lines of a title page's centred block give, besides the side fields. */
interface SortedTitleLines {
  readonly titleLines: string[];
  readonly credit: string;
  readonly authors: string[];
  readonly sources: string[];
}

/**
 * Sorts the cleaned lines of a title page's main block: the lines before
 * `titleEnd` are the title (side lines excepted), the by-line at `byIndex`
 * (−1 when none) gives the credit and the first author, the lines after it
 * further authors, and the rest sources, side fields, contact or notes.
 * `authorsWithoutCredit` lets the lines after the title be authors even
 * without a by-line.
 */
function sortTitleLines(
  before: readonly string[],
  titleEnd: number,
  byIndex: number,
  side: SideFields,
  authorsWithoutCredit: boolean,
): SortedTitleLines {
  const titleLines = before.slice(0, titleEnd).filter((line) => !side.take(line));

  let credit = '';
  const authors: string[] = [];
  let next = titleEnd;
  if (byIndex >= 0) {
    const line = before[byIndex];
    const creditEnd = byLine.exec(line)![0].length;
    const names = trimWhitespace(line.slice(creditEnd));
    if (names !== '') authors.push(names);
    credit = names === '' ? line : trimWhitespace(line.slice(0, creditEnd));
    next = byIndex + 1;
  }
  if (byIndex >= 0 || authorsWithoutCredit) {
    while (next < before.length) {
      const candidate = before[next];
      const joins = authors.length === 0 || andStart.test(candidate) || andEnd.test(authors[authors.length - 1]);
      const excluded =
        hasDigit.test(candidate) ||
        byLine.test(candidate) ||
        source.test(candidate) ||
        matchesAny(revision, candidate) ||
        matchesAny(contact, candidate);
      if (!joins || excluded) break;
      authors.push(candidate);
      next++;
    }
  }

  const sources: string[] = [];
  let inSource = false;
  for (const line of before.slice(next)) {
    if (source.test(line)) {
      sources.push(line);
      inSource = true;
    } else if (byLine.test(line)) {
      sources.push(line);
      inSource = trimWhitespace(line.slice(byLine.exec(line)![0].length)) === '';
    } else if (side.take(line)) {
      inSource = false;
    } else if (inSource) {
      sources.push(line);
      inSource = continuedSource.test(line);
    } else if (side.contact.length > 0) {
      side.contact.push(line);
    } else {
      side.notes.push(line);
    }
  }
  return { titleLines, credit, authors, sources };
}

/** The title page's pairs in their usual order, each only when its value is not blank. */
function titlePairs(
  sorted: SortedTitleLines & { readonly title: string },
  side: SideFields,
  fallbackAuthor: string | undefined,
): (readonly [string, string])[] {
  const fields: [string, string | undefined][] = [
    ['Title', sorted.title],
    ['Credit', sorted.credit],
    ['Author', sorted.authors.length > 0 ? sorted.authors.join(' ') : fallbackAuthor],
    ['Source', sorted.sources.join('\n')],
    ['Draft date', side.draftDate],
    ['Revision', side.revision],
    ['Contact', side.contact.join('\n')],
    ['Copyright', side.copyright.join('\n')],
    ['Notes', side.notes.join('\n')],
  ];
  return fields.filter((field): field is [string, string] => field[1] !== undefined && trimWhitespace(field[1]) !== '');
}

/**
 * The lines of a title page as its layout places them: the centred block at
 * the top in groups (a blank line between groups), the lines at the bottom
 * left, and everything else (the bottom right, centred lines below the
 * others).
 */
export interface TitlePageLayout {
  readonly centre: readonly (readonly string[])[];
  readonly left: readonly string[];
  readonly other: readonly string[];
}

/**
 * The title-page pairs of laid-out lines: the centred block gives the title
 * (up to a by-line, or its first group without one), the credit, the
 * authors and the source; the bottom left is the contact; the other lines
 * are dates, revisions, copyright, contact or notes by their words.
 */
export function titlePageFromLayout(layout: TitlePageLayout): (readonly [string, string])[] {
  const clean = (lines: readonly string[]) => lines.map(cleanLine).filter((line) => line !== '');
  const groups = layout.centre.map(clean).filter((group) => group.length > 0);
  const centre = groups.flat();
  const side = new SideFields();
  const byIndex = centre.findIndex(isByLine);
  const titleEnd = byIndex >= 0 ? byIndex : (groups[0]?.length ?? 0);
  const sorted = sortTitleLines(centre, titleEnd, byIndex, side, true);
  side.contact.push(...clean(layout.left));
  for (const line of clean(layout.other)) if (!side.take(line)) side.notes.push(line);
  return titlePairs({ ...sorted, title: sorted.titleLines.join('\n') }, side, undefined);
}
