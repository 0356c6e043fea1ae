/**
 * Reports the page's uncaught errors and unhandled rejections under
 * "app.uncaught"; the application listens from its first render until it is
 * unmounted.
 */
import type { ReportMetadata } from '../diagnostics/reportError';
import { fileNameOf } from './fileNames';

/** Where the events come from: the page's window in the program. */
export interface ErrorEventSource {
  addEventListener(type: 'error' | 'unhandledrejection', listener: (event: Event) => void): void;
  removeEventListener(type: 'error' | 'unhandledrejection', listener: (event: Event) => void): void;
}

/** The report sink: failure, operation, metadata. */
export type UncaughtReport = (failure: unknown, operation: string, metadata: ReportMetadata) => void;

/** Starts reporting; answers the function that stops it. */
export function listenToUncaughtErrors(source: ErrorEventSource, report: UncaughtReport): () => void {
  const onError = (event: Event) => {
    const e = event as ErrorEvent;
    const failure = e.error ?? new Error(e.message ?? '');
    report(failure, 'app.uncaught', { source: e.filename ? fileNameOf(e.filename) : '', line: e.lineno, column: e.colno });
  };
  const onRejection = (event: Event) => {
    report((event as PromiseRejectionEvent).reason, 'app.uncaught', { kind: 'unhandledrejection' });
  };
  source.addEventListener('error', onError);
  source.addEventListener('unhandledrejection', onRejection);
  return () => {
    source.removeEventListener('error', onError);
    source.removeEventListener('unhandledrejection', onRejection);
  };
}
