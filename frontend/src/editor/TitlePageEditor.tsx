import { For, type Component, type JSX } from 'solid-js';
import type { TitlePage } from '../model/titlePage';
import { keepsFocusAttribute } from './focusOwner';
import { contrastColor } from './lookSettings';

/** One field of the title sheet: what it shows, where it writes, where it sits. */
export interface TitleSheetField {
  readonly placeholder: string;
  /** The page keys it shows, first match wins (compared without case). */
  readonly keys: readonly string[];
  /** The key a new field is written under. */
  readonly writtenKey: string;
  /** Position and width as shares of the sheet, in CSS. */
  readonly place: JSX.CSSProperties;
  readonly align: 'center' | 'left' | 'right';
  /** Font size in hundredths of the sheet's width. */
  readonly fontSize: number;
  readonly bold: boolean;
}

const centred = (top: string): JSX.CSSProperties => ({ top, left: '10%', width: '80%' });

/** The seven fields in their order on the sheet, which is also the Tab order. */
export const titleSheetFields: readonly TitleSheetField[] = [
  { placeholder: 'Title', keys: ['title'], writtenKey: 'Title', place: centred('33%'), align: 'center', fontSize: 5.2, bold: true },
  { placeholder: 'Credit', keys: ['credit'], writtenKey: 'Credit', place: centred('49%'), align: 'center', fontSize: 3.6, bold: false },
  { placeholder: 'Author', keys: ['author', 'authors'], writtenKey: 'Author', place: centred('55%'), align: 'center', fontSize: 3.6, bold: false },
  { placeholder: 'Source', keys: ['source'], writtenKey: 'Source', place: centred('64%'), align: 'center', fontSize: 3.3, bold: false },
  { placeholder: 'Contact', keys: ['contact'], writtenKey: 'Contact', place: { bottom: '6%', left: '8%', width: '42%' }, align: 'left', fontSize: 3.1, bold: false },
  { placeholder: 'Revision', keys: ['revision'], writtenKey: 'Revision', place: { bottom: '11%', right: '8%', width: '42%' }, align: 'right', fontSize: 3.1, bold: false },
  { placeholder: 'Draft date', keys: ['draft date', 'date'], writtenKey: 'Draft date', place: { bottom: '6%', right: '8%', width: '42%' }, align: 'right', fontSize: 3.1, bold: false },
];

/** The page field a sheet field shows: its key as written and its value, or none. */
export function pageFieldOf(page: TitlePage, field: TitleSheetField): { key: string; value: string } | undefined {
  return page.fields.find((entry) => field.keys.includes(entry.key.toLowerCase()));
}

/**
 * A value as a one-line field shows it: its lines joined by single spaces,
 * so that the words of two lines do not run together.
 */
export function shownOnOneLine(value: string): string {
  return value.split(/\r\n|[\n\r\u0085\u2028\u2029]/).join(' ');
}

/** The inputs of the title-page editor. */
export interface TitlePageEditorProps {
  page: TitlePage;
  /** The look's paper, text and backdrop colours and its font. */
  paper: string;
  text: string;
  font: string;
  bg: string;
  /** Called at every change of a field with the page key and the field's whole text. */
  onField: (key: string, value: string) => void;
  onClose: () => void;
}

/**
 * The title-page editor: an overlay over the whole editor with a picture of
 * the title sheet holding seven one-line fields. Every change of a field goes
 * out at once through `onField`. A value of several lines shows on one line
 * and is stored again only when the user changes that field's text; a field
 * the user leaves as shown keeps its line breaks.
 */
export const TitlePageEditor: Component<TitlePageEditorProps> = (props) => {
  const placeholderColour = () => (contrastColor(props.paper) === 'white' ? 'rgba(255,255,255,0.6)' : 'rgba(0,0,0,0.45)');

  const edit = (field: TitleSheetField, typed: string) => {
    const current = pageFieldOf(props.page, field);
    if (typed === shownOnOneLine(current?.value ?? '')) return;
    props.onField(current?.key ?? field.writtenKey, typed);
  };

  return (
    <div
      data-testid="script-title-page-editor"
      {...{ [keepsFocusAttribute]: '' }}
      style={{
        position: 'absolute',
        inset: '0',
        padding: '10px',
        background: `${props.bg}f2`,
        display: 'flex',
        'align-items': 'center',
        'justify-content': 'center',
        'z-index': '60',
        'container-type': 'size',
        'box-sizing': 'border-box',
      }}
    >
      <style>{'.tsl-title-field::placeholder{color:var(--tsl-title-placeholder);opacity:1}'}</style>
      <button
        type="button"
        onClick={() => props.onClose()}
        style={{
          position: 'absolute',
          top: '18px',
          right: '22px',
          'z-index': '1',
          color: '#ffffff',
          background: 'rgba(255,255,255,0.15)',
          padding: '6px 14px',
          'border-radius': '8px',
          'font-size': '13px',
        }}
      >
        Done
      </button>
      <div
        data-title-sheet=""
        style={{
          position: 'relative',
          width: 'min(100cqw, calc(100cqh * 8.5 / 11))',
          'aspect-ratio': '8.5 / 11',
          background: props.paper,
          'border-radius': '4px',
          'box-shadow': '0 20px 60px rgba(0,0,0,0.55)',
          'container-type': 'inline-size',
          '--tsl-title-placeholder': placeholderColour(),
        }}
      >
        <For each={titleSheetFields}>
          {(field) => (
            <input
              type="text"
              class="tsl-title-field"
              placeholder={field.placeholder}
              value={shownOnOneLine(pageFieldOf(props.page, field)?.value ?? '')}
              onInput={(event) => edit(field, event.currentTarget.value)}
              style={{
                position: 'absolute',
                ...field.place,
                'text-align': field.align,
                'font-size': `${field.fontSize}cqw`,
                'font-weight': field.bold ? '700' : '400',
                'font-family': props.font,
                color: props.text,
                background: 'transparent',
                border: 'none',
                outline: 'none',
                padding: '2px',
                'box-sizing': 'border-box',
              }}
            />
          )}
        </For>
      </div>
    </div>
  );
};
