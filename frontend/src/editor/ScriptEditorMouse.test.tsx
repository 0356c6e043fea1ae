// @vitest-environment happy-dom
import { cleanup, render } from '@solidjs/testing-library';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { importPastedText } from '../files/importScript';
import { silentKeySoundPlayer, type EditorServices } from './editorTypes';
import { ScriptEditorWith } from './ScriptEditor';

const services: EditorServices = {
  player: silentKeySoundPlayer,
  importPaste: importPastedText,
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

afterEach(cleanup);

function mount(content: string) {
  const result = render(() => <ScriptEditorWith content={content} services={services} />);
  const root = result.container as HTMLElement;
  const sheet = root.querySelector('[data-testid="sheet-container"]') as HTMLElement;
  const input = root.querySelector('[data-testid="editor-input"]') as HTMLTextAreaElement;
  const selectionRects = () => root.querySelectorAll('[data-selection-rect]').length;
  const copied = () => {
    const written: string[] = [];
    const event = new Event('copy', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: { getData: () => '', setData: (_: string, v: string) => written.push(v) } });
    input.dispatchEvent(event);
    return written;
  };
  return { root, sheet, input, selectionRects, copied, unmount: result.unmount };
}

const press = (target: EventTarget, clientX: number, clientY: number, init: MouseEventInit = {}) =>
  target.dispatchEvent(new MouseEvent('mousedown', { clientX, clientY, button: 0, detail: 1, bubbles: true, cancelable: true, ...init }));
const moveTo = (clientX: number, clientY: number) => window.dispatchEvent(new MouseEvent('mousemove', { clientX, clientY }));
const release = () => window.dispatchEvent(new MouseEvent('mouseup'));

describe('pressing and dragging on the sheets', () => {
  test('a drag from the first line to below the last selects the whole script; the release ends it', () => {
    const m = mount('Bob waits.\n\nAnn leaves.\n\nThey go.');
    press(m.sheet, 0, 0);
    expect(m.selectionRects()).toBe(0);
    moveTo(2000, 5000);
    expect(m.copied()).toEqual(['Bob waits.\nAnn leaves.\nThey go.']);
    release();
    moveTo(0, 0);
    expect(m.copied()).toEqual(['Bob waits.\nAnn leaves.\nThey go.']);
  });

  test('a double press selects the word, and a drag after it extends from that word', () => {
    const m = mount('Bob waits here.');
    // The word under the point: well inside "Bob" at the start of the line, whatever the margins.
    press(m.sheet, 0, 0, { detail: 2 });
    expect(m.copied()).toEqual(['Bob']);
    moveTo(2000, 0);
    expect(m.copied()).toEqual(['Bob waits here.']);
    release();
  });

  test('unmounting during a drag removes its window listeners', () => {
    const added = vi.spyOn(window, 'addEventListener');
    const removed = vi.spyOn(window, 'removeEventListener');
    const m = mount('Bob waits.\n\nAnn leaves.');
    press(m.sheet, 0, 0);
    const listenersOf = (spy: typeof added, type: string) => spy.mock.calls.filter((call) => call[0] === type).map((call) => call[1]);
    expect(listenersOf(added, 'mousemove')).toHaveLength(1);
    m.unmount();
    expect(listenersOf(removed, 'mousemove')).toEqual(listenersOf(added, 'mousemove'));
    expect(listenersOf(removed, 'mouseup')).toEqual(listenersOf(added, 'mouseup'));
    added.mockRestore();
    removed.mockRestore();
  });
});
