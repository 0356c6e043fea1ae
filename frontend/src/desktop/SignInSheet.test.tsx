// @vitest-environment happy-dom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { signInCodePrefix } from '../account/signInConfig';
import { SignInSheet } from './SignInSheet';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.innerHTML = '';
});

const byId = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;

function mount(error = '') {
  const [signingIn, setSigningIn] = createSignal(false);
  const props = { onProvider: vi.fn(), onEmailToken: vi.fn(), onPasteCode: vi.fn(), onCancel: vi.fn() };
  const pageKeys = vi.fn();
  document.addEventListener('keydown', pageKeys);
  const root = document.createElement('div');
  document.body.append(root);
  const stop = render(() => <SignInSheet signingIn={signingIn} error={error} {...props} />, root);
  dispose = () => {
    stop();
    document.removeEventListener('keydown', pageKeys);
  };
  return { ...props, setSigningIn, pageKeys };
}

function typeCode(text: string) {
  const field = byId('signin-paste-code') as HTMLInputElement;
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return field;
}

describe('the sign-in sheet', () => {
  it('offers the pasted code only while signing in, with the service prefix as placeholder', () => {
    const sheet = mount();
    expect(byId('signin-paste-code')).toBeNull();
    sheet.setSigningIn(true);
    expect((byId('signin-paste-code') as HTMLInputElement).placeholder).toBe(`${signInCodePrefix}…`);
  });

  it.each([
    ['empty', '', true],
    ['spaces only', '   ', true],
    ['a code with spaces around', '  tsc_abc  ', false],
  ])('keeps "Use code" disabled for a field %s: %s', (_name, text, disabled) => {
    const sheet = mount();
    sheet.setSigningIn(true);
    typeCode(text);
    expect((byId('signin-use-code') as HTMLButtonElement).disabled).toBe(disabled);
  });

  it('gives the trimmed code, and Enter in the field neither presses the button nor reaches the page', () => {
    const sheet = mount();
    sheet.setSigningIn(true);
    const field = typeCode('  tsc_abc  ');
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(sheet.onPasteCode).not.toHaveBeenCalled();
    expect(sheet.pageKeys).not.toHaveBeenCalled();
    byId('signin-use-code')!.click();
    expect(sheet.onPasteCode).toHaveBeenCalledWith('tsc_abc');
  });

  it('shows the error, cancels from the dimmed layer and the button, not from inside the card', () => {
    const sheet = mount('The code has expired.');
    expect(byId('signin-sheet-error')!.textContent).toBe('The code has expired.');
    byId('signin-sheet')!.click();
    expect(sheet.onCancel).not.toHaveBeenCalled();
    (byId('signin-sheet')!.parentElement as HTMLElement).click();
    byId('signin-cancel')!.click();
    expect(sheet.onCancel).toHaveBeenCalledTimes(2);
  });
});
