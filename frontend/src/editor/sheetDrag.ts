import type { ElementPosition } from '../model/elements';
import type { PointerTarget } from './readingMode';

/** The farthest the scroll box moves in one animation frame while a drag is outside it. */
export const autoscrollLimitPx = 40;

/**
 * How far the scroll box scrolls in one frame with the pointer at `pointerY`
 * (client coordinates) and the box spanning `top` to `bottom`: half the
 * pointer's distance beyond the nearer edge, at most 40 px either way, and
 * nothing while the pointer is within the box.
 */
export function autoscrollStep(pointerY: number, top: number, bottom: number): number {
  const beyond = pointerY < top ? pointerY - top : pointerY > bottom ? pointerY - bottom : 0;
  return Math.max(-autoscrollLimitPx, Math.min(autoscrollLimitPx, beyond / 2));
}

/** The scroll box as a drag sees it. */
export interface DragScrollBox {
  scrollTop: number;
  getBoundingClientRect(): { readonly top: number; readonly bottom: number };
}

/** What a selection drag works on. */
export interface SheetDragHost {
  /** Where the given client point falls in the script; none on an empty layout. */
  hitTest(clientX: number, clientY: number): ElementPosition | undefined;
  /** Extends the selection to the position. */
  extend(position: ElementPosition): void;
  readonly scrollBox: () => DragScrollBox | undefined;
  readonly pointer: PointerTarget;
  readonly requestFrame: (run: () => void) => number;
  readonly cancelFrame: (handle: number) => void;
}

/** A selection drag of the sheets: started by a press, ended by the release or `stop`. */
export interface SheetDrag {
  /** Starts a drag from the client point, with the position the press reached; a running drag ends first. */
  start(clientX: number, clientY: number, reached: ElementPosition): void;
  /** Ends a running drag; nothing otherwise. */
  stop(): void;
  readonly running: () => boolean;
}

/**
 * Mouse moves extend the selection whenever the hit position changes, and
 * once per animation frame a pointer above or below the scroll box scrolls
 * it (see `autoscrollStep`), extending again when it really scrolled.
 */
export function createSheetDrag(host: SheetDragHost): SheetDrag {
  let live = false;
  let x = 0;
  let y = 0;
  let last: ElementPosition | undefined;
  let frame: number | undefined;

  const extendToPointer = () => {
    const at = host.hitTest(x, y);
    if (!at || (last && last.element === at.element && last.offset === at.offset)) return;
    last = at;
    host.extend(at);
  };
  const onMove = (event: MouseEvent) => {
    x = event.clientX;
    y = event.clientY;
    extendToPointer();
  };
  const tick = () => {
    frame = host.requestFrame(tick);
    const box = host.scrollBox();
    if (!box) return;
    const rect = box.getBoundingClientRect();
    const step = autoscrollStep(y, rect.top, rect.bottom);
    if (step === 0) return;
    const before = box.scrollTop;
    box.scrollTop = before + step;
    if (box.scrollTop !== before) extendToPointer();
  };
  const stop = () => {
    if (!live) return;
    live = false;
    if (frame !== undefined) host.cancelFrame(frame);
    frame = undefined;
    host.pointer.removeEventListener('mousemove', onMove);
    host.pointer.removeEventListener('mouseup', stop);
  };

  return {
    start(clientX, clientY, reached) {
      stop();
      live = true;
      x = clientX;
      y = clientY;
      last = reached;
      host.pointer.addEventListener('mousemove', onMove);
      host.pointer.addEventListener('mouseup', stop);
      frame = host.requestFrame(tick);
    },
    stop,
    running: () => live,
  };
}
