/**
 * The configuration the feedback embed is constructed with, built from the context it runs in
 * ("web" for a plain page, "webview" for the program's window) and from the program's feedback
 * settings (where the service is and the program's project key there).
 */
import {
  feedbackButtonCss,
  feedbackDialogCss,
  feedbackPalette,
  feedbackSlotSelector,
  feedbackZIndex,
  thumbsDownIcon,
  thumbsUpIcon,
} from './feedbackLook';

/** Which configuration applies; `app` and `platform` only tell contexts apart. */
export interface FeedbackContext {
  readonly kind: 'web' | 'webview' | (string & {});
  readonly app?: string;
  readonly platform?: string;
}

/** The context before the program says where it runs. */
export const defaultFeedbackContext: FeedbackContext = Object.freeze({ kind: 'web' });

/** Where the feedback service is, and the program's project key there. Settings of the native side. */
export interface FeedbackSettings {
  /** The service's origin, without a trailing "/". */
  readonly origin: string;
  /** 25 lower-case letters and digits. */
  readonly projectKey: string;
}

/**
 * The settings of a page outside the program, until the native side's are known. The project
 * key is a setting of the native side only, so a page on its own sends none.
 */
export const builtInFeedbackSettings: FeedbackSettings = Object.freeze({
  origin: 'https://api.qaidfeedback.com',
  projectKey: '',
});

/** The record given to the embed's constructor. */
export interface FeedbackConfig {
  readonly endpoint: string;
  readonly apiKey: string;
  readonly container: string;
  readonly captureVideo: boolean;
  readonly buttonSize: 'small' | 'medium' | 'large';
  readonly buttonClass: string;
  readonly positiveIcon: string;
  readonly negativeIcon: string;
  readonly colors: { readonly positive: string; readonly negative: string };
  readonly css: string;
  readonly feedbackMode?: 'annotate' | 'select';
  readonly screenshotMethod?: 'dom' | 'display';
  readonly zIndex?: number;
  readonly annotationColor?: string;
  readonly annotationPalette?: readonly string[];
}

/** The feedback endpoint of the service at `origin`. */
export function feedbackEndpoint(origin: string): string {
  return `${origin.replace(/\/+$/, '')}/api/feedback`;
}

/** The host name of the service, as the program names it to the user. */
export function feedbackHostName(settings: FeedbackSettings): string {
  try {
    return new URL(settings.origin).hostname;
  } catch {
    return settings.origin;
  }
}

/** The embed's configuration for `context`; only its `kind` is read. */
export function feedbackConfig(
  context: FeedbackContext = defaultFeedbackContext,
  settings: FeedbackSettings = builtInFeedbackSettings,
): FeedbackConfig {
  const common = {
    endpoint: feedbackEndpoint(settings.origin),
    apiKey: settings.projectKey,
    container: feedbackSlotSelector,
    captureVideo: true,
    buttonSize: 'small',
    buttonClass: 'qaid-theme-neon',
    positiveIcon: thumbsUpIcon,
    negativeIcon: thumbsDownIcon,
    colors: { positive: '#00ff88', negative: '#ff0066' },
    css: feedbackButtonCss,
  } as const;
  if (context.kind === 'web') return common;
  return {
    ...common,
    feedbackMode: 'annotate',
    screenshotMethod: 'dom',
    zIndex: feedbackZIndex,
    annotationColor: '#ff0066',
    annotationPalette: feedbackPalette,
    css: `${feedbackButtonCss}\n${feedbackDialogCss}`,
  };
}
