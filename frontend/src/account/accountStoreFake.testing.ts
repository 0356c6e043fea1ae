/**
 * A script store of signals for the account view's and the desktop's tests: it does what the
 * view and the desktop ask of the real store in the simplest way, and records the calls.
 */
import { createSignal } from 'solid-js';
import type { SaveStatus, SceneBoundary } from '../editor/editorTypes';
import type { AccountStore } from './AccountView';

export interface FakeAccountStore extends AccountStore {
  readonly calls: string[];
  setLoading(on: boolean): void;
  setText(text: string): void;
  setReading(on: boolean, locked?: boolean): void;
  setSelected(list: readonly number[]): void;
  setScenes(list: readonly SceneBoundary[]): void;
  /** How the next saves end: the status they leave, or a promise that never settles. */
  saveEnds: SaveStatus | 'hang';
  /** The id a save gives a script without one; none keeps it without. */
  idOnSave: string | undefined;
  /** The text of each server script `openPersonalScript` opens. */
  readonly server: Map<string, string>;
}

export function createFakeAccountStore(): FakeAccountStore {
  const calls: string[] = [];
  const [loading, setLoading] = createSignal(false);
  const [text, setText] = createSignal('');
  const [scriptId, setScriptId] = createSignal<string | undefined>();
  const [open, setOpen] = createSignal(false);
  const [reading, setReadingState] = createSignal({ on: false, locked: false });
  const [status, setStatus] = createSignal<SaveStatus>('');
  const [selected, setSelected] = createSignal<readonly number[]>([]);
  const [scenes, setScenes] = createSignal<readonly SceneBoundary[]>([]);
  const [epoch, setEpoch] = createSignal(0);
  const replace = (next: string, id: string | undefined, isOpen: boolean) => {
    setText(next);
    setScriptId(id);
    setOpen(isOpen);
    setEpoch(epoch() + 1);
  };
  const store: FakeAccountStore = {
    calls,
    saveEnds: 'saved',
    idOnSave: 'new-1',
    server: new Map(),
    setLoading,
    setText,
    setReading: (on, locked = false) => setReadingState({ on: on || locked, locked }),
    setSelected,
    setScenes,
    fullScript: text,
    scriptId,
    hasDraft: () => scriptId() !== undefined || text() !== '' || open(),
    loading,
    reading,
    toggleReading: () => {
      calls.push('toggleReading');
      setReadingState({ on: !reading().on, locked: false });
    },
    startNewScript: () => {
      calls.push('startNewScript');
      replace('', undefined, true);
    },
    openPersonalScript: async (id) => {
      calls.push(`openPersonalScript:${id}`);
      replace(store.server.get(id) ?? '', id, true);
    },
    openProjectScript: async (id) => {
      calls.push(`openProjectScript:${id}`);
    },
    clearScript: () => {
      calls.push('clearScript');
      replace('', undefined, false);
    },
    saveNow: () => {
      calls.push('saveNow');
      if (store.saveEnds === 'hang') return new Promise(() => {});
      if (store.saveEnds === 'saved' && scriptId() === undefined) setScriptId(store.idOnSave);
      setStatus(store.saveEnds);
      return Promise.resolve();
    },
    saveStatus: status,
    restoreVersion: async (restored) => {
      calls.push(`restoreVersion:${restored}`);
      setText(restored);
      setEpoch(epoch() + 1);
      return true;
    },
    sceneBoundaries: scenes,
    selectedScenes: selected,
    focusScene: (index) => {
      calls.push(`focusScene:${index}`);
      setSelected(index === undefined ? [] : [index]);
    },
    editorKey: () => `${epoch()}:${selected().join(',')}`,
    openEditor: () => ({ content: text(), onChange: (changed) => setText(changed) }),
    dispose: () => calls.push('dispose'),
  };
  return store;
}
