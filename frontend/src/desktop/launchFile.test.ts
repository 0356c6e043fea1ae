// @vitest-environment happy-dom
// The FDX check reads XML with the web view's DOMParser.
import { describe, expect, it } from 'vitest';
import { generateScript } from '../../../bench/generateScript';
import { importScriptText } from '../files/importScript';
import { openingPreview } from '../editor/openingPreview';
import { createDesktopWorkflow, openFilesEvent, standInWaitMs } from './desktopWorkflow';
import { fakeDeps, FakePlatform, fdxFile, scene, settle } from './desktopTesting';
import { launchOpeningText, startLaunchFile } from './launchFile';

const titled = `Title: Long Night\nAuthor: A. Writer\n\n${generateScript({ pages: 30 })}`;
const lines = (count: number, text = 'He waits.') => Array.from({ length: count }, () => text).join('\n');

describe('launchOpeningText', () => {
  it('draws the first sheet of a long script exactly as the whole script draws it', () => {
    for (const [name, text] of [
      ['Long Night.fountain', titled],
      ['Long Night.txt', titled],
      ['Crlf.fountain', titled.replaceAll('\n', '\r\n')],
      ['Marked.fountain', `\uFEFF${titled}`],
    ]) {
      const head = launchOpeningText(text, `/s/${name}`);
      expect(head, name).toBeDefined();
      const whole = importScriptText(text.replace(/^\uFEFF/, ''), undefined, { fountain: name.endsWith('.fountain') });
      expect(openingPreview(head!, 2), name).toEqual(openingPreview(whole, 2));
      expect(head!.length, name).toBeLessThan(whole.length / 4);
    }
  });

  it('reads a short script whole, and leaves alone what is no script text read line by line', () => {
    const short = `${scene}\n${lines(40)}\n`;
    expect(launchOpeningText(short, '/s/Short.fountain')).toBe(importScriptText(short, undefined, { fountain: true }));
    for (const [path, text] of [
      ['/s/Script.fdx', fdxFile],
      ['/s/Script.txt', fdxFile],
      ['/s/Script.pdf', titled],
      ['/s/Script.docx', titled],
      ['/s/Broken.fountain', `${titled.slice(0, 500)}\u0000${titled.slice(500)}`],
      // No blank line comes soon after the budget.
      ['/s/Wall.fountain', `${scene}\n\n${lines(1000)}\n\nThe end.`],
    ]) {
      expect(launchOpeningText(text, path), path).toBeUndefined();
    }
  });
});

describe('startLaunchFile', () => {
  it('takes the pending files at once and reads the first, whose source is handed out once', async () => {
    const platform = new FakePlatform();
    platform.files.set('/s/a.fountain', titled);
    platform.pendingOpens = ['/s/a.fountain', '/s/b.fountain'];
    const launch = startLaunchFile(platform);
    expect(await launch.taken).toEqual(['/s/a.fountain', '/s/b.fountain']);
    expect(await launch.opening).toBe(launchOpeningText(titled, '/s/a.fountain'));
    expect(platform.called('read_text_file').map((call) => call.args.path)).toEqual(['/s/a.fountain']);
    expect(launch.sourceFor('/s/b.fountain')).toBeUndefined();
    const source = launch.sourceFor('/s/a.fountain');
    expect(source?.name).toBe('a.fountain');
    expect(await source!.text()).toBe(titled);
    expect(launch.sourceFor('/s/a.fountain')).toBeUndefined();
    expect(platform.called('read_text_file')).toHaveLength(1);
    expect(launch.pending()).toBe(true);
    launch.settled('/s/b.fountain');
    expect(launch.pending()).toBe(true);
    launch.settled('/s/a.fountain');
    expect(launch.pending()).toBe(false);
  });

  it('takes the answer of the take the shell began as the page started instead of asking again', async () => {
    const platform = new FakePlatform();
    platform.files.set('/s/a.fountain', titled);
    platform.takenAtStart = Promise.resolve(['/s/a.fountain']);
    const launch = startLaunchFile(platform);
    expect(await launch.taken).toEqual(['/s/a.fountain']);
    expect(await launch.opening).toBe(launchOpeningText(titled, '/s/a.fountain'));
    expect(platform.called('take_pending_opens')).toEqual([]);
    // A later start asks for itself: the shell's take is handed out once.
    platform.pendingOpens = ['/s/a.fountain'];
    expect(await startLaunchFile(platform).taken).toEqual(['/s/a.fountain']);
    expect(platform.called('take_pending_opens')).toHaveLength(1);
  });

  describe('the reading the shell began once its take answered', () => {
    const shellText = `${titled}\nINT. READ BY THE SHELL - DAY\n`;
    it.each([
      ['is taken for the file it read', () => ({ path: '/s/a.fountain', text: Promise.resolve(shellText) }), shellText, 0],
      ['is passed over for another file', () => ({ path: '/s/b.fountain', text: Promise.resolve(shellText) }), titled, 1],
      ['leaves the page to read when there is none', () => null, titled, 1],
    ])('%s', async (_, begun, expected, ownReadings) => {
      const platform = new FakePlatform();
      platform.files.set('/s/a.fountain', titled);
      platform.takenAtStart = Promise.resolve(['/s/a.fountain']);
      platform.textReadAtStartValue = Promise.resolve(begun());
      const launch = startLaunchFile(platform);
      expect(await launch.opening).toBe(launchOpeningText(expected, '/s/a.fountain'));
      expect(await launch.sourceFor('/s/a.fountain')!.text()).toBe(expected);
      expect(platform.called('read_text_file')).toHaveLength(ownReadings);
    });

    it('keeps its failure for the workflow to tell', async () => {
      const platform = new FakePlatform();
      platform.takenAtStart = Promise.resolve(['/s/gone.fountain']);
      platform.textReadAtStartValue = Promise.resolve({ path: '/s/gone.fountain', text: Promise.reject('read /s/gone.fountain: gone') });
      const launch = startLaunchFile(platform);
      expect(await launch.opening).toBeUndefined();
      await expect(launch.sourceFor('/s/gone.fountain')!.text()).rejects.toBe('read /s/gone.fountain: gone');
      expect(platform.called('read_text_file')).toEqual([]);
    });
  });

  it('opens nothing and stands in for nothing when the take the shell began failed', async () => {
    const platform = new FakePlatform();
    platform.takenAtStart = Promise.reject('take_pending_opens: the queue is gone');
    const launch = startLaunchFile(platform);
    await expect(launch.taken).rejects.toBe('take_pending_opens: the queue is gone');
    expect(await launch.opening).toBeUndefined();
    await launch.standIn;
    expect(platform.called('read_text_file')).toEqual([]);
  });

  it('keeps a failed reading for the opening, and shows nothing for it', async () => {
    const platform = new FakePlatform();
    platform.pendingOpens = ['/s/gone.fountain'];
    const launch = startLaunchFile(platform);
    expect(await launch.opening).toBeUndefined();
    await launch.standIn;
    await expect(launch.sourceFor('/s/gone.fountain')!.text()).rejects.toBe('read /s/gone.fountain: No such file or directory');
  });

  it('knows at once whether files wait, and whether its first sheet is in the page and not yet painted', async () => {
    // A long script: its sheet is drawn, then painted.
    const platform = new FakePlatform();
    platform.files.set('/s/a.fountain', titled);
    platform.pendingOpens = ['/s/a.fountain'];
    const launch = startLaunchFile(platform);
    expect(launch.expected).toBe(true);
    expect(await launch.opening).toBeDefined();
    expect(launch.painting()).toBe(false);
    launch.drawn();
    expect(launch.painting()).toBe(true);
    launch.shown();
    expect(launch.painting()).toBe(false);

    // No sheet comes: a PDF, a file that cannot be read, nothing named.
    for (const pending of [['/s/Draft.pdf'], ['/s/gone.fountain'], []]) {
      const other = new FakePlatform();
      other.pendingOpens = pending;
      const start = startLaunchFile(other);
      expect(start.expected, pending.join()).toBe(pending.length > 0);
      await start.standIn;
      expect(start.painting(), pending.join()).toBe(false);
    }
  });

  it('reads the bytes of a PDF and starts its reader meanwhile, and has nothing to stand in when no file is named', async () => {
    const platform = new FakePlatform();
    platform.pendingOpens = ['/s/Draft.pdf'];
    let prepared = 0;
    const pdf = startLaunchFile(platform, () => {
      prepared++;
    });
    expect(await pdf.opening).toBeUndefined();
    await pdf.standIn;
    expect(platform.calls.map((call) => call.command)).toEqual(['take_pending_opens', 'read_binary_file']);
    expect(prepared).toBe(1);
    const none = startLaunchFile(new FakePlatform());
    await none.standIn;
    await settle();
    expect(none.pending()).toBe(false);
  });
});

describe('the workflow with the launch file', () => {
  function launched(setup: (platform: FakePlatform) => void) {
    const fakes = fakeDeps();
    setup(fakes.platform);
    const launch = startLaunchFile(fakes.platform);
    const workflow = createDesktopWorkflow({ ...fakes.deps, launch });
    return { ...fakes, launch, workflow };
  }

  it('opens the file read as the page started, once its first sheet is shown, with the files queued since', async () => {
    const { platform, launch, workflow } = launched((platform) => {
      platform.files.set('/s/a.fountain', titled);
      platform.files.set('/s/b.fountain', scene);
      platform.pendingOpens = ['/s/a.fountain'];
    });
    await launch.taken;
    // A later launch queues b before the page listens; its event is not heard.
    platform.pendingOpens.push('/s/b.fountain');
    const starting = workflow.start();
    await settle();
    expect(workflow.state().document).toBeNull();
    launch.shown();
    await starting;
    expect(workflow.state().document?.path).toBe('/s/a.fountain');
    expect(platform.called('read_text_file').map((call) => call.args.path)).toEqual(['/s/a.fountain']);
    expect(platform.messages.map((box) => box.title)).toEqual(['More than one script']);
    expect(launch.pending()).toBe(false);
    platform.emit(openFilesEvent, ['/s/b.fountain']);
    await settle();
    expect(workflow.state().document?.path).toBe('/s/b.fountain');
  });

  it('waits for the first sheet only so long', async () => {
    const { clock, launch, workflow } = launched((platform) => {
      platform.files.set('/s/a.fountain', titled);
      platform.pendingOpens = ['/s/a.fountain'];
    });
    const starting = workflow.start();
    await settle();
    clock.advance(standInWaitMs - 1);
    await settle();
    expect(workflow.state().document).toBeNull();
    clock.advance(1);
    await starting;
    expect(workflow.state().document?.path).toBe('/s/a.fountain');
    expect(launch.pending()).toBe(false);
  });

  it('waits as long again for a sheet that is in the page but not yet painted', async () => {
    for (const painted of [true, false]) {
      const { clock, launch, workflow } = launched((platform) => {
        platform.files.set('/s/a.fountain', titled);
        platform.pendingOpens = ['/s/a.fountain'];
      });
      const starting = workflow.start();
      await settle();
      clock.advance(standInWaitMs - 1);
      launch.drawn();
      clock.advance(1);
      await settle();
      clock.advance(standInWaitMs - 1);
      await settle();
      expect(workflow.state().document, `painted ${painted}`).toBeNull();
      // Painted: the opening goes on at once; never painted (a window that does not paint): once the second wait is over.
      if (painted) launch.shown();
      else clock.advance(1);
      await starting;
      expect(workflow.state().document?.path).toBe('/s/a.fountain');
    }
  });

  it('tells the failure of the reading begun early, and of the take once', async () => {
    const gone = launched((platform) => {
      platform.pendingOpens = ['/s/gone.fountain'];
    });
    await gone.workflow.start();
    expect(gone.platform.messages).toMatchObject([
      { title: "Couldn't open gone.fountain", text: 'read /s/gone.fountain: No such file or directory', kind: 'error' },
    ]);
    expect(gone.reports).toMatchObject([{ operation: 'tessa.file.open', metadata: { file_name: 'gone.fountain' } }]);
    expect(gone.launch.pending()).toBe(false);

    const refused = launched((platform) => platform.overrides.set('take_pending_opens', () => Promise.reject('take failed')));
    await refused.workflow.start();
    expect(refused.reports).toMatchObject([{ operation: 'tessa.open_with.take', failure: 'take failed', severity: 'warning' }]);
  });
});
