/**
 * Error reports: the front end's one way of telling the maker's service about
 * a failure. `reportError` turns a failed value and the name of the failed
 * operation into one report body, holds back repeats and floods, and posts the
 * body without waiting for the answer. It never throws, so it may be called
 * from inside any failure path.
 *
 * Where reports go is set by `configureReportError`: until a sender is set,
 * every report goes through the page's fetch that is current at the moment of
 * the send (the API fetch replacement sends "/api/..." to the account's
 * server); the telemetry client later hands over its own sender and launch
 * context.
 */

/** How bad a failure is; reports default to "error". */
export type ReportSeverity = 'info' | 'warning' | 'error' | 'critical';

/** A named value that describes the case of a report. */
export type ReportMetadata = Record<string, unknown>;

/** The second argument of `reportError`. */
export interface ReportOptions {
  /** The name of the failed operation, such as "storage:get:look". */
  operation: string;
  severity?: ReportSeverity;
  file?: string;
  line?: number;
  column?: number;
  metadata?: ReportMetadata;
}

/** The request a sender receives: always POST of a JSON body. */
export interface ReportRequest {
  method: 'POST';
  headers: { 'Content-Type': 'application/json' };
  body: string;
}

/**
 * Delivers one report body to an endpoint. The answer, whatever it is, is
 * ignored; only a failure (a rejection or a throw) is noticed.
 */
export type ReportSender = (endpoint: string, request: ReportRequest) => unknown;

/** The argument of `configureReportError`; every member is optional. */
export interface ReportConfig {
  /** A non-empty text replaces the endpoint. */
  endpoint?: string | null;
  /** Replaces the sender for good; nothing returns to the page's fetch. */
  fetch?: ReportSender | null;
  /** Replaces the whole context (a copy is kept), also by an empty record. */
  context?: ReportMetadata | null;
}

/** The body of one report, with its fields in the order they are sent. */
export interface ErrorReport {
  operation: string;
  message: string;
  stack: string | null;
  errorType: string;
  severity: ReportSeverity;
  file?: string;
  line?: number;
  column?: number;
  metadata?: ReportMetadata;
}

/** What the report state needs from the page, injected so tests control it. */
export interface ReporterEnvironment {
  /** Wall-clock time in Unix milliseconds. */
  now: () => number;
  /** The page's fetch as it is at the moment of a send, or none. */
  pageFetch: () => ReportSender | undefined;
  /** The console's warning and error levels. */
  console: Pick<Console, 'warn' | 'error'>;
}

/** One launch's report state with its two operations. */
export interface ErrorReporter {
  reportError(error: unknown, options: ReportOptions): void;
  configureReportError(config: ReportConfig): void;
}

/** Where reports are posted until something else is configured. */
export const reportEndpoint = '/api/report-error';
/** Reports accepted in one launch before every further one is dropped. */
export const reportsPerLaunch = 50;
/** A report equal to one accepted less than this long ago is dropped. */
export const repeatWindowMs = 10_000;

const jsonRequestHeaders = { 'Content-Type': 'application/json' } as const;

function pageFetchNow(): ReportSender | undefined {
  const pageFetch: unknown = (globalThis as { fetch?: unknown }).fetch;
  if (typeof pageFetch !== 'function') return undefined;
  return (endpoint, request) => (pageFetch as typeof fetch).call(globalThis, endpoint, request);
}

const pageEnvironment: ReporterEnvironment = {
  now: () => Date.now(),
  pageFetch: pageFetchNow,
  console: globalThis.console,
};

function messageOf(failure: unknown): string {
  if (failure instanceof Error) return String(failure.message);
  if (typeof failure === 'string') return failure;
  try {
    return String(failure);
  } catch {
    // A value without a usable text form (a null-prototype object, say).
    return Object.prototype.toString.call(failure);
  }
}

function stackOf(failure: unknown): string | null {
  if (!(failure instanceof Error)) return null;
  const stack: unknown = failure.stack;
  return typeof stack === 'string' ? stack : null;
}

function errorTypeOf(failure: unknown): string {
  if (!(failure instanceof Error)) return 'UnknownError';
  // The class, not the name field: an Error whose name was set to
  // "AbortError" is still an "Error".
  const ctor: unknown = (Object.getPrototypeOf(failure) as { constructor?: unknown } | null)?.constructor;
  const name = typeof ctor === 'function' ? ctor.name : '';
  return name || 'Error';
}

function textOf(part: string | number | null | undefined): string {
  return part === undefined || part === null ? '' : String(part);
}

function isGiven<T>(value: T | null | undefined): value is T {
  return value !== undefined && value !== null;
}

/**
 * Makes one independent report state. The page has exactly one, behind the
 * exported `reportError` and `configureReportError`; tests and the telemetry
 * client's tests make their own with a fake clock, console and fetch.
 */
export function makeErrorReporter(environment: Partial<ReporterEnvironment> = {}): ErrorReporter {
  const env: ReporterEnvironment = { ...pageEnvironment, ...environment };
  let endpoint = reportEndpoint;
  let sender: ReportSender | undefined;
  let context: ReportMetadata = {};
  let sentCount = 0;
  let warned = false;
  const lastSent = new Map<string, number>();

  function logFailure(message: string): void {
    try {
      env.console.error('[reportError]', message);
    } catch {
      // Nothing is left to tell.
    }
  }

  function mergedMetadata(own: ReportMetadata | undefined): ReportMetadata | undefined {
    if (Object.keys(context).length === 0) return own;
    // Context fields first; a field the report also has takes the report's
    // value in the context field's place.
    return { ...context, ...own };
  }

  function reportError(failure: unknown, options: ReportOptions): void {
    let message = '';
    try {
      if (sentCount >= reportsPerLaunch) {
        if (!warned) {
          warned = true;
          env.console.warn(
            `[reportError] ${reportsPerLaunch} reports sent this session — further reports suppressed`,
          );
        }
        return;
      }
      message = messageOf(failure);
      const stack = stackOf(failure);
      const { operation, file, line, column } = options;
      const key = [operation, message, stack, file, line, column].map(textOf).join(' ');
      const now = env.now();
      const recorded = lastSent.get(key);
      if (recorded !== undefined && now - recorded < repeatWindowMs) return;
      lastSent.set(key, now);
      sentCount += 1;

      const report: ErrorReport = {
        operation: String(operation),
        message,
        stack,
        errorType: errorTypeOf(failure),
        severity: options.severity ?? 'error',
      };
      if (isGiven(file)) report.file = file;
      if (isGiven(line)) report.line = line;
      if (isGiven(column)) report.column = column;
      const metadata = mergedMetadata(options.metadata ?? undefined);
      if (metadata !== undefined) report.metadata = metadata;
      const body = JSON.stringify(report);

      const send = sender ?? env.pageFetch();
      if (send === undefined) throw new TypeError('no fetch to send the report with');
      const pending = send(endpoint, { method: 'POST', headers: { ...jsonRequestHeaders }, body });
      Promise.resolve(pending).then(undefined, () => logFailure(message));
    } catch {
      logFailure(message);
    }
  }

  function configureReportError(config: ReportConfig): void {
    if (typeof config.endpoint === 'string' && config.endpoint !== '') endpoint = config.endpoint;
    if (isGiven(config.fetch)) sender = config.fetch;
    if (isGiven(config.context)) context = { ...config.context };
  }

  return { reportError, configureReportError };
}

const pageReporter = makeErrorReporter();

/**
 * Reports a failure of the named operation. Returns at once and never throws;
 * the send goes on afterwards. A repeat of a report accepted less than 10 s
 * before is dropped, and after 50 accepted reports in this launch every
 * further report is dropped, with one console warning.
 */
export function reportError(failure: unknown, options: ReportOptions): void {
  pageReporter.reportError(failure, options);
}

/**
 * Changes where and how later reports are sent. A non-empty `endpoint`
 * replaces the endpoint, a given `fetch` replaces the sender, a given
 * `context` replaces the whole context; members left out or null keep
 * their current value. Never throws.
 */
export function configureReportError(config: ReportConfig): void {
  pageReporter.configureReportError(config);
}
