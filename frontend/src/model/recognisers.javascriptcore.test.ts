import { describe, expect, it } from 'vitest';
import { javaScriptCoreAvailable, runInJavaScriptCore } from './testing/runInJavaScriptCore';

// The web view runs the recognisers on JavaScriptCore, whose regular
// expressions are a different engine from Node's: the same table must pass there.
describe.skipIf(!javaScriptCoreAvailable())('recognisers in JavaScriptCore', () => {
  it('pass the acceptance table and classify a scene', async () => {
    const entry = `
      import { failedRecogniserCases } from './recogniserCases';
      import { classifyLines } from './classifyLines';
      import { trimMismatches } from './testing/trimCases';
      globalThis.result = JSON.stringify({
        failures: failedRecogniserCases(),
        trimMismatches: trimMismatches(),
        types: classifyLines('INT. HOUSE - DAY\\n\\nBOB ^\\n(quietly)\\nHello.\\n\\nCUT TO:').map((l) => l.type + (l.isDual ? '^' : '')),
      });`;
    const result = JSON.parse(await runInJavaScriptCore(entry, import.meta.dirname));
    expect(result.failures).toEqual([]);
    expect(result.trimMismatches).toEqual([]);
    expect(result.types).toEqual(['scene-heading', 'blank', 'character^', 'parenthetical', 'dialogue', 'blank', 'transition']);
  }, 60_000);
});
