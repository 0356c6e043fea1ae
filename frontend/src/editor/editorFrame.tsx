import { createSignal, type Component, type JSX } from 'solid-js';
import type { CellFactory } from './cells';
import { makePageLookState, type PageLook, type PageLookState } from './lookSettings';

/**
 * What every view of a script shares, whether it is the first sheets of a
 * long script or the whole editor: the look with its measured cell, and the
 * boxes the sheets sit in, so that one view replaces the other without the
 * sheets moving.
 */

/** Cells of the look and bar state as Solid signals. */
export const signalCell: CellFactory = (initial) => createSignal(initial);

/** A look state measured against two hidden rulers of a hundred M and a hundred i. */
export interface MeasuredLook extends PageLookState {
  /** The rulers; drawn inside the scroll box of whichever view is shown. */
  readonly Rulers: Component;
}

/** A new look state; its rulers must be drawn before it can measure. */
export function createMeasuredLook(): MeasuredLook {
  let wideRuler: HTMLSpanElement | undefined;
  let thinRuler: HTMLSpanElement | undefined;
  const look = makePageLookState({
    cell: signalCell,
    measureRulers: () => {
      if (!wideRuler?.isConnected || !thinRuler?.isConnected) return undefined;
      const wide = wideRuler.getBoundingClientRect().width / 100;
      const thin = thinRuler.getBoundingClientRect().width / 100;
      return wide > 0 ? { wide, thin } : undefined;
    },
  });
  const rulerStyle = (): JSX.CSSProperties => ({
    position: 'absolute',
    visibility: 'hidden',
    'white-space': 'pre',
    'pointer-events': 'none',
    height: '0',
    overflow: 'hidden',
    'font-family': look.settings().font,
    'font-size': `${look.settings().size}px`,
  });
  const Rulers: Component = () => (
    <>
      <span ref={(el) => (wideRuler = el)} aria-hidden="true" style={rulerStyle()}>
        {'M'.repeat(100)}
      </span>
      <span ref={(el) => (thinRuler = el)} aria-hidden="true" style={rulerStyle()}>
        {'i'.repeat(100)}
      </span>
    </>
  );
  return { ...look, Rulers };
}

/** The editor's outer box: the scroll box above the format bar. */
export function editorRootStyle(look: PageLook): JSX.CSSProperties {
  return {
    position: 'relative',
    height: '100%',
    display: 'flex',
    'flex-direction': 'column',
    overflow: 'hidden',
    'font-family': look.font,
  };
}

/** The scroll box the sheet container sits in. */
export function scrollBoxStyle(look: PageLook): JSX.CSSProperties {
  return {
    position: 'relative',
    flex: '1 1 auto',
    'min-height': '0',
    overflow: 'auto',
    outline: 'none',
    background: look.bg,
  };
}
