import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';
import * as parsing from 'pdfjs-dist/legacy/build/pdf.worker.mjs';
import { corpusFiles, describeCorpus, readCorpusBytes } from '../testing/corpus';
import { copyMessage, libraryOnThisThread, type PdfLibraryHalves } from './pdfLibraryPort';
import { readPdfText, type PdfLibrary } from './pdfReader';
import { letterPdf, sameDocument } from './pdfReading.testing';

const ownSetup = pdfjs as unknown as PdfLibrary;
const joined = libraryOnThisThread({ api: pdfjs as unknown as PdfLibraryHalves['api'], parsing });

const prototypes = (value: unknown, seen = new Set<unknown>()): unknown => {
  if (typeof value !== 'object' || value === null || seen.has(value)) return typeof value;
  seen.add(value);
  const children = ArrayBuffer.isView(value) ? [] : Object.keys(value).map((key) => prototypes((value as Record<string, unknown>)[key], seen));
  return [Object.getPrototypeOf(value)?.constructor?.name ?? 'none', children];
};

describe('copyMessage', () => {
  const shared = { x: 1 };
  const circular: Record<string, unknown> = { name: 'loop' };
  circular.self = circular;
  const nullProto = Object.assign(Object.create(null) as Record<string, unknown>, { fontFamily: 'monospace' });
  const named = new Error('broken');
  named.name = 'InvalidPDFException';

  it.each<[string, unknown]>([
    ['a text item', { str: 'INT. HOUSE', dir: 'ltr', width: 72, height: 12, transform: [12, 0, 0, 12, 108, 700], fontName: 'g_d0_f1', hasEOL: false }],
    ['objects without a prototype, which arrive with the ordinary one', { styles: nullProto }],
    ['a sub-object shared twice', { a: shared, b: [shared, shared] }],
    ['a circular object', circular],
    ['holes, undefined, NaN and -0', [1, , undefined, NaN, -0]], // eslint-disable-line no-sparse-arrays
    ['a key named __proto__', JSON.parse('{"__proto__": {"own": true}, "b": 2}')],
    ['typed arrays, buffers, maps, dates and errors', { bytes: new Uint8Array([1, 2, 3]).subarray(1), buffer: new ArrayBuffer(3), map: new Map([[1, { y: 2 }]]), at: new Date(0), named }],
  ])('gives what structured cloning gives: %s', (_name, value) => {
    const copied = copyMessage(value);
    expect(copied).toStrictEqual(structuredClone(value));
    expect(prototypes(copied)).toEqual(prototypes(structuredClone(value)));
  });

  it('copies what it is given, so that later changes on either side stay there, and keeps what is shared shared', () => {
    const chunk = { items: [{ str: 'A', transform: [1, 0, 0, 1, 0, 0] }], bytes: new Uint8Array([7]) };
    const copied = copyMessage({ chunk, again: chunk }) as { chunk: typeof chunk; again: typeof chunk };
    chunk.items = [];
    chunk.bytes[0] = 9;
    expect(copied.chunk.items).toEqual([{ str: 'A', transform: [1, 0, 0, 1, 0, 0] }]);
    expect(copied.chunk.bytes[0]).toBe(7);
    expect(copied.again).toBe(copied.chunk);
  });

  it('hands over a transferred buffer as it is, and copies the others', () => {
    const given = new Uint8Array([1, 2]);
    const kept = new Uint8Array([3]);
    const copied = copyMessage({ given, kept, raw: given.buffer }, [given.buffer]) as Record<string, unknown>;
    expect(copied.given).toBe(given);
    expect(copied.raw).toBe(given.buffer);
    expect(copied.kept).not.toBe(kept);
    expect(copied.kept).toEqual(kept);
  });

  it('refuses what cannot be posted, as posting does', () => {
    expect(() => copyMessage({ call: () => 1 })).toThrow(expect.objectContaining({ name: 'DataCloneError' }));
  });

  it('gives what structured cloning gives for any value', () => {
    const values = fc.anything({
      withNullPrototype: true,
      withTypedArray: true,
      withSparseArray: true,
      withMap: true,
      withSet: true,
      withDate: true,
      withBigInt: true,
      withBoxedValues: true,
      withObjectString: true,
    });
    fc.assert(
      fc.property(values, (value) => {
        const copied = copyMessage(value);
        expect(copied).toStrictEqual(structuredClone(value));
        expect(prototypes(copied)).toEqual(prototypes(structuredClone(value)));
      }),
    );
  });
});

const ownPdfs: [string, () => Uint8Array][] = [
  [
    'lines over three pages, one blank, with a title and an author',
    () =>
      letterPdf((doc) => {
        doc.setProperties({ title: 'Night Ferry', author: ' Ann Lee ' });
        doc.text('EXT. PIER - NIGHT', 108, 72);
        doc.addPage();
        doc.addPage();
        doc.text('NORA', 266.4, 72);
        doc.text('It left without us.', 180, 96);
      }),
  ],
  [
    'bold and italic faces, a word printed twice and runs out of order',
    () =>
      letterPdf((doc) => {
        doc.setFont('courier', 'bold');
        doc.text('CAFÉ – NUIT', 72, 72);
        doc.text('CAFÉ – NUIT', 72.4, 72);
        doc.setFont('courier', 'italic');
        doc.text('world', 160, 96);
        doc.text('hello', 100, 96);
      }),
  ],
];

describe('the library with its parsing part joined on this thread', () => {
  it.each(ownPdfs)('reads what the library set up its own way reads: %s', async (_name, pdf) => {
    expect(sameDocument(await readPdfText(joined, pdf()))).toStrictEqual(sameDocument(await readPdfText(ownSetup, pdf())));
  });

  it.each([
    ['bytes that are no PDF', () => new TextEncoder().encode('plain words, not a document'), /^This file could not be read as a PDF/],
    [
      'a PDF protected by a password',
      () => letterPdf((doc) => doc.text('SECRET', 72, 72), { encryption: { userPassword: 'pw', ownerPassword: 'ow', userPermissions: ['print'] } }),
      /^This PDF is protected by a password and cannot be read\.$/,
    ],
  ])('fails as the library set up its own way fails on %s, and reads the next file', async (_name, bytes, message) => {
    await expect(readPdfText(joined, bytes())).rejects.toThrow(message);
    await expect(readPdfText(joined, ownPdfs[0][1]())).resolves.toMatchObject({ numPages: 3 });
  });

  it('reads files side by side', async () => {
    const [first, second] = await Promise.all(ownPdfs.map(([, pdf]) => readPdfText(joined, pdf())));
    expect(sameDocument(first)).toStrictEqual(sameDocument(await readPdfText(ownSetup, ownPdfs[0][1]())));
    expect(sameDocument(second)).toStrictEqual(sameDocument(await readPdfText(ownSetup, ownPdfs[1][1]())));
  });
});

describeCorpus('the corpus PDFs with the library joined on this thread', () => {
  it.each(corpusFiles(/\.pdf$/i))('reads what the library set up its own way reads: %s', async (path) => {
    const bytes = new Uint8Array(readCorpusBytes(path));
    expect(sameDocument(await readPdfText(joined, bytes))).toStrictEqual(sameDocument(await readPdfText(ownSetup, bytes)));
  });
});
