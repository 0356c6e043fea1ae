// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { FdxImportError } from './fdxImport';
import {
  importPastedText,
  importScriptText,
  openScriptFile,
  UnsupportedScriptFileError,
  type ScriptFileSource,
  type ScriptImportDeps,
} from './importScript';
import type { PdfTextExtract } from './pdfExtract';

function source(name: string, text = '', bytes = new ArrayBuffer(4)): ScriptFileSource & { reads: string[] } {
  const reads: string[] = [];
  return {
    name,
    reads,
    text: async () => {
      reads.push('text');
      return text;
    },
    arrayBuffer: async () => {
      reads.push('bytes');
      return bytes;
    },
  };
}

const pdfDeps = (extract: Partial<PdfTextExtract>): ScriptImportDeps => ({
  extractPdf: vi.fn(async () => ({ text: '', numPages: 1, lineXPositions: [], info: {}, ...extract })),
});

const fdxDocument = '<?xml version="1.0"?><FinalDraft><Content><Paragraph Type="Action"><Text>Hi.</Text></Paragraph></Content></FinalDraft>';

const scene = [
  'INT. HOUSE - DAY',
  '',
  'Bob sits.',
  '',
  'BOB',
  'Hello.',
  '',
  'MARY',
  'Hi.',
  '',
  'They wait.',
  '',
  'CUT TO:',
  '',
  'EXT. ROAD - NIGHT',
  '',
  'Rain.',
].join('\n');

describe('openScriptFile', () => {
  it.each(['Draft.FDR', '.fdr', 'old.script.fdr'])('refuses %j before reading anything', async (name) => {
    const file = source(name);
    const opening = openScriptFile(file);
    await expect(opening).rejects.toThrow(UnsupportedScriptFileError);
    await expect(opening).rejects.toThrow(
      'FDR is a legacy Final Draft format. Please open the file in Final Draft and re-save as .fdx.',
    );
    await expect(opening).rejects.toHaveProperty('name', 'UnsupportedScriptFileError');
    expect(file.reads).toEqual([]);
  });

  it.each([
    ['notes.doc', 'Just some notes.\n', 'Just some notes.\n'],
    ['script', scene, scene],
    ['draft.fountain.txt', scene, scene],
    ['export.txt', `  ${fdxDocument}`, 'Hi.\n'],
    ['export.fdx.txt', `\ufeff${fdxDocument}`, 'Hi.\n'],
  ])('reads %j as text, recognising FDX by its content', async (name, text, expected) => {
    await expect(openScriptFile(source(name, text))).resolves.toMatchObject({ text: expected });
  });

  it('reads a Fountain file that opens like FDX as Fountain', async () => {
    const opened = await openScriptFile(source('notes.fountain', `<?xml is how the notes begin\n\nINT. HOUSE - DAY`));
    expect(opened.text).toBe('<?xml is how the notes begin\n\nINT. HOUSE - DAY');
    expect(opened.source?.converted).toBe(false);
  });

  it('fails on a damaged FDX instead of opening an empty script', async () => {
    await expect(openScriptFile(source('a.fdx', '<?xml version="1.0"?><FinalDraft><Content>'))).rejects.toThrow(FdxImportError);
  });

  it('reads a PDF by its positions and takes the title from the document information', async () => {
    const rows: [number, string][] = [
      [108, 'INT. HOUSE - DAY'],
      [108, 'Bob sits.'],
      [266, 'BOB'],
      [180, 'Hello.'],
      [266, 'MARY'],
      [180, 'Hi.'],
      [266, 'BOB'],
      [180, 'Bye.'],
      [266, 'MARY'],
      [180, 'See you.'],
      [108, 'EXT. ROAD - NIGHT'],
    ];
    const deps = pdfDeps({
      text: rows.map((row) => row[1]).join('\n'),
      lineXPositions: rows.map((row) => row[0]),
      numPages: 2,
      info: { title: 'Night Run', author: 'Ann Lee' },
    });
    const bytes = new ArrayBuffer(8);
    const opened = await openScriptFile(source('Night Run.PDF', '', bytes), deps);
    expect(deps.extractPdf).toHaveBeenCalledWith(bytes);
    expect(opened).toEqual({
      text: 'Title: Night Run\nAuthor: Ann Lee\n\nINT. HOUSE - DAY\n\nBob sits.\n\nBOB\nHello.\n\nMARY\nHi.\n\nBOB\nBye.\n\nMARY\nSee you.\n\nEXT. ROAD - NIGHT\n',
      pageCount: 2,
    });
  });

  it.each([
    ['Draft.pdf', ['prepare', 'bytes']],
    ['Draft.fountain', ['text']],
  ])('readies the PDF reader before the bytes are read, and only for a PDF: %s', async (name, reads) => {
    const file = source(name, 'INT. HOUSE - DAY');
    await openScriptFile(file, { ...pdfDeps({ text: 'INT. HOUSE - DAY' }), preparePdf: () => void file.reads.push('prepare') });
    expect(file.reads).toEqual(reads);
  });

  it.each(['', '\n\n \n'])('fails on a PDF without text (%j) instead of opening an empty script', async (text) => {
    await expect(openScriptFile(source('scan.pdf'), pdfDeps({ text }))).rejects.toThrow(/no text/);
  });

  it('passes extraction failures on unchanged', async () => {
    const failure = new Error('This PDF is protected by a password and cannot be read.');
    const deps: ScriptImportDeps = { extractPdf: async () => Promise.reject(failure) };
    await expect(openScriptFile(source('locked.pdf'), deps)).rejects.toBe(failure);
  });
});

describe('importScriptText', () => {
  it('reads a title page after blank lines at the top of the file, its fields apart', () => {
    const prose = Array.from({ length: 6 }, (_, i) => `The wind moves the grass and the trees ${i} and`);
    const text = ['', '', 'Title: Night Run', 'Author: Jane Doe', '', 'INT. FIELD - DAY', '', ...prose, 'it stops.'].join('\n');
    const imported = importScriptText(text);
    expect(imported.startsWith('Title: Night Run\nAuthor: Jane Doe\n\n')).toBe(true);
  });

  it('normalises line breaks and hands FDX to the converter', () => {
    const convertFdx = vi.fn(() => 'converted');
    expect(importScriptText(' \r\n<FinalDraft>\r\n</FinalDraft>', undefined, { convertFdx })).toBe('converted');
    expect(convertFdx).toHaveBeenCalledWith(' \n<FinalDraft>\n</FinalDraft>');
  });

  it('keeps a Fountain title block exactly as written and repairs only the body', () => {
    const block = 'Title:  Night Run\nCredit: written by\nAuthor: Ann Lee\nContact:\n   ann@example.com   ';
    const body = Array.from({ length: 4 }, (_, i) => [`The house ${i} stands at the end of`, 'a long road that nobody', 'walks down any more.', '']).flat();
    const result = importScriptText(`${block}\n\nINT. HOUSE - DAY\n\n${body.join('\n')}`);
    expect(result.startsWith(`${block.trimEnd()}\n\nINT. HOUSE - DAY\n\nThe house 0 stands at the end of a long road that nobody walks down any more.\n`)).toBe(true);
  });

  it('detects a loose title page and leaves its lines out of the body', () => {
    const text = ['THE LAST LIGHT', '', 'written by', 'Jane Doe', '', 'FADE IN:', '', scene].join('\n');
    expect(importScriptText(text)).toBe(
      `Title: THE LAST LIGHT\nCredit: written by\nAuthor: Jane Doe\n\nFADE IN:\n\n${scene}`,
    );
  });

  it('answers the title block and one line break when the body is blank', () => {
    expect(importScriptText('Title: Only a title\n\n\n')).toBe('Title: Only a title\n');
  });

  it('undoes double spacing, then reads the title page and the body by its layout', () => {
    const lines = ['INT. HOUSE - DAY', 'Bob sits.', 'BOB', 'Hello.', 'MARY', 'Hi.', 'BOB', 'Bye.', 'MARY', 'See you.', 'CUT TO:', 'EXT. ROAD - NIGHT', 'Rain.'];
    const doubled = lines.map((line) => `${line}\n`).join('\n');
    expect(importScriptText(`Title: Night Run\n\n\n${doubled}`)).toBe(
      'Title: Night Run\n\nINT. HOUSE - DAY\n\nBob sits.\n\nBOB\nHello.\n\nMARY\nHi.\n\nBOB\nBye.\n\nMARY\nSee you.\n\nCUT TO:\n\nEXT. ROAD - NIGHT\n\nRain.\n',
    );
  });
});

describe('importPastedText', () => {
  const sevenLines = ['Title: Looks like a title page', '', 'INT. HOUSE - DAY', '', 'BOB', 'Hi.', ''].join('\r\n');

  it('takes a paste of fewer than 8 lines as it is, title-page-like lines included', () => {
    const pasted = importPastedText(sevenLines);
    expect(pasted.body).toBe(sevenLines.replaceAll('\r\n', '\n'));
    expect(pasted.titlePage.isEmpty).toBe(true);
  });

  it('imports a paste of 8 lines and splits off its title page', () => {
    const pasted = importPastedText(`${sevenLines}\r\nMARY`);
    expect(pasted.titlePage.fields).toEqual([{ key: 'Title', value: 'Looks like a title page' }]);
    expect(pasted.body).toBe('INT. HOUSE - DAY\n\nBOB\nHi.\n\nMARY');
  });

  it('takes a long paste that looks like a damaged FDX as it is', () => {
    const text = ['<?xml version="1.0"?>', '<FinalDraft>', '<Content>', '<Paragraph>', 'a', 'b', 'c', 'd'].join('\n');
    expect(importPastedText(text)).toEqual({ body: text, titlePage: expect.objectContaining({ isEmpty: true }) });
  });
});
