// Two devices edit different scenes of one script against the stand-in service, saving in any
// order and while the other's save is out: every edit of both ends up in the server's copy and
// in both devices' texts, with nothing lost or doubled.
import fc from 'fast-check';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startStandIn, type StandIn } from '../../../tools/serviceStandIn/standInService';
import { makeScriptRequests } from './scriptRequests';
import { createScriptStore, type ScriptStore } from './scriptStore';
import { testWorld } from './scriptStoreTesting';

const SCENES = 6;
let standIn: StandIn;
let token: string;

beforeAll(async () => {
  standIn = await startStandIn();
  standIn.accounts.account('writer@example.com', 'Writer');
  token = standIn.accounts.openSession('writer@example.com');
});
afterAll(() => standIn.close());

/** The script as a list of scenes, each a heading and its action lines. */
type Model = { heading: string; lines: string[] }[];
const render = (model: Model) => model.map((scene) => `${scene.heading}\n\n${scene.lines.join('\n')}\n`).join('\n');
const parse = (text: string): Model =>
  text.split(/(?=^INT\. ROOM \d+)/m).map((block) => {
    const [heading, , ...lines] = block.replace(/\n+$/, '').split('\n');
    return { heading, lines };
  });

/**
 * One edit of a scene: a word added to a line or to the heading, a new line, a line's last word
 * replaced, or a line deleted (a scene keeps at least one).
 */
type Edit = { scene: number; kind: 'append' | 'heading' | 'newline' | 'replace' | 'delete'; line: number; word: string };
function applyEdit(model: Model, edit: Edit): void {
  const scene = model[edit.scene];
  const { lines } = scene;
  const at = edit.line % lines.length;
  if (edit.kind === 'append') lines[at] = `${lines[at]} ${edit.word}`;
  else if (edit.kind === 'heading') scene.heading = `${scene.heading} ${edit.word.toUpperCase()}`;
  else if (edit.kind === 'newline') lines.splice(at + 1, 0, `[${edit.scene}] ${edit.word}`);
  else if (edit.kind === 'delete') lines.splice(at, lines.length > 1 ? 1 : 0);
  else lines[at] = lines[at].replace(/ \S+$/, ` ${edit.word}`);
}
/** The same edit made on a device's text, which may hold the other device's edits already. */
function editText(text: string, edit: Edit): string {
  const model = parse(text);
  applyEdit(model, edit);
  return render(model);
}

function device(): ScriptStore {
  const world = testWorld();
  world.deps.send = makeScriptRequests(
    (path, init) => fetch(standIn.origin + String(path), { ...init, headers: { ...(init?.headers as object), Authorization: `Bearer ${token}` } }),
    { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as never) },
  );
  return createScriptStore(world.deps);
}

const edit = (scenes: number[]) =>
  fc.record({
    scene: fc.constantFrom(...scenes),
    kind: fc.constantFrom<Edit['kind'][]>('append', 'heading', 'newline', 'replace', 'delete'),
    line: fc.nat(4),
    word: fc.constantFrom('rain', 'café', 'déjà-vu', '😀', 'THE', 'end.'),
  });
/**
 * A step of one device: an edit of one of its own scenes (even ones on device 0, odd ones on
 * device 1), a save that is awaited, or a save left running while the next steps go on.
 */
const step = (who: 0 | 1) =>
  fc.tuple(fc.constant(who), fc.oneof(edit(who === 0 ? [0, 2, 4] : [1, 3, 5]), fc.constantFrom('save' as const, 'save-in-background' as const)));

it('two devices editing disjoint scenes converge with no edit lost', async () => {
  await fc.assert(
    fc.asyncProperty(
      fc.array(fc.oneof(step(0), step(1)), { minLength: 1, maxLength: 14 }),
      async (steps) => {
        const model: Model = Array.from({ length: SCENES }, (_, k) => ({ heading: `INT. ROOM ${k} - DAY`, lines: [`[${k}] Someone waits here.`, `[${k}] Rain.`] }));
        const script = standIn.scripts.addScript(standIn.accounts.account('writer@example.com'), render(model));
        const devices = [device(), device()];
        const running: Promise<void>[] = [];
        try {
          for (const store of devices) {
            await store.started;
            await store.openPersonalScript(script.id);
            store.focusScene(undefined);
          }
          for (const [who, action] of steps) {
            const store = devices[who];
            if (action === 'save') await store.saveNow();
            else if (action === 'save-in-background') running.push(store.saveNow());
            else {
              applyEdit(model, action);
              store.openEditor().onChange(editText(store.fullScript(), action));
            }
          }
          await Promise.all(running);
          // Each saves until nothing waits; a refused save is rebased onto the other's.
          for (let round = 0; round < 3; round++) for (const store of devices) await store.saveNow();
          const expected = render(model);
          expect(script.content).toBe(expected);
          for (const store of devices) {
            expect(store.hold()).toBeUndefined();
            await store.openPersonalScript(script.id);
            expect(store.fullScript()).toBe(expected);
          }
        } finally {
          for (const store of devices) store.dispose();
        }
      },
    ),
    { numRuns: 40 },
  );
});
