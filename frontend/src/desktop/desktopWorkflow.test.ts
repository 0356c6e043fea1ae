// @vitest-environment happy-dom
// The FDX import reads XML with the web view's DOMParser; the workflow itself uses no DOM.
import { describe, expect, it } from 'vitest';
import { createDesktopWorkflow, desktopStorageKeys, openFilesEvent } from './desktopWorkflow';
import { deferred, fakeDeps, fdxFile, scene, settle, startedWorkflow, withFile } from './desktopTesting';
import { isDirty, shownSaveStatus } from './desktopDocument';
import { editorTextOf } from '../model/editorText';
import { pdfReadingPatienceMs } from './pdfReadingLimit';
import { PdfReadCancelledError } from '../files/pdfExtract';
import { otherProgramSceneLines } from '../../../tests/e2e/fixtures.mjs';


// Every line followed by a blank line: the import closes the gaps up.
// Double-spaced, with paragraphs apart by two blank lines: its repair makes cues of BOB and MARY.
const doubleSpaced = [['INT. HOUSE - DAY'], ['BOB', 'Hi.'], ['MARY', 'Hello.'], ['They sit.', 'It rains.', 'The end.'], ['YES', 'No.']]
  .map((paragraph) => paragraph.join('\n\n'))
  .join('\n\n\n\n');

const started = startedWorkflow;

describe('autosave and the save status', () => {
  it('saves 1200 ms after the last change, with the text as typed last', async () => {
    const { workflow, clock, type, writes, flights } = await started(withFile('/s/Pilot.fountain'));
    type(`${scene}A`);
    clock.advance(1000);
    type(`${scene}AB`);
    clock.advance(1199);
    expect(writes()).toEqual([]);
    clock.advance(1);
    await settle();
    expect(writes()).toEqual([{ path: '/s/Pilot.fountain', contents: `${scene}AB` }]);
    expect(flights).toContainEqual({ operation: 'tessa.file.save', metadata: { file_name: 'Pilot.fountain', chars: scene.length + 2 } });
    expect(isDirty(workflow.state().document!)).toBe(false);
    expect(workflow.state().saveStatus).toBe('saved');
    clock.advance(2000);
    expect(workflow.state().saveStatus).toBe('');
  });

  it('keeps the document dirty when the user types during the write, and the next autosave writes the rest', async () => {
    const { workflow, clock, platform, type, writes } = await started(withFile('/s/Pilot.fountain'));
    const write = deferred<null>();
    platform.overrides.set('write_text_file', () => write.promise);
    type(`${scene}A`);
    clock.advance(1200);
    await settle();
    expect(workflow.state().saveStatus).toBe('saving');
    type(`${scene}AB`);
    write.resolve(null);
    await settle();
    const document = workflow.state().document!;
    expect(document.savedText).toBe(`${scene}A`);
    expect(isDirty(document)).toBe(true);
    expect(workflow.state().saveStatus).toBe('saved');
    platform.overrides.delete('write_text_file');
    clock.advance(1200);
    await settle();
    expect(writes().at(-1)).toEqual({ path: '/s/Pilot.fountain', contents: `${scene}AB` });
    expect(isDirty(workflow.state().document!)).toBe(false);
  });

  it('keeps the document dirty and in place when the write fails, and says why', async () => {
    const { workflow, clock, platform, type, reports } = await started(withFile('/s/Pilot.fountain'));
    platform.overrides.set('write_text_file', () => Promise.reject('save /s/Pilot.fountain: Permission denied'));
    type(`${scene}A`);
    clock.advance(1200);
    await settle();
    const document = workflow.state().document!;
    expect(document).toMatchObject({ path: '/s/Pilot.fountain', savedText: scene, text: `${scene}A` });
    expect(workflow.state().saveStatus).toBe('');
    expect(platform.messages).toEqual([{ title: "Couldn't save", text: 'save /s/Pilot.fountain: Permission denied', kind: 'error' }]);
    expect(reports).toMatchObject([{ operation: 'tessa.file.save', metadata: { file_name: 'Pilot.fountain' } }]);
    expect(platform.files.get('/s/Pilot.fountain')).toBe(scene);
  });

  it('leaves a newer document alone when an older save finishes', async () => {
    const { workflow, clock, platform, type, storage } = await started(withFile('/s/Pilot.fountain'));
    const write = deferred<null>();
    platform.overrides.set('write_text_file', () => write.promise);
    type(`${scene}A`);
    clock.advance(1200);
    await settle();
    await workflow.handlers.newScript();
    await workflow.answerGuard('discard');
    const generation = workflow.state().generation;
    type('FADE IN:');
    const recentBefore = workflow.state().recent;
    write.resolve(null);
    await settle();
    expect(workflow.state()).toMatchObject({ generation, saveStatus: '', recent: recentBefore });
    expect(workflow.state().document).toEqual({ path: null, savedText: '', text: 'FADE IN:' });
    expect(storage.get(desktopStorageKeys.draft)).toBe('FADE IN:');
  });

  it('writes the draft of an untitled script at once and removes it when the script is saved', async () => {
    const { workflow, platform, type, storage, clock, writes } = await started();
    await workflow.handlers.newScript();
    type('FADE IN:');
    expect(storage.get(desktopStorageKeys.draft)).toBe('FADE IN:');
    clock.advance(5000);
    expect(writes()).toEqual([]);
    platform.dialogAnswers.push('/s/new.fdx');
    expect(await workflow.handlers.save()).toBe(true);
    expect(platform.saveDialogs.at(-1)).toMatchObject({ title: 'Save Screenplay', defaultPath: 'Untitled.fountain' });
    expect(writes()[0].path).toBe('/s/new.fdx');
    expect(String(writes()[0].contents).startsWith('<?xml')).toBe(true);
    expect(workflow.state().document).toMatchObject({ path: '/s/new.fdx', savedText: 'FADE IN:' });
    expect(storage.get(desktopStorageKeys.draft)).toBeUndefined();
    expect(workflow.state().recent).toEqual(['/s/new.fdx']);
  });

  it('refuses Save As to a format no script is written in and keeps the old path', async () => {
    const { workflow, platform, type } = await started(withFile('/s/Pilot.fountain'));
    type(`${scene}A`);
    platform.dialogAnswers.push('/s/Pilot.docx');
    expect(await workflow.handlers.saveAs()).toBe(false);
    expect(platform.messages).toEqual([{ title: "Couldn't save", text: 'cannot save a screenplay as .docx', kind: 'error' }]);
    expect(workflow.state().document?.path).toBe('/s/Pilot.fountain');
    expect(platform.called('write_text_file')).toEqual([]);
  });

  it('opens a PDF without a path, dirty at once, and proposes its name in its folder for Save', async () => {
    const { workflow, platform } = await started(withFile('/s/notes.pdf'), {
      openScriptFile: async () => ({ text: scene }),
    });
    expect(workflow.state().document).toMatchObject({ path: null, savedText: '', text: scene });
    await workflow.handlers.save();
    expect(platform.saveDialogs.at(-1)?.defaultPath).toBe('/s/notes.fountain');
  });
});

describe('opening a PDF', () => {
  const pdfFile = (fakes: ReturnType<typeof fakeDeps>) => {
    fakes.platform.pendingOpens = ['/s/notes.pdf'];
  };

  it('names the pages that could not be read in a box once the others opened', async () => {
    const { workflow, platform } = await started(pdfFile, {
      openScriptFile: async () => ({ text: scene, notice: 'Page 2 of this PDF could not be read and was left out; the other pages opened.' }),
    });
    expect(workflow.state().document?.text).toBe(scene);
    expect(platform.messages).toEqual([
      { text: 'Page 2 of this PDF could not be read and was left out; the other pages opened.', title: 'Some pages were left out', kind: 'warning' },
    ]);
  });

  it.each([
    ['Cancel stops the reading and opens nothing, without an error box', ['Cancel'], false],
    ['Keep Waiting asks again later, and the reading goes on', ['Keep Waiting', 'Keep Waiting'], true],
  ])('asks once reading has taken long: %s', async (_name, answers, opens) => {
    const finish = deferred<void>();
    // The start waits for the pending open, which waits for the reading.
    const fakes = fakeDeps({
      importDeps: {
        extractPdf: (_bytes, signal) =>
          new Promise((resolve, reject) => {
            signal?.addEventListener('abort', () => reject(new PdfReadCancelledError()));
            void finish.promise.then(() => resolve({ text: scene, numPages: 1, lineXPositions: [], info: {} }));
          }),
      },
      openScriptFile: (_source, deps) => deps.extractPdf(new ArrayBuffer(0)).then((extract) => ({ text: extract.text })),
    });
    pdfFile(fakes);
    const workflow = createDesktopWorkflow(fakes.deps);
    const starting = workflow.start();
    await settle();
    const { platform, clock } = fakes;
    platform.choiceAnswers.push(...answers);
    clock.advance(pdfReadingPatienceMs);
    await settle();
    expect(platform.choiceBoxes.map((box) => [box.title, box.choices, box.defaultChoice])).toEqual([
      ['Still reading the PDF', ['Cancel', 'Keep Waiting'], 'Keep Waiting'],
    ]);
    clock.advance(pdfReadingPatienceMs);
    await settle();
    expect(platform.choiceBoxes).toHaveLength(opens ? 2 : 1);
    finish.resolve();
    await starting;
    await settle();
    expect(workflow.state().document?.text).toBe(opens ? scene : undefined);
    expect(platform.messages).toEqual([]);
    // Once the opening ended, nothing asks any more.
    clock.advance(pdfReadingPatienceMs * 3);
    await settle();
    expect(platform.choiceBoxes).toHaveLength(opens ? 2 : 1);
  });
});

describe('a file converted on open', () => {
  it.each([
    ['an FDX file', '/s/Pilot.fdx', fdxFile],
    ['a double-spaced text file', '/s/Pilot.txt', doubleSpaced],
  ])('%s is replaced first by an explicit save, never by autosave', async (_name, path, onDisk) => {
    const { workflow, platform, clock, type, writes } = await started(withFile(path, onDisk));
    const opened = workflow.state().document!;
    expect(opened.path).toBe(path);
    type(`${opened.text}More.\n`);
    clock.advance(10_000);
    await settle();
    expect(writes()).toEqual([]);
    expect(platform.files.get(path)).toBe(onDisk);
    expect(isDirty(workflow.state().document!)).toBe(true);

    // The guards ask before such a document goes.
    await workflow.handlers.closeScript();
    expect(workflow.state().guardRequest?.title).toBe('Close this script?');
    await workflow.answerGuard('cancel');

    platform.choiceAnswers.push('Save');
    expect(await workflow.handlers.save()).toBe(true);
    expect(writes()).toHaveLength(1);
    expect(platform.choiceBoxes).toHaveLength(1);
    // After one confirmed save the document saves and autosaves as usual.
    type(`${opened.text}More.\nAgain.\n`);
    clock.advance(1200);
    await settle();
    expect(writes()).toHaveLength(2);
    expect(await workflow.handlers.save()).toBe(true);
    expect(platform.choiceBoxes).toHaveLength(1);
  });

  it('asks in a native box naming what the rewrite loses, Save As… first', async () => {
    const { workflow, platform, type } = await started(withFile('/s/Pilot.fdx', fdxFile));
    type(`${workflow.state().document!.text}More.\n`);
    await workflow.handlers.save();
    expect(platform.choiceBoxes).toEqual([
      {
        text: 'Tessaline will rewrite this Final Draft file in its own form; formatting and elements it does not use will not be kept',
        title: 'Save over Pilot.fdx?',
        kind: 'warning',
        choices: ['Cancel', 'Save', 'Save As…'],
        defaultChoice: 'Save As…',
      },
    ]);
  });

  it.each([
    ['Save As… writes where the save dialog says and leaves the file alone', 'Save As…', '/s/Pilot copy.fountain', ['/s/Pilot copy.fountain']],
    ['Save As… cancelled writes nothing', 'Save As…', null, []],
    ['Cancel writes nothing', 'Cancel', undefined, []],
    ['a closed box writes nothing', null, undefined, []],
  ])('%s', async (_name, choice, dialogAnswer, written) => {
    const { workflow, platform, type, writes } = await started(withFile('/s/Pilot.fdx', fdxFile));
    type(`${workflow.state().document!.text}More.\n`);
    platform.choiceAnswers.push(choice);
    if (dialogAnswer !== undefined) platform.dialogAnswers.push(dialogAnswer);
    expect(await workflow.handlers.save()).toBe(written.length > 0);
    expect(writes().map((w) => w.path)).toEqual(written);
    expect(platform.files.get('/s/Pilot.fdx')).toBe(fdxFile);
    expect(platform.saveDialogs).toHaveLength(choice === 'Save As…' ? 1 : 0);
    // Saved elsewhere, the new file is the document's; otherwise it still asks first.
    expect(workflow.state().document!.convertedOnOpen).toBe(written.length > 0 ? undefined : true);
  });
});

describe('a file written by another program', () => {
  // CRLF, a note, dual dialogue, a scene-number mark and centred text.
  const crlf = otherProgramSceneLines.join('\r\n');

  it('is not converted, so the first edit autosaves, and the save changes only the edited line', async () => {
    const { workflow, clock, type, platform } = await started(withFile('/s/Pilot.fountain', crlf));
    const opened = workflow.state().document!;
    expect(opened.convertedOnOpen).toBeUndefined();
    expect(shownSaveStatus(workflow.state().saveStatus, opened)).toBe('');
    // The text as the editor reports it after the word is typed.
    type(editorTextOf(opened.text).replace('Ann waits.', 'Ann waits still.'));
    clock.advance(1200);
    await settle();
    expect(platform.files.get('/s/Pilot.fountain')).toBe(crlf.replace('Ann waits.', 'Ann waits still.'));
  });

  it('refuses a file holding NUL bytes as no text script', async () => {
    const { workflow, platform } = await started(withFile('/s/Pilot.fountain', 'INT. HOUSE\u0000\u0000'));
    expect(workflow.state().document).toBeNull();
    expect(platform.messages).toEqual([
      { title: "Can't open this file", kind: 'warning', text: expect.stringContaining('not a text script') },
    ]);
  });

  it('reads a file that is not UTF-8 as Windows-1252, says so once, and saves it as UTF-8 only when asked', async () => {
    const { workflow, platform, clock, type, writes } = await started((fakes) => {
      fakes.platform.pendingOpens = ['/s/Caf\u00e9.fountain'];
      fakes.platform.overrides.set('read_text_file', () => Promise.reject('read: stream did not contain valid UTF-8'));
      // "CAFÉ" with É as the single byte 0xC9.
      const bytes = Uint8Array.from([...'EXT. CAF'].map((c) => c.charCodeAt(0)).concat([0xc9]));
      fakes.platform.overrides.set('read_binary_file', () => Promise.resolve(bytes.buffer));
    });
    const opened = workflow.state().document!;
    expect(opened.text).toBe('EXT. CAF\u00c9');
    expect(opened.convertedOnOpen).toBe(true);
    expect(platform.messages).toEqual([
      { title: 'Converted from Windows-1252', kind: 'info', text: expect.stringContaining('Windows-1252') },
    ]);
    type('EXT. CAF\u00c9 - DAY');
    clock.advance(5000);
    await settle();
    expect(writes()).toEqual([]);
    expect(shownSaveStatus(workflow.state().saveStatus, workflow.state().document)).toBe('held');
    platform.choiceAnswers.push('Save');
    await workflow.handlers.save();
    expect(platform.choiceBoxes.map((box) => box.text)).toEqual([expect.stringContaining('encoding')]);
    expect(writes()).toEqual([{ path: '/s/Caf\u00e9.fountain', contents: 'EXT. CAF\u00c9 - DAY' }]);
    expect(platform.messages).toHaveLength(1);
  });
});

describe('reading mode', () => {
  it('stops Save from the menu, autosave and draft writes, and saves a dirty script when it turns on', async () => {
    const { workflow, clock, type, writes, storage } = await started(withFile('/s/Pilot.fountain'));
    type(`${scene}A`);
    workflow.toggleReading();
    await settle();
    expect(writes()).toEqual([{ path: '/s/Pilot.fountain', contents: `${scene}A` }]);
    expect(storage.get(desktopStorageKeys.reading)).toBe(true);
    type(`${scene}AB`);
    clock.advance(5000);
    expect(await workflow.handlers.save()).toBe(false);
    await settle();
    expect(writes()).toHaveLength(1);

    await workflow.handlers.newScript();
    await workflow.answerGuard('discard');
    type('FADE IN:');
    expect(storage.get(desktopStorageKeys.draft)).toBeUndefined();
    workflow.toggleReading();
    expect(storage.get(desktopStorageKeys.draft)).toBe('FADE IN:');
  });
});

describe('the unsaved-changes guard', () => {
  it.each([
    ['save', true, true],
    ['discard', false, true],
    ['cancel', false, false],
  ] as const)('%s: writes %s, runs the action %s', async (answer, writes, runs) => {
    const fixture = await started(withFile('/s/Pilot.fountain'));
    const { workflow, type } = fixture;
    type(`${scene}A`);
    await workflow.handlers.newScript();
    expect(workflow.state().guardRequest?.title).toBe('Start a new script?');
    await workflow.answerGuard(answer);
    expect(workflow.state().guardRequest).toBeNull();
    expect(fixture.writes().length > 0).toBe(writes);
    expect(workflow.state().document?.path ?? null).toBe(runs ? null : '/s/Pilot.fountain');
  });

  it('stays open when Save As is cancelled', async () => {
    const { workflow, type } = await started();
    await workflow.handlers.newScript();
    type('FADE IN:');
    await workflow.handlers.closeScript();
    await workflow.answerGuard('save');
    expect(workflow.state().guardRequest?.title).toBe('Close this script?');
    expect(workflow.state().document?.text).toBe('FADE IN:');
  });

  it('runs the action at once for a clean document', async () => {
    const { workflow, storage } = await started(withFile('/s/Pilot.fountain'));
    await workflow.handlers.closeScript();
    expect(workflow.state().guardRequest).toBeNull();
    expect(workflow.state().document).toBeNull();
    storage.storageSetJSON(desktopStorageKeys.draft, 'kept');
    await workflow.handlers.newScript();
    expect(storage.get(desktopStorageKeys.draft)).toBe('kept');
  });

  it('asks about the text typed up to the moment of the command', async () => {
    let workflowRef: ReturnType<typeof createDesktopWorkflow> | undefined;
    const { workflow } = await started(withFile('/s/Pilot.fountain'), {
      takePendingEdit: () => workflowRef?.editorChanged(workflowRef.state().generation, `${scene}typed`),
    });
    workflowRef = workflow;
    await workflow.handlers.closeScript();
    expect(workflow.state().guardRequest?.title).toBe('Close this script?');
  });

  it('asks "Quit Tessaline?" on a close request of a dirty document and closes on Don\'t Save', async () => {
    const { workflow, platform, type } = await started(withFile('/s/Pilot.fountain'));
    expect(await platform.requestClose()).toBe(false);
    type(`${scene}A`);
    expect(await platform.requestClose()).toBe(true);
    expect(workflow.state().guardRequest?.title).toBe('Quit Tessaline?');
    await workflow.answerGuard('cancel');
    expect(platform.destroyed).toBe(false);
    await platform.requestClose();
    await workflow.answerGuard('discard');
    expect(platform.destroyed).toBe(true);
  });
});

describe('start', () => {
  it.each([
    [['/s/a.fountain'], null],
    [['/s/a.fountain', '/s/b.fountain'], 'Tessaline opens one script at a time. Opened a.fountain; b.fountain was not opened.'],
    [
      ['/s/a.fountain', '/s/b.fountain', '/t/c.fdx'],
      'Tessaline opens one script at a time. Opened a.fountain; b.fountain, c.fdx were not opened.',
    ],
  ])('with pending %j', async (paths, box) => {
    const { workflow, platform } = await started((fakes) => {
      for (const path of paths) fakes.platform.files.set(path, scene);
      fakes.platform.pendingOpens = [...paths];
    });
    expect(workflow.state().document?.path).toBe('/s/a.fountain');
    expect(platform.messages).toEqual(box ? [{ title: 'More than one script', text: box, kind: 'info' }] : []);
  });

  it('restores the untitled draft when nothing is pending, and keeps it when a file is opened', async () => {
    const restored = await started((fakes) => fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:'));
    expect(restored.workflow.state().document).toEqual({ path: null, savedText: '', text: 'FADE IN:' });

    const opened = await started((fakes) => {
      fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:');
      withFile('/s/a.fountain')(fakes);
    });
    expect(opened.workflow.state().document?.path).toBe('/s/a.fountain');
    expect(opened.storage.get(desktopStorageKeys.draft)).toBe('FADE IN:');
  });

  it('shows the error of a pending file that cannot be opened and restores no draft', async () => {
    const { workflow, platform, reports } = await started((fakes) => {
      fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:');
      fakes.platform.pendingOpens = ['/s/gone.fountain'];
    });
    expect(workflow.state().document).toBeNull();
    expect(platform.messages).toEqual([
      { title: "Couldn't open gone.fountain", text: 'read /s/gone.fountain: No such file or directory', kind: 'error' },
    ]);
    expect(reports).toMatchObject([{ operation: 'tessa.file.open', metadata: { file_name: 'gone.fountain' } }]);
  });

  it('refuses a legacy file with a warning and no report', async () => {
    const { workflow, platform, reports } = await started(withFile('/s/old.fdr'));
    expect(workflow.state().document).toBeNull();
    expect(platform.messages).toMatchObject([{ title: "Can't open this file", kind: 'warning' }]);
    expect(reports).toEqual([]);
  });

  it('drops recent files that are gone and writes the list back only when it became shorter', async () => {
    const kept = await started((fakes) => {
      fakes.platform.files.set('/s/a.fountain', scene);
      fakes.storage.storageSetJSON(desktopStorageKeys.recent, ['/s/a.fountain']);
      fakes.storage.storageSetJSON = () => {
        throw new Error('nothing to write');
      };
    });
    expect(kept.workflow.state().recent).toEqual(['/s/a.fountain']);

    const dropped = await started((fakes) => {
      fakes.platform.files.set('/s/a.fountain', scene);
      fakes.platform.files.set('/s/b.fountain', scene);
      fakes.storage.storageSetJSON(desktopStorageKeys.recent, ['/s/gone.fountain', '/s/b.fountain', '/s/asked.fountain', '/s/a.fountain']);
      fakes.platform.overrides.set('path_exists', (args) => (args.path === '/s/asked.fountain' ? Promise.reject('no') : undefined));
    });
    expect(dropped.workflow.state().recent).toEqual(['/s/b.fountain', '/s/a.fountain']);
    expect(dropped.storage.get(desktopStorageKeys.recent)).toEqual(['/s/b.fountain', '/s/a.fountain']);
    // Built at mount with the empty list, then after the filter.
    expect(dropped.platform.menus).toHaveLength(2);
  });

  it('goes on when the shell fails to restore bookmarks or to hand over the pending opens', async () => {
    const { workflow, reports } = await started((fakes) => {
      fakes.storage.storageSetJSON(desktopStorageKeys.bookmarks, { '/s/a.fountain': 'bm' });
      fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:');
      fakes.platform.overrides.set('restore_bookmarks', () => Promise.reject('restore failed'));
      fakes.platform.overrides.set('take_pending_opens', () => Promise.reject('take failed'));
    });
    expect(reports).toMatchObject([
      { operation: 'tessa.bookmarks.restore', metadata: { files: 1 }, severity: 'warning' },
      { operation: 'tessa.open_with.take', severity: 'warning' },
    ]);
    expect(workflow.state().document?.text).toBe('FADE IN:');
  });

  it('goes on to the draft when the shell cannot set up its listeners', async () => {
    const { workflow, reports } = await started((fakes) => {
      fakes.storage.storageSetJSON(desktopStorageKeys.draft, 'FADE IN:');
      fakes.platform.listen = () => Promise.reject(new Error('no command channel'));
      fakes.platform.onCloseRequested = () => Promise.reject(new Error('no command channel'));
    });
    expect(reports).toMatchObject([
      { operation: 'tessa.open_with.listen', severity: 'warning' },
      { operation: 'tessa.close.listen', severity: 'warning' },
    ]);
    expect(workflow.state().document?.text).toBe('FADE IN:');
  });

  it('loses no file that a later launch hands over while the pending opens are taken', async () => {
    const take = deferred<string[]>();
    const fakes = fakeDeps();
    for (const path of ['/s/a.fountain', '/s/b.fountain']) fakes.platform.files.set(path, scene);
    fakes.platform.overrides.set('take_pending_opens', () => take.promise);
    const workflow = createDesktopWorkflow(fakes.deps);
    const starting = workflow.start();
    await settle();
    // The later launch queues b in the shell and sends the event before the take answers.
    fakes.platform.emit(openFilesEvent, ['/s/b.fountain']);
    take.resolve(['/s/a.fountain', '/s/b.fountain']);
    await starting;
    await settle();
    expect(fakes.platform.called('read_text_file').map((call) => call.args.path)).toEqual(['/s/a.fountain', '/s/b.fountain']);
    expect(workflow.state().document?.path).toBe('/s/b.fountain');
    expect(fakes.platform.messages).toEqual([]);
    expect(workflow.state().recent).toEqual(['/s/b.fountain', '/s/a.fountain']);
  });

  it('opens the first file of a later launch behind the guard, and stops listening when disposed', async () => {
    const { workflow, platform, type } = await started((fakes) => {
      withFile('/s/a.fountain')(fakes);
      fakes.platform.files.set('/s/b.fountain', scene);
      fakes.platform.files.set('/s/c.fountain', scene);
    });
    type(`${scene}A`);
    platform.emit(openFilesEvent, ['/s/b.fountain', '/s/c.fountain']);
    await settle();
    expect(workflow.state().guardRequest?.title).toBe('Open another script?');
    await workflow.answerGuard('discard');
    expect(workflow.state().document?.path).toBe('/s/b.fountain');
    workflow.dispose();
    expect(platform.listenerCount(openFilesEvent)).toBe(0);
  });
});

describe('recent files, title and menu', () => {
  it('follows the open document in the window title', async () => {
    const { workflow, platform, type } = await started(withFile('/s/Pilot.fountain'));
    type(`${scene}A`);
    await workflow.handlers.closeScript();
    await workflow.answerGuard('discard');
    expect(platform.titles).toEqual(['Tessaline', 'Pilot.fountain — Tessaline', '• Pilot.fountain — Tessaline', 'Tessaline']);
  });

  it('installs the menu again only when the recent list it shows changed', async () => {
    const { workflow, platform, type, clock } = await started(withFile('/s/Pilot.fountain'));
    const built = platform.menus.length;
    // Saves of the file that is first in the list already: nothing the menu shows changed.
    type(`${scene}A`);
    await workflow.handlers.save();
    type(`${scene}AB`);
    clock.advance(1200);
    await settle();
    expect(platform.called('write_text_file')).toHaveLength(2);
    expect(platform.menus).toHaveLength(built);
    // Another file first in the list changes it.
    platform.dialogAnswers.push('/s/Other.fountain');
    await workflow.handlers.saveAs();
    expect(platform.menus).toHaveLength(built + 1);
  });

  it('rebuilds the menu on every change of the recent list, and Clear Menu empties it', async () => {
    const { workflow, platform, storage } = await started(withFile('/s/Pilot.fountain'));
    expect(workflow.state().recent).toEqual(['/s/Pilot.fountain']);
    const built = platform.menus.length;
    await workflow.handlers.clearRecent();
    expect(platform.menus).toHaveLength(built + 1);
    expect(workflow.state().recent).toEqual([]);
    expect(storage.get(desktopStorageKeys.recent)).toBeUndefined();
  });
});

describe('dialog start folders', () => {
  it('open Save As and Export in the script\'s folder, else in the folder last chosen, else the latest script\'s', async () => {
    const { workflow, platform, type } = await started(withFile('/scripts/Pilot.fdx', fdxFile));
    await workflow.handlers.exportAs('pdf');
    expect(platform.saveDialogs.at(-1)?.defaultPath).toBe('/scripts/Pilot.pdf');
    // An untitled script: the folder of the latest script of the recent list.
    await workflow.handlers.newScript();
    type('FADE IN:');
    await workflow.handlers.saveAs();
    expect(platform.saveDialogs.at(-1)?.defaultPath).toBe('/scripts/Untitled.fountain');
    // A folder chosen in a dialog is where the next one opens.
    platform.dialogAnswers.push('/elsewhere/out/Draft.pdf');
    await workflow.handlers.exportAs('pdf');
    await workflow.handlers.exportAs('fdx');
    expect(platform.saveDialogs.at(-1)?.defaultPath).toBe('/elsewhere/out/Untitled.fdx');
  });

  it('proposes the bare name when no folder is known', async () => {
    const { workflow, platform, type } = await started();
    await workflow.handlers.newScript();
    type('FADE IN:');
    await workflow.handlers.saveAs();
    expect(platform.saveDialogs.at(-1)?.defaultPath).toBe('Untitled.fountain');
  });
});

describe('menu commands while a modal dialog is shown', () => {
  const commands = [
    ['New Script', (w: ReturnType<typeof createDesktopWorkflow>) => w.handlers.newScript()],
    ['Open Script', (w: ReturnType<typeof createDesktopWorkflow>) => w.handlers.openScript()],
    ['Save', (w: ReturnType<typeof createDesktopWorkflow>) => w.handlers.save()],
    ['Print', (w: ReturnType<typeof createDesktopWorkflow>) => w.handlers.print()],
    ['Export', (w: ReturnType<typeof createDesktopWorkflow>) => w.handlers.exportAs('pdf')],
    ['Close Script', (w: ReturnType<typeof createDesktopWorkflow>) => w.handlers.closeScript()],
  ] as const;

  it.each(commands)('%s is refused while the unsaved-changes dialog asks its question', async (_name, command) => {
    const { workflow, platform, type, writes } = await started(withFile('/s/Pilot.fountain'));
    type(`${scene}A`);
    await workflow.handlers.closeScript();
    await command(workflow);
    await platform.requestClose();
    expect(workflow.state().guardRequest?.title).toBe('Close this script?');
    expect([writes(), platform.saveDialogs, platform.openDialogs, platform.called('print_pdf')]).toEqual([[], [], [], []]);
    await workflow.answerGuard('discard');
    expect(workflow.state().document).toBeNull();
  });

  it.each(commands)('%s is refused while a message box waits for its answer', async (_name, command) => {
    const { workflow, platform, type, writes } = await started(withFile('/s/Pilot.fountain'));
    const answered = deferred<void>();
    platform.message = async (text, options) => {
      platform.messages.push({ text, ...options });
      await answered.promise;
    };
    platform.overrides.set('print_pdf', () => Promise.reject('print: open /run/Pilot.pdf: no viewer'));
    const printing = workflow.handlers.print();
    await settle();
    expect(platform.messages.at(-1)?.title).toBe("Couldn't print");
    type(`${scene}A`);
    await command(workflow);
    expect([workflow.state().guardRequest, writes(), platform.saveDialogs, platform.openDialogs]).toEqual([null, [], [], []]);
    expect(platform.called('print_pdf')).toHaveLength(1);
    answered.resolve();
    await printing;
    await workflow.handlers.closeScript();
    expect(workflow.state().guardRequest?.title).toBe('Close this script?');
  });
});

describe('export and print', () => {
  it.each([
    ['pdf', 'write_binary_file', '/s/Pilot.pdf'],
    ['fountain', 'write_text_file', '/s/Pilot.fountain'],
    ['fdx', 'write_text_file', '/s/Pilot.fdx'],
  ] as const)('exports %s without changing the document', async (format, command, proposed) => {
    const { workflow, platform, flights } = await started(withFile('/s/Pilot.fountain'));
    const before = workflow.state();
    platform.dialogAnswers.push('/out/any-name');
    await workflow.handlers.exportAs(format);
    expect(platform.saveDialogs.at(-1)).toMatchObject({ title: 'Export Screenplay', defaultPath: proposed });
    expect(platform.called(command).map((call) => call.args.path)).toEqual(['/out/any-name']);
    expect(flights.at(-1)).toEqual({ operation: `tessa.export.${format}`, metadata: { file_name: 'any-name', chars: scene.length } });
    expect(workflow.state()).toEqual(before);
    if (format === 'fdx') expect(platform.files.get('/out/any-name')?.startsWith('<?xml')).toBe(true);
    if (format === 'pdf') expect(platform.binaryFiles.get('/out/any-name')).toEqual([...new TextEncoder().encode(`%PDF ${scene.length}`)]);
  });

  it('shows no dialog for a blank script, and the error of a failed export', async () => {
    const { workflow, platform, type, reports } = await started(withFile('/s/Pilot.fountain'));
    type('\n\n  \n');
    await workflow.handlers.exportAs('pdf');
    await workflow.handlers.print();
    expect(platform.saveDialogs).toEqual([]);
    expect(platform.called('print_pdf')).toEqual([]);
    type(scene);
    platform.dialogAnswers.push('/out/x.fdx');
    platform.overrides.set('write_text_file', () => Promise.reject('write /out/.x.fdx.tessaline-tmp: No space left on device'));
    await workflow.handlers.exportAs('fdx');
    expect(platform.messages.at(-1)).toEqual({
      title: "Couldn't export",
      text: 'write /out/.x.fdx.tessaline-tmp: No space left on device',
      kind: 'error',
    });
    expect(reports.at(-1)).toMatchObject({ operation: 'tessa.export.fdx', metadata: { file_name: 'x.fdx' } });
  });

  it.each([
    ['export, cancelled', 'export', 'Cancel'],
    ['export, gone on with', 'export', 'Export'],
    ['print, closed', 'print', null],
    ['print, gone on with', 'print', 'Print'],
  ] as const)('names the characters its PDF cannot show before it makes one: %s', async (_name, action, answer) => {
    const { workflow, platform } = await started(withFile('/s/Pilot.fountain'), {
      unprintablePdfCharacters: async (text) => (text === scene ? ['漢', '\u200b'] : []),
    });
    platform.choiceAnswers.push(answer);
    platform.dialogAnswers.push('/out/Pilot.pdf');
    await (action === 'export' ? workflow.handlers.exportAs('pdf') : workflow.handlers.print());
    const button = action === 'export' ? 'Export' : 'Print';
    expect(platform.choiceBoxes).toEqual([
      {
        title: "Some characters can't be printed",
        text: 'The PDF has no font for these characters: “漢” U+6F22, “\u200b” U+200B. They will be printed as “?”.',
        kind: 'warning',
        choices: ['Cancel', button],
        defaultChoice: button,
      },
    ]);
    const goneOn = answer === button;
    expect(platform.saveDialogs.length).toBe(goneOn && action === 'export' ? 1 : 0);
    expect(platform.called(action === 'export' ? 'write_binary_file' : 'print_pdf').length).toBe(goneOn ? 1 : 0);
  });

  it('asks nothing when every character prints, or when the check itself fails', async () => {
    for (const unprintablePdfCharacters of [async () => [], () => Promise.reject(new Error('font file missing'))]) {
      const { workflow, platform } = await started(withFile('/s/Pilot.fountain'), { unprintablePdfCharacters });
      platform.dialogAnswers.push('/out/Pilot.pdf');
      await workflow.handlers.exportAs('pdf');
      await workflow.handlers.print();
      expect(platform.choiceBoxes).toEqual([]);
      expect([platform.called('write_binary_file').length, platform.called('print_pdf').length]).toEqual([1, 1]);
    }
  });

  it('prints under the display name, one print at a time', async () => {
    const { workflow, platform } = await started(withFile('/s/Pilot.fountain'));
    const printed = deferred<null>();
    platform.overrides.set('print_pdf', () => printed.promise);
    const first = workflow.handlers.print();
    await settle();
    await workflow.handlers.print();
    printed.resolve(null);
    await first;
    expect(platform.called('print_pdf').map((call) => call.args.jobName)).toEqual(['Pilot.fountain']);
    platform.overrides.set('print_pdf', () => Promise.reject('xdg-open failed'));
    await workflow.handlers.print();
    expect(platform.messages.at(-1)).toEqual({ title: "Couldn't print", text: 'xdg-open failed', kind: 'error' });
  });
});

describe('report a problem', () => {
  it.each([
    ['offline', { title: "You're offline", text: "Feedback needs a connection to feedback.example. Try again when you're online.", kind: 'info' }],
    ['unavailable', { title: 'Report a Problem', text: "Feedback isn't ready yet. Try again in a moment.", kind: 'info' }],
    ['opened', undefined],
  ] as const)('%s', async (answer, box) => {
    const { workflow, platform } = await started(() => {}, { openFeedback: async () => answer });
    await workflow.handlers.reportProblem();
    expect(platform.messages.at(-1)).toEqual(box);
  });
});
