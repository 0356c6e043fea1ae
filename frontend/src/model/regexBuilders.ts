/**
 * Small builders for regular-expression sources. Every recogniser pattern is
 * assembled from the rule data through these, so a word in the data always
 * matches itself and nothing more.
 */

const syntaxCharacters = /[\\^$.*+?()[\]{}|/]/g;

/** The text with every pattern syntax character escaped, so that it matches itself. */
export function escapeRegex(text: string): string {
  return text.replace(syntaxCharacters, '\\$&');
}

/** One character as it stands inside a bracketed class. */
export function classCharacter(ch: string): string {
  const unit = ch.charCodeAt(0);
  if (unit < 0x20 || unit > 0x7e) return `\\u${unit.toString(16).padStart(4, '0')}`;
  if (ch === '\\' || ch === ']' || ch === '^' || ch === '[' || ch === '-') return `\\${ch}`;
  return ch;
}

/** The class forms of the characters joined, without brackets. */
export function classBody(characters: Iterable<string>): string {
  let body = '';
  for (const ch of characters) body += classCharacter(ch);
  return body;
}

/** A bracketed class of the characters, negated when asked. */
export function charClass(characters: Iterable<string>, negate = false): string {
  return `[${negate ? '^' : ''}${classBody(characters)}]`;
}

/** "(?:" + the escaped words joined with "|" + ")", earlier words tried first. */
export function alternation(words: readonly string[]): string {
  return `(?:${words.map(escapeRegex).join('|')})`;
}
