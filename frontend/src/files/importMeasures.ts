// The import's timings, left as User Timing measures in the page so that a
// benchmark driving the real window can read them with
// `performance.getEntriesByType('measure')`.

/** The names of the import's measures. */
export const importMeasureNames = {
  /** Reading the file's text or bytes. */
  fileRead: 'import: file read',
  /** A PDF's text extraction, including the first load of the PDF library. */
  pdfExtraction: 'import: pdf extraction',
  /** Within the extraction: the reading worker's start, until its code is loaded and run. */
  pdfWorkerStart: 'import: pdf worker start',
  /** Within the extraction: the reading in the worker, from the bytes taken in to the extract answered. */
  pdfReading: 'import: pdf reading',
  /** Within the extraction: the extract's way back to the page. */
  pdfAnswer: 'import: pdf answer',
  /** Turning a PDF's extracted text into script text. */
  pdfClassification: 'import: pdf classification',
  /** Turning the text of any other file (FDX, Fountain, plain text) into script text. */
  text: 'import: text',
} as const;

/** One of the import's measure names. */
export type ImportMeasureName = (typeof importMeasureNames)[keyof typeof importMeasureNames];

/** Records a measure from `start` to now; does nothing where the page has no User Timing. */
function record(name: ImportMeasureName, start: number | undefined, end = performance.now()): void {
  if (start === undefined) return;
  try {
    performance.measure(name, { start, end });
  } catch {
    // An engine without measures by time stamps: the import goes on unmeasured.
  }
}

function now(): number | undefined {
  return typeof performance !== 'undefined' && typeof performance.measure === 'function' ? performance.now() : undefined;
}

/** Records a measure between two moments given in milliseconds since the epoch (as a worker can tell them). */
export function measureBetween(name: ImportMeasureName, startEpochMs: number, endEpochMs: number): void {
  if (now() === undefined) return;
  record(name, startEpochMs - performance.timeOrigin, endEpochMs - performance.timeOrigin);
}

/** Runs `work` and records its duration under `name`, whether it answers or fails. */
export function measure<T>(name: ImportMeasureName, work: () => T): T {
  const start = now();
  try {
    return work();
  } finally {
    record(name, start);
  }
}

/** Like `measure`, for work that answers a promise: the measure ends when the promise settles. */
export async function measureAsync<T>(name: ImportMeasureName, work: () => Promise<T>): Promise<T> {
  const start = now();
  try {
    return await work();
  } finally {
    record(name, start);
  }
}
