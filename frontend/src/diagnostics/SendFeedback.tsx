/**
 * The "Send feedback" block that the desktop hands to the settings panel's extra slot: a
 * heading and the feedback launcher, given the panel's own close.
 */
import type { Component } from 'solid-js';
import { FeedbackLauncher } from './FeedbackLauncher';
import type { FeedbackDeps } from './feedbackOpening';

export const SendFeedback: Component<{ close: () => void; deps?: FeedbackDeps }> = (props) => (
  <div>
    <div style={{ color: '#c8c8ca', 'font-size': '13px', 'margin-bottom': '8px' }}>Send feedback</div>
    <FeedbackLauncher close={props.close} deps={props.deps} />
  </div>
);
