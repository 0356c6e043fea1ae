// Signing in, in the real window, against the local stand-in of the account service: an e-mail
// code sign-in ends "Signed in as …" with the token in the Secret Service and nowhere in the
// page's storage or the program's files; a browser sign-in completes through a deep link that a
// second launch hands over, and a deep link without a pending browser sign-in is ignored. Then the
// account place: an account script opened from the home, an older version restored from its edit
// history, and signing out back to the files place.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { linesWritten, sleep, waitUntil } from './polling.mjs';
import { standInForFile } from './standIn.mjs';
import { appBinary, appPerTest, homeEnv, launchApp, makeHome } from './webdriver.mjs';
import { typing } from './editorInput.mjs';
import { askToClose, canPressKeys, displayOf, xKeys } from './xinput.mjs';

const APP_ID = 'com.brackenfold.tessaline.desktop';

const { standIn, secrets } = await standInForFile({ secretService: true });
const run = appPerTest();

/**
 * Starts the program pointed at the stand-in, with the private Secret Service, through a
 * wrapper whose PATH holds a stand-in `xdg-open` that records what the program opens.
 */
async function start() {
  const home = (run.home = makeHome());
  const bin = join(home, 'bin');
  mkdirSync(bin);
  const opened = join(bin, 'opened.txt');
  const script = (path, body) => {
    writeFileSync(path, `#!/bin/sh\n${body}\n`);
    chmodSync(path, 0o755);
  };
  script(join(bin, 'xdg-open'), `printf '%s\\n' "$1" >> '${opened}'`);
  script(join(bin, 'tessaline'), `PATH='${bin}':"$PATH" exec '${appBinary}' "$@"`);
  const env = { TESSALINE_SERVICE_ORIGIN: standIn.origin, ...secrets.env };
  const app = (run.app = await launchApp({ home, env, binary: join(bin, 'tessaline') }));
  await app.waitFor('return !!document.querySelector(\'[data-testid="welcome-account"]\')', { what: 'the welcome screen' });
  const secondLaunch = (args) =>
    execFileSync(appBinary, args, { env: { ...process.env, ...homeEnv(home), ...env, DISPLAY: displayOf(home) }, timeout: 15000 });
  return { app, home, opened, secondLaunch };
}

/** Clicks the element of that test id; found again when the panel redrew it in between (the fetched configuration). */
async function click(testId) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      await run.app.click(await run.app.findElement(`[data-testid="${testId}"]`));
      return;
    } catch (failure) {
      if (attempt >= 5 || !/stale element|no such element/.test(String(failure))) throw failure;
      await sleep(200);
    }
  }
}

async function type(testId, text) {
  await run.app.sendKeys(await run.app.findElement(`[data-testid="${testId}"]`), text);
}

/** A sign-in shows the account's place, which names the account. */
const accountHomeSays = (text) => `return !!document.querySelector('[data-testid="account-home"]')?.textContent.includes(${JSON.stringify(text)})`;

const welcomeText = () => run.app.execute('return document.querySelector(\'[data-testid="welcome-screen"]\')?.textContent ?? document.body.textContent');

/** Every file under `folder` whose bytes hold `text`. */
function filesHolding(folder, text) {
  const found = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    const info = statSync(path, { throwIfNoEntry: false });
    if (!info) continue;
    if (info.isDirectory()) found.push(...filesHolding(path, text));
    else if (info.isFile() && readFileSync(path).includes(text)) found.push(path);
  }
  return found;
}

/** What a browser does between the sign-in page and the hand-off page; answers the deep link. */
async function browserSignsIn(address, email) {
  const url = new URL(address);
  assert.equal(url.origin, standIn.origin);
  const callbackUrl = url.searchParams.get('callbackUrl');
  const page = await fetch(address);
  assert.equal(page.status, 200);
  const form = await fetch(`${standIn.origin}/signin`, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ email, callbackUrl }).toString(),
  });
  const handoff = await fetch(standIn.origin + form.headers.get('location'), { headers: { Cookie: form.headers.get('set-cookie').split(';')[0] } });
  const html = await handoff.text();
  assert.equal(handoff.status, 200, html);
  return /href="(bkftessa:\/\/[^"]+)"/.exec(html)[1].replace(/&#38;/g, '&');
}

describe('signing in', () => {
  test('by e-mail code ends signed in, with the token in the Secret Service only', async () => {
    const { app, home } = await start();
    await click('welcome-account');
    await app.waitFor('return !!document.querySelector(\'[data-testid="signin-sheet"]\')', { what: 'the sign-in sheet' });
    await type('signin-email', 'ada@example.com\uE007');
    await app.waitFor('return !!document.querySelector(\'[data-testid="signin-code"]\')', { what: 'the code step' });
    const mail = standIn.accounts.mailbox.at(-1);
    assert.equal(mail.to, 'ada@example.com');
    assert.equal(mail.label, 'Tessaline Desktop');
    await type('signin-code', mail.code);
    await click('signin-verify');
    await app.waitFor(accountHomeSays('Signed in as ada@example.com'), { what: '"Signed in as …"' });
    assert.equal(await app.execute('return !!document.querySelector(\'[data-testid="signin-sheet"]\')'), false);

    const token = secrets.lookup({ application: APP_ID, server: standIn.origin });
    assert.ok(token, 'the Secret Service holds the token');
    const me = await fetch(`${standIn.origin}/api/me`, { headers: { Authorization: `Bearer ${token}` } });
    assert.equal((await me.json()).data.email, 'ada@example.com');
    const storage = await app.execute('return JSON.stringify(Object.fromEntries(Object.entries(localStorage)))');
    assert.ok(!storage.includes(token), 'local storage does not hold the token');
    assert.match(storage, /tessaline-desktop-account/);
    // The profile and every other file of the program are written out when it closes.
    await app.close();
    run.app = undefined;
    assert.deepEqual(filesHolding(home, token), []);
  });

  test('by browser completes from a deep link handed to a second launch; a link with no pending sign-in is ignored', async () => {
    const { app, opened, secondLaunch } = await start();
    const requestsBefore = () => standIn.requests.filter((r) => r.path === '/api/mobile-session-exchange').length;

    // Nothing pending: a link is not acted on and no exchange is made.
    const stray = await browserSignsIn(await signInAddressFor(), 'stray@example.com');
    const exchangesAtStart = requestsBefore();
    secondLaunch([stray]);
    await sleep(1500);
    assert.equal(requestsBefore(), exchangesAtStart);
    assert.ok(!(await welcomeText()).includes('Signed in as'));

    await click('welcome-account');
    await click('signin-provider-google');
    await app.waitFor('return !!document.querySelector(\'[data-testid="signin-waiting"]\')', { what: 'the waiting note' });
    await waitUntil(() => linesWritten(opened).length > 0, 10000);
    const address = linesWritten(opened).at(-1) ?? '';
    assert.match(address, /\/signin\?provider=google&callbackUrl=/);
    const link = await browserSignsIn(address, 'bea@example.com');
    secondLaunch([link]);
    await app.waitFor(accountHomeSays('Signed in as bea@example.com'), { what: 'the browser sign-in' });
    const exchange = standIn.requests.filter((r) => r.path === '/api/mobile-session-exchange').at(-1);
    assert.ok(JSON.parse(exchange.body).codeVerifier, 'the exchange carried the verifier');
  });
});

/** A sign-in page address with a challenge of its own, as another program would have asked. */
async function signInAddressFor() {
  const challenge = 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM';
  const handoff = `/api/mobile-session-handoff?scheme=bkftessa&label=Other&fallback=page&code_challenge=${challenge}&code_challenge_method=S256`;
  return `${standIn.origin}/signin?provider=google&callbackUrl=${encodeURIComponent(handoff)}`;
}

/** Signs in by e-mail code from the welcome screen; answers once the account's home shows. */
async function signInByEmail(email) {
  const { app } = run;
  await click('welcome-account');
  await app.waitFor('return !!document.querySelector(\'[data-testid="signin-email"]\')', { what: 'the sign-in sheet' });
  await type('signin-email', `${email}\uE007`);
  await app.waitFor('return !!document.querySelector(\'[data-testid="signin-code"]\')', { what: 'the code step' });
  await type('signin-code', standIn.accounts.mailbox.at(-1).code);
  await click('signin-verify');
  await app.waitFor(accountHomeSays(`Signed in as ${email}`), { what: 'the account home' });
}

describe('the account place', () => {
  test('opens an account script, restores an older version from its history, and signs out to the files place', async () => {
    const first = 'Title: Harbour Lights\n\nEXT. HARBOUR - NIGHT\n\nThe lamps come on one by one.\n';
    const second = 'Title: Harbour Lights\n\nEXT. HARBOUR - NIGHT\n\nFog swallows the lamps.\n';
    const writer = standIn.accounts.account('cal@example.com', 'Cal');
    const script = standIn.scripts.addScript(writer, first);
    standIn.scripts.put(writer, { id: script.id, content: second });

    const { app } = await start();
    await signInByEmail('cal@example.com');
    await app.waitFor(`return !!document.querySelector('[data-testid="account-script"][data-script-id="${script.id}"]')`, { what: 'the script row' });
    await app.click(await app.findElement(`[data-testid="account-script"][data-script-id="${script.id}"]`));
    await app.waitFor('return document.querySelector(\'[data-testid="script-editor"]\')?.textContent.includes("Fog swallows the lamps.")', {
      what: 'the account script in the editor',
    });

    await click('script-history');
    await app.waitFor('return !!document.querySelector(\'[data-testid="script-history-row"][data-version^="before:"]\')', { what: 'the history rows' });
    await app.click(await app.findElement('[data-testid="script-history-row"][data-version^="before:"]'));
    await app.waitFor('return document.querySelector(\'[data-testid="script-history-restore"]\')?.disabled === false', { what: 'the restore button' });
    await click('script-history-restore');
    await app.waitFor('return !document.querySelector(\'[data-testid="script-history-view"]\')', { what: 'the history view to close' });
    await waitUntil(() => standIn.scripts.scripts.get(script.id).content === first, 15000);
    assert.equal(standIn.scripts.scripts.get(script.id).content, first, 'the service holds the restored version');
    await app.waitFor('return document.querySelector(\'[data-testid="script-editor"]\')?.textContent.includes("The lamps come on one by one.")', {
      what: 'the restored text in the editor',
    });

    await click('script-close');
    await app.waitFor('return !!document.querySelector(\'[data-testid="account-sign-out"]\')', { what: 'the account home' });
    await click('account-sign-out');
    await app.waitFor('return document.querySelector(\'[data-testid="welcome-account"]\')?.textContent === "Sign in"', { what: 'the files place, signed out' });
    const place = await app.execute('return localStorage.getItem("tessaline-desktop-place")');
    assert.equal(place, '"files"');
    assert.equal(secrets.lookup({ application: APP_ID, server: standIn.origin }), null, 'the token left the Secret Service');
  });

  test('closing the window saves a new account script first', { skip: !canPressKeys() && `${xKeys} is not built` }, async () => {
    const { app, home } = await start();
    await signInByEmail('dee@example.com');
    await click('account-new');
    await app.waitFor('return document.activeElement?.dataset.testid === "editor-input"', { what: 'the editor focused' });
    await app.actions([typing('INT. LIGHTHOUSE - NIGHT\uE007The beam turns.')]);
    await app.waitFor('return document.querySelector(\'[data-testid="script-editor"]\')?.textContent.includes("The beam turns.")', { what: 'the typed text' });
    // The window's own close button, at once: no draft write or autosave has run yet.
    askToClose(displayOf(home), 'Tessaline');
    await waitUntil(() => !displayOf(home));
    assert.equal(displayOf(home), undefined, 'the program ended with its window');
    const saved = [...standIn.scripts.scripts.values()].filter((s) => s.owner === 'dee@example.com');
    assert.equal(saved.length, 1);
    assert.match(saved[0].content, /INT\. LIGHTHOUSE - NIGHT\s+The beam turns\./);
  });
});
