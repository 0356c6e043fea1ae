/**
 * The feedback launcher: a line of explanation and a row of pill buttons that open the feedback
 * form, or say in a status line why it cannot open. Made anew each time its host shows it; what
 * it offers follows what the embed offered at that moment.
 */
import { createSignal, For, Show, type Component } from 'solid-js';
import { feedbackColors, thumbsDownIcon, thumbsUpIcon, videoCameraIcon, type ColorPair } from './feedbackLook';
import { canRecordScreen, openFeedback, type FeedbackDeps, type FeedbackKind, type FeedbackOpenResult } from './feedbackOpening';
import { feedbackHost } from './feedbackSettings';

/** One launcher button. */
export interface LauncherButton {
  readonly kind: FeedbackKind;
  readonly label: string;
  readonly icon: string;
  readonly color: ColorPair;
}

/** The launcher's buttons, in the order shown. */
export const launcherButtons: readonly LauncherButton[] = Object.freeze([
  { kind: 'up', label: 'Something I like', icon: thumbsUpIcon, color: feedbackColors.positive },
  { kind: 'down', label: "Something's wrong", icon: thumbsDownIcon, color: feedbackColors.negative },
  { kind: 'record', label: 'Record the screen', icon: videoCameraIcon, color: { light: '#111827', dark: '#ffffff' } },
]);

/** The status text for a refusal. */
export function launcherMessage(answer: Exclude<FeedbackOpenResult, 'opened'>, host: string): string {
  return answer === 'unavailable'
    ? "Feedback isn't ready yet. Try again in a moment."
    : `You're offline. Feedback needs a connection to ${host}.`;
}

const launcherCss = `
[data-testid="qaid-launcher"] { display: flex; flex-direction: column; gap: 8px; }
.qaid-launch-text { margin: 0; font-size: 12px; line-height: 1.45; color: #9ca3af; }
.qaid-launch-row { display: flex; flex-wrap: wrap; gap: 8px; }
.qaid-launch {
  display: inline-flex; align-items: center; gap: 8px; padding: 4px 12px 4px 4px; border-radius: 9999px;
  border: 1px solid var(--qaid-launch-color); background: light-dark(#f3f4f6, #0a0a0a); color: light-dark(#1f2937, #e5e7eb);
  font: inherit; font-size: 12px; line-height: 1; cursor: pointer;
  box-shadow: 0 0 3px color-mix(in srgb, var(--qaid-launch-color) 55%, transparent);
  transition: box-shadow 0.3s ease;
}
.qaid-launch:hover, .qaid-launch:focus-visible {
  outline: none;
  box-shadow: 0 0 6px var(--qaid-launch-color), 0 0 12px color-mix(in srgb, var(--qaid-launch-color) 40%, transparent);
}
.qaid-launch-icon { display: inline-flex; color: var(--qaid-launch-color); padding: 3px; }
.qaid-launch-icon svg { width: 14px; height: 14px; }
.qaid-launch-status { margin: 0; font-size: 12px; color: #fbbf24; }
`;

/** Props of `FeedbackLauncher`: the host's close, handed on to the opening, and optional surroundings. */
export interface FeedbackLauncherProps {
  close: () => void;
  deps?: FeedbackDeps;
}

export const FeedbackLauncher: Component<FeedbackLauncherProps> = (props) => {
  const [message, setMessage] = createSignal<string | undefined>();
  // Asked once: a record button that comes or goes later shows only in the next launcher.
  const canRecord = canRecordScreen(props.deps?.doc);
  const host = feedbackHost();
  const buttons = launcherButtons.filter((button) => button.kind !== 'record' || canRecord);

  const press = async (kind: FeedbackKind) => {
    const answer = await openFeedback(kind, props.close, props.deps);
    setMessage(answer === 'opened' ? undefined : launcherMessage(answer, host));
  };

  return (
    <section data-testid="qaid-launcher">
      <style>{launcherCss}</style>
      <p class="qaid-launch-text">
        {'Each one takes a screenshot of the app for you to draw on, then asks what happened.' +
          (canRecord ? ' Or record the screen instead.' : '') +
          ` It goes to the BrackenfoldWorks team on ${host}.`}
      </p>
      <div class="qaid-launch-row">
        <For each={buttons}>
          {(button) => (
            <button
              type="button"
              class="qaid-launch"
              data-qaid-launch={button.kind}
              style={{ '--qaid-launch-color': `light-dark(${button.color.light}, ${button.color.dark})` }}
              onClick={() => void press(button.kind)}
            >
              <span class="qaid-launch-icon" aria-hidden="true" innerHTML={button.icon} />
              {button.label}
            </button>
          )}
        </For>
      </div>
      <Show when={message()}>{(text) => <p class="qaid-launch-status" role="status">{text()}</p>}</Show>
    </section>
  );
};
