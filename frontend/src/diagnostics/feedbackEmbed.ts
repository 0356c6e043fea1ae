/**
 * The feedback embed, packed with the front end and loaded at the first mount: thumbs-up,
 * thumbs-down and (where the web view can record the screen) record buttons in a shadow root
 * inside the configured container. A thumbs press captures the page, lets the user draw on the
 * picture, posts the feedback record and asks for a short message.
 */
import type { FeedbackConfig } from './feedbackConfig';
import { addOverlay, annotate, askMessage, type FeedbackOverlay } from './feedbackEmbedOverlay';
import { canCaptureScreen, startScreenRecording, type ScreenRecording } from './feedbackEmbedRecorder';
import {
  keepConsoleCalls,
  patchFeedback,
  postFeedback,
  postRecording,
  visitorId,
  type FeedbackRecord,
} from './feedbackEmbedRecords';
import { screenshotDataUrl } from './feedbackEmbedScreenshot';
import type { PageCapture } from './feedbackWiring';

let pageCapture: PageCapture | undefined;

/** Hands the embed the page's capture function; without one, feedback goes without a screenshot. */
export function setQaidPageCapture(capture: PageCapture): void {
  pageCapture = capture;
}

const buttonsCss = `
:host { all: initial; }
.qaid-bar { display: inline-flex; align-items: center; }
button { cursor: pointer; font: inherit; color: inherit; }
button:disabled { opacity: 0.5; cursor: default; }
`;

const isEmbedElement = (element: Element) => element.hasAttribute('data-qaid-embed') || element.hasAttribute('data-qaid-overlay');

type Kind = 'up' | 'down';

/** The feedback embed. Construct it with a configuration; `destroy()` removes all it added. */
export class QaidFeedback {
  readonly #config: FeedbackConfig;
  readonly #doc: Document;
  readonly #hosts: HTMLElement[] = [];
  readonly #console = keepConsoleCalls(console);
  readonly #buttons: HTMLButtonElement[] = [];
  #overlay: FeedbackOverlay | undefined;
  #recording: ScreenRecording | undefined;
  #busy = false;
  #destroyed = false;

  constructor(config: FeedbackConfig, doc: Document = document) {
    this.#config = config;
    this.#doc = doc;
    const container = doc.querySelector(config.container);
    const host = doc.createElement('div');
    host.setAttribute('data-qaid-embed', '');
    host.style.display = 'contents';
    const root = host.attachShadow({ mode: 'open' });
    const style = doc.createElement('style');
    style.textContent = `${buttonsCss}\n${config.css}`;
    const bar = doc.createElement('div');
    bar.className = 'qaid-bar';
    bar.append(this.#button('up', config.positiveIcon, 'Something I like'), this.#button('down', config.negativeIcon, 'Something is wrong'));
    if (config.captureVideo && doc.defaultView && canCaptureScreen(doc.defaultView)) bar.append(this.#recordButton());
    root.append(style, bar);
    (container ?? doc.body).append(host);
    this.#hosts.push(host);
  }

  /** Removes every element the embed added and stops watching the console. */
  destroy(): void {
    this.#destroyed = true;
    this.#console.stop();
    this.#recording?.cancel();
    this.#recording = undefined;
    this.#overlay?.remove();
    this.#overlay = undefined;
    for (const host of this.#hosts.splice(0)) host.remove();
  }

  #classes(kind: string): string {
    return ['qaid-btn-structural', this.#config.buttonClass, `qaid-btn-${kind}`, `qaid-size-${this.#config.buttonSize}`]
      .filter(Boolean)
      .join(' ');
  }

  #button(kind: Kind, icon: string, label: string): HTMLButtonElement {
    const button = this.#doc.createElement('button');
    button.type = 'button';
    button.className = this.#classes(kind);
    button.setAttribute('aria-label', label);
    button.innerHTML = icon;
    button.addEventListener('click', () => void this.#report(kind, button));
    this.#buttons.push(button);
    return button;
  }

  #recordButton(): HTMLButtonElement {
    const button = this.#doc.createElement('button');
    button.type = 'button';
    button.className = this.#classes('record');
    button.setAttribute('aria-label', 'Record the screen');
    button.textContent = '●';
    button.addEventListener('click', () => void this.#record());
    return button;
  }

  #overlayNow(): FeedbackOverlay {
    this.#overlay ??= addOverlay(this.#doc, this.#config.zIndex ?? 1000, this.#config.css);
    return this.#overlay;
  }

  #setThumbsEnabled(enabled: boolean): void {
    for (const button of this.#buttons) button.disabled = !enabled;
  }

  async #screenshot(): Promise<HTMLCanvasElement | null> {
    if (!pageCapture) return null;
    try {
      return await pageCapture(this.#doc, isEmbedElement);
    } catch {
      return null;
    }
  }

  async #report(kind: Kind, button: HTMLButtonElement): Promise<void> {
    if (this.#busy || this.#destroyed || button.disabled) return;
    this.#busy = true;
    this.#setThumbsEnabled(false);
    const win = this.#doc.defaultView ?? window;
    const box = button.getBoundingClientRect();
    const anchor = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    try {
      let picture = await this.#screenshot();
      if (picture && this.#config.feedbackMode === 'annotate' && !this.#destroyed) {
        picture = await annotate(this.#overlayNow(), picture, {
          color: this.#config.annotationColor ?? this.#config.colors.negative,
          palette: this.#config.annotationPalette ?? [],
        });
      }
      if (this.#destroyed) return;
      const record: FeedbackRecord = {
        feedbackType: kind,
        pageUrl: win.location.href,
        apiKey: this.#config.apiKey,
        elementSelector: null,
        elementText: null,
        consoleErrors: this.#console.calls(),
        screenWidth: win.innerWidth,
        screenHeight: win.innerHeight,
        clickX: anchor.x,
        clickY: anchor.y,
        scrollX: win.scrollX,
        scrollY: win.scrollY,
        screenshot: picture ? screenshotDataUrl(picture) : null,
        visitorId: visitorId(win.localStorage),
        elementBounds: null,
        userAgent: win.navigator.userAgent,
      };
      const send = win.fetch.bind(win);
      const id = await postFeedback(this.#config.endpoint, record, send);
      if (this.#destroyed) return;
      const message = await askMessage(this.#overlayNow(), {
        type: kind,
        anchor,
        onTypeChange: (feedbackType) => void patchFeedback(this.#config.endpoint, id, { feedbackType }, send).catch(() => {}),
      });
      await patchFeedback(this.#config.endpoint, id, { message }, send);
    } catch (failure) {
      console.warn('[qaid-feedback] feedback was not sent', failure);
    } finally {
      this.#busy = false;
      if (!this.#recording) this.#setThumbsEnabled(true);
    }
  }

  async #record(): Promise<void> {
    if (this.#recording || this.#busy || this.#destroyed) return;
    const win = (this.#doc.defaultView ?? window) as Window & typeof globalThis;
    let recording: ScreenRecording;
    try {
      recording = await startScreenRecording(win);
    } catch (failure) {
      console.warn('[qaid-feedback] the screen was not shared', failure);
      return;
    }
    this.#recording = recording;
    this.#setThumbsEnabled(false);
    const overlay = this.#overlayNow();
    const bar = this.#doc.createElement('div');
    bar.className = 'qaid-video-preview qaid-modal-box';
    bar.style.cssText = 'right: 16px; bottom: 16px;';
    const stop = this.#doc.createElement('button');
    stop.type = 'button';
    stop.className = 'qaid-btn-submit qaid-btn-stop';
    stop.textContent = 'Stop recording';
    bar.append(stop);
    overlay.root.append(bar);
    await Promise.race([recording.ended, new Promise<void>((resolve) => stop.addEventListener('click', () => resolve(), { once: true }))]);
    bar.remove();
    try {
      const video = await recording.stop();
      if (this.#destroyed) return;
      const message = await askMessage(overlay, { type: 'down', anchor: { x: win.innerWidth - 40, y: win.innerHeight - 40 }, onTypeChange: () => {} });
      await postRecording(
        this.#config.endpoint,
        video,
        {
          pageUrl: win.location.href,
          visitorId: visitorId(win.localStorage),
          apiKey: this.#config.apiKey,
          ...(message ? { message } : {}),
          consoleErrors: this.#console.calls(),
          networkErrors: recording.networkErrors(),
        },
        win.fetch.bind(win),
      );
    } catch (failure) {
      console.warn('[qaid-feedback] the recording was not sent', failure);
    } finally {
      this.#recording = undefined;
      if (!this.#destroyed) this.#setThumbsEnabled(true);
    }
  }
}
