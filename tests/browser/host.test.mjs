// The host page in Chromium: its title and root attributes, the dark page before and after the
// scripts run, no page scroll bar at the window's default and minimum sizes, and the packed
// faces fetched as the writing surface uses them.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { assertDraftShown, draftKey, lookKey, openApp, reachEditor, useServerAndBrowser } from './harness.mjs';

const darkPage = 'rgb(42, 42, 46)';
const courierPrime = "'Courier Prime', 'Courier New', monospace";
const specialElite = "'Special Elite', 'Courier New', monospace";

const app = useServerAndBrowser();

/** Everything the page's root and scrolling box report, read in one go. */
const pageState = () => ({
  title: document.title,
  lang: document.documentElement.lang,
  classes: [...document.documentElement.classList],
  background: getComputedStyle(document.body).backgroundColor,
  scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
  viewport: [window.innerWidth, window.innerHeight],
  bodyScroll: [document.body.scrollWidth, document.body.scrollHeight],
});

describe('the host page', () => {
  // A long draft too: the surface scrolls inside its own box, never the page.
  const drafts = [
    ['a short draft', 'INT. HOUSE - DAY\n\nBob waits.'],
    ['a long draft', Array.from({ length: 400 }, (_, i) => `INT. ROOM ${i} - DAY\n\nA long line of action that wraps across the sheet more than once, and then some more.`).join('\n\n')],
  ];
  for (const [width, height] of [[1100, 900], [720, 600]]) {
    for (const [what, draft] of drafts) {
      test(`at ${width}x${height} with ${what}: title, lang, dark page, no page scroll bar`, async () => {
        const { page } = await openApp(app.browser.context, app.server.url, { [draftKey]: draft });
        try {
          await page.setViewportSize({ width, height });
          await reachEditor(page);
          const state = await page.evaluate(pageState);
          assert.equal(state.title, 'Tessaline');
          assert.equal(state.lang, 'en');
          assert.ok(state.classes.includes('dark'), `html classes ${state.classes}`);
          assert.equal(state.background, darkPage);
          assert.deepEqual(state.viewport, [width, height]);
          assert.deepEqual(state.scroll, state.viewport, 'the document scrolls no further than the window');
          assert.ok(state.bodyScroll[0] <= width && state.bodyScroll[1] <= height, `body scrolls to ${state.bodyScroll}`);
        } finally {
          await page.close();
        }
      });
    }
  }

  test('the page is dark, has its title and shows its first screen before any script runs', async () => {
    const page = await app.browser.context.newPage();
    try {
      await page.route('**/*.js', (route) => route.abort());
      await page.goto(app.server.url, { waitUntil: 'load' });
      const state = await page.evaluate(pageState);
      assert.equal(state.title, 'Tessaline');
      assert.equal(state.background, darkPage);
      const root = await page.evaluate(() => {
        const root = document.getElementById('root');
        const first = root.firstElementChild;
        return { children: root.childElementCount, marked: first?.hasAttribute('data-first-screen'), inert: first?.inert, text: root.textContent };
      });
      assert.deepEqual({ ...root, text: undefined }, { children: 1, marked: true, inert: true, text: undefined }, 'the first screen alone, and nothing mounted');
      assert.match(root.text, /New Script.*Open Script/, 'the welcome screen of a first start');
    } finally {
      await page.close();
    }
  });
});

describe('the packed faces', () => {
  const fontFiles = () => app.server.requests.filter((path) => /\.woff2?$/.test(path)).map((path) => path.replace(/^\/assets\//, '').replace(/-[\w-]{8}\.woff2?$/, ''));

  /** Opens the editor on `draft` in `font`, waits for the faces, and answers the loaded faces and the files fetched. */
  async function facesFor(draft, font) {
    app.server.clearRequests();
    const { page } = await openApp(app.browser.context, app.server.url, { [draftKey]: draft, [lookKey]: { font } });
    try {
      await reachEditor(page);
      await assertDraftShown(page, draft);
      const loaded = await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].filter((face) => face.status === 'loaded').map((face) => `${face.family.replace(/["']/g, '')} ${face.weight}`);
      });
      return { loaded: [...new Set(loaded)].sort(), files: [...new Set(fontFiles())].sort() };
    } finally {
      await page.close();
    }
  }

  // Within a family and weight the latin-ext face is consulted first: it is fetched for any
  // text, and the latin face is fetched for the letters it lacks (the page number "1." among them).
  const cases = [
    {
      what: 'a heading and plain letters in Courier Prime',
      draft: 'INT. HOUSE - DAY\n\nAnn waits.',
      font: courierPrime,
      loaded: ['Courier Prime 400', 'Courier Prime 700'],
      files: ['courier-prime-latin-400-normal', 'courier-prime-latin-700-normal', 'courier-prime-latin-ext-400-normal', 'courier-prime-latin-ext-700-normal'],
    },
    {
      what: 'a Latin Extended letter without a heading in Courier Prime',
      draft: 'ő',
      font: courierPrime,
      // The stored font's bold face is made ready at start for the first heading.
      loaded: ['Courier Prime 400', 'Courier Prime 700'],
      files: ['courier-prime-latin-400-normal', 'courier-prime-latin-700-normal', 'courier-prime-latin-ext-400-normal'],
      // Whether the bold face's Latin Extended file is read for that is the browser's choice.
      mayFetch: ['courier-prime-latin-ext-700-normal'],
    },
    {
      what: 'a plain A in Special Elite',
      draft: 'A',
      font: specialElite,
      loaded: ['Special Elite 400'],
      files: ['special-elite-latin-400-normal', 'special-elite-latin-ext-400-normal'],
    },
    {
      what: 'a Latin Extended letter in Special Elite',
      draft: 'Ő ő',
      font: specialElite,
      loaded: ['Special Elite 400'],
      files: ['special-elite-latin-400-normal', 'special-elite-latin-ext-400-normal'],
    },
  ];
  for (const c of cases) {
    test(`${c.what}: the faces in use are loaded and only their files fetched`, async () => {
      const { loaded, files } = await facesFor(c.draft, c.font);
      assert.deepEqual(loaded, c.loaded);
      assert.deepEqual(
        files.filter((file) => !c.mayFetch?.includes(file)),
        c.files,
        'WOFF2 files of the faces in use, nothing else',
      );
    });
  }
});
