// The shared corpus of screenplays written by other tools. It lies beside the repository
// (../shared/corpus), or beside the folder of a developer's worktrees, and a fresh clone may have
// none: suites over it run only when it is there and print one line saying they were skipped
// when it is not. Tests read it in place and never copy it into the repository.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe } from 'vitest';

const repositoryRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const besideRepository = resolve(repositoryRoot, '../shared/corpus');

/** The corpus folder, or undefined when this checkout has none beside it. */
export const corpusRoot: string | undefined = [besideRepository, resolve(repositoryRoot, '../../shared/corpus')].find((path) =>
  existsSync(path),
);

/** The bytes of one corpus file, named by its path inside the corpus ("screenplain/dialogue.pdf"). */
export function readCorpusBytes(path: string): Buffer {
  if (!corpusRoot) throw new Error(`no corpus folder at ${besideRepository}`);
  return readFileSync(join(corpusRoot, path));
}

/** The text of one corpus file as UTF-8, as it is on disk. */
export const readCorpusText = (path: string): string => readCorpusBytes(path).toString('utf8');

/** Every corpus file whose name matches `pattern`, by its path inside the corpus, sorted; none without a corpus. */
export function corpusFiles(pattern: RegExp): string[] {
  if (!corpusRoot) return [];
  const root = corpusRoot;
  const walk = (folder: string): string[] =>
    readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) return walk(path);
      return pattern.test(entry.name) ? [relative(root, path)] : [];
    });
  return walk(root).sort();
}

/**
 * A suite over the corpus: it runs when the corpus is there; otherwise it is reported as
 * skipped, with one printed line naming it and where the corpus was looked for.
 */
export function describeCorpus(name: string, body: () => void): void {
  if (!corpusRoot) console.log(`skipped "${name}": no corpus folder at ${besideRepository}`);
  describe.skipIf(!corpusRoot)(name, body);
}
