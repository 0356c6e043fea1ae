import { describe, expect, it } from 'vitest';
import { builtInFeedbackSettings, feedbackConfig, feedbackHostName, type FeedbackSettings } from './feedbackConfig';
import { feedbackButtonCss, feedbackDialogCss, thumbsDownIcon, thumbsUpIcon } from './feedbackLook';

/** The program's settings as the native side answers them by default. */
const programSettings: FeedbackSettings = { origin: 'https://api.qaidfeedback.com', projectKey: 'kq7rt2wzm00418bnhxe5ypdof' };

const common = {
  endpoint: 'https://api.qaidfeedback.com/api/feedback',
  apiKey: 'kq7rt2wzm00418bnhxe5ypdof',
  container: '[data-qaid-slot]',
  captureVideo: true,
  buttonSize: 'small',
  buttonClass: 'qaid-theme-neon',
  positiveIcon: thumbsUpIcon,
  negativeIcon: thumbsDownIcon,
  colors: { positive: '#00ff88', negative: '#ff0066' },
};

describe('feedbackConfig', () => {
  it('is exactly the common keys in the "web" context, also by default', () => {
    const web = { ...common, css: feedbackButtonCss };
    expect(feedbackConfig({ kind: 'web' }, programSettings)).toStrictEqual(web);
    expect(feedbackConfig(undefined, programSettings)).toStrictEqual(web);
    expect(Object.keys(feedbackConfig(undefined, programSettings))).toEqual(Object.keys(web));
  });

  it('adds annotation, DOM screenshots, the layer, the palette and the dialog CSS in the "webview" context', () => {
    const webview = feedbackConfig({ kind: 'webview', app: 'tessaline', platform: 'linux' }, programSettings);
    expect(webview).toStrictEqual({
      ...common,
      css: `${feedbackButtonCss}\n${feedbackDialogCss}`,
      feedbackMode: 'annotate',
      screenshotMethod: 'dom',
      zIndex: 1000,
      annotationColor: '#ff0066',
      annotationPalette: ['#ff0066', '#00ff88', '#00e5ff', '#ffe600', '#b026ff', '#ffffff'],
    });
    // A line break joins the two, and the dialog text starts with its own.
    expect(webview.css.slice(feedbackButtonCss.length, feedbackButtonCss.length + 2)).toBe('\n\n');
    expect(feedbackConfig({ kind: 'webview', app: 'other', platform: 'windows' }, programSettings)).toStrictEqual(webview);
  });

  it('takes the endpoint and the project key from the settings; a page outside the program has no key', () => {
    const config = feedbackConfig({ kind: 'webview' }, { origin: 'http://localhost:41234/', projectKey: 'abc' });
    expect([config.endpoint, config.apiKey]).toEqual(['http://localhost:41234/api/feedback', 'abc']);
    expect(feedbackHostName(builtInFeedbackSettings)).toBe('api.qaidfeedback.com');
    expect(feedbackConfig({ kind: 'web' }).apiKey).toBe('');
  });
});
