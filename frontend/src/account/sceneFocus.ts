/**
 * The scene focus of an account script: the store shows the editor one scene (remembered
 * across runs by its heading) or the whole text, and each editor's change reports replace
 * exactly the lines that editor was given. Every editor is bound to the load epoch and the
 * selection it was made for: a report from an editor that has been replaced (another script,
 * a merge, a restored version, another scene) is never applied to the new text.
 *
 * Exported API: `createSceneFocus(core, onChanged)` → `SceneFocus` {`sceneBoundaries`,
 * `selectedScenes`, `setSelectedScenes`, `focusScene`, `editorKey`, `openEditor`,
 * `editorText`, `handleTextChange`, `resetSceneSelection`, `restoreFocusedScene`, `editRange`}.
 */
import { scriptStoreKeys } from './browserCopies';
import { linesOf, normaliseHeading, putBackRange, sceneBoundariesOf, sceneLineRange, type LineRange, type SceneBoundary } from './sceneRanges';
import type { StoreCore } from './scriptStoreCore';

/** One editor's hold on the text: what it was given and where its reports go. */
export interface EditorBinding {
  /** The `editorKey` it was made for. */
  readonly key: string;
  /** The text it shows. */
  readonly content: string;
  /** Its change report (the full text of what it shows). */
  onChange(text: string): void;
}

export interface SceneFocus {
  sceneBoundaries(): SceneBoundary[];
  selectedScenes(): readonly number[];
  setSelectedScenes(list: readonly number[]): void;
  /** Shows one scene, or with undefined the whole script; the heading is remembered. */
  focusScene(index: number | undefined): void;
  /** Changes whenever a new editor is due: "{load epoch}:{selection counter}". */
  editorKey(): string;
  /** The text and change report for a new editor, bound to the current key. */
  openEditor(): EditorBinding;
  /** `openEditor().content`, for a host that keeps the text and the report apart. */
  editorText(): string;
  /** The change report of the editor made last. */
  handleTextChange(text: string): void;
  resetSceneSelection(): void;
  restoreFocusedScene(): void;
  /** The lines the current editor was given, or none. */
  editRange(): LineRange | undefined;
}

interface Binding {
  readonly epoch: number;
  range: LineRange;
}

export function createSceneFocus(core: StoreCore, onChanged: () => void): SceneFocus {
  const { storage } = core.deps;
  let cachedText: string | undefined;
  let cachedBoundaries: SceneBoundary[] = [];
  let current: Binding | undefined;

  const sceneBoundaries = () => {
    const text = core.text.get();
    if (text !== cachedText) {
      cachedText = text;
      cachedBoundaries = sceneBoundariesOf(text);
    }
    return cachedBoundaries;
  };

  const storedHeading = () => {
    const stored = storage.storageGet(scriptStoreKeys.sceneHeading);
    return typeof stored === 'string' ? normaliseHeading(stored) : undefined;
  };

  const focusedSceneSelection = (): number[] => {
    const scenes = sceneBoundaries().filter((range) => range.sceneNumber !== '');
    const wanted = storedHeading();
    const found = (wanted !== undefined && scenes.find((range) => normaliseHeading(range.heading) === wanted)) || scenes[0];
    return found ? [found.index] : [];
  };

  const sameList = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((v, i) => v === b[i]);

  const setSelectedScenes = (list: readonly number[]) => {
    const range = sceneLineRange(core.text.get(), sceneBoundaries(), list);
    const unchanged =
      sameList(list, core.selection.get()) && (!current || (current.range.start === range.start && current.range.end === range.end));
    if (unchanged) return;
    current = undefined;
    core.selection.set([...list]);
    core.selectionCounter.set(core.selectionCounter.get() + 1);
  };

  const resetSceneSelection = () => {
    current = undefined;
    core.selection.set(focusedSceneSelection());
    core.loadEpoch.set(core.loadEpoch.get() + 1);
  };
  core.resetSceneSelection = resetSceneSelection;

  const apply = (binding: Binding | undefined, reported: string) => {
    if (core.reading().on) return;
    if (binding && (binding !== current || binding.epoch !== core.loadEpoch.get())) return;
    const text = core.text.get();
    const range = binding?.range ?? sceneLineRange(text, sceneBoundaries(), core.selection.get());
    const put = putBackRange(text, range, reported);
    if (binding) binding.range = put.range;
    if (put.text === text) return;
    core.text.set(put.text);
    onChanged();
  };

  const openEditor = (): EditorBinding => {
    const text = core.text.get();
    const range = sceneLineRange(text, sceneBoundaries(), core.selection.get());
    const binding: Binding = { epoch: core.loadEpoch.get(), range };
    current = binding;
    return {
      key: editorKey(),
      content: text === '' ? '' : linesOf(text, range),
      onChange: (reported) => apply(binding, reported),
    };
  };

  const editorKey = () => `${core.loadEpoch.get()}:${core.selectionCounter.get()}`;

  return {
    sceneBoundaries,
    selectedScenes: () => core.selection.get(),
    setSelectedScenes,
    focusScene(index) {
      const range = index === undefined ? undefined : sceneBoundaries().find((candidate) => candidate.index === index);
      if (range && range.heading !== '') storage.storageSet(scriptStoreKeys.sceneHeading, range.heading);
      else storage.storageRemove(scriptStoreKeys.sceneHeading);
      setSelectedScenes(range ? [range.index] : []);
    },
    editorKey,
    openEditor,
    editorText: () => openEditor().content,
    handleTextChange: (reported) => apply(current, reported),
    resetSceneSelection,
    restoreFocusedScene() {
      const wanted = storedHeading();
      if (wanted === undefined) return;
      const found = sceneBoundaries().find((range) => normaliseHeading(range.heading) === wanted);
      if (found) setSelectedScenes([found.index]);
    },
    editRange: () => current?.range,
  };
}
