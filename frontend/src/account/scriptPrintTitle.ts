/**
 * The name an account script goes by outside the program: the print job's name and the
 * default file name of Save As and Export, both taken from the script's own title line.
 */
import { isWhitespaceUnit, trimWhitespace } from '../model/whitespace';

/** The name of a script without a usable title line. */
export const untitledPrintTitle = 'Screenplay';

const titleKey = /^title:/i;

/**
 * The value of the first line that begins "title:" (any case, nothing before the colon). The
 * value starts after the white space that follows the colon, which may run over line breaks
 * onto the next non-blank line, and ends with that line; "Screenplay" when there is none.
 */
export function scriptPrintTitle(text: string): string {
  const lines = text.split(/\r\n|\r|\n/);
  const at = lines.findIndex((line) => titleKey.test(line));
  if (at < 0) return untitledPrintTitle;
  let value = lines[at].slice('title:'.length);
  for (let next = at + 1; isBlank(value) && next < lines.length; next++) value = lines[next];
  return trimWhitespace(value) || untitledPrintTitle;
}

function isBlank(line: string): boolean {
  for (let i = 0; i < line.length; i++) if (!isWhitespaceUnit(line.charCodeAt(i))) return false;
  return true;
}

// Path separators of every system, and the control characters (C0, DEL and C1).
const unsafeInFileName = /[/\\\u0000-\u001f\u007f-\u009f]/g;

/**
 * A title made safe as a file name or job name proposed to the user: path separators and
 * control characters are removed, so a title line can never point a save elsewhere or carry
 * a line break into a dialog. "Screenplay" when nothing is left.
 */
export function fileBaseFromTitle(title: string): string {
  return trimWhitespace(title.replace(unsafeInFileName, '')) || untitledPrintTitle;
}
