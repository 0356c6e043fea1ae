/**
 * The stand-in service's sign-in state: accounts, mailed e-mail codes, browser hand-off codes
 * bound to a PKCE challenge, and bearer sessions. Everything is in memory and lives as long as
 * the stand-in. Times come from the injected clock so tests can expire codes.
 */
import { createHash, randomBytes, randomInt } from 'node:crypto';
import { signInCodePrefix } from '../../frontend/src/account/signInConfig';

export interface Account {
  id: string;
  email: string;
  name: string;
}

/** One mail the stand-in "sent": tests and the demo read codes from here. */
export interface SentMail {
  to: string;
  requestId: string;
  code: string;
  app: string;
  label: string;
}

/** A refusal with the status and the `error` text the service answers. */
export class Refusal extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

/** How long a mailed code is good for (the mail says 15 minutes). */
export const EMAIL_CODE_LIFETIME_MS = 15 * 60_000;
/** How long a browser hand-off code waits for its exchange. */
export const HANDOFF_CODE_LIFETIME_MS = 10 * 60_000;
/** Wrong codes allowed for one request before it is closed. */
export const EMAIL_CODE_ATTEMPTS = 5;

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const CHALLENGE = /^[A-Za-z0-9_-]{43}$/;

interface EmailRequest {
  email: string;
  app: string;
  label: string;
  code: string;
  expiresAt: number;
  attemptsLeft: number;
  done: boolean;
}

interface HandoffCode {
  email: string;
  challenge: string;
  expiresAt: number;
}

const token = (prefix: string) => prefix + randomBytes(24).toString('base64url');

/** The base64url SHA-256 of the verifier: the S256 challenge of RFC 7636. */
export function s256Challenge(verifier: string): string {
  return createHash('sha256').update(verifier, 'utf8').digest('base64url');
}

export class StandInAccounts {
  readonly mailbox: SentMail[] = [];
  private readonly accounts = new Map<string, Account>();
  private readonly emailRequests = new Map<string, EmailRequest>();
  private readonly handoffCodes = new Map<string, HandoffCode>();
  private readonly sessions = new Map<string, string>();
  private readonly browserSessions = new Map<string, string>();

  constructor(
    private readonly now: () => number,
    private readonly apps: ReadonlySet<string>,
    private readonly onMail: (mail: SentMail) => void,
  ) {}

  /** The account of that address, made on first use (name from the address's local part). */
  account(email: string, name?: string): Account {
    const key = email.toLowerCase();
    let account = this.accounts.get(key);
    if (!account) {
      account = { id: `u${this.accounts.size + 1}`, email: key, name: name ?? key.split('@')[0] };
      this.accounts.set(key, account);
    } else if (name) account.name = name;
    return account;
  }

  /** A bearer session for the account of that address (tests sign in without the mail round). */
  openSession(email: string): string {
    const session = token('tst_');
    this.sessions.set(session, this.account(email).email);
    return session;
  }

  /** The account of a bearer `Authorization` header, or none. */
  accountOfBearer(header: string | undefined): Account | null {
    const match = /^Bearer (\S+)$/.exec(header ?? '');
    const email = match ? this.sessions.get(match[1]) : undefined;
    return email ? (this.accounts.get(email) ?? null) : null;
  }

  /** Ends every session of that address, as a sign-out elsewhere would. */
  endSessions(email: string): void {
    for (const [session, owner] of this.sessions) if (owner === email.toLowerCase()) this.sessions.delete(session);
  }

  requestEmailCode(email: unknown, app: unknown, label: unknown): string {
    if (typeof email !== 'string' || !EMAIL.test(email.trim())) throw new Refusal(400, 'Enter a valid email address.');
    if (typeof app !== 'string' || !this.apps.has(app)) throw new Refusal(400, 'Unknown app.');
    const id = randomBytes(12).toString('hex');
    const request: EmailRequest = {
      email: email.trim().toLowerCase(),
      app,
      label: typeof label === 'string' ? label : '',
      code: '',
      expiresAt: 0,
      attemptsLeft: 0,
      done: false,
    };
    this.emailRequests.set(id, request);
    this.mailCode(id, request);
    return id;
  }

  resendEmailCode(id: unknown): void {
    const request = typeof id === 'string' ? this.emailRequests.get(id) : undefined;
    if (!request || request.done) throw new Refusal(404, 'That sign-in request has ended. Start again.');
    this.mailCode(id as string, request);
  }

  verifyEmailCode(id: unknown, code: unknown): string {
    const request = typeof id === 'string' ? this.emailRequests.get(id) : undefined;
    if (!request || request.done) throw new Refusal(404, 'That sign-in request has ended. Start again.');
    if (this.now() > request.expiresAt) throw new Refusal(410, 'That code has expired. Send a new code.');
    if (request.attemptsLeft <= 0) throw new Refusal(429, 'Too many tries. Send a new code.');
    if (typeof code !== 'string' || code.trim() !== request.code) {
      request.attemptsLeft -= 1;
      throw new Refusal(400, 'That code is not right. Check your email and try again.');
    }
    request.done = true;
    return this.openSession(request.email);
  }

  /** The browser page's own sign-in (the provider's part, which the stand-in only pretends). */
  openBrowserSession(email: string): string {
    if (!EMAIL.test(email)) throw new Refusal(400, 'Enter a valid email address.');
    const id = randomBytes(16).toString('hex');
    this.browserSessions.set(id, this.account(email).email);
    return id;
  }

  /** The hand-off: a one-time code for the signed-in browser, bound to the PKCE challenge. */
  handOff(browserSession: string | undefined, challenge: unknown, method: unknown): string {
    const email = browserSession ? this.browserSessions.get(browserSession) : undefined;
    if (!email) throw new Refusal(401, 'Sign in first.');
    if (method !== 'S256') throw new Refusal(400, 'code_challenge_method must be S256.');
    if (typeof challenge !== 'string' || !CHALLENGE.test(challenge)) throw new Refusal(400, 'A code_challenge is required.');
    const code = token(signInCodePrefix);
    this.handoffCodes.set(code, { email, challenge, expiresAt: this.now() + HANDOFF_CODE_LIFETIME_MS });
    return code;
  }

  /** Trades a hand-off code and its verifier for a session; the code is spent by any attempt. */
  exchange(code: unknown, verifier: unknown): string {
    const entry = typeof code === 'string' ? this.handoffCodes.get(code.trim()) : undefined;
    if (!entry) throw new Refusal(400, 'That sign-in code is not valid. Start the sign-in again.');
    this.handoffCodes.delete((code as string).trim());
    if (this.now() > entry.expiresAt) throw new Refusal(400, 'That sign-in code has expired. Start the sign-in again.');
    if (typeof verifier !== 'string' || verifier === '') throw new Refusal(400, 'This sign-in needs its code verifier.');
    if (s256Challenge(verifier) !== entry.challenge) throw new Refusal(400, 'The code verifier does not match.');
    return this.openSession(entry.email);
  }

  private mailCode(id: string, request: EmailRequest): void {
    request.code = String(randomInt(0, 1_000_000)).padStart(6, '0');
    request.expiresAt = this.now() + EMAIL_CODE_LIFETIME_MS;
    request.attemptsLeft = EMAIL_CODE_ATTEMPTS;
    const mail = { to: request.email, requestId: id, code: request.code, app: request.app, label: request.label };
    this.mailbox.push(mail);
    this.onMail(mail);
  }
}
