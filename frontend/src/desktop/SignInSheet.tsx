/**
 * The sign-in sheet over the whole window: the sign-in panel, the field for a pasted sign-in
 * code while a browser sign-in is under way, the sheet's error and its Cancel button. A click
 * on the dimmed layer around the card cancels.
 */
import { createSignal, Show, type Accessor, type Component } from 'solid-js';
import { apiFetch } from '../account/desktopAccount';
import { SignInPanel } from '../account/SignInPanel';
import { appLabel, appScheme, builtInSignInConfig, loadDesktopSignInConfig, signInCodePrefix } from '../account/signInConfig';
import { requestDesktopEmailCode } from '../account/signInRequests';

export interface SignInSheetProps {
  signingIn: Accessor<boolean>;
  /** The error text; empty for none. */
  error: string;
  onProvider: (provider: string) => void;
  onEmailToken: (token: string) => void;
  onPasteCode: (code: string) => void;
  onCancel: () => void;
}

export const SignInSheet: Component<SignInSheetProps> = (props) => {
  const [pasted, setPasted] = createSignal('');
  return (
    <div class="fixed inset-0 z-40 flex items-center justify-center bg-black/60 font-sans" onClick={() => props.onCancel()}>
      <div
        data-testid="signin-sheet"
        class="w-[24rem] rounded-lg border border-white/10 bg-[#1f1f23] p-4 shadow-2xl"
        onClick={(event) => event.stopPropagation()}
      >
        <SignInPanel
          bundled={builtInSignInConfig}
          loadConfig={loadDesktopSignInConfig}
          requestCode={requestDesktopEmailCode}
          scheme={appScheme}
          signingIn={props.signingIn}
          onProvider={props.onProvider}
          onEmailToken={props.onEmailToken}
          fetchApi={apiFetch}
          label={appLabel}
        />
        <Show when={props.signingIn()}>
          <div class="mt-3 flex gap-2">
            <input
              type="text"
              data-testid="signin-paste-code"
              class="min-w-0 flex-1 rounded-md border border-white/10 bg-black/30 px-2 py-1.5 font-mono text-xs text-gray-100 outline-none focus:border-white/30"
              placeholder={`${signInCodePrefix}…`}
              value={pasted()}
              onInput={(event) => setPasted(event.currentTarget.value)}
              // Listeners on the field itself: a delegated handler runs only once the key has reached the document.
              on:keydown={(event) => event.stopPropagation()}
              on:keyup={(event) => event.stopPropagation()}
              on:keypress={(event) => event.stopPropagation()}
            />
            <button
              type="button"
              data-testid="signin-use-code"
              class="rounded-md bg-white/10 px-3 py-1.5 text-sm text-gray-100 transition hover:bg-white/15 disabled:opacity-50"
              disabled={pasted().trim() === ''}
              onClick={() => props.onPasteCode(pasted().trim())}
            >
              Use code
            </button>
          </div>
        </Show>
        <Show when={props.error !== ''}>
          <div data-testid="signin-sheet-error" class="mt-3 rounded-md bg-red-500/10 p-3 text-xs text-red-300">
            {props.error}
          </div>
        </Show>
        <div class="mt-3 flex justify-end">
          <button
            type="button"
            data-testid="signin-cancel"
            class="rounded-md px-3 py-1.5 text-sm text-gray-300 transition hover:bg-white/10"
            onClick={() => props.onCancel()}
          >
            Cancel
          </button>
        </div>
      </div>
    </div>
  );
};
