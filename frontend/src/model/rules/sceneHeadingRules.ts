import { builtInRules } from './builtInRules';
import type { SceneHeadingRules } from './schema';

export type { SceneHeadingRules, SettingSpelling } from './schema';

/** The value with everything in it made read-only; answers the value. */
export function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

/**
 * The rule data, read-only. It is the built-in record, which the front end's
 * build checks against the schema (`checkBuiltInRules`, ./parseRules.ts): a
 * record that does not match never ships, so loading the model spends nothing
 * on validating it. Rule data from anywhere else is read through `parseRules`.
 */
export const sceneHeadingRules: SceneHeadingRules = deepFreeze(builtInRules);

/** The rule data; the front end's entry reads it before mounting anything. */
export function loadRules(): SceneHeadingRules {
  return sceneHeadingRules;
}
