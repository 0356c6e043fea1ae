import { formatTitlePage, parseTitlePage, scriptBody, TitlePage } from '../model/titlePage';
import { normalizeLineBreaks } from '../model/transitions';
import { trimWhitespace, trimWhitespaceEnd } from '../model/whitespace';
import { FdxImportError, fdxToScriptText, looksLikeFdx } from './fdxImport';
import { importMeasureNames, measure, measureAsync } from './importMeasures';
import { blankExportPageHeaders, classifyPdfText, looksLikeExtractedLayout } from './pdfClassify';
import type { PdfDocumentInfo, PdfTextExtract } from './pdfExtract';
import { editorTextOf } from '../model/editorText';
import { decodedUtf8Text, decodeScriptBytes, type DecodedScript } from './textDecoding';
import { detectTitlePage } from './titlePageDetect';
import { reflowHardWraps, undoubleSpace } from './textRepair';

/** A file handed to the import: its name and, on request, its text or bytes. */
export interface ScriptFileSource {
  /** The file name with its extension. */
  readonly name: string;
  text(): Promise<string>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** An opened script: its script text, the page count of a PDF, and what the user should know about the opening. */
export interface OpenedScript {
  readonly text: string;
  readonly pageCount?: number;
  /** For a file read as text: what the file holds, and whether the import changed what it reads as. */
  readonly source?: OpenedTextSource;
  /** For the user, when part of the file could not be read (PDF pages left out). */
  readonly notice?: string;
}

/** The text a script file holds, as read. */
export interface OpenedTextSource extends DecodedScript {
  /**
   * True when the script text reads differently from the file's own text (a
   * repaired text, an FDX file) or the file was not UTF-8: a save rewrites it.
   */
  readonly converted: boolean;
}

/** Options of `importScriptText`. */
export interface ScriptImportOptions {
  /** Turns an FDX text into script text; `fdxToScriptText` by default. */
  readonly convertFdx?: (text: string) => string;
  /** A PDF's title and author, used for the title page. */
  readonly documentInfo?: PdfDocumentInfo;
  /** The text comes from a Fountain file: it is never read as FDX. */
  readonly fountain?: boolean;
}

/** Pasted text as the editor inserts it: the body, and a title page (empty when none). */
export interface PastedScript {
  readonly body: string;
  readonly titlePage: TitlePage;
}

/** The refusal of a file kind the program cannot read; its message is for the user. */
export class UnsupportedScriptFileError extends Error {
  override readonly name = 'UnsupportedScriptFileError';
}

/**
 * What `openScriptFile` needs from outside: the PDF text extraction, which
 * `signal` stops, and what readies it while a PDF's bytes are on their way.
 */
export interface ScriptImportDeps {
  extractPdf(bytes: ArrayBuffer, signal?: AbortSignal): Promise<PdfTextExtract>;
  preparePdf?(): void;
}

/** The formats that can be opened, as shown to users. */
export const scriptFileFormats = 'PDF, Final Draft (.fdx), Fountain or plain text';
/** A pasted text of fewer lines is inserted as it is. */
export const minPasteLines = 8;

const legacyFinalDraftMessage = 'FDR is a legacy Final Draft format. Please open the file in Final Draft and re-save as .fdx.';
const noPdfTextMessage = 'This PDF has no text to read: its pages may be scanned images.';

/**
 * The default dependencies: the PDF extraction is loaded on the first PDF and
 * kept; readying it starts its worker before the bytes are there.
 */
export const scriptImportDeps: ScriptImportDeps = {
  extractPdf: async (bytes, signal) => (await import('./pdfTextInWorker')).extractTextFromPdf(bytes, { signal }),
  preparePdf: () => {
    // A failure to start shows again, and is told, when the extraction is asked for.
    import('./pdfTextInWorker').then((reading) => reading.preparePdfReading()).catch(() => undefined);
  },
};

/** The text without the blank lines it opens with when a title page follows them. */
function withoutBlankLinesBeforeTitlePage(text: string): string {
  const lead = /^(?:[ \t]*\n)+/.exec(text);
  if (!lead) return text;
  const rest = text.slice(lead[0].length);
  return parseTitlePage(rest).page.isEmpty ? text : rest;
}

/** A body that still shows a page layout is read by position; any other is re-flowed prose. */
function classifyBody(text: string, xPositions: readonly number[] | undefined): string {
  return looksLikeExtractedLayout(text) ? classifyPdfText(text, xPositions) : reflowHardWraps(text);
}

function titleBlockOf(lines: readonly string[], text: string, info: PdfDocumentInfo | undefined) {
  const parsed = parseTitlePage(text);
  if (!parsed.page.isEmpty) {
    return { block: trimWhitespaceEnd(lines.slice(0, parsed.bodyStartLine).join('\n')), bodyStart: parsed.bodyStartLine };
  }
  // The page header of a reopened export stands between its title page and
  // the first scene; it is no title-page field.
  const guess = detectTitlePage(blankExportPageHeaders(lines), info);
  if (guess.pairs.length === 0) return undefined;
  return { block: formatTitlePage(TitlePage.from(guess.pairs)), bodyStart: guess.bodyStart };
}

/**
 * Turns whatever text arrives (FDX, Fountain-style text, double-spaced or
 * hard-wrapped plain text, or text read out of a PDF) into script text: an
 * optional title-page block, a blank line, and a body that the line
 * classifier reads as the elements it stands for. `xPositions`, given only
 * for PDF text, holds one x position per line. Fails with `FdxImportError`
 * for an FDX text that cannot be read.
 */
export function importScriptText(
  text: string,
  xPositions?: readonly number[],
  options: ScriptImportOptions = {},
): string {
  const normalized = normalizeLineBreaks(text);
  if (looksLikeFdx(normalized) && !options.fountain) return (options.convertFdx ?? fdxToScriptText)(normalized);
  // PDF text stays as it is, so that the positions keep their lines.
  const repaired = withoutBlankLinesBeforeTitlePage(xPositions ? normalized : undoubleSpace(normalized));
  const lines = repaired.split('\n');
  const title = titleBlockOf(lines, repaired, options.documentInfo);
  if (!title) return classifyBody(repaired, xPositions);
  const body = classifyBody(lines.slice(title.bodyStart).join('\n'), xPositions?.slice(title.bodyStart));
  return trimWhitespace(body) === '' ? `${title.block}\n` : `${title.block}\n\n${body.replace(/^\n+/, '')}`;
}

/**
 * Pasted text as the editor inserts it. Fewer than 8 lines are taken as they
 * are; longer texts go through the whole import and come back split into
 * body and title page. A paste that looks like FDX but cannot be read is
 * taken as it is too, so pasting never fails.
 */
export function importPastedText(text: string): PastedScript {
  const normalized = normalizeLineBreaks(text);
  const asIs = { body: normalized, titlePage: new TitlePage() };
  if (normalized.split('\n').length < minPasteLines) return asIs;
  let imported: string;
  try {
    imported = importScriptText(normalized);
  } catch (error) {
    if (error instanceof FdxImportError) return asIs;
    throw error;
  }
  return { body: scriptBody(imported), titlePage: parseTitlePage(imported).page };
}

/** What the user is told about pages that could not be read; none when every page was read. */
export function skippedPagesNotice(pages: readonly number[]): string | undefined {
  if (pages.length === 0) return undefined;
  if (pages.length === 1) return `Page ${pages[0]} of this PDF could not be read and was left out; the other pages opened.`;
  const named = `${pages.slice(0, -1).join(', ')} and ${pages[pages.length - 1]}`;
  return `Pages ${named} of this PDF could not be read and were left out; the other pages opened.`;
}

/**
 * The script text of a PDF: one this program wrote read back by its own layout (`ownScript`,
 * fetched with the first PDF), any other by where its lines start.
 */
function pdfScriptText(extract: PdfTextExtract, ownScript: typeof import('./pdfOwnScript')): string {
  const own =
    extract.info.creator === ownScript.ownPdfCreator && extract.placedPages ? ownScript.ownPdfScriptText(extract.placedPages) : undefined;
  return own ?? importScriptText(extract.text, extract.lineXPositions, { documentInfo: extract.info });
}

/** The text after the last "." of a file name, lower-cased; empty when there is none. */
function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

/**
 * Opens a script file: PDF by text extraction, everything else as text (FDX
 * recognised by its content). Refuses legacy Final Draft files with
 * `UnsupportedScriptFileError` before reading anything; fails with the
 * reading or extraction failure, with `FdxImportError` for a damaged FDX, and
 * for a PDF that holds no text, so that no file opens as an empty script.
 * Leaves the reading, extraction and conversion times as the page's
 * measures named in `importMeasureNames`.
 */
export async function openScriptFile(file: ScriptFileSource, deps: ScriptImportDeps = scriptImportDeps): Promise<OpenedScript> {
  const extension = extensionOf(file.name);
  if (extension === 'fdr') throw new UnsupportedScriptFileError(legacyFinalDraftMessage);
  if (extension === 'pdf') {
    deps.preparePdf?.();
    const ownScript = import('./pdfOwnScript');
    const bytes = await measureAsync(importMeasureNames.fileRead, () => file.arrayBuffer());
    const extract = await measureAsync(importMeasureNames.pdfExtraction, () => deps.extractPdf(bytes));
    if (trimWhitespace(extract.text) === '') throw new Error(noPdfTextMessage);
    const ownReading = await ownScript;
    const text = measure(importMeasureNames.pdfClassification, () => pdfScriptText(extract, ownReading));
    const notice = skippedPagesNotice(extract.skippedPages ?? []);
    return { text, pageCount: extract.numPages, ...(notice !== undefined && { notice }) };
  }
  const decoded = await measureAsync(importMeasureNames.fileRead, () => readScriptText(file));
  // An empty file named as FDX is a damaged Final Draft file, not an empty script; the FDX reading refuses it.
  if (extension === 'fdx' && trimWhitespace(decoded.text) === '') return { text: fdxToScriptText(decoded.text) };
  const text = measure(importMeasureNames.text, () => importScriptText(decoded.text, undefined, { fountain: extension === 'fountain' }));
  const asWritten = normalizeLineBreaks(decoded.text);
  // The import leaves most files as they are; where it did not, the two may still read alike.
  const converted = decoded.encoding !== 'utf-8' || (text !== asWritten && editorTextOf(text) !== editorTextOf(asWritten));
  return { text, source: { ...decoded, converted } };
}

const refuseFile = (message: string) => new UnsupportedScriptFileError(message);

/**
 * The text of a file: read as UTF-8 by the shell, or, when the shell cannot
 * (UTF-16, Windows-1252), decoded from its bytes. Refuses a file that holds
 * NUL bytes; fails with the shell's reading failure when the bytes cannot be
 * read either.
 */
async function readScriptText(file: ScriptFileSource): Promise<DecodedScript> {
  let text: string;
  try {
    text = await file.text();
  } catch (failure) {
    let bytes: ArrayBuffer;
    try {
      bytes = await file.arrayBuffer();
    } catch {
      throw failure;
    }
    return decodeScriptBytes(bytes, refuseFile);
  }
  return decodedUtf8Text(text, refuseFile);
}
