import { onMount, Show, type Component, type JSX } from 'solid-js';
import { barFont, barMenuPanelStyle } from './barMenuStyle';
import { CrossIcon } from './CrossIcon';
import { keepsFocusAttribute } from './focusOwner';

/** The inputs of the find panel; the texts belong to the format-bar state. */
export interface FindPanelProps {
  query: string;
  replaceText: string;
  onQuery: (text: string) => void;
  onReplaceText: (text: string) => void;
  /** Reading mode: no replacement field and no "Replace All". */
  reading: boolean;
  onFindNext: () => void;
  onReplaceAll: () => void;
  onClose: () => void;
  /** Receives the query field, so a later "open find" can give it the focus again. */
  queryRef?: (field: HTMLInputElement) => void;
}

/**
 * Opens the find panel and, in a microtask after (once a newly opened panel
 * exists), gives its query field the focus; also when it is open already.
 */
export function openFindPanel(toggleFind: (open: boolean) => void, queryField: () => HTMLInputElement | undefined): void {
  toggleFind(true);
  queueMicrotask(() => queryField()?.focus());
}

const fieldStyle: JSX.CSSProperties = {
  width: '100%',
  'min-width': '0',
  background: '#151517',
  color: '#ffffff',
  border: '1px solid rgba(255,255,255,0.18)',
  'border-radius': '8px',
  padding: '9px 12px',
  'font-size': '15px',
  'font-family': barFont,
  outline: 'none',
  'box-sizing': 'border-box',
};

const buttonStyle = (background = 'transparent'): JSX.CSSProperties => ({
  'font-size': '13px',
  padding: '7px 14px',
  border: '1px solid rgba(255,255,255,0.15)',
  'border-radius': '8px',
  color: '#e8e8ea',
  background,
});

/**
 * The find panel: a query field with Next (Enter) and, in editing mode, a
 * replacement field with "Replace All". The query field takes the focus in a
 * microtask after the panel opens. Its controls take the focus as usual, and
 * the panel carries the mark that keeps the editor's autofocus away from them.
 */
export const FindPanel: Component<FindPanelProps> = (props) => {
  let queryField: HTMLInputElement | undefined;
  onMount(() => queueMicrotask(() => queryField?.focus()));

  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key === 'Escape') props.onClose();
  };

  return (
    <div
      data-testid="script-find-panel"
      {...{ [keepsFocusAttribute]: '' }}
      style={barMenuPanelStyle(360, { padding: '12px', display: 'flex', 'flex-direction': 'column', gap: '8px' })}
    >
      <div style={{ display: 'flex', gap: '6px', 'align-items': 'center' }}>
        <input
          ref={(field) => {
            queryField = field;
            props.queryRef?.(field);
          }}
          type="text"
          placeholder="Find"
          value={props.query}
          style={fieldStyle}
          onInput={(event) => props.onQuery(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              props.onFindNext();
            } else closeOnEscape(event);
          }}
        />
        <button
          type="button"
          title="Close"
          aria-label="Close find"
          style={{ ...buttonStyle(), 'font-size': '15px', padding: '3px 7px', display: 'inline-flex' }}
          onClick={() => props.onClose()}
        >
          <CrossIcon />
        </button>
      </div>
      <Show when={!props.reading}>
        <input
          type="text"
          placeholder="Replace"
          value={props.replaceText}
          style={fieldStyle}
          onInput={(event) => props.onReplaceText(event.currentTarget.value)}
          onKeyDown={closeOnEscape}
        />
      </Show>
      <div style={{ display: 'flex', gap: '6px', 'justify-content': 'flex-end' }}>
        <Show when={!props.reading}>
          <button type="button" style={buttonStyle()} onClick={() => props.onReplaceAll()}>
            Replace All
          </button>
        </Show>
        <button type="button" style={buttonStyle('rgba(255,255,255,0.14)')} onClick={() => props.onFindNext()}>
          Next
        </button>
      </div>
    </div>
  );
};
