import { isColumnMarker } from '../model/columns';
import { pastedLines, upperCased } from '../model/cursorEditing';
import type { DocumentCursor } from '../model/documentCursor';
import { isUpperCaseKind, type ElementKind } from '../model/elements';
import { nextKindOnEnter } from '../model/enterTab';
import { trimWhitespace } from '../model/whitespace';
import type { TitlePage } from '../model/titlePage';
import type { EditorSession } from './editorSession';
import type { PasteImport } from './editorTypes';

/** The copy, cut and paste handlers of the hidden input. */
export interface ClipboardHandlers {
  copy(event: ClipboardEvent): void;
  cut(event: ClipboardEvent): void;
  paste(event: ClipboardEvent): void;
}

/**
 * The fields of a pasted title page that the editor's page lacks (looked up
 * by key without case), added in their pasted order; the page itself when
 * none is new.
 */
export function withNewTitleFields(page: TitlePage, pasted: TitlePage): TitlePage {
  let result = page;
  for (const field of pasted.fields) {
    if (result.value(field.key) === undefined) result = result.setting(field.key, field.value);
  }
  return result;
}

/**
 * A line as typing would put it into an element of the kind: in capitals in
 * a heading, cue or transition. A line that is a column marker in capitals
 * stays as pasted, so that no section is made or unmade by the paste.
 */
function asTypedInto(kind: ElementKind, line: string): string {
  if (!isUpperCaseKind(kind)) return line;
  const upper = upperCased(line);
  return isColumnMarker(upper) ? line : upper;
}

/**
 * Pastes a text as `insertMultiline` does, each line going in as typing
 * would put it into the element it lands in: the first line joins the
 * focused element, and every further one opens the kind Enter opens after
 * the one before. A lower-case cue or heading would otherwise read as
 * another kind once the script is opened again.
 */
export function insertPastedText(cursor: DocumentCursor, text: string): void {
  cursor.deleteSelection();
  const lines = pastedLines(text, cursor.isInColumnSection);
  // A marker line pasted after text on the caret's line opens an element of its own first.
  let kind = cursor.left !== '' && isColumnMarker(lines[0]) ? nextKindOnEnter(cursor.kind) : cursor.kind;
  const typed = lines.map((line, i) => {
    if (i > 0) kind = nextKindOnEnter(kind);
    return asTypedInto(kind, line);
  });
  cursor.insertMultiline(typed.join('\n'));
}

/**
 * Plain-text clipboard exchange for one editor. A copied selection is
 * remembered; pasting exactly that text inserts it as lines, anything else
 * goes through the paste import, whose title-page fields are added (never
 * undone) and whose body is inserted as one edit.
 */
export function makeClipboardHandlers(options: {
  readonly session: EditorSession;
  readonly reading: () => boolean;
  readonly importPaste: PasteImport;
}): ClipboardHandlers {
  const { session } = options;
  let lastCopiedText = '';

  const copySelection = (event: ClipboardEvent): boolean => {
    const cursor = session.cursor();
    if (!cursor.hasSelection) return false;
    event.preventDefault();
    lastCopiedText = cursor.selectedText;
    event.clipboardData?.setData('text/plain', lastCopiedText);
    return true;
  };

  return {
    copy(event) {
      copySelection(event);
    },
    cut(event) {
      if (options.reading()) return;
      if (copySelection(event)) session.applyEdit((c) => void c.deleteSelection());
    },
    paste(event) {
      event.preventDefault();
      if (options.reading()) return;
      const text = event.clipboardData?.getData('text/plain');
      if (!text) return;
      if (text === lastCopiedText) {
        session.applyEdit((c) => insertPastedText(c, text));
        return;
      }
      const pasted = options.importPaste(text);
      const before = session.titlePage();
      const page = withNewTitleFields(before, pasted.titlePage);
      if (page !== before) session.replaceTitlePage(page);
      if (trimWhitespace(pasted.body) !== '') session.applyEdit((c) => insertPastedText(c, pasted.body));
    },
  };
}
