/**
 * A time limit on reading a PDF: a damaged file can keep the reading library
 * busy for long. Once the reading has run for a while, the user is asked
 * whether to keep waiting or to cancel, and asked again while it goes on.
 */
import type { ScriptImportDeps } from '../files/importScript';
import type { DesktopPlatform } from './desktopPlatform';
import type { DesktopTimers } from './desktopWorkflow';

/** How long a reading runs before the user is asked, and again between questions. */
export const pdfReadingPatienceMs = 8000;

export const pdfReadingChoices = Object.freeze({ cancel: 'Cancel', wait: 'Keep Waiting' });

/** Import dependencies whose PDF reading asks the user after a while, and `done` to call once the opening ended. */
export function withPdfReadingLimit(
  platform: DesktopPlatform,
  timers: DesktopTimers,
  base: ScriptImportDeps,
): { deps: ScriptImportDeps; done(): void } {
  const controller = new AbortController();
  let timer: unknown;
  let finished = false;
  const ask = async () => {
    timer = undefined;
    if (finished) return;
    const answer = await platform.choose('Reading this PDF is taking a long time; the file may be damaged.', {
      title: 'Still reading the PDF',
      kind: 'warning',
      choices: [pdfReadingChoices.cancel, pdfReadingChoices.wait],
      defaultChoice: pdfReadingChoices.wait,
    });
    if (finished) return;
    if (answer === pdfReadingChoices.wait) timer = timers.setTimeout(() => void ask(), pdfReadingPatienceMs);
    else controller.abort();
  };
  return {
    deps: {
      extractPdf: (bytes) => {
        timer ??= timers.setTimeout(() => void ask(), pdfReadingPatienceMs);
        return base.extractPdf(bytes, controller.signal);
      },
      ...(base.preparePdf && { preparePdf: base.preparePdf }),
    },
    done() {
      finished = true;
      if (timer !== undefined) timers.clearTimeout(timer);
    },
  };
}
