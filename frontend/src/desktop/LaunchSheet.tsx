/**
 * The first sheet of the script named on the command line, drawn as its
 * editor will draw it, while the start still opens the script; the editor
 * takes its place once the script is open.
 */
import { createSignal, onCleanup, onMount, Show, type Accessor, type Component } from 'solid-js';
import { createMeasuredLook } from '../editor/editorFrame';
import { pageMetrics } from '../editor/layout/pageMetrics';
import { OpeningSheets } from '../editor/OpeningSheets';
import { openingPreview } from '../editor/openingPreview';
import { afterNextPaint, noteFirstSheet, paintedAt } from '../editor/openTiming';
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

/** The first sheet of `text`; nothing when the text is too short to be opened sheet by sheet. */
export const LaunchSheet: Component<{ launch: LaunchFile; text: string; reading: boolean }> = (props) => {
  const look = createMeasuredLook();
  look.mount();
  const launch = props.launch;
  const preview = openingPreview(props.text, pageMetrics(look.settings(), look.charW()).gapRows);
  if (!preview) launch.shown();
  else {
    onMount(() => launch.drawn());
    // The editor may take the sheet's place while its frame is drawn; the sheet was painted all the same.
    onCleanup(
      afterNextPaint((frameBegunAt) => {
        // The sheet is the window's first screen, so the web view's own note of that paint says when it was painted.
        noteFirstSheet(launch.startedAt, paintedAt(frameBegunAt));
        launch.shown();
      }, true),
    );
  }
  return (
    <Show when={preview}>
      {(shown) => <OpeningSheets preview={shown()} look={look} reading={props.reading} />}
    </Show>
  );
};
