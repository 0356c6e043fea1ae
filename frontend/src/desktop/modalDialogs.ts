/**
 * Whether one of the program's modal dialogs is up: the unsaved-changes dialog, or a message
 * box, question or choice box or file dialog that the workflow is waiting on. While one is, the menu's
 * commands and accelerators are refused: the dialog's question comes first, and a command must
 * not change the question under the user's eyes ("Close this script?" turning into "Start a new
 * script?") or act on a document the dialog is about.
 */
import type { DesktopPlatform } from './desktopPlatform';

export interface ModalDialogs {
  /** True while a modal dialog of the page or of the platform is shown. */
  shown(): boolean;
  /** The platform with its message and question boxes and file dialogs counted as shown until they answer. */
  readonly platform: DesktopPlatform;
}

/** `pageDialogShown` tells whether the page's own modal dialog (the unsaved-changes one) is up. */
export function trackModalDialogs(platform: DesktopPlatform, pageDialogShown: () => boolean): ModalDialogs {
  let open = 0;
  const counted =
    <A extends unknown[], R>(dialog: (...args: A) => Promise<R>) =>
    async (...args: A): Promise<R> => {
      open += 1;
      try {
        return await dialog(...args);
      } finally {
        open -= 1;
      }
    };
  // The other members are the platform's own, looked up at each use.
  const counting: DesktopPlatform = Object.create(platform);
  counting.message = counted((text, options) => platform.message(text, options));
  counting.ask = counted((text, options) => platform.ask(text, options));
  counting.choose = counted((text, options) => platform.choose(text, options));
  counting.openDialog = counted((options) => platform.openDialog(options));
  counting.saveDialog = counted((options) => platform.saveDialog(options));
  return { shown: () => open > 0 || pageDialogShown(), platform: counting };
}
