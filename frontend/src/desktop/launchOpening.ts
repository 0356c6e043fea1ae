/**
 * What the window shows of the script named on the command line while the start opens it:
 * its first lines once the script's font is ready, and whether a first sheet may still come.
 */
import { createSignal, onCleanup, type Accessor } from 'solid-js';
import { preloadEditorFonts } from '../editor/fontPreload';
import type { LaunchFile } from './launchFile';

/** What the window shows of the launch script while it is being opened. */
export interface LaunchOpening {
  /**
   * The launch script's first lines, once the script's font is ready (its sheet is not drawn
   * in a stand-in font first); none before that and once it is open.
   */
  readonly text: Accessor<string | undefined>;
  /**
   * Whether the files waiting at start may still bring a first sheet: meanwhile the window
   * shows nothing in its place rather than the welcome screen.
   */
  readonly awaited: Accessor<boolean>;
}

/** The launch script's opening as the window follows it. */
export function createLaunchOpening(launch: LaunchFile): LaunchOpening {
  const [text, setText] = createSignal<string>();
  const [awaited, setAwaited] = createSignal(launch.expected);
  void launch.standIn.then(() => setAwaited(false));
  // A script to open needs the font: its loading begins with the file's reading, or at once
  // when files were waiting.
  const fonts = launch.expected
    ? preloadEditorFonts()
    : launch.taken.then(
        (paths) => (paths.length > 0 ? preloadEditorFonts() : undefined),
        () => undefined,
      );
  void launch.opening.then(async (opening) => {
    if (opening === undefined) return;
    await fonts;
    if (launch.pending()) setText(opening);
  });
  onCleanup(launch.subscribe(() => setText(undefined)));
  return { text, awaited };
}

