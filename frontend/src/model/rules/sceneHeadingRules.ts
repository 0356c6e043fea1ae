import { builtInRules } from './builtInRules';
import { sceneHeadingRulesSchema, type SceneHeadingRules } from './schema';

export type { SceneHeadingRules, SettingSpelling } from './schema';

/**
 * Validates a rule record against the schema and answers the validated copy,
 * which holds exactly the schema's keys. Throws the validator's error on any
 * mismatch.
 */
export function parseRules(record: unknown): SceneHeadingRules {
  const result = sceneHeadingRulesSchema.safeParse(record);
  if (!result.success) {
    throw new Error(`The built-in rule data does not match its schema:\n${result.error.message}`, {
      cause: result.error,
    });
  }
  return deepFreeze(result.data);
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

/**
 * The validated rule data, read-only. Validation runs when this module is
 * first imported, so a mismatch stops the front end before anything mounts.
 */
export const sceneHeadingRules: SceneHeadingRules = parseRules(builtInRules);

/**
 * The validated rule data. The front end's entry calls this before mounting
 * so that a broken record stops start-up there; importing the model already
 * validated it, so the call itself only answers the record.
 */
export function loadRules(): SceneHeadingRules {
  return sceneHeadingRules;
}
