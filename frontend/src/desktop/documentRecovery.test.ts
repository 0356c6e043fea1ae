// @vitest-environment happy-dom
// Recovery copies and drafts of the files place: what a crash of the page or of the program
// leaves for the next start, and what a save, a close or Don't Save takes away.
import { describe, expect, it } from 'vitest';
import { autosaveMaxWaitMs, desktopStorageKeys, type DesktopWorkflowDeps } from './desktopWorkflow';
import { fakeDeps, FakeStorage, fdxFile, scene, settle, startedWorkflow, withFile, type Fakes } from './desktopTesting';
import {
  dropRecoveryCopy,
  keepRecoveryCopy,
  newestRecoveryCopy,
  openDocumentKey,
  recoveryCopies,
  recoveryCopyOf,
  recoveryIndexKey,
  recoveryJsonKey,
  recoveryTextKey,
  restoreQuestion,
} from './recoveryCopies';


/** A started workflow, with the recovery copies it keeps. */
async function started(setup: (fakes: Fakes) => void = () => {}, overrides: Partial<DesktopWorkflowDeps> = {}, from?: Fakes) {
  const run = await startedWorkflow(setup, overrides, from);
  const copies = () => recoveryCopies(run.storage).map(({ source, text }) => ({ source, text }));
  return { ...run, copies };
}

const pending = withFile;
const pdfImport = { openScriptFile: async () => ({ text: scene }) };

describe('recovery copies', () => {
  it.each([
    ['a Fountain file', '/s/Pilot.fountain', scene, {}],
    ['an FDX file, converted on open', '/s/Pilot.fdx', fdxFile, {}],
    ['a PDF, opened without a path', '/s/notes.pdf', '%PDF', pdfImport],
  ])('keep the unsaved text of %s as it is typed, and go once it is saved', async (_name, path, onDisk, overrides) => {
    const run = await started(pending(path, onDisk), overrides);
    const opened = run.workflow.state().document!.text;
    run.type(`${opened}One.`);
    expect(run.copies()).toEqual([{ source: path, text: `${opened}One.` }]);
    run.type(`${opened}One. Two.`);
    expect(run.copies()).toEqual([{ source: path, text: `${opened}One. Two.` }]);
    expect(run.storage.get(desktopStorageKeys.draft)).toBeUndefined();

    // A converted file asks before its first save over it.
    run.platform.choiceAnswers.push('Save');
    run.platform.dialogAnswers.push('/s/Saved.fountain');
    expect(await run.workflow.save()).toBe(true);
    await settle();
    expect(run.copies()).toEqual([]);
  });

  it.each([
    ['a Fountain file, by Save As', '/s/Pilot.fountain', scene, (run: Awaited<ReturnType<typeof started>>) => run.workflow.handlers.saveAs()],
    ['an FDX file, by Save As… in the box before the rewrite', '/s/Pilot.fdx', fdxFile, (run: Awaited<ReturnType<typeof started>>) => {
      run.platform.choiceAnswers.push('Save As…');
      return run.workflow.save();
    }],
  ])('of %s saved under another name go, and the new file leaves none', async (_name, path, onDisk, saveElsewhere) => {
    const run = await started(pending(path, onDisk));
    run.type(`${run.workflow.state().document!.text}One.`);
    run.platform.dialogAnswers.push('/s/Other.fountain');
    await saveElsewhere(run);
    await settle();
    expect(run.workflow.state().document?.path).toBe('/s/Other.fountain');
    expect(run.copies()).toEqual([]);
  });

  it('are offered at the next start when newer than their file; Yes puts the text back, No drops it', async () => {
    const first = await started(pending('/s/Pilot.fountain'));
    first.type(`${scene}Typed before the crash.`);

    for (const answer of [true, false]) {
      const next = await started(
        (fakes) => {
          fakes.platform.pendingOpens = ['/s/Pilot.fountain'];
          fakes.platform.askAnswers.push(answer);
        },
        {},
        first,
      );
      expect(next.platform.asked).toEqual([{ text: restoreQuestion('Pilot.fountain'), title: 'Unsaved changes' }]);
      expect(next.workflow.state().document?.text).toBe(answer ? `${scene}Typed before the crash.` : scene);
      expect(next.copies()).toEqual(answer ? [{ source: '/s/Pilot.fountain', text: `${scene}Typed before the crash.` }] : []);
    }
  });

  it('holding what the file holds are dropped without a question', async () => {
    const first = await started(pending('/s/Pilot.fountain'));
    first.type(`${scene}Saved by someone else.`);
    const next = await started(
      (fakes) => {
        fakes.platform.files.set('/s/Pilot.fountain', `${scene}Saved by someone else.`);
        fakes.platform.pendingOpens = ['/s/Pilot.fountain'];
      },
      {},
      first,
    );
    expect(next.platform.asked).toEqual([]);
    expect(next.copies()).toEqual([]);
  });

  it('with nothing pending, offers the newest copy; a file gone since opens its text without a path', async () => {
    const first = await started(pending('/s/Pilot.fountain'));
    first.type(`${scene}Lost?`);
    const next = await started(
      (fakes) => {
        fakes.platform.files.delete('/s/Pilot.fountain');
        fakes.platform.askAnswers.push(true);
      },
      {},
      first,
    );
    expect(next.platform.asked.map((q) => q.text)).toEqual([restoreQuestion('Pilot.fountain')]);
    expect(next.workflow.state().document).toMatchObject({ path: null, text: `${scene}Lost?`, openedFrom: '/s/Pilot.fountain' });
  });

  it('after a crash of the page, the document open then comes back with its unsaved text, unasked', async () => {
    const first = await started(pending('/s/Pilot.fountain'));
    first.type(`${scene}Mid-sentence`);
    expect(first.storage.get(openDocumentKey)).toBe('/s/Pilot.fountain');
    const reloaded = await started(() => {}, { afterCrash: true }, first);
    expect(reloaded.platform.asked).toEqual([]);
    expect(reloaded.workflow.state().document).toMatchObject({ path: '/s/Pilot.fountain', text: `${scene}Mid-sentence` });

    // The untitled script comes back from its draft.
    const untitled = await started(() => {}, {}, first);
    await untitled.workflow.handlers.newScript();
    await untitled.workflow.answerGuard('discard');
    untitled.type('FADE IN:');
    const again = await started(() => {}, { afterCrash: true }, untitled);
    expect(again.workflow.state().document).toEqual({ path: null, savedText: '', text: 'FADE IN:' });
  });

  it('keep at most eight files, the oldest going first, and read past anything malformed', () => {
    const { storage } = fakeDeps();
    for (let i = 0; i < 10; i++) keepRecoveryCopy(storage, `/s/${i}.fountain`, `text ${i}`, i);
    expect(recoveryCopies(storage).map((copy) => copy.source)).toEqual(
      [9, 8, 7, 6, 5, 4, 3, 2].map((i) => `/s/${i}.fountain`),
    );
    expect(storage.get(recoveryTextKey('/s/1.fountain'))).toBeUndefined();
    storage.storageSetJSON(recoveryIndexKey, [{ source: 7 }, 'x', { source: '/s/9.fountain', savedAt: 9 }]);
    expect(recoveryCopies(storage)).toEqual([{ source: '/s/9.fountain', savedAt: 9, text: 'text 9' }]);
  });
});

describe('recovery copies in storage', () => {
  it.each([
    ['prose', 'INT. HOUSE - DAY\n\nShe waits.'],
    ['text that reads as JSON', '"quoted"'],
    ['a JSON object', '{"source": 1}'],
    ['the word null', 'null'],
    ['nothing', ''],
  ])('keep %s exactly as typed, stored as it is', (_name, text) => {
    const { storage } = fakeDeps();
    keepRecoveryCopy(storage, '/s/a.fountain', text, 1);
    expect(storage.values.get(recoveryTextKey('/s/a.fountain'))).toBe(text);
    expect(recoveryCopies(storage)).toEqual([{ source: '/s/a.fountain', savedAt: 1, text }]);
  });

  it('read a copy an earlier version kept as JSON, and replace it with the next one', () => {
    const { storage } = fakeDeps();
    storage.storageSetJSON(recoveryIndexKey, [{ source: '/s/a.fountain', savedAt: 1 }, { source: '/s/b.fountain', savedAt: 0 }]);
    storage.storageSetJSON(recoveryJsonKey('/s/a.fountain'), 'FADE IN:\n"Hello."');
    storage.storageSetJSON(recoveryJsonKey('/s/b.fountain'), 'Older.');
    expect(recoveryCopies(storage).map(({ source, text }) => ({ source, text }))).toEqual([
      { source: '/s/a.fountain', text: 'FADE IN:\n"Hello."' },
      { source: '/s/b.fountain', text: 'Older.' },
    ]);

    keepRecoveryCopy(storage, '/s/a.fountain', 'FADE IN: More.', 2);
    expect(storage.values.has(recoveryJsonKey('/s/a.fountain'))).toBe(false);
    expect(recoveryCopies(storage).map(({ text }) => text)).toEqual(['FADE IN: More.', 'Older.']);

    dropRecoveryCopy(storage, '/s/b.fountain');
    expect(storage.values.has(recoveryJsonKey('/s/b.fountain'))).toBe(false);
    expect(recoveryCopies(storage).map(({ source }) => source)).toEqual(['/s/a.fountain']);
  });
});

// Each copy is a whole script: finding one reads its own text and no other copy's.
describe('reading the recovery copies', () => {
  /** Storage that notes whose copy texts were read, in either form. */
  class ReadNotingStorage extends FakeStorage {
    private readonly read: string[] = [];
    private note(key: string): void {
      for (const prefix of [recoveryTextKey(''), recoveryJsonKey('')])
        if (key.startsWith(prefix) && key !== recoveryIndexKey) this.read.push(key.slice(prefix.length));
    }
    override storageGet(key: string): string | undefined {
      this.note(key);
      return super.storageGet(key);
    }
    override storageGetJSON<D>(key: string, fallback: D): unknown {
      this.note(key);
      return super.storageGetJSON(key, fallback);
    }
    /** The sources whose copy texts were read, each once, in the order first read. */
    textsRead(): string[] {
      return [...new Set(this.read)];
    }
    forget(): void {
      this.read.length = 0;
    }
  }

  /** Copies of A, B and C (C the newest); the texts of `unreadable` are gone or, in the earlier form, not texts. */
  function storageWithCopies(unreadable: readonly string[] = []): ReadNotingStorage {
    const storage = new ReadNotingStorage();
    ['/s/A.fountain', '/s/B.fountain', '/s/C.fountain'].forEach((source, i) => keepRecoveryCopy(storage, source, `text of ${source}`, i));
    unreadable.forEach((source, i) => {
      storage.storageRemove(recoveryTextKey(source));
      if (i % 2 === 1) storage.storageSetJSON(recoveryJsonKey(source), { not: 'text' });
    });
    storage.forget();
    return storage;
  }

  const copyOf = (source: string) => (storage: FakeStorage) => recoveryCopyOf(storage, source);
  it.each([
    ['the copy of one file', [], copyOf('/s/B.fountain'), '/s/B.fountain', ['/s/B.fountain']],
    ['the copy of a file that has none', [], copyOf('/s/D.fountain'), undefined, []],
    ['the copy of a file whose text is gone', ['/s/B.fountain'], copyOf('/s/B.fountain'), undefined, ['/s/B.fountain']],
    ['the newest copy', [], newestRecoveryCopy, '/s/C.fountain', ['/s/C.fountain']],
    ['the newest copy past unreadable newer ones', ['/s/C.fountain', '/s/B.fountain'], newestRecoveryCopy, '/s/A.fountain', ['/s/C.fountain', '/s/B.fountain', '/s/A.fountain']],
    ['the newest copy when none can be read', ['/s/C.fountain', '/s/B.fountain', '/s/A.fountain'], newestRecoveryCopy, undefined, ['/s/C.fountain', '/s/B.fountain', '/s/A.fountain']],
  ])('%s reads only the texts it must', (_name, unreadable, find, found, read) => {
    const storage = storageWithCopies(unreadable);
    const copy = find(storage);
    expect(copy?.source).toBe(found);
    if (copy) expect(copy.text).toBe(`text of ${found}`);
    expect(storage.textsRead()).toEqual(read);
  });

  it('a start that finds a draft reads no copy; one that opens a file reads only that file’s', async () => {
    const withDraft = storageWithCopies();
    withDraft.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:');
    const drafted = await started(() => {}, { storage: withDraft });
    expect(drafted.workflow.state().document).toEqual({ path: null, savedText: '', text: 'FADE IN:' });
    expect(drafted.platform.asked).toEqual([]);
    expect(withDraft.textsRead()).toEqual([]);

    const withFileCopies = storageWithCopies();
    const opened = await started(pending('/s/B.fountain', 'on disk'), { storage: withFileCopies });
    expect(opened.platform.asked.map((q) => q.text)).toEqual([restoreQuestion('B.fountain')]);
    expect(withFileCopies.textsRead()).toEqual(['/s/B.fountain']);
  });
});

describe('the untitled draft', () => {
  it('is never written over by a PDF opened at start', async () => {
    const next = await started(
      (fakes) => {
        fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'The only copy of last night.');
        pending('/s/notes.pdf', '%PDF')(fakes);
      },
      pdfImport,
    );
    expect(next.workflow.state().document).toMatchObject({ path: null, openedFrom: '/s/notes.pdf' });
    next.type(`${scene}Edited.`);
    expect(next.storage.get(desktopStorageKeys.draft)).toBe('The only copy of last night.');

    // Nor removed when another file replaces the PDF.
    next.platform.files.set('/s/b.fountain', scene);
    await next.workflow.handlers.openRecent('/s/b.fountain');
    await next.workflow.answerGuard('discard');
    await settle();
    expect(next.storage.get(desktopStorageKeys.draft)).toBe('The only copy of last night.');
  });

  it("is removed by Quit → Don't Save, and kept by Cancel", async () => {
    const run = await started((fakes) => fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:'));
    run.type('FADE IN: More.');
    await run.platform.requestClose();
    await run.workflow.answerGuard('cancel');
    expect(run.storage.get(desktopStorageKeys.draft)).toBe('FADE IN: More.');
    await run.platform.requestClose();
    await run.workflow.answerGuard('discard');
    expect(run.platform.destroyed).toBe(true);
    expect(run.storage.get(desktopStorageKeys.draft)).toBeUndefined();
    const next = await started(() => {}, {}, run);
    expect(next.workflow.state().document).toBeNull();
  });
});

describe('autosave while typing without a pause', () => {
  it('writes at least every five seconds and still 1200 ms after the last change', async () => {
    const run = await started(pending('/s/Pilot.fountain'));
    let text = scene;
    // A change report every second for 12 s: the 1200 ms quiet time never comes.
    for (let second = 1; second <= 12; second++) {
      text += `${second} `;
      run.type(text);
      run.clock.advance(1000);
      await settle();
    }
    const written = run.writes().map((w) => w.contents);
    expect(written).toHaveLength(2);
    expect(written[0]).toBe(`${scene}${Array.from({ length: autosaveMaxWaitMs / 1000 }, (_, i) => `${i + 1} `).join('')}`);
    run.clock.advance(1200);
    await settle();
    expect(run.writes().at(-1)?.contents).toBe(text);
  });
});
