// The packed PDF reading worker reads a PDF in the browser exactly as the reading on the page's
// thread with the library's own worker does: the same lines, positions, document information and
// placed runs, for our fixture and, when the corpus is beside the repository, its PDFs.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import { build } from 'esbuild';
import { frontendDist, useServerAndBrowser } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const corpus = resolve(repo, '../shared/corpus');
const app = useServerAndBrowser();

const corpusPdfs = () => {
  const walk = (folder) =>
    readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
      entry.isDirectory() ? walk(join(folder, entry.name)) : /\.pdf$/i.test(entry.name) ? [join(folder, entry.name)] : [],
    );
  return walk(corpus).sort();
};
const pdfs = [join(repo, 'tests', 'e2e', 'fixtures', 'diner.pdf')];
if (existsSync(corpus)) pdfs.push(...corpusPdfs());
else console.log(`skipped the corpus PDFs: no corpus folder at ${corpus}`);

// The reading on the page's thread: the library loaded in the page, parsing in its own worker.
async function pageThreadReader() {
  const bundle = await build({
    stdin: {
      contents: `import * as pdfjs from 'pdfjs-dist';
        import { readPdfText } from './frontend/src/files/pdfReader';
        pdfjs.GlobalWorkerOptions.workerSrc = '/page-thread/pdf.worker.min.mjs';
        window.readOnPageThread = (bytes) => readPdfText(pdfjs, bytes);`,
      resolveDir: repo,
      loader: 'ts',
    },
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'browser',
    logLevel: 'error',
  });
  return {
    '/page-thread/reader.js': bundle.outputFiles[0].text,
    '/page-thread/pdf.worker.min.mjs': readFileSync(join(repo, 'node_modules', 'pdfjs-dist', 'build', 'pdf.worker.min.mjs'), 'utf8'),
  };
}

// Both readings of one file in the page; font names lose the library's document number ("g_d3_f2").
const readBoth = async ({ bytes, chunk }) => {
  const data = new Uint8Array(bytes);
  // The chunk's extraction, under whatever name the build exported it (functions keep their names).
  const extractTextFromPdf = Object.values(await import(chunk)).find((f) => typeof f === 'function' && f.name === 'extractTextFromPdf');
  const comparable = (extract) => ({
    ...extract,
    placedPages: extract.placedPages?.map((runs) => runs.map((run) => ({ ...run, font: run.font.replace(/^g_d\d+_/, 'g_d_') }))),
  });
  const settle = (promise) => promise.then((extract) => ({ extract: comparable(extract) }), (error) => ({ failure: String(error.message) }));
  return {
    inWorker: await settle(extractTextFromPdf(data)),
    onPageThread: await settle(window.readOnPageThread(data)),
  };
};

describe('reading PDFs in the packed reading worker', () => {
  test('gives what the page-thread reading gives, file by file', async () => {
    const served = await pageThreadReader();
    const chunk = '/assets/' + readdirSync(join(frontendDist(), 'assets')).find((f) => /^pdfTextInWorker-.*\.js$/.test(f));
    const page = await app.browser.context.newPage();
    const workers = [];
    page.on('worker', (worker) => workers.push(worker.url()));
    await page.route('**/page-thread/*', (route) =>
      route.fulfill({ status: 200, contentType: 'text/javascript', body: served[new URL(route.request().url()).pathname] }),
    );
    try {
      // The front end's page: the reading's chunk shares code with it. Outside the program's
      // window its start-up fails for want of the native side, which the readings need not.
      await page.goto(app.server.url, { waitUntil: 'load' });
      await page.addScriptTag({ url: '/page-thread/reader.js', type: 'module' });
      await page.waitForFunction(() => typeof window.readOnPageThread === 'function');
      for (const pdf of pdfs) {
        const name = relative(resolve(repo, '..'), pdf);
        const result = await page.evaluate(readBoth, { bytes: [...readFileSync(pdf)], chunk });
        assert.ok(result.onPageThread.extract, `${name}: the page-thread reading failed: ${result.onPageThread.failure}`);
        assert.deepStrictEqual(result.inWorker, result.onPageThread, name);
      }
      assert.ok(
        workers.some((url) => /\/assets\/pdfReadWorker-/.test(url)),
        `the packed reading worker ran (workers: ${workers.join(', ')})`,
      );
    } finally {
      await page.close();
    }
  });
});
