import { bodyFromElements, elementsFromBody } from './scriptText';
import { parseTitlePage, scriptBody, withTitlePage } from './titlePage';

/**
 * The script text as the editor reports it for the same script: its title
 * page and body read into fields and elements and written back. Two texts
 * that read as the same script give the same editor text.
 */
export function editorTextOf(text: string): string {
  return withTitlePage(bodyFromElements(elementsFromBody(scriptBody(text))), parseTitlePage(text).page);
}
