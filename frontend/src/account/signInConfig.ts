/**
 * The sign-in screen's configuration: which providers and texts the sign-in panel shows. Built
 * into the program and refreshed from the service, whose answer is taken only when it is a
 * version 1 record for this app with a list of providers.
 */
import { builtInServiceOrigin } from './serviceOrigins';

export interface SignInProvider {
  id: string;
  label: string;
}

export interface SignInConfig {
  version: number;
  app: string;
  appName: string;
  title: string;
  subtitle: string;
  providers: SignInProvider[];
  email: {
    placeholder: string;
    sendLabel: string;
    codeTitle: string;
    codeBody: string;
    codePlaceholder: string;
    verifyLabel: string;
    resendLabel: string;
    changeEmailLabel: string;
  };
  qr: { label: string; hint: string; pasteLabel: string; pastePlaceholder: string; connectLabel: string };
  offline: { label: string };
  dividerLabel: string;
  privacyUrl: string;
  termsUrl: string;
}

/** The program's link scheme, which the browser sign-in returns through. */
export const appScheme = 'bkftessa';
/** The name the service shows for this program. */
export const appLabel = 'Tessaline Desktop';
/** What the service's one-time browser sign-in codes begin with. */
export const signInCodePrefix = 'tsc_';
/** This program's app id at the maker's shared sign-in service. */
export const desktopAppId = 'tessa';

const APP_TEXTS: Record<string, { appName: string; title: string; subtitle: string }> = {
  tessa: { appName: 'Tessaline', title: 'Tessaline', subtitle: 'Sign in to open your projects and start writing.' },
  lumen: { appName: 'Lumen', title: 'Lumen', subtitle: 'Sign in to pick up your boards where you left them.' },
  quill: { appName: 'Quill', title: 'Quill', subtitle: 'Sign in to keep your notes in step.' },
};

const PROVIDER_NAMES: [string, string][] = [
  ['apple', 'Apple'],
  ['google', 'Google'],
  ['facebook', 'Facebook'],
  ['amazon', 'Amazon'],
];

/** The configuration of an app; `apple` is left out when it is not allowed. */
export function buildSignInConfig(app: string, appleAllowed: boolean): SignInConfig {
  const texts = APP_TEXTS[app] ?? APP_TEXTS.tessa;
  return {
    version: 1,
    app,
    ...texts,
    providers: PROVIDER_NAMES.filter(([id]) => appleAllowed || id !== 'apple').map(([id, name]) => ({
      id,
      label: `Continue with ${name}`,
    })),
    email: {
      placeholder: 'you@example.com',
      sendLabel: 'Email me a code',
      codeTitle: 'Check your email',
      codeBody: "We sent a 6-digit code to {email}. It's good for 15 minutes.",
      codePlaceholder: '123456',
      verifyLabel: 'Sign in',
      resendLabel: 'Send a new code',
      changeEmailLabel: 'Use a different email',
    },
    qr: {
      label: 'Scan a project QR code',
      hint: "From a project's Connect Device panel.",
      pasteLabel: 'Enter the code instead',
      pastePlaceholder: 'Paste the QR code',
      connectLabel: 'Connect',
    },
    offline: { label: 'Use without an account' },
    dividerLabel: 'or',
    privacyUrl: `${builtInServiceOrigin}/privacy`,
    termsUrl: `${builtInServiceOrigin}/terms`,
  };
}

/** The program's own configuration, built once. */
export const builtInSignInConfig: SignInConfig = buildSignInConfig(desktopAppId, true);

type Fetch = (path: string, options?: RequestInit) => Promise<Response>;

/** The service's configuration for the app when it passes, else the fallback; never fails. */
export async function fetchSignInConfig(fetchApi: Fetch, app: string, fallback: SignInConfig): Promise<SignInConfig> {
  try {
    const response = await fetchApi(`/api/app-signin-config?app=${app}`);
    if (response.status < 200 || response.status > 299) return fallback;
    const data = ((await response.json()) as { data?: unknown } | null)?.data as Partial<SignInConfig> | undefined;
    if (!data || typeof data !== 'object' || data.version !== 1 || data.app !== app || !Array.isArray(data.providers)) {
      return fallback;
    }
    return data as SignInConfig;
  } catch {
    return fallback;
  }
}

export function loadDesktopSignInConfig(fetchApi: Fetch): Promise<SignInConfig> {
  return fetchSignInConfig(fetchApi, desktopAppId, builtInSignInConfig);
}

/** The text under "Check your email": the body with the address in place of its first "{email}". */
export function codeBodyFor(config: SignInConfig, email: string): string {
  return config.email.codeBody.replace('{email}', () => email);
}
