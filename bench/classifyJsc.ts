/**
 * The classify figures inside JavaScriptCore, the engine of the application's
 * web view (its regular expressions are another engine than Node's). Needs
 * the system's JavaScriptCore GObject bindings for Python.
 *
 *   npx tsx bench/classifyJsc.ts
 */
import { javaScriptCoreAvailable, runInJavaScriptCore } from '../frontend/src/model/testing/runInJavaScriptCore';

if (!javaScriptCoreAvailable()) {
  console.log('JavaScriptCore is not available here (python3 with gi and JavaScriptCore 4.1)');
} else {
  const entry = `
    import { classifyFigures } from './classifyFigures';
    const clock = globalThis.performance ? () => performance.now() : () => Date.now();
    globalThis.result = classifyFigures(clock).join('\\n');`;
  console.log('JavaScriptCore (the targets printed are those set for Node):');
  console.log(await runInJavaScriptCore(entry, import.meta.dirname));
}
