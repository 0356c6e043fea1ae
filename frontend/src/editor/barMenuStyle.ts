import type { JSX } from 'solid-js';

/**
 * The shared look of the format bar's pop-ups and controls: every menu is a
 * dark rounded panel anchored to the right edge of its wrapper, opening
 * upward 8 px above it.
 */

/** The accent colour of the bar's marks, sliders and check box. */
export const accentColour = '#d42a02';

/** The system UI font stack of the bar and its menus. */
export const barFont = 'system-ui, -apple-system, Segoe UI, sans-serif';

/** The style of a bar menu's panel of the given width in pixels. */
export function barMenuPanelStyle(width: number, extra: JSX.CSSProperties = {}): JSX.CSSProperties {
  return {
    position: 'absolute',
    right: '0',
    bottom: 'calc(100% + 8px)',
    width: `${width}px`,
    'max-width': 'calc(100vw - 20px)',
    background: '#1f1f22',
    border: '1px solid rgba(255,255,255,0.12)',
    'border-radius': '12px',
    'box-shadow': '0 8px 30px rgba(0,0,0,0.5)',
    'font-family': barFont,
    'z-index': '50',
    'box-sizing': 'border-box',
    ...extra,
  };
}

/** Keeps the focus where it is (normally the hidden input) when a control is pressed. */
export const keepFocus = (event: MouseEvent) => event.preventDefault();

/** A full-width entry of a bar menu on one line, cut with an ellipsis. */
export function menuEntryStyle(background: string, extra: JSX.CSSProperties = {}): JSX.CSSProperties {
  return {
    display: 'block',
    width: '100%',
    'text-align': 'left',
    'font-size': '13px',
    color: '#e8e8ea',
    padding: '6px 8px',
    'border-radius': '6px',
    'white-space': 'nowrap',
    overflow: 'hidden',
    'text-overflow': 'ellipsis',
    background,
    ...extra,
  };
}

/** The grey heading of a bar menu. */
export const menuHeadingStyle: JSX.CSSProperties = { color: '#9a9a9c', 'font-size': '12px', padding: '4px 8px 6px' };

/** The line a bar menu shows when it has nothing to list. */
export const menuEmptyStyle: JSX.CSSProperties = { color: '#6a6a6c', 'font-size': '13px', padding: '6px 8px' };
