// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@solidjs/testing-library';
import { createSignal } from 'solid-js';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { createEditorSession } from './editorSession';
import { findNextInDocument, replaceAllInDocument } from './findCommands';
import { FindPanel, openFindPanel } from './FindPanel';
import { autoFocusAllowed } from './focusOwner';

afterEach(cleanup);

/** The panel over a real session, wired the way the bar wires it. */
function renderOver(content: string, reading = false) {
  const onClose = vi.fn();
  const [query, setQuery] = createSignal('');
  const [replacement, setReplacement] = createSignal('');
  const session = createEditorSession({
    content,
    onChange: () => undefined,
    setTimeout: () => 0,
    clearTimeout: () => {},
  });
  render(() => (
    <FindPanel
      query={query()}
      replaceText={replacement()}
      onQuery={setQuery}
      onReplaceText={setReplacement}
      reading={reading}
      onFindNext={() => findNextInDocument(session, query())}
      onReplaceAll={() => replaceAllInDocument(session, query(), replacement())}
      onClose={onClose}
    />
  ));
  const queryField = screen.getByPlaceholderText('Find') as HTMLInputElement;
  const selected = () => session.cursor().selectedText;
  return { session, onClose, query, queryField, selected };
}

const script = 'INT. HALL - DAY\n\nA lamp. Another LAMP.\n';

describe('find panel', () => {
  test('typing sets the query, Enter walks the matches and wraps', () => {
    const { queryField, query, session } = renderOver(script);
    fireEvent.input(queryField, { target: { value: 'lamp' } });
    expect(query()).toBe('lamp');
    const carets = [1, 2, 3].map(() => {
      const enter = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
      queryField.dispatchEvent(enter);
      expect(enter.defaultPrevented).toBe(true);
      return session.cursor().caret.offset;
    });
    expect(carets).toEqual([6, 20, 6]);
  });

  test('"Next" with an empty query selects nothing', () => {
    const { selected } = renderOver(script);
    fireEvent.click(screen.getByText('Next'));
    expect(selected()).toBe('');
  });

  test('"Replace All" replaces every match as one undo step', () => {
    const { queryField, session } = renderOver(script);
    fireEvent.input(queryField, { target: { value: 'lamp' } });
    fireEvent.input(screen.getByPlaceholderText('Replace'), { target: { value: 'chair' } });
    fireEvent.click(screen.getByText('Replace All'));
    expect(session.cursor().elements[1].text).toBe('A chair. Another chair.');
    expect(session.history.past).toHaveLength(1);
  });

  test('reading mode shows neither the replacement field nor "Replace All"', () => {
    renderOver(script, true);
    expect(screen.queryByPlaceholderText('Replace')).toBeNull();
    expect(screen.queryByText('Replace All')).toBeNull();
    expect(screen.getByText('Next')).toBeTruthy();
  });

  test.each(['Find', 'Replace'])('Escape in the %s field closes the panel', (placeholder) => {
    const { onClose } = renderOver(script);
    fireEvent.keyDown(screen.getByPlaceholderText(placeholder), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test('the close button closes the panel', () => {
    const { onClose } = renderOver(script);
    fireEvent.click(screen.getByLabelText('Close find'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test('the query field takes the focus after opening, and autofocus then leaves it there', async () => {
    const { queryField } = renderOver(script);
    await Promise.resolve();
    expect(document.activeElement).toBe(queryField);
    expect(autoFocusAllowed({ reading: false, titlePageOpen: false, active: document.activeElement })).toBe(false);
  });
});

test('opening find again while it is open brings the focus back to the query field', async () => {
  const { queryField } = renderOver(script);
  const toggleFind = vi.fn();
  await Promise.resolve();
  const other = document.createElement('textarea');
  document.body.append(other);
  other.focus();
  openFindPanel(toggleFind, () => queryField);
  expect(toggleFind).toHaveBeenCalledWith(true);
  await Promise.resolve();
  expect(document.activeElement).toBe(queryField);
  other.remove();
});
