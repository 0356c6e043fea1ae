// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createSignal } from 'solid-js';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { parseTitlePage, TitlePage, withTitlePage } from '../model/titlePage';
import { shownOnOneLine, TitlePageEditor } from './TitlePageEditor';

afterEach(cleanup);

/** The editor over a page held the way the writing surface holds it: `onField` sets the field. */
function renderPage(page: TitlePage, paper = '#f5f0e6') {
  const [current, setCurrent] = createSignal(page);
  const onField = vi.fn((key: string, value: string) => setCurrent((p) => p.setting(key, value)));
  const onClose = vi.fn();
  const view = render(() => (
    <TitlePageEditor page={current()} paper={paper} text="#1a1a1a" font="'Courier Prime', monospace" bg="#2a2a2e" onField={onField} onClose={onClose} />
  ));
  const field = (name: string) => screen.getByPlaceholderText(name) as HTMLInputElement;
  const type = (name: string, value: string) => fireEvent.input(field(name), { target: { value } });
  return { ...view, current, onField, onClose, field, type };
}

const pageOf = (text: string) => parseTitlePage(`${text}\n\nINT. HALL - DAY\n`).page;

describe('fields and keys', () => {
  test('typing a title adds a "Title" field; clearing it removes the field again', () => {
    const { current, type } = renderPage(new TitlePage());
    type('Title', 'BRIGHT HOURS');
    expect(current().fields).toEqual([{ key: 'Title', value: 'BRIGHT HOURS' }]);
    type('Title', '');
    expect(current().isEmpty).toBe(true);
  });

  test.each([
    ['Authors: Ann Lee', 'Author', 'Authors', 'Ann Lee'],
    ['Date: 1 May', 'Draft date', 'Date', '1 May'],
    ['draft DATE: 1 May', 'Draft date', 'draft DATE', '1 May'],
    ['Title: X\nAuthor: Ann Lee', 'Author', 'Author', 'Ann Lee'],
  ])('%j shows in the %s field and edits go to its own key', (text, placeholder, key, shown) => {
    const { current, field, type, onField } = renderPage(pageOf(text));
    expect(field(placeholder).value).toBe(shown);
    type(placeholder, 'New');
    expect(onField).toHaveBeenLastCalledWith(key, 'New');
    expect(current().fields.filter((f) => f.value === 'New')).toEqual([{ key, value: 'New' }]);
    expect(current().fields).toHaveLength(pageOf(text).fields.length);
  });

  test('the seven fields come in sheet and Tab order', () => {
    const { container } = renderPage(new TitlePage());
    const names = [...container.querySelectorAll('input.tsl-title-field')].map((i) => i.getAttribute('placeholder'));
    expect(names).toEqual(['Title', 'Credit', 'Author', 'Source', 'Contact', 'Revision', 'Draft date']);
  });
});

describe('values of several lines', () => {
  const page = pageOf('Title: Bright Hours\nContact: Ann Lee\n   12 Mill Road\n   Leeds');

  test('show on one line, their lines joined by spaces', () => {
    const { field } = renderPage(page);
    expect(field('Contact').value).toBe('Ann Lee 12 Mill Road Leeds');
  });

  test('keep their line breaks while another field is edited', () => {
    const { current, type } = renderPage(page);
    type('Title', 'Brighter Hours');
    expect(current().contact).toBe('Ann Lee\n12 Mill Road\nLeeds');
    expect(parseTitlePage(withTitlePage('INT. HALL - DAY\n', current())).page.contact).toBe('Ann Lee\n12 Mill Road\nLeeds');
  });

  test('an input that leaves the field as shown stores nothing', () => {
    const { current, type, onField } = renderPage(page);
    type('Contact', 'Ann Lee 12 Mill Road Leeds');
    expect(onField).not.toHaveBeenCalled();
    expect(current().contact).toBe('Ann Lee\n12 Mill Road\nLeeds');
  });

  test('an edit of the field stores the text as shown, on one line', () => {
    const { current, type } = renderPage(page);
    type('Contact', 'Ann Lee 12 Mill Road Leeds LS1');
    expect(current().contact).toBe('Ann Lee 12 Mill Road Leeds LS1');
  });

  test.each([
    ['a\nb', 'a b'],
    ['a\r\nb', 'a b'],
    ['one', 'one'],
  ])('%j shows as %j', (value, shown) => expect(shownOnOneLine(value)).toBe(shown));
});

describe('look', () => {
  test.each([
    ['#1a1a1a', 'rgba(255,255,255,0.6)'],
    ['#f5f0e6', 'rgba(0,0,0,0.45)'],
  ])('paper %s draws placeholders in %s', (paper, colour) => {
    const { container } = renderPage(new TitlePage(), paper);
    const sheet = container.querySelector<HTMLElement>('[data-title-sheet]')!;
    expect(sheet.style.getPropertyValue('--tsl-title-placeholder').replace(/\s/g, '')).toBe(colour);
    expect(sheet.style.background.replace(/\s/g, '')).not.toBe('');
  });

  test('"Done" closes the editor; the overlay keeps autofocus away from its fields', () => {
    const { container, onClose } = renderPage(new TitlePage());
    const overlay = container.querySelector<HTMLElement>('[data-testid="script-title-page-editor"]')!;
    expect(overlay.hasAttribute('data-keeps-focus')).toBe(true);
    fireEvent.click(screen.getByText('Done'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
