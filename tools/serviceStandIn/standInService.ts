/**
 * A local stand-in of the maker's account service for integration tests and demos: an HTTP
 * server on the loopback interface only, keeping everything in memory. It answers what the
 * program asks of the real service: the sign-in configuration, e-mail code sign-in, the
 * browser sign-in page with its PKCE hand-off and code exchange, the profile, scripts,
 * projects, delta saves, the edit history and error reports. Bodies are JSON; a success
 * carries `data`, a refusal an `error` text.
 */
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { Refusal, StandInAccounts, type Account, type SentMail } from './standInAccounts';
import { buildSignInConfig } from '../../frontend/src/account/signInConfig';
import { DEFAULT_MAX_SCRIPT_BYTES, StandInScripts } from './standInScripts';
import { StandInReports } from './standInReports';
import { jsonObjectOf, readRequestBody } from '../standInRequests';

export interface StandInOptions {
  /** Port on 127.0.0.1; 0 (the default) picks a free one. */
  port?: number;
  /** The clock, in Unix milliseconds. */
  now?: () => number;
  /** Called for every mailed code (the demo prints them). */
  onMail?: (mail: SentMail) => void;
  /** The sign-in configuration answered for an app id, or null for an unknown app. */
  signInConfig?: (app: string, origin: string) => unknown;
  /** The largest script accepted, in UTF-8 bytes. */
  maxScriptBytes?: number;
}

/** One request as the stand-in saw it, for tests that check what the program sent. */
export interface SeenRequest {
  method: string;
  path: string;
  authorization: string | undefined;
  body: string;
}

export interface StandIn {
  /** "http://localhost:{port}", the origin to give the program. */
  readonly origin: string;
  readonly accounts: StandInAccounts;
  readonly scripts: StandInScripts;
  /** The error reports received, and the status they are answered with. */
  readonly reports: StandInReports;
  /** Every request received, newest last. */
  readonly requests: SeenRequest[];
  close(): Promise<void>;
}

/** App ids the stand-in signs in for. */
const APPS = new Set(['tessa']);
/** Link schemes a hand-off may end at. */
const APP_SCHEMES = new Set(['bkftessa']);
/** Providers whose sign-in the stand-in pretends. */
const PROVIDERS = new Set(['apple', 'google', 'facebook', 'amazon']);
/** Request bodies larger than this are refused before they are read whole. */
const MAX_BODY_BYTES = 16 * 1024 * 1024;
const BROWSER_COOKIE = 'standin_browser';

/** The configuration the stand-in serves for a known app: the texts the service shares with the program. */
export function standInSignInConfig(app: string, origin: string): unknown {
  if (!APPS.has(app)) return null;
  return { ...buildSignInConfig(app, true), privacyUrl: `${origin}/privacy`, termsUrl: `${origin}/terms` };
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function page(title: string, body: string): string {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head><body>${body}</body></html>`;
}

class Answer {
  constructor(
    readonly status: number,
    readonly body: string,
    readonly headers: Record<string, string> = { 'Content-Type': 'application/json' },
  ) {}
  static data(data: unknown, status = 200) {
    return new Answer(status, JSON.stringify({ data }));
  }
  static html(html: string, status = 200, headers: Record<string, string> = {}) {
    return new Answer(status, html, { 'Content-Type': 'text/html; charset=utf-8', ...headers });
  }
  static redirect(location: string, headers: Record<string, string> = {}) {
    return new Answer(303, '', { Location: location, ...headers });
  }
}

async function readBody(request: IncomingMessage): Promise<string> {
  const body = await readRequestBody(request, MAX_BODY_BYTES, () => new Refusal(413, 'The request is too large.'));
  return body.toString('utf8');
}

function jsonRecord(body: string): Record<string, unknown> {
  return jsonObjectOf(body, (what) => new Refusal(400, what === 'json' ? 'The body is not JSON.' : 'The body is not a JSON record.'));
}

function cookie(request: IncomingMessage, name: string): string | undefined {
  for (const part of (request.headers.cookie ?? '').split(';')) {
    const [key, ...rest] = part.trim().split('=');
    if (key === name) return rest.join('=');
  }
  return undefined;
}

/** Whether a sign-in page's callback is the service's own hand-off path. */
function isHandoffPath(callback: string): boolean {
  return callback.startsWith('/api/mobile-session-handoff?') && !callback.startsWith('//');
}

/** Starts the stand-in on 127.0.0.1; answers once it listens. */
export async function startStandIn(options: StandInOptions = {}): Promise<StandIn> {
  const now = options.now ?? Date.now;
  const accounts = new StandInAccounts(now, APPS, options.onMail ?? (() => {}));
  const scripts = new StandInScripts(now, options.maxScriptBytes ?? DEFAULT_MAX_SCRIPT_BYTES);
  const reports = new StandInReports();
  const requests: SeenRequest[] = [];
  const configFor = options.signInConfig ?? standInSignInConfig;
  let origin = '';

  const signedIn = (request: IncomingMessage): Account => {
    const account = accounts.accountOfBearer(request.headers.authorization);
    if (!account) throw new Refusal(401, 'Not signed in.');
    return account;
  };

  async function route(request: IncomingMessage, url: URL, body: string): Promise<Answer> {
    const method = request.method ?? 'GET';
    const query = url.searchParams;
    const key = `${method} ${url.pathname}`;
    switch (key) {
      case 'GET /api/app-signin-config': {
        const config = configFor(query.get('app') ?? '', origin);
        if (!config) throw new Refusal(404, 'Unknown app.');
        return Answer.data(config);
      }
      case 'POST /api/app-email-code': {
        const { email, app, label } = jsonRecord(body);
        return Answer.data({ id: accounts.requestEmailCode(email, app, label) });
      }
      case 'POST /api/app-email-code-resend':
        accounts.resendEmailCode(jsonRecord(body).id);
        return Answer.data({ sent: true });
      case 'POST /api/app-email-code-verify': {
        const { id, code } = jsonRecord(body);
        return Answer.data({ token: accounts.verifyEmailCode(id, code) });
      }
      case 'GET /signin': {
        const provider = query.get('provider') ?? '';
        const callback = query.get('callbackUrl') ?? '';
        if (!PROVIDERS.has(provider)) throw new Refusal(400, 'Unknown provider.');
        if (!isHandoffPath(callback)) throw new Refusal(400, 'Unknown callback.');
        return Answer.html(
          page(
            'Sign in',
            `<h1>Sign in with ${escapeHtml(provider)}</h1><form method="post" action="/signin">` +
              `<input type="hidden" name="callbackUrl" value="${escapeHtml(callback)}">` +
              `<input name="email" type="email" value="${escapeHtml(provider)}.writer@example.com">` +
              `<button type="submit">Continue</button></form>`,
          ),
        );
      }
      case 'POST /signin': {
        const form = new URLSearchParams(body);
        const callback = form.get('callbackUrl') ?? '';
        if (!isHandoffPath(callback)) throw new Refusal(400, 'Unknown callback.');
        const session = accounts.openBrowserSession((form.get('email') ?? '').trim().toLowerCase());
        return Answer.redirect(callback, { 'Set-Cookie': `${BROWSER_COOKIE}=${session}; HttpOnly; SameSite=Lax; Path=/` });
      }
      case 'GET /api/mobile-session-handoff': {
        const scheme = query.get('scheme') ?? '';
        if (!APP_SCHEMES.has(scheme)) throw new Refusal(400, 'Unknown app scheme.');
        const code = accounts.handOff(cookie(request, BROWSER_COOKIE), query.get('code_challenge'), query.get('code_challenge_method'));
        const link = `${scheme}://auth/callback?code=${encodeURIComponent(code)}`;
        if (query.get('fallback') !== 'page') return new Answer(302, '', { Location: link });
        const label = query.get('label') ?? 'the app';
        return Answer.html(
          page(
            'Signed in',
            `<p>You are signed in. <a id="open-app" href="${escapeHtml(link)}">Open ${escapeHtml(label)}</a></p>` +
              `<p>Or paste this code into ${escapeHtml(label)}: <code id="sign-in-code">${escapeHtml(code)}</code></p>`,
          ),
        );
      }
      case 'POST /api/mobile-session-exchange': {
        const { code, codeVerifier } = jsonRecord(body);
        return Answer.data({ token: accounts.exchange(code, codeVerifier) });
      }
      case 'GET /api/me': {
        const account = signedIn(request);
        return Answer.data({ id: account.id, email: account.email, name: account.name });
      }
      case 'GET /api/script': {
        const account = signedIn(request);
        const id = query.get('id');
        const projectId = query.get('projectId');
        if (projectId !== null && id === null) return Answer.data(scripts.projectScripts(account, projectId));
        if (id !== null) return Answer.data(scripts.read(account, id, projectId ?? undefined));
        return Answer.data(scripts.list(account));
      }
      case 'PUT /api/script':
        return Answer.data(scripts.put(signedIn(request), jsonRecord(body)));
      case 'PATCH /api/script':
        return Answer.data(scripts.patch(signedIn(request), jsonRecord(body)));
      case 'GET /api/project':
        return Answer.data(scripts.projectsOf(signedIn(request)));
      case 'GET /api/script-history': {
        const account = signedIn(request);
        const id = query.get('id') ?? '';
        const version = query.get('version');
        if (version === null) return Answer.data(scripts.history(account, id));
        return Answer.data(scripts.version(account, id, version, query.get('before') === '1'));
      }
      case 'POST /api/report-error':
        return reports.receive(request.headers, body);
      case 'GET /privacy':
      case 'GET /terms':
        return Answer.html(page('Tessaline', '<p>This is a local stand-in of the service.</p>'));
      default:
        throw new Refusal(404, 'Not found.');
    }
  }

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    let answer: Answer;
    try {
      const url = new URL(request.url ?? '/', 'http://localhost');
      const body = await readBody(request);
      requests.push({ method: request.method ?? 'GET', path: url.pathname + url.search, authorization: request.headers.authorization, body });
      answer = await route(request, url, body);
    } catch (failure) {
      const refusal = failure instanceof Refusal ? failure : new Refusal(500, 'The stand-in failed.');
      if (!(failure instanceof Refusal)) console.error('[stand-in]', failure);
      answer = new Answer(refusal.status, JSON.stringify({ error: refusal.message }));
    }
    response.writeHead(answer.status, answer.headers);
    response.end(answer.body);
  }

  const server: Server = createServer((request, response) => void handle(request, response));
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, '127.0.0.1', () => resolve());
  });
  origin = `http://localhost:${(server.address() as AddressInfo).port}`;

  return {
    origin,
    accounts,
    scripts,
    reports,
    requests,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
