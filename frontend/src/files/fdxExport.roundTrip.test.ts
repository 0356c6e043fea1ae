// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { isColumnMarker } from '../model/columns';
import { isUpperCaseKind, type ScriptElement } from '../model/elements';
import { elementsFromBody } from '../model/scriptText';
import { parseTitlePage, scriptBody } from '../model/titlePage';
import { writeFdx } from './fdxExport';
import { fdxToScriptText } from './fdxImport';

// The page's URL class stands in for Node's here, so the corpus is found by path.
const corpus = (path: string) => readFileSync(join(import.meta.dirname, '../../../../shared/corpus', path), 'utf8');

/**
 * What a script keeps through FDX: its body elements, dual dialogue flattened,
 * and the import's capitals on headings, cues and transitions.
 */
const kept = (text: string): ScriptElement[] =>
  elementsFromBody(scriptBody(text))
    .filter((e) => !isColumnMarker(e.text))
    .map((e) => ({ kind: e.kind, text: isUpperCaseKind(e.kind) ? e.text.replace(/\s*\^$/, '').toUpperCase() : e.text }));

describe('script text to FDX and back', () => {
  it.each([
    ['a small script', 'Title: A\n\nINT. HOUSE - DAY\n\nRain & "wind".\n\nBOB\n(quietly)\nIt\'s <late>.\n\nALICE ^\nYes.\n\nCUT TO:'],
    // Corpus scripts without force marks: a forced heading or action comes back as
    // whatever its bare text reads as, since FDX keeps no marks.
    ...[
      'fountain-tests/Dialogue.fountain',
      'fountain-tests/DualDialogue.fountain',
      'fountain-tests/Transitions.fountain',
      'fountain-tests/SceneNumbers.fountain',
      'fountain-tests/MultilineAction.fountain',
      'fountain-tests/Indenting.fountain',
      'screenplain/dual-dialogue.fountain',
      'screenplain/extended-characters.fountain',
      'afterwriting/cyrillic.fountain',
      'afterwriting/jp.fountain',
    ].map((path) => [path, corpus(path)]),
  ])('%s keeps its element kinds and texts', (_name, text) => {
    const back = fdxToScriptText(writeFdx(text));
    expect(kept(back)).toEqual(kept(text));
    // Title-page values are written as centred paragraphs, which name no field.
    expect(parseTitlePage(back).page.isEmpty).toBe(true);
  });
});
