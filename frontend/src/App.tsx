import type { Component } from 'solid-js';
import { ScriptEditor } from './editor/ScriptEditor';
import { storageGetJSON, storageSetJSON } from './model/storage';

/** Where the text of the document without a path is kept between runs. */
const untitledDraftKey = 'tessaline-desktop-draft';

function untitledDraft(): string {
  const stored = storageGetJSON(untitledDraftKey, '');
  return typeof stored === 'string' ? stored : '';
}

/** The root component until the desktop application is mounted here: the editor on the untitled draft. */
export const App: Component = () => (
  <main data-testid="app-root" class="h-full">
    <ScriptEditor content={untitledDraft()} autoFocus onChange={(text) => storageSetJSON(untitledDraftKey, text)} />
  </main>
);
