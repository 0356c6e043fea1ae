/**
 * Autosave of the shared feature-length script, from the editor's change
 * report to the write command, as Fountain and as FDX. The quiet time of
 * 1200 ms is skipped by a manual clock and the write is a fake that answers at
 * once, so the figures are the front end's own part: the workflow, the text
 * (or the FDX writer) and the command call. The time to the file on disk
 * (targets: under 50 ms for Fountain, under 100 ms for FDX) adds the shell's
 * atomic write and is measured only in the running program.
 *
 *   npx tsx bench/autosave.ts
 */
import { createDesktopWorkflow, autosaveDelayMs } from '../frontend/src/desktop/desktopWorkflow';
import { fakeDeps, settle } from '../frontend/src/desktop/desktopTesting';
import { editorTextOf } from '../frontend/src/model/editorText';
import { generateScript } from './generateScript';

const script = generateScript();
const runs = 15;

function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function autosaveFigures(format: 'fountain' | 'fdx'): Promise<{ ms: number; bytes: number }> {
  const fakes = fakeDeps();
  const { platform, clock } = fakes;
  platform.files.set('/bench/Feature.fountain', script);
  platform.pendingOpens = ['/bench/Feature.fountain'];
  const workflow = createDesktopWorkflow(fakes.deps);
  await workflow.start();
  await settle();
  if (format === 'fdx') {
    platform.dialogAnswers.push('/bench/Feature.fdx');
    await workflow.handlers.saveAs();
  }
  const path = workflow.state().document!.path!;

  let writtenAt = 0;
  let bytes = 0;
  platform.overrides.set('write_text_file', (args) => {
    writtenAt = performance.now();
    bytes = new TextEncoder().encode(String(args.contents)).length;
    return Promise.resolve(null);
  });

  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const text = `${script}\nThe end, take ${i}.\n`;
    writtenAt = 0;
    const reported = performance.now();
    workflow.editorChanged(workflow.state().generation, text);
    clock.advance(autosaveDelayMs);
    await settle();
    if (writtenAt === 0) throw new Error(`no autosave of ${path}`);
    samples.push(writtenAt - reported);
  }
  workflow.dispose();
  return { ms: median(samples), bytes };
}

/**
 * The save of a Fountain file written by another program (CRLF breaks,
 * scene-number marks, indented and forced lines) after one edit: the
 * difference between the editor texts placed onto the file's own text and
 * checked to read back, then the write command.
 */
async function keptFileFigures(): Promise<{ ms: number; changedBytes: number }> {
  const fakes = fakeDeps();
  const { platform, clock } = fakes;
  let n = 0;
  const foreign = script
    .split('\n')
    .map((line) => (/^(INT|EXT)\./.test(line) ? `${line} #${++n}#` : line))
    .join('\r\n');
  platform.files.set('/bench/Foreign.fountain', foreign);
  platform.pendingOpens = ['/bench/Foreign.fountain'];
  const workflow = createDesktopWorkflow(fakes.deps);
  await workflow.start();
  await settle();
  const opened = editorTextOf(workflow.state().document!.text);
  const middle = opened.indexOf('\n\n', opened.length >> 1);

  let writtenAt = 0;
  let changedBytes = 0;
  platform.overrides.set('write_text_file', (args) => {
    writtenAt = performance.now();
    const contents = String(args.contents);
    changedBytes = contents.length - foreign.length;
    return Promise.resolve(null);
  });
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const text = `${opened.slice(0, middle)} Take ${i}.${opened.slice(middle)}`;
    writtenAt = 0;
    const reported = performance.now();
    workflow.editorChanged(workflow.state().generation, text);
    clock.advance(autosaveDelayMs);
    await settle();
    if (writtenAt === 0) throw new Error('no autosave of the foreign file');
    samples.push(writtenAt - reported);
  }
  workflow.dispose();
  return { ms: median(samples), changedBytes };
}

const fountain = await autosaveFigures('fountain');
const kept = await keptFileFigures();
const fdx = await autosaveFigures('fdx');
const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
console.log(`script: ${kb(new TextEncoder().encode(script).length)}, ${script.split('\n').length} lines`);
console.log(`autosave as Fountain, change report to write command: ${fountain.ms.toFixed(2)} ms (${kb(fountain.bytes)} written)`);
console.log(`save of a file written elsewhere after one edit (edits placed onto its text, checked, written): ${kept.ms.toFixed(2)} ms (file grew by ${kept.changedBytes} characters)`);
console.log(`autosave as FDX, change report to write command: ${fdx.ms.toFixed(2)} ms (${kb(fdx.bytes)} written)`);
console.log('to the file on disk (targets < 50 ms and < 100 ms): measured only in the running program, with the shell\'s atomic write');
