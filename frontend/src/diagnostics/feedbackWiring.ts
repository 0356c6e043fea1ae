/**
 * Wires the feedback embed into the page: tags the page address with the app and platform,
 * mounts the embed into the feedback slot, keeps it mounted while the page changes (a replaced
 * slot gets a new embed at the next frame) and builds it anew when its configuration changes.
 * `startFeedback` is the only entry point; the desktop app calls it once after its first render.
 */
import { feedbackConfig, defaultFeedbackContext, type FeedbackConfig, type FeedbackContext, type FeedbackSettings } from './feedbackConfig';
import { feedbackSlotSelector } from './feedbackLook';
import { appTag, detectPlatform, setAppQuery, type AppQueryWindow } from './feedbackPlatform';

/** A mounted embed. */
export interface FeedbackEmbedInstance {
  destroy(): void;
}

/** Renders the visible part of the page into a canvas, leaving out the elements `skip` accepts. */
export type PageCapture = (doc: Document, skip: (element: Element) => boolean) => Promise<HTMLCanvasElement>;

/** What the embed's module offers. */
export interface FeedbackEmbedModule {
  readonly QaidFeedback?: new (config: FeedbackConfig) => FeedbackEmbedInstance;
  /** Where the embed looks for the page's capture function; it loads none of its own. */
  readonly setQaidPageCapture?: (capture: PageCapture) => void;
}

/** What the wiring reaches outside itself; the page's own by default. */
export interface FeedbackWiringDeps {
  /** The document of the slot, the observer and the embed. */
  readonly doc: Document;
  loadEmbed(): Promise<FeedbackEmbedModule>;
  loadPageCapture(): Promise<PageCapture>;
  loadSettings(): Promise<FeedbackSettings>;
  requestFrame(run: () => void): void;
  setTimeout(run: () => void, ms: number): void;
  warn(message: string, failure: unknown): void;
}

/** The window whose user agent, touch points, address and history `startFeedback` uses. */
export interface FeedbackWindow extends AppQueryWindow {
  readonly navigator: { readonly userAgent: string; readonly maxTouchPoints?: number };
}

/** The wait before the first retry of a failed mount; each further failure doubles it, up to the limit. */
export const firstRetryMs = 1000;
export const longestRetryMs = 60_000;

/** The wiring of one page. */
export interface FeedbackWiring {
  startFeedback(app: string, win: FeedbackWindow): void;
  /** The mounted embed, if any (for tests). */
  mountedEmbed(): FeedbackEmbedInstance | undefined;
  /** Stops watching the page and destroys the embed. The page's own wiring lives as long as the page; tests stop theirs. */
  stop(): void;
}

/** Makes the wiring of one page; nothing is mounted or watched before `startFeedback`. */
export function createFeedbackWiring(deps: FeedbackWiringDeps): FeedbackWiring {
  const { doc } = deps;
  let currentContext: FeedbackContext = defaultFeedbackContext;
  let currentContextKey = JSON.stringify(defaultFeedbackContext);
  let feedbackEmbed: FeedbackEmbedInstance | undefined;
  let mountedSlot: Element | undefined;
  let mounting = false;
  let remountRequested = false;
  let slotObserver: MutationObserver | undefined;
  let checkPending = false;
  // After a failed mount no check mounts until the retry timer has run: the page changes with
  // every key typed, and a broken embed must not be loaded again on every frame.
  let retryPending = false;
  let failures = 0;

  const findFeedbackSlot = (): Element | null => doc.querySelector(feedbackSlotSelector);

  function isFeedbackMounted(slot: Element | null): boolean {
    return !!feedbackEmbed && !!slot && slot === mountedSlot && slot.querySelector('[data-qaid-embed]') !== null;
  }

  function destroyFeedback(): void {
    try {
      feedbackEmbed?.destroy();
    } catch {
      // A failed destroy leaves nothing for the wiring to hold on to.
    }
    feedbackEmbed = undefined;
    mountedSlot = undefined;
  }

  function setFeedbackContext(context: FeedbackContext): void {
    const key = JSON.stringify(context);
    if (key === currentContextKey) return;
    currentContextKey = key;
    currentContext = context;
    if (feedbackEmbed) destroyFeedback();
  }

  function holdOffMounting(): void {
    failures += 1;
    retryPending = true;
    const wait = Math.min(firstRetryMs * 2 ** (failures - 1), longestRetryMs);
    deps.setTimeout(() => {
      retryPending = false;
      void refreshFeedback();
    }, wait);
  }

  async function mountFeedback(): Promise<void> {
    if (feedbackEmbed || retryPending) return;
    if (mounting) {
      remountRequested = true;
      return;
    }
    if (doc.querySelector('[data-qaid-embed]') || !findFeedbackSlot()) return;
    mounting = true;
    remountRequested = false;
    try {
      const [module, capture, settings] = await Promise.all([deps.loadEmbed(), deps.loadPageCapture(), deps.loadSettings()]);
      const Embed = module.QaidFeedback;
      if (typeof Embed !== 'function') {
        holdOffMounting();
        return;
      }
      module.setQaidPageCapture?.(capture);
      const slot = findFeedbackSlot();
      if (!slot) return;
      // The context of this moment: a change during the load is honoured.
      feedbackEmbed = new Embed(feedbackConfig(currentContext, settings));
      mountedSlot = slot;
      failures = 0;
    } catch (failure) {
      holdOffMounting();
      throw failure;
    } finally {
      mounting = false;
      if (remountRequested) {
        remountRequested = false;
        void refreshFeedback();
      }
    }
  }

  async function ensureFeedback(): Promise<void> {
    const slot = findFeedbackSlot();
    if (isFeedbackMounted(slot)) return;
    if (feedbackEmbed) destroyFeedback();
    if (slot) await mountFeedback();
  }

  async function refreshFeedback(): Promise<void> {
    try {
      await ensureFeedback();
    } catch (failure) {
      deps.warn('[qaid-feedback] widget did not mount', failure);
    }
  }

  function watchFeedbackSlot(): void {
    if (slotObserver || !doc.documentElement) return;
    slotObserver = new MutationObserver(() => {
      if (checkPending) return;
      checkPending = true;
      deps.requestFrame(() => {
        checkPending = false;
        void refreshFeedback();
      });
    });
    slotObserver.observe(doc.documentElement, { childList: true, subtree: true });
  }

  return {
    startFeedback(app, win) {
      try {
        const platform = detectPlatform(win.navigator.userAgent ?? '', win.navigator.maxTouchPoints ?? 0);
        setAppQuery(appTag(app, platform), win);
        setFeedbackContext({ kind: 'webview', app, platform });
        void refreshFeedback();
        watchFeedbackSlot();
      } catch (failure) {
        deps.warn('[qaid-feedback] widget did not mount', failure);
      }
    },
    mountedEmbed: () => feedbackEmbed,
    stop() {
      slotObserver?.disconnect();
      destroyFeedback();
    },
  };
}
