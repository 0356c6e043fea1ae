/**
 * The sign-in panel's state and steps, apart from its view: the configuration shown, the
 * e-mail and code fields, the pending code request, the busy flag, the error and the notice,
 * and the provider last chosen. The e-mail area has two steps: asking for a code (no pending
 * request) and entering it (a request pending).
 */
import type { SignInConfig } from './signInConfig';
import type { SignInResult } from './signInRequests';

export interface SignInPanelState {
  config: SignInConfig;
  email: string;
  code: string;
  /** The id of the pending code request; none on the first step. */
  pendingId: string | null;
  /** The address the pending code went to. */
  sentTo: string;
  busy: boolean;
  error: string | null;
  notice: string | null;
  lastProvider: string | null;
}

/** What the steps call; the panel binds them to its props. */
export interface SignInPanelCalls {
  requestCode: (email: string) => Promise<SignInResult<string>>;
  verifyCode: (id: string, code: string) => Promise<SignInResult<string>>;
  resendCode: (id: string) => Promise<SignInResult<true>>;
  onProvider: (provider: string) => void;
  onEmailToken: (token: string) => void;
}

export interface SignInPanelSteps {
  state(): SignInPanelState;
  setEmail(text: string): void;
  setCode(text: string): void;
  showConfig(config: SignInConfig): void;
  chooseProvider(provider: string): void;
  openAgain(): void;
  send(): Promise<void>;
  verify(): Promise<void>;
  resend(): Promise<void>;
  changeEmail(): void;
}

/** True when the send button may be pressed. */
export const canSend = (s: SignInPanelState) => !s.busy && s.email.trim() !== '';
/** True when the verify button may be pressed. */
export const canVerify = (s: SignInPanelState) => !s.busy && s.code.trim() !== '';

/** The steps over a state that starts with `config`; `changed` is told after every change. */
export function createSignInPanelSteps(config: SignInConfig, calls: SignInPanelCalls, changed: (state: SignInPanelState) => void): SignInPanelSteps {
  let state: SignInPanelState = {
    config,
    email: '',
    code: '',
    pendingId: null,
    sentTo: '',
    busy: false,
    error: null,
    notice: null,
    lastProvider: null,
  };
  const set = (patch: Partial<SignInPanelState>) => {
    state = { ...state, ...patch };
    changed(state);
  };

  /** Runs one request of the panel with the busy flag set and the error cleared. */
  async function request<T>(run: () => Promise<SignInResult<T>>): Promise<SignInResult<T>> {
    set({ busy: true, error: null });
    const result = await run();
    set({ busy: false, ...(result.ok ? {} : { error: result.error }) });
    return result;
  }

  return {
    state: () => state,
    setEmail: (email) => set({ email }),
    setCode: (code) => set({ code }),
    showConfig: (shown) => set({ config: shown }),

    chooseProvider(provider) {
      set({ lastProvider: provider });
      calls.onProvider(provider);
    },

    openAgain() {
      if (state.lastProvider !== null) calls.onProvider(state.lastProvider);
    },

    async send() {
      const address = state.email.trim();
      if (address === '' || state.busy) return;
      const result = await request(() => calls.requestCode(address));
      if (result.ok) set({ pendingId: result.value, sentTo: address, code: '', notice: null });
    },

    async verify() {
      const id = state.pendingId;
      if (id === null || state.code.trim() === '' || state.busy) return;
      const result = await request(() => calls.verifyCode(id, state.code));
      if (!result.ok) return;
      set({ pendingId: null, code: '' });
      calls.onEmailToken(result.value);
    },

    async resend() {
      const id = state.pendingId;
      if (id === null || state.busy) return;
      const result = await request(() => calls.resendCode(id));
      if (result.ok) set({ notice: `A new code is on its way to ${state.sentTo}.` });
    },

    changeEmail: () => set({ pendingId: null, code: '', error: null, notice: null }),
  };
}
