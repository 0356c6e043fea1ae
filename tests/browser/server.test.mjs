// The suite's static server: every built file comes back with its exact MIME type, and a request
// path can name nothing outside the served folder.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileFor, frontendDist, startServer } from './harness.mjs';

/** GET with the path sent as written (fetch would normalise the dot segments away first). */
function get(url, path) {
  return new Promise((ok, fail) => {
    const req = request(new URL(url), { path, method: 'GET' }, (res) => {
      res.resume();
      res.on('end', () => ok({ status: res.statusCode, type: res.headers['content-type'] }));
    });
    req.on('error', fail);
    req.end();
  });
}

describe('the static server', () => {
  let root;
  let server;
  before(async () => {
    root = mkdtempSync(join(tmpdir(), 'tessaline-serve-'));
    mkdirSync(join(root, 'site', 'assets'), { recursive: true });
    writeFileSync(join(root, 'site', 'index.html'), '<!doctype html>');
    writeFileSync(join(root, 'site', 'assets', 'a b.css'), 'body{}');
    writeFileSync(join(root, 'secret.txt'), 'outside');
    server = await startServer(join(root, 'site'));
  });
  after(async () => {
    await server?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('paths that leave the served folder or are malformed name nothing', async () => {
    const site = join(root, 'site');
    const cases = [
      ['/', join(site, 'index.html')],
      ['/assets/a%20b.css', join(site, 'assets', 'a b.css')],
      ['/assets/a%20b.css?v=1', join(site, 'assets', 'a b.css')],
      ['/../secret.txt', null],
      ['/assets/../../secret.txt', null],
      ['/%2e%2e/secret.txt', null],
      ['/..%2fsecret.txt', null],
      ['/..%5csecret.txt', null],
      ['/index.html%00.css', null],
      ['/%E0%A4%A', null],
      ['/assets', null],
      ['/missing.js', null],
    ];
    for (const [path, expected] of cases) assert.equal(fileFor(site, path), expected, path);
    for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/assets/..%2f..%2fsecret.txt']) {
      assert.equal((await get(server.url, path)).status, 404, path);
    }
  });

  test('every built file is served with its exact type and an unknown path is 404', async (t) => {
    let dist;
    try {
      dist = frontendDist();
    } catch (error) {
      t.skip(String(error));
      return;
    }
    const built = await startServer(dist);
    try {
      const expected = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8', '.woff2': 'font/woff2', '.woff': 'font/woff' };
      const files = ['/index.html', '/start.js', ...readdirSync(join(dist, 'assets')).map((name) => `/assets/${name}`)];
      assert.ok(files.some((f) => f.endsWith('.woff2')) && files.some((f) => f.endsWith('.js')), 'the build has fonts and scripts');
      for (const file of files) {
        const ext = file.slice(file.lastIndexOf('.'));
        const answer = await get(built.url, file);
        assert.equal(answer.status, 200, file);
        if (expected[ext]) assert.equal(answer.type, expected[ext], file);
      }
      assert.equal((await get(built.url, '/assets/nothing-here.js')).status, 404);
    } finally {
      await built.close();
    }
  });
});
