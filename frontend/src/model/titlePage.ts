import { trimWhitespace } from './whitespace';

/**
 * The title page of a script and the block at the head of its stored text:
 * "Key: value" lines up to the first blank line, a line without a key
 * continuing the value before it.
 */

/** One field of a title page. `value` may hold "\n" between its lines. */
export interface TitlePageField {
  readonly key: string;
  readonly value: string;
}

/** The keys that make a leading block a title page, in lower case. */
export const knownTitleKeys: readonly string[] = Object.freeze([
  'title',
  'credit',
  'author',
  'authors',
  'source',
  'draft date',
  'date',
  'contact',
  'notes',
  'copyright',
  'revision',
]);

const knownKeySet: ReadonlySet<string> = new Set(knownTitleKeys);

const sameKey = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
const isBlank = (text: string) => trimWhitespace(text) === '';

/** An immutable title page: an ordered list of fields. */
export class TitlePage {
  /** The usual keys, in the order a title page lists them. */
  static readonly standardKeys: readonly string[] = Object.freeze([
    'Title',
    'Credit',
    'Author',
    'Source',
    'Draft date',
    'Revision',
    'Contact',
  ]);

  readonly fields: readonly TitlePageField[];

  /** A page over copies of the given fields; empty when none are given. */
  constructor(fields: readonly TitlePageField[] = []) {
    this.fields = Object.freeze(fields.map(({ key, value }) => Object.freeze({ key, value })));
    Object.freeze(this);
  }

  /** A page from [key, value] pairs in order, leaving out pairs whose value is blank. */
  static from(pairs: Iterable<readonly [string, string]>): TitlePage {
    const fields: TitlePageField[] = [];
    for (const [key, value] of pairs) if (!isBlank(value)) fields.push({ key, value });
    return new TitlePage(fields);
  }

  /** True when the page has no field. */
  get isEmpty(): boolean {
    return this.fields.length === 0;
  }

  /** The value of the first field whose key equals one of `keys`, ignoring case. */
  value(...keys: string[]): string | undefined {
    return this.fields.find((field) => keys.some((key) => sameKey(field.key, key)))?.value;
  }

  get title(): string | undefined {
    return this.value('title');
  }
  get credit(): string | undefined {
    return this.value('credit');
  }
  get author(): string | undefined {
    return this.value('author', 'authors');
  }
  get source(): string | undefined {
    return this.value('source');
  }
  get draftDate(): string | undefined {
    return this.value('draft date', 'date');
  }
  get contact(): string | undefined {
    return this.value('contact');
  }
  get revision(): string | undefined {
    return this.value('revision');
  }

  /**
   * A new page with one field changed; this page is left as it is. The first
   * field whose key matches ignoring case keeps its own spelling and place and
   * takes the value unchanged, or is removed when the value is blank. Without
   * such a field a non-blank value is appended under `key`.
   */
  setting(key: string, value: string): TitlePage {
    const fields = [...this.fields];
    const index = fields.findIndex((field) => sameKey(field.key, key));
    if (index >= 0) {
      if (isBlank(value)) fields.splice(index, 1);
      else fields[index] = { key: fields[index].key, value };
    } else if (!isBlank(value)) {
      fields.push({ key, value });
    }
    return new TitlePage(fields);
  }
}

/** The result of reading the head of a script text. */
export interface TitlePageParse {
  /** The title page; empty when the text has none. */
  readonly page: TitlePage;
  /** Index of the first body line; 0 when the text has no title page. */
  readonly bodyStartLine: number;
}

const titleLinePattern = /^[ \t]*([A-Za-z][A-Za-z0-9 ]*?)[ \t]*:[ \t]?(.*)$/;
const hiddenBreaks = /[\r\u2028\u2029]/;

/**
 * The key and value of a "Key: value" line, or none. One carriage return at
 * the end is ignored; a line that still holds a carriage return or a line or
 * paragraph separator is no title line.
 */
export function parseTitleLine(line: string): { key: string; value: string } | undefined {
  const text = line.endsWith('\r') ? line.slice(0, -1) : line;
  if (hiddenBreaks.test(text)) return undefined;
  const match = titleLinePattern.exec(text);
  return match ? { key: match[1], value: match[2] } : undefined;
}

const noTitlePage: TitlePageParse = Object.freeze({ page: new TitlePage(), bodyStartLine: 0 });

/**
 * Reads the title-page block at the head of a script text. The block runs to
 * the first blank line (which it consumes) or the end of the text, and counts
 * only when one of its keys is a known title-page key.
 */
export function parseTitlePage(text: string): TitlePageParse {
  // Only the block is read, line by line, so a long body costs nothing here.
  let lineStart = 0;
  const nextLine = (): string | undefined => {
    if (lineStart > text.length) return undefined;
    let end = text.indexOf('\n', lineStart);
    if (end < 0) end = text.length;
    const line = text.slice(lineStart, end);
    lineStart = end + 1;
    return line;
  };

  const first = nextLine() as string;
  if (!parseTitleLine(first)) return noTitlePage;

  const fields: TitlePageField[] = [];
  let key = '';
  let values: string[] = [];
  const close = () => {
    fields.push({ key: trimWhitespace(key), value: trimWhitespace(values.join('\n')) });
  };

  let index = 0;
  for (let line: string | undefined = first; line !== undefined; line = nextLine(), index++) {
    if (isBlank(line)) {
      index++;
      break;
    }
    // An indented line continues the value before it, even one that reads as
    // key and value ("\tPhone: 555-0100" under "Contact:").
    const titleLine = index > 0 && (line[0] === ' ' || line[0] === '\t') ? undefined : parseTitleLine(line);
    if (titleLine) {
      if (index > 0) close();
      key = titleLine.key;
      values = [];
      const value = trimWhitespace(titleLine.value);
      if (value !== '') values.push(value);
    } else {
      values.push(trimWhitespace(line));
    }
  }
  close();

  if (!fields.some((field) => knownKeySet.has(field.key.toLowerCase()))) return noTitlePage;
  return { page: new TitlePage(fields), bodyStartLine: index };
}

/** The body of a script text: everything after its title-page block. */
export function scriptBody(text: string): string {
  const { bodyStartLine } = parseTitlePage(text);
  let offset = 0;
  for (let line = 0; line < bodyStartLine; line++) {
    const end = text.indexOf('\n', offset);
    if (end < 0) return '';
    offset = end + 1;
  }
  return offset === 0 ? text : text.slice(offset);
}

// A value line is written on a line of its own, so every kind of line break
// in a value separates lines, and an empty line, which would end the block,
// is left out.
const valueLineBreaks = /\r\n|[\n\r\u2028\u2029]/;

/**
 * The title-page block of a page: "Key: value" per field, or "Key:" followed
 * by the value's lines indented three spaces when the value has several. An
 * empty page gives the empty text.
 */
export function formatTitlePage(page: TitlePage): string {
  return page.fields
    .map(({ key, value }) => {
      if (!valueLineBreaks.test(value)) return `${key}: ${value}`;
      const lines = value.split(valueLineBreaks).filter((line) => !isBlank(line));
      return [`${key}:`, ...lines.map((line) => `   ${line}`)].join('\n');
    })
    .join('\n');
}

/**
 * The script text with its title page replaced by `page`: the body of `text`
 * alone for an empty page, otherwise the block, a blank line and the body (or
 * the block and one line break when the body is blank).
 */
export function withTitlePage(text: string, page: TitlePage): string {
  const body = scriptBody(text);
  return bodyWithTitlePage(body, page, () => isBlank(body));
}

/**
 * `withTitlePage` of a body, a text that opens with no title-page block (as
 * the body writers' never does), whose blankness `blank` answers: the body is
 * put after the block unread, so that a body held in pieces is joined only
 * once, by whoever reads the script text.
 */
export function bodyWithTitlePage(body: string, page: TitlePage, blank: () => boolean): string {
  if (page.isEmpty) return body;
  const block = formatTitlePage(page);
  return blank() ? `${block}\n` : `${block}\n\n${body}`;
}
