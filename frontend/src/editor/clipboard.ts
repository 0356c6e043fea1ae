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
        session.applyEdit((c) => c.insertMultiline(text));
        return;
      }
      const pasted = options.importPaste(text);
      const before = session.titlePage();
      const page = withNewTitleFields(before, pasted.titlePage);
      if (page !== before) session.replaceTitlePage(page);
      if (trimWhitespace(pasted.body) !== '') session.applyEdit((c) => c.insertMultiline(pasted.body));
    },
  };
}
