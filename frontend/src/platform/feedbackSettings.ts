/**
 * The native side's feedback settings: where the feedback service is and the program's project
 * key there (a run started for automation may point them at a local stand-in).
 */
import { invoke } from './native';

/** The settings as the native side answers them. */
export interface NativeFeedbackSettings {
  readonly origin: string;
  readonly projectKey: string;
}

export function readFeedbackSettings(): Promise<NativeFeedbackSettings> {
  return invoke<NativeFeedbackSettings>('feedback_settings');
}
