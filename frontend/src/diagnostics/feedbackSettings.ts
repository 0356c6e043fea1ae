/**
 * The program's feedback settings, asked of the native side once. Until they are known, and in
 * a page outside the program, the built-in settings stand.
 */
import { readFeedbackSettings } from '../platform/feedbackSettings';
import { builtInFeedbackSettings, feedbackHostName, type FeedbackSettings } from './feedbackConfig';

let known: FeedbackSettings = builtInFeedbackSettings;
let loading: Promise<FeedbackSettings> | undefined;

/** Settings the native side answered, when they are usable; otherwise nothing. */
export function usableFeedbackSettings(answer: unknown): FeedbackSettings | undefined {
  if (typeof answer !== 'object' || answer === null) return undefined;
  const { origin, projectKey } = answer as Record<string, unknown>;
  if (typeof origin !== 'string' || typeof projectKey !== 'string' || projectKey === '') return undefined;
  try {
    const url = new URL(origin);
    if ((url.protocol !== 'https:' && url.protocol !== 'http:') || url.origin !== origin.replace(/\/+$/, '')) return undefined;
  } catch {
    return undefined;
  }
  return { origin: origin.replace(/\/+$/, ''), projectKey };
}

/** The settings, asked for on the first call; never rejects. */
export function loadFeedbackSettings(): Promise<FeedbackSettings> {
  loading ??= readFeedbackSettings().then(
    (answer) => (known = usableFeedbackSettings(answer) ?? builtInFeedbackSettings),
    () => builtInFeedbackSettings,
  );
  return loading;
}

/** The feedback service's host name as far as it is known now. */
export function feedbackHost(): string {
  return feedbackHostName(known);
}
