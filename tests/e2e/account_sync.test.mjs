// Writing an account script in the real window against the local stand-in of the account
// service: a new script typed with real keys reaches the service, later edits go as delta
// saves (PATCH), and an edit made elsewhere meanwhile is merged in with the merge notice shown.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { typing } from './editorInput.mjs';
import { eventually } from './polling.mjs';
import { standInForFile } from './standIn.mjs';
import { appPerTest, launchApp, makeHome } from './webdriver.mjs';
import { canPressKeys, displayOf, pressKeys } from './xinput.mjs';

const EMAIL = 'cara@example.com';
const { standIn, secrets } = await standInForFile({ secretService: true });
const run = appPerTest();

const testIdGone = (id) => `return document.querySelector('[data-testid="${id}"]') === null`;
const testIdShown = (id) => `return document.querySelector('[data-testid="${id}"]') !== null`;

/** Signs in by e-mail code, the way a user does from the welcome screen. */
async function signIn() {
  const { app } = run;
  await app.click(await app.findElement('[data-testid="welcome-account"]'));
  await app.waitFor(testIdShown('signin-email'), { what: 'the sign-in sheet' });
  await app.sendKeys(await app.findElement('[data-testid="signin-email"]'), `${EMAIL}\uE007`);
  await app.waitFor(testIdShown('signin-code'), { what: 'the code step' });
  await app.sendKeys(await app.findElement('[data-testid="signin-code"]'), standIn.accounts.mailbox.at(-1).code);
  await app.click(await app.findElement('[data-testid="signin-verify"]'));
  await app.waitFor(testIdGone('signin-sheet'), { what: 'the sheet closed' });
}

/** The account's one script on the stand-in, once its content satisfies `check`. */
function serverScriptWhere(check, what) {
  const ownScript = () => [...standIn.scripts.scripts.values()].find((s) => s.owner === EMAIL);
  return eventually(
    () => {
      const script = ownScript();
      return script && check(script) ? script : null;
    },
    () => `${what}; the server holds ${JSON.stringify(ownScript()?.content)}`,
    30000,
    200,
  );
}

const patches = () => standIn.requests.filter((r) => r.method === 'PATCH' && r.path === '/api/script');

test('a new account script is saved as it is written, delta saves follow, and an edit made elsewhere is merged in', { skip: !canPressKeys() && 'no key-press helper' }, async () => {
  const home = (run.home = makeHome());
  const app = (run.app = await launchApp({ home, env: { TESSALINE_SERVICE_ORIGIN: standIn.origin, ...secrets.env } }));
  await app.waitFor(testIdShown('welcome-account'), { what: 'the welcome screen' });
  const display = displayOf(home);
  await signIn();
  await app.waitFor(testIdShown('account-new'), { what: 'the account home' });
  await app.click(await app.findElement('[data-testid="account-new"]'));
  await app.waitFor('return document.activeElement?.dataset.testid === "editor-input"', { what: 'the editor focused' });

  // Written with real keys; the first save creates the script on the service.
  await app.actions([typing('int. kitchen - night\uE007The kettle sings.\uE007int. garden - day\uE007Rain on the roses.')]);
  pressKeys(display, 'Control_L+s');
  const created = await serverScriptWhere((s) => s.content.includes('Rain on the roses.'), 'the new script');
  assert.match(created.content, /^INT\. KITCHEN - NIGHT\n\nThe kettle sings\.\n\nINT\. GARDEN - DAY\n\nRain on the roses\./);

  // A later change goes as a delta against the saved text.
  const before = patches().length;
  await app.actions([typing(' Thunder.')]);
  pressKeys(display, 'Control_L+s');
  await serverScriptWhere((s) => s.content.includes('Rain on the roses. Thunder.'), 'the delta save');
  assert.ok(patches().length > before, 'the change went as a PATCH');
  const patch = JSON.parse(patches().at(-1).body);
  assert.deepEqual(Object.keys(patch).sort(), ['base', 'id', 'ops', 'result']);

  // Another device changes the first scene; this one keeps writing in the second.
  const account = standIn.accounts.account(EMAIL);
  standIn.scripts.put(account, { id: created.id, content: created.content.replace('The kettle sings.', 'The kettle screams.') });
  await app.actions([typing(' Lightning.')]);
  pressKeys(display, 'Control_L+s');
  const merged = await serverScriptWhere(
    (s) => s.content.includes('The kettle screams.') && s.content.includes('Thunder. Lightning.'),
    'the merged script',
  );
  assert.match(merged.content, /The kettle screams\.\n\nINT\. GARDEN - DAY\n\nRain on the roses\. Thunder\. Lightning\./);
  await app.waitFor(
    `return [...document.querySelectorAll('[data-testid="store-notice"]')].some((n) => n.textContent.includes('Changes saved on another device were merged into this script.'))`,
    { what: 'the merge notice' },
  );
  // The editor shows the merged text.
  await app.waitFor(`return [...document.querySelectorAll('[data-line-kind]')].some((x) => x.textContent === 'The kettle screams.')`, {
    what: 'the merged text in the editor',
  });
});
