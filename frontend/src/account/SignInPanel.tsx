/**
 * The sign-in form: one button per provider (browser sign-in), the waiting note of a browser
 * sign-in, and e-mail code sign-in in two steps. It keeps no account state: the host starts
 * browser sign-ins (`onProvider`) and completes the token of an e-mail code (`onEmailToken`).
 * Every text from the service is shown as text, never as markup.
 */
import { createSignal, For, onMount, Show, type Accessor, type Component, type JSX } from 'solid-js';
import { codeBodyFor, type SignInConfig } from './signInConfig';
import { canSend, canVerify, createSignInPanelSteps } from './signInPanelSteps';
import { resendEmailCode, verifyEmailCode, type SignInResult } from './signInRequests';

type Fetch = (path: string, options?: RequestInit) => Promise<Response>;

export interface SignInPanelProps {
  bundled: SignInConfig;
  loadConfig: (fetchApi: Fetch) => Promise<SignInConfig>;
  requestCode: (fetchApi: Fetch, email: string, label: string) => Promise<SignInResult<string>>;
  scheme: string;
  signingIn: Accessor<boolean>;
  onProvider: (provider: string) => void;
  onEmailToken: (token: string) => void;
  fetchApi: Fetch;
  label: string;
}

const PROVIDER_LOOK: Record<string, string> = {
  apple: 'bg-black text-white border border-white/20 hover:bg-gray-900',
  google: 'bg-white text-gray-800 hover:bg-gray-100',
  facebook: 'bg-[#1877F2] text-white hover:bg-[#166FE5]',
  amazon: 'bg-[#FF9900] text-gray-900 hover:bg-[#E88B00]',
};
const OTHER_PROVIDER_LOOK = 'bg-white/10 text-gray-200 hover:bg-white/15';

/** Keeps a field's key presses to itself, away from the program's own shortcuts; Enter runs `onEnter`. */
function fieldKeys(onEnter: () => void): Pick<JSX.InputHTMLAttributes<HTMLInputElement>, 'onKeyDown' | 'onKeyUp' | 'onKeyPress'> {
  return {
    onKeyDown: (event) => {
      event.stopPropagation();
      if (event.key === 'Enter' && !event.isComposing) {
        event.preventDefault();
        onEnter();
      }
    },
    onKeyUp: (event) => event.stopPropagation(),
    onKeyPress: (event) => event.stopPropagation(),
  };
}

const linkButton = 'text-xs text-gray-300 underline underline-offset-2 hover:text-white disabled:opacity-50';

export const SignInPanel: Component<SignInPanelProps> = (props) => {
  const steps = createSignInPanelSteps(
    props.bundled,
    {
      requestCode: (email) => props.requestCode(props.fetchApi, email, props.label),
      verifyCode: (id, code) => verifyEmailCode(props.fetchApi, id, code),
      resendCode: (id) => resendEmailCode(props.fetchApi, id),
      onProvider: (provider) => props.onProvider(provider),
      onEmailToken: (token) => props.onEmailToken(token),
    },
    (next) => setState(next),
  );
  const [state, setState] = createSignal(steps.state());
  const config = () => state().config;

  onMount(() => {
    void props.loadConfig(props.fetchApi).then((loaded) => steps.showConfig(loaded));
  });

  return (
    <div data-testid="signin-panel" class="rounded-xl border border-white/10 bg-white/[0.03] p-5 font-sans text-gray-200">
      <h2 class="text-lg font-semibold text-gray-100">Sign in to Brackenfold</h2>
      <p data-testid="signin-subtitle" class="mt-1.5 text-sm text-gray-400">
        {config().subtitle}
      </p>
      <div class="mt-4 flex flex-col gap-2">
        <For each={config().providers}>
          {(provider) => (
            <button
              type="button"
              data-testid={`signin-provider-${provider.id}`}
              class={`w-full rounded-md px-3 py-2 text-sm font-medium transition disabled:opacity-50 ${PROVIDER_LOOK[provider.id] ?? OTHER_PROVIDER_LOOK}`}
              disabled={props.signingIn()}
              onClick={() => steps.chooseProvider(provider.id)}
            >
              {provider.label}
            </button>
          )}
        </For>
      </div>
      <Show when={props.signingIn()}>
        <p data-testid="signin-waiting" class="mt-3 text-xs text-gray-400">
          {'Waiting for your browser… '}
          <Show when={state().lastProvider !== null}>
            <button type="button" data-testid="signin-open-again" class={linkButton} onClick={() => steps.openAgain()}>
              Open it again
            </button>
          </Show>
          <br />
          {"Didn't come back? Paste the "}
          <code class="font-mono">code=</code>
          {' from the '}
          <code class="font-mono">{`${props.scheme}://`}</code>
          {' link below.'}
        </p>
      </Show>
      <div class="my-2 text-center text-xs text-gray-500">{config().dividerLabel}</div>
      <Show
        when={state().pendingId !== null}
        fallback={
          <div class="flex gap-2">
            <input
              type="email"
              data-testid="signin-email"
              class="min-w-0 flex-1 rounded-md border border-white/10 bg-black/30 px-2 py-1.5 text-sm text-gray-100 outline-none focus:border-white/30"
              placeholder={config().email?.placeholder ?? ''}
              value={state().email}
              onInput={(event) => steps.setEmail(event.currentTarget.value)}
              {...fieldKeys(() => void steps.send())}
            />
            <button
              type="button"
              data-testid="signin-send"
              class="rounded-md bg-white/10 px-3 py-1.5 text-sm text-gray-100 transition hover:bg-white/15 disabled:opacity-50"
              disabled={!canSend(state())}
              onClick={() => void steps.send()}
            >
              {config().email?.sendLabel ?? ''}
            </button>
          </div>
        }
      >
        <div data-testid="signin-code-step">
          <h3 class="text-sm font-semibold text-gray-100">{config().email?.codeTitle ?? ''}</h3>
          <p data-testid="signin-code-body" class="mt-1 text-xs text-gray-400">
            {codeBodyFor(config(), state().sentTo)}
          </p>
          <div class="mt-2 flex gap-2">
            <input
              type="text"
              inputmode="numeric"
              autocomplete="one-time-code"
              data-testid="signin-code"
              class="min-w-0 flex-1 rounded-md border border-white/10 bg-black/30 px-2 py-1.5 font-mono text-sm tracking-widest text-gray-100 outline-none focus:border-white/30"
              placeholder={config().email?.codePlaceholder ?? ''}
              value={state().code}
              onInput={(event) => steps.setCode(event.currentTarget.value)}
              {...fieldKeys(() => void steps.verify())}
            />
            <button
              type="button"
              data-testid="signin-verify"
              class="rounded-md bg-white/10 px-3 py-1.5 text-sm text-gray-100 transition hover:bg-white/15 disabled:opacity-50"
              disabled={!canVerify(state())}
              onClick={() => void steps.verify()}
            >
              {config().email?.verifyLabel ?? ''}
            </button>
          </div>
          <div class="mt-2 flex gap-3">
            <button type="button" data-testid="signin-resend" class={linkButton} disabled={state().busy} onClick={() => void steps.resend()}>
              {config().email?.resendLabel ?? ''}
            </button>
            <button type="button" data-testid="signin-change-email" class={linkButton} onClick={() => steps.changeEmail()}>
              {config().email?.changeEmailLabel ?? ''}
            </button>
          </div>
          <Show when={state().notice}>
            {(notice) => (
              <p data-testid="signin-notice" class="mt-2 text-xs text-emerald-300">
                {notice()}
              </p>
            )}
          </Show>
        </div>
      </Show>
      <Show when={state().error}>
        {(error) => (
          <div data-testid="signin-error" class="mt-3 rounded-md bg-red-500/10 p-3 text-xs text-red-300">
            {error()}
          </div>
        )}
      </Show>
    </div>
  );
};
