/**
 * Runs front-end code inside JavaScriptCore, the engine of the application's
 * web view, outside any window: the entry is bundled into one script and
 * evaluated by the system's JavaScriptCore library through Python's GObject
 * bindings. For tests and benchmarks only; Node-only.
 */
import { execFileSync, spawnSync } from 'node:child_process';

const python = '/usr/bin/python3';

// Evaluates the script read from standard input and prints the text value of
// `globalThis.result`, or the engine's exception report.
const evaluator = `
import sys, gi
gi.require_version('JavaScriptCore', '4.1')
from gi.repository import JavaScriptCore
context = JavaScriptCore.Context.new()
context.evaluate(sys.stdin.read(), -1)
failure = context.get_exception()
if failure is not None:
    sys.stderr.write(failure.report())
    sys.exit(1)
sys.stdout.write(context.get_value('result').to_string())
`;

/** True when this machine can evaluate scripts in JavaScriptCore. */
export function javaScriptCoreAvailable(): boolean {
  const probe = spawnSync(python, ['-c', evaluator], { input: 'globalThis.result = 1 + 1;', encoding: 'utf8' });
  return probe.status === 0 && probe.stdout === '2';
}

/**
 * Bundles the module source `entry` (resolved from `resolveDir`), which must
 * set `globalThis.result` to a string, runs it in JavaScriptCore and answers
 * that string. Throws with the engine's report when the script fails.
 */
export async function runInJavaScriptCore(entry: string, resolveDir: string): Promise<string> {
  const esbuild = await import('esbuild');
  const bundle = await esbuild.build({
    stdin: { contents: entry, resolveDir, loader: 'ts', sourcefile: 'entry.ts' },
    bundle: true,
    format: 'iife',
    target: 'es2022',
    write: false,
    logLevel: 'silent',
    // Modules that check whether they were started as a program find they were not.
    define: { 'import.meta.url': '"about:blank"', 'process.argv': '[]' },
  });
  return execFileSync(python, ['-c', evaluator], {
    input: bundle.outputFiles[0].text,
    encoding: 'utf8',
    maxBuffer: 16 * 1024 * 1024,
  });
}
