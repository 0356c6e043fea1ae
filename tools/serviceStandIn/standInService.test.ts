import { createHash, randomBytes } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { EMAIL_CODE_LIFETIME_MS } from './standInAccounts';
import { sha256Hex } from './standInScripts';
import { startStandIn, type StandIn } from './standInService';

let clock = Date.parse('2026-03-01T10:00:00Z');
let standIn: StandIn;

beforeEach(async () => {
  clock = Date.parse('2026-03-01T10:00:00Z');
  standIn = await startStandIn({ now: () => clock, maxScriptBytes: 1000 });
});
afterEach(() => standIn.close());

async function call(method: string, path: string, body?: unknown, token?: string) {
  const response = await fetch(standIn.origin + path, {
    method,
    redirect: 'manual',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let json: { data?: any; error?: string } = {};
  try {
    json = JSON.parse(text);
  } catch {
    /* a page */
  }
  return { status: response.status, json, text, headers: response.headers };
}

const verifier = () => randomBytes(32).toString('base64url');
const challengeOf = (v: string) => createHash('sha256').update(v).digest('base64url');

/** Walks the browser sign-in as a browser would and answers the code of the hand-off page. */
async function browserCode(email: string, challenge: string, method = 'S256'): Promise<string> {
  const handoff = `/api/mobile-session-handoff?scheme=bkftessa&label=Tessaline%20Desktop&fallback=page&code_challenge=${challenge}&code_challenge_method=${method}`;
  const signin = await call('GET', `/signin?provider=google&callbackUrl=${encodeURIComponent(handoff)}`);
  expect(signin.status).toBe(200);
  const form = await fetch(`${standIn.origin}/signin`, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ email, callbackUrl: handoff }).toString(),
  });
  expect(form.status).toBe(303);
  expect(form.headers.get('location')).toBe(handoff);
  const page = await fetch(standIn.origin + handoff, { headers: { Cookie: form.headers.get('set-cookie')!.split(';')[0] } });
  const html = await page.text();
  if (page.status !== 200) throw new Error(html);
  const link = /href="(bkftessa:\/\/[^"]+)"/.exec(html)![1].replace(/&#38;/g, '&');
  return new URL(link).searchParams.get('code')!;
}

async function signedIn(email = 'ada@example.com') {
  return standIn.accounts.openSession(email);
}

describe('e-mail code sign-in', () => {
  it('mails a six-digit code whose verify answers a session that /api/me accepts', async () => {
    const asked = await call('POST', '/api/app-email-code', { email: ' Ada@Example.com ', app: 'tessa', label: 'Tessaline Desktop' });
    expect(asked.status).toBe(200);
    const mail = standIn.accounts.mailbox.at(-1)!;
    expect(mail).toMatchObject({ to: 'ada@example.com', requestId: asked.json.data.id, label: 'Tessaline Desktop' });
    expect(mail.code).toMatch(/^\d{6}$/);
    const verified = await call('POST', '/api/app-email-code-verify', { id: asked.json.data.id, code: ` ${mail.code} ` });
    const me = await call('GET', '/api/me', undefined, verified.json.data.token);
    expect(me.json.data).toMatchObject({ email: 'ada@example.com', name: 'ada' });
    // A request is spent once it signed in.
    expect((await call('POST', '/api/app-email-code-verify', { id: asked.json.data.id, code: mail.code })).status).toBe(404);
  });

  it.each([
    ['not an address', { email: 'ada', app: 'tessa', label: 'x' }, 400],
    ['an unknown app', { email: 'ada@example.com', app: 'other', label: 'x' }, 400],
  ])('refuses a code request for %s', async (_, body, status) => {
    const answer = await call('POST', '/api/app-email-code', body);
    expect(answer.status).toBe(status);
    expect(answer.json.error).toEqual(expect.any(String));
    expect(standIn.accounts.mailbox).toHaveLength(0);
  });

  it('refuses a wrong code, closes the request after five, and a resend mails a new good code', async () => {
    const id = (await call('POST', '/api/app-email-code', { email: 'ada@example.com', app: 'tessa', label: 'x' })).json.data.id;
    const first = standIn.accounts.mailbox.at(-1)!.code;
    const wrong = first === '000000' ? '000001' : '000000';
    for (let i = 0; i < 5; i += 1) expect((await call('POST', '/api/app-email-code-verify', { id, code: wrong })).status).toBe(400);
    expect((await call('POST', '/api/app-email-code-verify', { id, code: first })).status).toBe(429);
    const resent = await call('POST', '/api/app-email-code-resend', { id });
    expect(resent.json).toEqual({ data: { sent: true } });
    const second = standIn.accounts.mailbox.at(-1)!.code;
    expect((await call('POST', '/api/app-email-code-verify', { id, code: second })).json.data.token).toMatch(/^tst_/);
  });

  it('refuses a code past its fifteen minutes', async () => {
    const id = (await call('POST', '/api/app-email-code', { email: 'ada@example.com', app: 'tessa', label: 'x' })).json.data.id;
    clock += EMAIL_CODE_LIFETIME_MS + 1;
    expect((await call('POST', '/api/app-email-code-verify', { id, code: standIn.accounts.mailbox.at(-1)!.code })).status).toBe(410);
    expect((await call('POST', '/api/app-email-code-resend', { id: 'nope' })).status).toBe(404);
  });
});

describe('browser sign-in with PKCE', () => {
  it('exchanges the hand-off code once, only with the verifier of its challenge', async () => {
    const v = verifier();
    const code = await browserCode('bea@example.com', challengeOf(v));
    expect(code.startsWith('tsc_')).toBe(true);
    const exchanged = await call('POST', '/api/mobile-session-exchange', { code: ` ${code} `, codeVerifier: v });
    const me = await call('GET', '/api/me', undefined, exchanged.json.data.token);
    expect(me.json.data.email).toBe('bea@example.com');
    expect((await call('POST', '/api/mobile-session-exchange', { code, codeVerifier: v })).status).toBe(400);
  });

  it.each([
    ['without a verifier', (_: string) => undefined],
    ['with an empty verifier', (_: string) => ''],
    ['with another verifier', (_: string) => verifier()],
  ])('refuses the exchange %s and spends the code', async (_, pick) => {
    const v = verifier();
    const code = await browserCode('bea@example.com', challengeOf(v));
    const refused = await call('POST', '/api/mobile-session-exchange', { code, codeVerifier: pick(v) });
    expect(refused.status).toBe(400);
    expect(refused.json.error).toEqual(expect.any(String));
    expect((await call('POST', '/api/mobile-session-exchange', { code, codeVerifier: v })).status).toBe(400);
  });

  it('refuses a hand-off that is not S256, has no challenge, or no browser sign-in', async () => {
    await expect(browserCode('bea@example.com', challengeOf(verifier()), 'plain')).rejects.toThrow(/S256/);
    await expect(browserCode('bea@example.com', '')).rejects.toThrow(/code_challenge/);
    const bare = await call('GET', `/api/mobile-session-handoff?scheme=bkftessa&code_challenge=${challengeOf(verifier())}&code_challenge_method=S256`);
    expect(bare.status).toBe(401);
  });

  it('only hands off to its own path, escaping what it shows', async () => {
    const outside = await call('GET', `/signin?provider=google&callbackUrl=${encodeURIComponent('https://elsewhere.example/')}`);
    expect(outside.status).toBe(400);
    const handoff = '/api/mobile-session-handoff?scheme=bkftessa&x="><script>';
    const page = await call('GET', `/signin?provider=google&callbackUrl=${encodeURIComponent(handoff)}`);
    expect(page.text).not.toContain('<script>');
  });
});

describe('scripts', () => {
  it('creates, lists, reads and overwrites, refusing a stale base time with 409', async () => {
    const token = await signedIn();
    const created = await call('PUT', '/api/script', { content: 'Title: Kettle\n\nINT. KITCHEN - NIGHT\n' }, token);
    const id = created.json.data.id;
    expect((await call('GET', '/api/script', undefined, token)).json.data).toEqual([{ id, title: 'Kettle', updatedAt: created.json.data.updatedAt }]);
    const saved = await call('PUT', '/api/script', { id, content: 'Title: Kettle\n\nEXT. GARDEN - DAY\n', baseUpdatedAt: created.json.data.updatedAt }, token);
    expect(saved.json.data.updatedAt > created.json.data.updatedAt).toBe(true);
    expect((await call('PUT', '/api/script', { id, content: 'late', baseUpdatedAt: created.json.data.updatedAt }, token)).status).toBe(409);
    expect((await call('PUT', '/api/script', { id, content: 'taken over' }, token)).status).toBe(200);
    expect((await call('GET', `/api/script?id=${id}`, undefined, token)).json.data).toMatchObject({ id, content: 'taken over', canEdit: true, revisionNumber: 3 });
  });

  it.each([
    ['no session', 'GET', '/api/script?id=s1', undefined, false, 401],
    ['a script of another account', 'GET', '/api/script?id=OTHER', undefined, true, 404],
    ['a script that does not exist', 'GET', '/api/script?id=s999', undefined, true, 404],
    ['a text over the size limit', 'PUT', '/api/script', { content: 'x'.repeat(1001) }, true, 413],
    ['a body that is not JSON', 'PUT', '/api/script', undefined, true, 400],
  ])('answers %s with its status', async (_, method, path, body, withToken, status) => {
    const other = standIn.scripts.addScript(standIn.accounts.account('zed@example.com'), 'theirs');
    const token = withToken ? await signedIn() : undefined;
    const answer = await call(method, path.replace('OTHER', other.id), body, token);
    expect(answer.status).toBe(status);
    expect(answer.json.error).toEqual(expect.any(String));
  });

  it('applies a delta save against the digest of the current text and checks the result digest', async () => {
    const token = await signedIn();
    const base = 'INT. KITCHEN - NIGHT\n\nThe kettle sings. 🎵\n';
    const id = (await call('PUT', '/api/script', { content: base }, token)).json.data.id;
    const next = base.replace('sings', 'screams');
    const ops = [{ at: base.indexOf('sings'), del: 5, ins: 'screams' }];
    const patch = (body: object) => call('PATCH', '/api/script', { id, base: sha256Hex(base), result: sha256Hex(next), ops, ...body }, token);
    const emoji = base.indexOf('🎵');
    const cases: [string, object, number][] = [
      ['a base that is not the current digest', { base: sha256Hex('other') }, 409],
      ['a result digest that does not match', { result: sha256Hex('other') }, 422],
      ['operations out of order', { ops: [{ at: 5, del: 1, ins: 'a' }, { at: 2, del: 1, ins: 'b' }] }, 422],
      ['an operation past the end', { ops: [{ at: base.length, del: 1, ins: '' }] }, 422],
      ['an empty operation', { ops: [{ at: 0, del: 0, ins: '' }] }, 422],
      ['an offset inside an emoji', { ops: [{ at: emoji + 1, del: 1, ins: '' }] }, 422],
      ['operations that are not records', { ops: [{ at: '1', del: 1, ins: '' }] }, 400],
    ];
    for (const [name, body, status] of cases) expect([name, (await patch(body)).status]).toEqual([name, status]);
    expect((await patch({})).status).toBe(200);
    expect((await call('GET', `/api/script?id=${id}`, undefined, token)).json.data.content).toBe(next);
    // The same delta again is against a base that is no longer current.
    expect((await patch({})).status).toBe(409);
  });

  it('serves projects: members read, only editors save, and sides are marked', async () => {
    const owner = standIn.accounts.account('owner@example.com');
    const project = standIn.scripts.addProject('Pilot', { 'ada@example.com': false, 'owner@example.com': true });
    const sides = standIn.scripts.addScript(owner, 'sides', { projectId: project.id, isSides: true });
    const main = standIn.scripts.addScript(owner, 'the script', { projectId: project.id });
    const token = await signedIn('ada@example.com');
    expect((await call('GET', '/api/project', undefined, token)).json.data).toEqual([{ id: project.id, title: 'Pilot' }]);
    expect((await call('GET', `/api/script?projectId=${project.id}`, undefined, token)).json.data).toEqual([
      { id: sides.id, isSides: true },
      { id: main.id, isSides: false },
    ]);
    const read = await call('GET', `/api/script?projectId=${project.id}&id=${main.id}`, undefined, token);
    expect(read.json.data).toMatchObject({ id: main.id, content: 'the script', canEdit: false });
    expect((await call('PUT', '/api/script', { id: main.id, content: 'mine now' }, token)).status).toBe(403);
    expect((await call('GET', `/api/script?projectId=nope`, undefined, token)).status).toBe(404);
  });
});

describe('history and reports', () => {
  it('lists saves newest first as entries with a start, and reads each version back', async () => {
    const token = await signedIn();
    const v0 = 'INT. KITCHEN - NIGHT\n\nThe kettle sings.\n';
    const id = (await call('PUT', '/api/script', { content: v0 }, token)).json.data.id;
    const v1 = v0 + '\nADA\nIt is ready.\n';
    await call('PUT', '/api/script', { id, content: v1 }, token);
    clock += 60 * 60_000;
    const v2 = v1.replace('sings', 'whistles');
    await call('PUT', '/api/script', { id, content: v2 }, token);
    const list = (await call('GET', `/api/script-history?id=${id}`, undefined, token)).json.data;
    expect(list.entries.map((e: any) => [e.saves, e.added, e.removed])).toEqual([
      [1, 1, 1],
      [1, 3, 0],
    ]);
    expect(list.entries[0].changes).toEqual([{ out: 'sing', ins: 'whistle' }]);
    const newest = (await call('GET', `/api/script-history?id=${id}&version=${list.entries[0].id}`, undefined, token)).json.data;
    expect(newest.content).toBe(v2);
    const kinds = newest.changes.hunks.flatMap((h: any) => h.lines.filter((l: any) => l.kind !== 'same').map((l: any) => [l.kind, l.element]));
    expect(kinds).toEqual([
      ['removed', 'action'],
      ['added', 'action'],
    ]);
    expect(newest.changes.hunks[0]).toMatchObject({ page: 1, scene: 'INT. KITCHEN - NIGHT', sceneNumber: '1' });
    const start = await call('GET', `/api/script-history?id=${id}&version=${list.start.id}&before=1`, undefined, token);
    expect(start.json.data.content).toBe(v0);
    expect((await call('GET', `/api/script-history?id=${id}&version=gone`, undefined, token)).status).toBe(410);
  });

  it('keeps error reports with their headers, answering the status it is told', async () => {
    const report = { operation: 'app.uncaught', message: 'boom', stack: null, errorType: 'Error', severity: 'error' };
    expect((await call('POST', '/api/report-error', report)).status).toBe(200);
    standIn.reports.answerWith(503);
    const refused = await call('POST', '/api/report-error', { ...report, message: 'again' });
    expect([refused.status, refused.json.error]).toEqual([503, 'The stand-in answers 503.']);
    standIn.reports.answerWith(202);
    expect((await call('POST', '/api/report-error', report)).status).toBe(202);
    expect(standIn.reports.bodies()).toEqual([report, { ...report, message: 'again' }, report]);
    expect(standIn.reports.received[0]!.body).toBe(JSON.stringify(report));
    expect(standIn.reports.received[0]!.headers['content-type']).toBe('application/json');
    expect(() => standIn.reports.answerWith(700)).toThrow(RangeError);
  });

  it('serves the sign-in configuration for its app only', async () => {
    const config = (await call('GET', '/api/app-signin-config?app=tessa')).json.data;
    expect(config).toMatchObject({ version: 1, app: 'tessa', privacyUrl: `${standIn.origin}/privacy` });
    expect(config.providers.map((p: any) => p.id)).toEqual(['apple', 'google', 'facebook', 'amazon']);
    expect((await call('GET', '/api/app-signin-config?app=other')).status).toBe(404);
  });
});
