/**
 * The feedback embed's overlay: a layer over the page, in a shadow root of its own, that shows
 * the annotation editor (the screenshot to draw on) and the short message dialog.
 */

/** The embed's own look of the overlay; the configured style text comes after it. */
const overlayCss = `
:host { all: initial; color-scheme: inherit; color: light-dark(#111827, #e5e7eb); font: 13px/1.4 system-ui, sans-serif; }
/* The layer lets the page be used around what it shows. */
.qaid-annotate, .qaid-modal-box, .qaid-video-preview { pointer-events: auto; }
.qaid-annotate { position: fixed; inset: 0; display: flex; flex-direction: column; align-items: center; justify-content: center;
  gap: 10px; background: rgb(0 0 0 / 0.55); }
.qaid-annotate-toolbar { display: flex; align-items: center; gap: 6px; padding: 6px 8px; border-radius: 10px; }
.qaid-annotate-canvas { max-width: calc(100vw - 48px); max-height: calc(100vh - 120px); cursor: crosshair; touch-action: none; }
.qaid-swatch { width: 18px; height: 18px; border-radius: 50%; display: inline-block; }
.qaid-tool, .qaid-action, .qaid-btn-submit { font: inherit; color: inherit; padding: 4px 10px; border-radius: 6px; cursor: pointer; }
.qaid-tool { padding: 3px; border-radius: 50%; }
.qaid-modal-box { position: fixed; width: var(--qaid-modal-width); padding: 14px; border-radius: 12px; display: flex;
  flex-direction: column; gap: 8px; color: light-dark(#111827, #e5e7eb); }
.qaid-modal-title { margin: 0; font-weight: 600; }
.qaid-modal-row { display: flex; gap: 6px; justify-content: flex-end; align-items: center; }
.qaid-modal-row .qaid-type { margin-right: auto; }
.qaid-modal-arrow { position: absolute; width: 12px; height: 12px; transform: rotate(45deg); border: 1px solid; background: inherit; }
textarea { font: inherit; color: inherit; min-height: 72px; resize: vertical; padding: 6px; border: 1px solid; border-radius: 6px; }
.qaid-btn-submit { border: 1px solid var(--qaid-primary, #059669); background: var(--qaid-primary, #059669); color: var(--qaid-marker-text, #fff); }
`;

const modalWidth = 320;

/** The overlay of one embed. */
export interface FeedbackOverlay {
  readonly host: HTMLElement;
  readonly root: ShadowRoot;
  remove(): void;
}

/** Adds an overlay to the page's body, above the page's own layers at `zIndex`. */
export function addOverlay(doc: Document, zIndex: number, css: string): FeedbackOverlay {
  const host = doc.createElement('div');
  host.setAttribute('data-qaid-overlay', '');
  host.style.cssText = `position: fixed; inset: 0; z-index: ${zIndex}; pointer-events: none;`;
  const root = host.attachShadow({ mode: 'open' });
  const style = doc.createElement('style');
  style.textContent = `${overlayCss}\n${css}`;
  root.append(style);
  doc.body.append(host);
  return { host, root, remove: () => host.remove() };
}

function element<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const made = doc.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function actionButton(doc: Document, className: string, text: string): HTMLButtonElement {
  const button = element(doc, 'button', className, text);
  button.type = 'button';
  return button;
}

/** What the annotation editor starts with. */
export interface AnnotateOptions {
  readonly color: string;
  readonly palette: readonly string[];
}

/**
 * Shows `picture` to draw on. Answers the picture with the drawing when the user presses Done,
 * or the picture as it was when the user skips.
 */
export function annotate(overlay: FeedbackOverlay, picture: HTMLCanvasElement, options: AnnotateOptions): Promise<HTMLCanvasElement> {
  const doc = overlay.host.ownerDocument;
  const editor = element(doc, 'div', 'qaid-annotate');
  const toolbar = element(doc, 'div', 'qaid-annotate-toolbar');
  const canvas = element(doc, 'canvas', 'qaid-annotate-canvas');
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext('2d');
  context?.drawImage(picture, 0, 0);
  let color = options.color;

  const swatches = (options.palette.length ? options.palette : [options.color]).map((swatchColor) => {
    const tool = actionButton(doc, 'qaid-tool', '');
    tool.title = swatchColor;
    tool.setAttribute('aria-label', `Draw in ${swatchColor}`);
    tool.setAttribute('aria-pressed', String(swatchColor === color));
    const dot = element(doc, 'span', 'qaid-swatch');
    dot.style.background = swatchColor;
    tool.append(dot);
    tool.addEventListener('click', () => {
      color = swatchColor;
      for (const other of swatches) other.setAttribute('aria-pressed', String(other === tool));
    });
    return tool;
  });
  const skip = actionButton(doc, 'qaid-action qaid-btn-skip', 'Skip');
  const done = actionButton(doc, 'qaid-action qaid-btn-done', 'Done');
  toolbar.append(...swatches, skip, done);
  editor.append(toolbar, canvas);
  overlay.root.append(editor);

  let last: { x: number; y: number } | undefined;
  const pointAt = (event: PointerEvent) => {
    const box = canvas.getBoundingClientRect();
    return {
      x: ((event.clientX - box.left) / (box.width || 1)) * canvas.width,
      y: ((event.clientY - box.top) / (box.height || 1)) * canvas.height,
    };
  };
  canvas.addEventListener('pointerdown', (event) => {
    last = pointAt(event);
    canvas.setPointerCapture?.(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!last || !context) return;
    const next = pointAt(event);
    context.strokeStyle = color;
    context.lineWidth = Math.max(3, canvas.width / 320);
    context.lineCap = 'round';
    context.beginPath();
    context.moveTo(last.x, last.y);
    context.lineTo(next.x, next.y);
    context.stroke();
    last = next;
  });
  const lift = () => (last = undefined);
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);

  return new Promise((answer) => {
    const finish = (result: HTMLCanvasElement) => {
      editor.remove();
      answer(result);
    };
    done.addEventListener('click', () => finish(canvas));
    skip.addEventListener('click', () => finish(picture));
  });
}

/** What the message dialog starts with. */
export interface MessageDialogOptions {
  readonly type: 'up' | 'down';
  /** The point the dialog opens at: the centre of the pressed button. */
  readonly anchor: { readonly x: number; readonly y: number };
  /** Called when the user flips the type in the dialog. */
  onTypeChange(type: 'up' | 'down'): void;
}

const titles = { up: 'Thanks! What did you like?', down: 'Thanks! What went wrong?' } as const;

/** Where the dialog box goes: above the anchor when there is room, and inside the window. */
export function dialogPlace(anchor: { x: number; y: number }, view: { width: number; height: number }, boxHeight: number) {
  const left = Math.min(Math.max(8, anchor.x - modalWidth + 32), Math.max(8, view.width - modalWidth - 8));
  const above = anchor.y - boxHeight - 14 >= 8;
  const top = above ? anchor.y - boxHeight - 14 : Math.min(anchor.y + 14, Math.max(8, view.height - boxHeight - 8));
  return { left, top, above };
}

/** Asks for a short message; answers the trimmed text, or null when the user skips or closes. */
export function askMessage(overlay: FeedbackOverlay, options: MessageDialogOptions): Promise<string | null> {
  const doc = overlay.host.ownerDocument;
  const win = doc.defaultView ?? window;
  let type = options.type;
  const box = element(doc, 'div', 'qaid-modal-box');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', 'Feedback message');
  box.style.setProperty('--qaid-modal-width', `${modalWidth}px`);
  const arrow = element(doc, 'span', 'qaid-modal-arrow');
  const title = element(doc, 'p', 'qaid-modal-title', titles[type]);
  const text = element(doc, 'textarea', 'qaid-message');
  text.placeholder = 'A few words (optional)';
  const flip = actionButton(doc, 'qaid-action qaid-type', type === 'up' ? 'It was a problem' : 'It was good');
  const skip = actionButton(doc, 'qaid-action qaid-btn-skip', 'Skip');
  const send = actionButton(doc, 'qaid-btn-submit', 'Send');
  const row = element(doc, 'div', 'qaid-modal-row');
  row.append(flip, skip, send);
  box.append(arrow, title, text, row);
  overlay.root.append(box);

  const place = dialogPlace(options.anchor, { width: win.innerWidth, height: win.innerHeight }, box.offsetHeight || 180);
  box.style.left = `${place.left}px`;
  box.style.top = `${place.top}px`;
  // A square turned on its corner, half out of the box, showing only its two outer edges.
  const arrowLeft = Math.min(Math.max(12, options.anchor.x - place.left - 7), modalWidth - 26);
  arrow.style.cssText = place.above
    ? `left: ${arrowLeft}px; bottom: -7px; border-top-style: none; border-left-style: none;`
    : `left: ${arrowLeft}px; top: -7px; border-bottom-style: none; border-right-style: none;`;
  flip.addEventListener('click', () => {
    type = type === 'up' ? 'down' : 'up';
    title.textContent = titles[type];
    flip.textContent = type === 'up' ? 'It was a problem' : 'It was good';
    options.onTypeChange(type);
  });
  text.focus();

  return new Promise((answer) => {
    const finish = (message: string | null) => {
      box.remove();
      answer(message);
    };
    send.addEventListener('click', () => finish(text.value.trim() || null));
    skip.addEventListener('click', () => finish(null));
    box.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') finish(null);
    });
  });
}
