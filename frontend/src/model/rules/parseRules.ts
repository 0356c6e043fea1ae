import { builtInRules } from './builtInRules';
import { sceneHeadingRulesSchema, type SceneHeadingRules } from './schema';
import { deepFreeze } from './sceneHeadingRules';

/**
 * Validates a rule record against the schema and answers the validated copy,
 * read-only, which holds exactly the schema's keys (an unknown key is dropped,
 * not refused). Throws the validator's error on any mismatch.
 */
export function parseRules(record: unknown): SceneHeadingRules {
  const result = sceneHeadingRulesSchema.safeParse(record);
  if (!result.success) {
    throw new Error(`The rule data does not match its schema:\n${result.error.message}`, { cause: result.error });
  }
  return deepFreeze(result.data);
}

/**
 * The build's check of the built-in record: throws unless the record matches
 * the schema and its validated copy equals it, so that the record the program
 * reads without validating holds nothing the schema would refuse or drop.
 */
export function checkBuiltInRules(record: unknown = builtInRules): void {
  const path = differenceFrom(parseRules(record), record, 'rules');
  if (path !== undefined) throw new Error(`The built-in rule data holds ${path}, which its schema does not know`);
}

/** The path of the first value of `actual` that `validated` lacks or holds differently; none when they are equal. */
function differenceFrom(validated: unknown, actual: unknown, path: string): string | undefined {
  if (typeof actual !== 'object' || actual === null || typeof validated !== 'object' || validated === null) {
    return Object.is(validated, actual) ? undefined : path;
  }
  const keys = new Set([...Object.keys(actual), ...Object.keys(validated)]);
  for (const key of keys) {
    const found = differenceFrom((validated as Record<string, unknown>)[key], (actual as Record<string, unknown>)[key], `${path}.${key}`);
    if (found !== undefined) return found;
  }
  return undefined;
}
