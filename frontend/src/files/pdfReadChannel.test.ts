import { afterEach, describe, expect, it, vi } from 'vitest';
import { MessageChannel, type MessagePort } from 'node:worker_threads';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import { corpusFiles, describeCorpus, readCorpusBytes } from '../testing/corpus';
import { PdfReadCancelledError, type PdfTextExtract } from './pdfExtract';
import { pdfReadingInWorker, preparedWorkerIdleMs, servePdfReads, type PdfRead, type PdfReadPort, type PdfReadTimes, type PdfReadWorker } from './pdfReadChannel';
import { readPdfText, type PdfLibrary } from './pdfReader';
import { letterPdf, sameDocument } from './pdfReading.testing';

const library = pdfjs as unknown as PdfLibrary;
const readDirectly: PdfRead = (bytes, options) => readPdfText(library, bytes, options);

// A port of a real message channel as the browser's ports look: messages cross it structured-cloned.
function browserPort(port: MessagePort): PdfReadPort {
  let handler: PdfReadPort['onmessage'] = null;
  port.on('message', (data: unknown) => handler?.({ data }));
  return {
    postMessage: (message, transfer) => port.postMessage(message, transfer as never),
    get onmessage() {
      return handler;
    },
    set onmessage(next) {
      handler = next;
    },
  };
}

const opened: MessageChannel[] = [];
afterEach(() => {
  for (const channel of opened.splice(0)) {
    channel.port1.close();
    channel.port2.close();
  }
});

/** A worker over a message channel whose far end serves readings with `read`; what happened to it is kept. */
function channelWorker(read: PdfRead) {
  const channel = new MessageChannel();
  opened.push(channel);
  const scope = browserPort(channel.port2);
  servePdfReads(scope, read);
  const page = browserPort(channel.port1);
  const log = { terminated: false };
  const worker: PdfReadWorker & { scope: PdfReadPort; log: typeof log } = Object.assign(page, {
    onerror: null as PdfReadWorker['onerror'],
    terminate: () => {
      log.terminated = true;
      channel.port1.close();
    },
    scope,
    log,
  });
  return worker;
}

/** A reading over fresh channel workers; every worker it started, in order. */
function readingOverChannels(read: PdfRead = readDirectly) {
  const workers: ReturnType<typeof channelWorker>[] = [];
  const times: PdfReadTimes[] = [];
  const reading = pdfReadingInWorker(
    () => {
      const worker = channelWorker(read);
      workers.push(worker);
      return worker;
    },
    (noted) => times.push(noted),
  );
  return { reading, workers, times };
}

const ownPdfs: [string, () => Uint8Array][] = [
  [
    'lines at their positions over three pages, one of them blank, with a title and an author',
    () =>
      letterPdf((doc) => {
        doc.setProperties({ title: 'Night Ferry', author: ' Ann Lee ' });
        doc.text('EXT. PIER - NIGHT', 108, 72);
        doc.text('Fog rolls in over the water.', 108, 96);
        doc.addPage();
        doc.addPage();
        doc.text('NORA', 266.4, 72);
        doc.text('(quietly)', 223.2, 84);
        doc.text('It left without us.', 180, 96);
      }),
  ],
  [
    'a word printed twice to look bold, runs given right to left, a gap and kerning',
    () =>
      letterPdf((doc) => {
        doc.text('BOLD', 100, 72);
        doc.text('BOLD', 100.4, 72);
        doc.text('world', 160, 96);
        doc.text('hello', 100, 96);
        doc.text('near', 100, 120);
        doc.text('by', 129.3, 120);
      }),
  ],
  [
    'accented Latin text in the bold and italic faces, on a small page',
    () =>
      letterPdf(
        (doc) => {
          doc.setFont('courier', 'bold');
          doc.text('CAFÉ – NUIT', 72, 72);
          doc.setFont('courier', 'italic');
          doc.text('Señor Müller sourit.', 90, 90);
        },
        { format: [300, 200] },
      ),
  ],
];

describe('reading a PDF through the reading worker', () => {
  it.each(ownPdfs)('answers exactly what the reading in place gives: %s', async (_name, pdf) => {
    const bytes = pdf();
    const { reading } = readingOverChannels();
    const inPlace = await readDirectly(bytes);
    const throughWorker = await reading(bytes);
    expect(sameDocument(throughWorker)).toStrictEqual(sameDocument(inPlace));
    expect(throughWorker.placedPages?.length).toBe(inPlace.numPages);
  });

  it.each([
    ['bytes that are no PDF', () => new TextEncoder().encode('plain words, not a document'), /^This file could not be read as a PDF: it is damaged, or it is not a PDF\.$/],
    [
      'a PDF protected by a password',
      () => letterPdf((doc) => doc.text('SECRET', 72, 72), { encryption: { userPassword: 'pw', ownerPassword: 'ow', userPermissions: ['print'] } }),
      /^This PDF is protected by a password and cannot be read\.$/,
    ],
  ])('fails with the same message for the user on %s', async (_name, bytes, message) => {
    const { reading, workers } = readingOverChannels();
    await expect(reading(bytes())).rejects.toThrow(message);
    await expect(reading(ownPdfs[0][1]())).resolves.toMatchObject({ numPages: 3 });
    expect(workers.map((w) => w.log.terminated)).toEqual([true, true]);
  });

  it('keeps the kind and the message of a failure, a cancellation in the worker included', async () => {
    const failures: Error[] = [new Error('No page of this PDF could be read: the file is damaged.'), new PdfReadCancelledError()];
    const named = new Error('odd');
    named.name = 'InvalidPDFException';
    failures.push(named);
    let next = 0;
    const { reading } = readingOverChannels(async () => {
      throw failures[next++];
    });
    await expect(reading(new Uint8Array(4))).rejects.toThrow(/^No page of this PDF could be read: the file is damaged\.$/);
    await expect(reading(new Uint8Array(4))).rejects.toBeInstanceOf(PdfReadCancelledError);
    await expect(reading(new Uint8Array(4))).rejects.toMatchObject({ name: 'InvalidPDFException', message: 'odd' });
  });

  it('reads files side by side in one worker, ends it once none is left, and leaves the caller its bytes', async () => {
    const { reading, workers } = readingOverChannels();
    const bytes = ownPdfs[0][1]();
    const copy = bytes.slice();
    const both = Promise.all([reading(bytes), reading(bytes.buffer as ArrayBuffer)]);
    expect(workers).toHaveLength(1);
    expect((await both).map((extract) => extract.numPages)).toEqual([3, 3]);
    expect(workers[0].log.terminated).toBe(true);
    expect(bytes).toEqual(copy);
    await reading(bytes);
    expect(workers).toHaveLength(2);
  });

  it('passes over the messages the library posts on the same thread', async () => {
    const { reading, workers } = readingOverChannels();
    const answer = reading(ownPdfs[0][1]());
    workers[0].scope.postMessage({ sourceName: 'worker', targetName: 'main', action: 'ready', data: null });
    workers[0].scope.postMessage('ready');
    await expect(answer).resolves.toMatchObject({ numPages: 3 });
  });

  it('stops at once on cancel, ends a worker that reads nothing else, and starts a new one for the next file', async () => {
    const stuck: PdfRead = () => new Promise<PdfTextExtract>(() => undefined);
    const { reading, workers } = readingOverChannels(stuck);
    const controller = new AbortController();
    const pending = reading(new Uint8Array(4), { signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toBeInstanceOf(PdfReadCancelledError);
    expect(workers[0].log.terminated).toBe(true);
    void reading(new Uint8Array(4));
    expect(workers).toHaveLength(2);
    await expect(reading(new Uint8Array(4), { signal: AbortSignal.abort() })).rejects.toBeInstanceOf(PdfReadCancelledError);
  });

  it('cancels only its own reading while another runs in the same worker', async () => {
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    const cancelled: boolean[] = [];
    const read: PdfRead = async (bytes, options) => {
      if (bytes.byteLength === 1) {
        await new Promise<void>((resolve) => options?.signal?.addEventListener('abort', () => resolve()));
        cancelled.push(true);
        throw new PdfReadCancelledError();
      }
      await held;
      return readDirectly(bytes, options);
    };
    const { reading, workers } = readingOverChannels(read);
    const controller = new AbortController();
    const first = reading(new Uint8Array(1), { signal: controller.signal });
    const second = reading(ownPdfs[0][1]());
    controller.abort();
    await expect(first).rejects.toBeInstanceOf(PdfReadCancelledError);
    await expect.poll(() => cancelled).toEqual([true]);
    expect(workers[0].log.terminated).toBe(false);
    release();
    await expect(second).resolves.toMatchObject({ numPages: 3 });
    expect(workers).toHaveLength(1);
  });

  it('tells when each step of a reading happened, in their order, and nothing for a failed one', async () => {
    const { reading, times } = readingOverChannels();
    const before = performance.timeOrigin + performance.now();
    await reading(ownPdfs[0][1]());
    await expect(reading(new Uint8Array(4))).rejects.toThrow();
    const after = performance.timeOrigin + performance.now();
    expect(times).toHaveLength(1);
    const { workerStarted, workerReady, bytesSent, bytesTaken, answered, answerTaken } = times[0];
    const steps = [before, workerStarted, workerReady, bytesTaken, answered, answerTaken, after];
    expect(steps).toEqual([...steps].sort((a, b) => a - b));
    expect(bytesSent).toBeGreaterThanOrEqual(workerStarted);
    expect(bytesSent).toBeLessThanOrEqual(bytesTaken);
  });

  it('reads in the worker started ahead of the file, once, and ends it after the reading', async () => {
    const { reading, workers } = readingOverChannels();
    reading.prepare();
    reading.prepare();
    expect(workers).toHaveLength(1);
    expect(workers[0].log.terminated).toBe(false);
    await expect(reading(ownPdfs[0][1]())).resolves.toMatchObject({ numPages: 3 });
    expect(workers).toHaveLength(1);
    expect(workers[0].log.terminated).toBe(true);
  });

  it('ends a worker started ahead when no reading comes, and keeps one whose reading began', async () => {
    vi.useFakeTimers();
    try {
      const { reading, workers } = readingOverChannels(() => new Promise<PdfTextExtract>(() => undefined));
      reading.prepare();
      vi.advanceTimersByTime(preparedWorkerIdleMs - 1);
      expect(workers[0].log.terminated).toBe(false);
      vi.advanceTimersByTime(1);
      expect(workers[0].log.terminated).toBe(true);
      reading.prepare();
      void reading(new Uint8Array(4));
      vi.advanceTimersByTime(preparedWorkerIdleMs * 2);
      expect(workers).toHaveLength(2);
      expect(workers[1].log.terminated).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('fails the readings of a worker that stopped, and reads the next file in a new one', async () => {
    const stuck: PdfRead = () => new Promise<PdfTextExtract>(() => undefined);
    const { reading, workers } = readingOverChannels(stuck);
    const pending = reading(new Uint8Array(4));
    workers[0].onerror?.({ message: 'out of memory' });
    await expect(pending).rejects.toThrow(/^Reading the PDF failed: the PDF reader stopped\.$/);
    expect(workers[0].log.terminated).toBe(true);
    void reading(new Uint8Array(4));
    expect(workers).toHaveLength(2);
  });
});

describeCorpus('reading the corpus PDFs through the reading worker', () => {
  it.each(corpusFiles(/\.pdf$/i))('answers exactly what the reading in place gives: %s', async (path) => {
    const bytes = new Uint8Array(readCorpusBytes(path));
    const { reading } = readingOverChannels();
    expect(sameDocument(await reading(bytes))).toStrictEqual(sameDocument(await readDirectly(bytes)));
  });
});
