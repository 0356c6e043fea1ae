import type { VoiceId } from './voices/voiceRecipe';

/** Where a sound is placed: "3d" and "auto" render for headphones, "stereo" pans a mono strike. */
export type KeySoundStage = 'auto' | '3d' | 'stereo';

/** One sound: a voice and how it is played. */
export interface KeySoundTheme {
  readonly id: string;
  readonly name: string;
  readonly voice: VoiceId;
  readonly volume: number;
  readonly variation: number;
  readonly weight: number;
  readonly snap: number;
  readonly room: number;
  readonly keyUps: boolean;
  readonly motorHum: boolean;
  readonly marginBell: boolean;
  readonly stage: KeySoundStage;
}

/** The key sounds: on or off, the selected sound, the sound played, and the user's own sounds. */
export interface KeySoundSettings {
  readonly enabled: boolean;
  readonly activeId: string;
  readonly active: KeySoundTheme;
  readonly saved: readonly KeySoundTheme[];
}

/** The five numbers of a sound, in the order they are cleaned, with their ranges. */
export const themeRanges = {
  volume: [0, 1],
  variation: [0, 2],
  weight: [0, 3],
  snap: [0, 2],
  room: [0, 1],
} as const satisfies Record<string, readonly [number, number]>;

/** The number fields of a sound. */
export type ThemeNumberField = keyof typeof themeRanges;

const numberFields = Object.keys(themeRanges) as ThemeNumberField[];
const switchFields = ['keyUps', 'motorHum', 'marginBell'] as const;
const voices: readonly VoiceId[] = ['manual', 'electric', 'soft', 'button'];
const stages: readonly KeySoundStage[] = ['auto', '3d', 'stereo'];

/** The most sounds a user can save. */
export const maxSavedSounds = 24;
const maxNameLength = 40;
const untitledName = 'Untitled sound';

/** The key under which the settings are stored. */
export const keySoundsStorageKey = 'bkfme-tessa-key-sounds';

/** The base for cleaning a record that has no base of its own. */
export const untitledTheme: KeySoundTheme = Object.freeze({
  id: 'manual',
  name: untitledName,
  voice: 'manual',
  volume: 0.7,
  variation: 1,
  weight: 1,
  snap: 1,
  room: 0.25,
  keyUps: true,
  motorHum: false,
  marginBell: true,
  stage: 'auto',
});

type JsonRecord = Record<string, unknown>;

function asRecord(value: unknown): JsonRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonRecord) : {};
}

/** `value` when it is a finite number, else `fallback`, then held within [low, high]. */
export function clampSetting(value: unknown, [low, high]: readonly [number, number], fallback: number): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? value : fallback;
  return Math.min(high, Math.max(low, n));
}

/** A sound's name: white space runs as single spaces, trimmed, at most 40 code points; "Untitled sound" when empty. */
export function soundName(value: unknown): string {
  const text = typeof value === 'string' ? value.replace(/\s+/gu, ' ').trim() : '';
  // Cutting may leave a space at the end; it goes too.
  const cut = Array.from(text).slice(0, maxNameLength).join('').trimEnd();
  return cut === '' ? untitledName : cut;
}

/** A full, clean sound from any record, each field falling back to `base`'s. */
export function normaliseTheme(record: unknown, base: KeySoundTheme = untitledTheme): KeySoundTheme {
  const r = asRecord(record);
  const numbers = {} as Record<ThemeNumberField, number>;
  for (const field of numberFields) numbers[field] = clampSetting(r[field], themeRanges[field], base[field]);
  const switches = {} as Record<(typeof switchFields)[number], boolean>;
  for (const field of switchFields) switches[field] = typeof r[field] === 'boolean' ? (r[field] as boolean) : base[field];
  return {
    id: typeof r.id === 'string' && r.id !== '' ? r.id : base.id,
    name: soundName(r.name !== undefined ? r.name : base.name),
    voice: voices.includes(r.voice as VoiceId) ? (r.voice as VoiceId) : base.voice,
    ...numbers,
    ...switches,
    stage: stages.includes(r.stage as KeySoundStage) ? (r.stage as KeySoundStage) : base.stage,
  };
}

const builtInRows: readonly (Partial<KeySoundTheme> & Pick<KeySoundTheme, 'id' | 'name' | 'voice'>)[] = [
  { id: 'manual', name: 'Manual typewriter', voice: 'manual', volume: 0.7, room: 0.25, motorHum: false, marginBell: true },
  { id: 'electric', name: 'Loud electric', voice: 'electric', volume: 0.7, room: 0.25, motorHum: true, marginBell: true },
  { id: 'soft', name: 'Soft keyboard', voice: 'soft', volume: 0.6, room: 0.12, motorHum: false, marginBell: false },
  { id: 'button', name: 'Push button', voice: 'button', volume: 0.6, room: 0.12, motorHum: false, marginBell: false },
];

/** The sounds that ship with the program, in order; the first is the default. */
export const builtInThemes: readonly KeySoundTheme[] = Object.freeze(
  builtInRows.map((row) =>
    Object.freeze(normaliseTheme({ variation: 1, weight: 1, snap: 1, keyUps: true, stage: 'auto', ...row })),
  ),
);

/** The settings of a first start: sounds on, the manual typewriter. */
export const defaultKeySounds: KeySoundSettings = Object.freeze({
  enabled: true,
  activeId: builtInThemes[0].id,
  active: builtInThemes[0],
  saved: Object.freeze([]) as readonly KeySoundTheme[],
});

/** Whether a built-in sound has this id. */
export function isBuiltInTheme(id: string): boolean {
  return builtInThemes.some((t) => t.id === id);
}

/** The built-in sound with this id, else the saved one, else none. */
export function findTheme(settings: KeySoundSettings, id: string): KeySoundTheme | undefined {
  return builtInThemes.find((t) => t.id === id) ?? settings.saved.find((t) => t.id === id);
}

/** Whether two sounds sound alike: everything but their id and name. */
export function sameSound(a: KeySoundTheme, b: KeySoundTheme): boolean {
  return (
    a.voice === b.voice &&
    a.stage === b.stage &&
    numberFields.every((f) => a[f] === b[f]) &&
    switchFields.every((f) => a[f] === b[f])
  );
}

/** Whether the sound played differs from the selected sound (or the selected sound is gone). */
export function isEdited(settings: KeySoundSettings): boolean {
  const selected = findTheme(settings, settings.activeId);
  return !selected || !sameSound(selected, settings.active);
}

/** Whether a stage renders for headphones; with headphones unknown, "auto" does. */
export function isBinauralStage(stage: KeySoundStage, headphones?: boolean): boolean {
  return stage === '3d' || (stage === 'auto' && headphones !== false);
}

/** The settings with the sounds switched on or off. */
export function withEnabled(settings: KeySoundSettings, on: boolean): KeySoundSettings {
  return settings.enabled === on ? settings : { ...settings, enabled: on };
}

/** The settings with the sound `id` selected and played as it is; unchanged when there is none. */
export function selectTheme(settings: KeySoundSettings, id: string): KeySoundSettings {
  const theme = findTheme(settings, id);
  return theme ? { ...settings, activeId: id, active: { ...theme } } : settings;
}

/** The settings with the sound played edited; an edit of one's own sound is kept in it at once. */
export function editActive(settings: KeySoundSettings, changes: Partial<KeySoundTheme>): KeySoundSettings {
  const { active } = settings;
  const edited = normaliseTheme({ ...active, ...changes, id: active.id, name: active.name }, active);
  if (isBuiltInTheme(settings.activeId)) return { ...settings, active: edited };
  return {
    ...settings,
    active: edited,
    saved: settings.saved.map((t) => (t.id === settings.activeId ? { ...edited } : t)),
  };
}

/** The settings with the selected sound played as it was saved. */
export function revertActive(settings: KeySoundSettings): KeySoundSettings {
  return selectTheme(settings, settings.activeId);
}

/** The settings with the sound played saved as a new sound `name` under `id`, and selected. */
export function saveAsNew(settings: KeySoundSettings, name: string, id: string): KeySoundSettings {
  if (settings.saved.length >= maxSavedSounds || id === '' || findTheme(settings, id)) return settings;
  const theme: KeySoundTheme = { ...settings.active, id, name: soundName(name) };
  return { ...settings, activeId: id, active: theme, saved: [...settings.saved, { ...theme }] };
}

/** The settings with the saved sound `id` (and the sound played, when it is that one) renamed. */
export function renameSaved(settings: KeySoundSettings, id: string, name: string): KeySoundSettings {
  if (!settings.saved.some((t) => t.id === id)) return settings;
  const clean = soundName(name);
  return {
    ...settings,
    active: settings.activeId === id ? { ...settings.active, name: clean } : settings.active,
    saved: settings.saved.map((t) => (t.id === id ? { ...t, name: clean } : t)),
  };
}

/** The settings without the saved sound `id`; deleting the selected one selects the built-in of its voice. */
export function deleteSaved(settings: KeySoundSettings, id: string): KeySoundSettings {
  if (!settings.saved.some((t) => t.id === id)) return settings;
  const rest = { ...settings, saved: settings.saved.filter((t) => t.id !== id) };
  if (settings.activeId !== id) return rest;
  const builtIn = builtInThemes.find((t) => t.voice === settings.active.voice) ?? builtInThemes[0];
  return selectTheme(rest, builtIn.id);
}

function themeRecord(t: KeySoundTheme): KeySoundTheme {
  return {
    id: t.id,
    name: t.name,
    voice: t.voice,
    volume: t.volume,
    variation: t.variation,
    weight: t.weight,
    snap: t.snap,
    room: t.room,
    keyUps: t.keyUps,
    motorHum: t.motorHum,
    marginBell: t.marginBell,
    stage: t.stage,
  };
}

/** The stored text of the settings. */
export function serialiseKeySounds(settings: KeySoundSettings): string {
  return JSON.stringify({
    enabled: settings.enabled,
    activeId: settings.activeId,
    active: themeRecord(settings.active),
    saved: settings.saved.map(themeRecord),
  });
}

/** The settings read from their stored text; anything missing, broken or out of range is cleaned. */
export function parseKeySounds(text: string | null | undefined): KeySoundSettings {
  let parsed: unknown;
  try {
    parsed = text ? JSON.parse(text) : undefined;
  } catch {
    parsed = undefined;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    return { ...defaultKeySounds, active: { ...builtInThemes[0] } };
  }
  const stored = parsed as JsonRecord;
  const saved: KeySoundTheme[] = [];
  const taken = new Set<string>();
  for (const entry of Array.isArray(stored.saved) ? stored.saved : []) {
    const id = asRecord(entry).id;
    if (typeof id !== 'string' || id === '' || isBuiltInTheme(id) || taken.has(id) || saved.length >= maxSavedSounds) continue;
    saved.push(normaliseTheme(entry));
    taken.add(id);
  }
  const settings: KeySoundSettings = {
    enabled: typeof stored.enabled === 'boolean' ? stored.enabled : true,
    activeId: builtInThemes[0].id,
    active: { ...builtInThemes[0] },
    saved,
  };
  const found = typeof stored.activeId === 'string' ? findTheme(settings, stored.activeId) : undefined;
  if (!found) return settings;
  return {
    ...settings,
    activeId: found.id,
    active: normaliseTheme({ ...asRecord(stored.active), id: found.id, name: found.name }, found),
  };
}
