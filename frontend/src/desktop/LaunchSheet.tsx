/**
 * The first sheet of the script named on the command line, drawn as its
 * editor will draw it, while the start still opens the script; the editor
 * takes its place once the script is open.
 */
import { onCleanup, onMount, Show, type Component } from 'solid-js';
import { createMeasuredLook } from '../editor/editorFrame';
import { pageMetrics } from '../editor/layout/pageMetrics';
import { OpeningSheets } from '../editor/OpeningSheets';
import { openingPreview } from '../editor/openingPreview';
import { afterNextPaint, noteFirstSheet, paintedAt } from '../editor/openTiming';
import type { LaunchFile } from './launchFile';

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
