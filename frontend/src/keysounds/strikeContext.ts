import { freshSeed, seededRandom, type RandomSource } from './seededRandom';

/** The kinds of strike the synthesiser renders. */
export type StrikeKind = 'char' | 'space' | 'return' | 'backspace' | 'shift' | 'bell';

/** Key-down or key-up. */
export type StrikeDirection = 'down' | 'up';

/** What the player asks for: one strike of one key. Everything but `kind` may be left out. */
export interface StrikeInput {
  readonly kind: StrikeKind;
  /** Position of the key on the keyboard, 0 (left) to 1 (right). */
  readonly x?: number;
  /** Position of the key on the keyboard, 0 (top row) to 1 (space bar). */
  readonly y?: number;
  /** Strike force, 0.655 to 1.1 from the player. */
  readonly vel?: number;
  /** Caret column of the strike. */
  readonly col?: number;
  /** Render the key's release after its press in the same buffer. */
  readonly withRelease?: boolean;
  /** Ring the margin bell with this strike. */
  readonly bell?: boolean;
  /** The sound's variation, 0 to 2. */
  readonly jit?: number;
  readonly weight?: number;
  readonly snap?: number;
  /** Amount of room echo, 0 to 1. */
  readonly room?: number;
  /** Render for headphones. */
  readonly binaural?: boolean;
  /** Seed of the strike's generator; a fresh one when absent. */
  readonly seed?: number;
}

/** Everything a voice recipe and the renderer read about one strike. */
export interface StrikeContext {
  readonly kind: StrikeKind;
  readonly x: number;
  readonly y: number;
  readonly col: number;
  readonly bell: boolean;
  readonly withRelease: boolean;
  /** Strike force; a voice of fixed force replaces it once, before rendering. */
  vel: number;
  readonly weight: number;
  readonly snap: number;
  readonly jit: number;
  /** The strike's generator. */
  readonly r: RandomSource;
  /** Pitch factor. */
  readonly P: number;
  /** Amplitude factor. */
  readonly A: number;
  /** A jittered time: max(0, value + jittered draw × spread). */
  J(value: number, spread: number): number;
}

/** The range of the variation. Past 2 the manual carriage's ratchet would stop advancing. */
const variationRange = [0, 2] as const;

/** The variation as the strike uses it: within its range, 1 when it is not a number. */
function strikeVariation(jit: number | undefined): number {
  if (jit === undefined || Number.isNaN(jit)) return 1;
  return Math.min(variationRange[1], Math.max(variationRange[0], jit));
}

/**
 * The context of one strike: the input with its defaults, and the strike's
 * generator, from which the pitch and then the amplitude factor are drawn.
 */
export function strikeContext(input: StrikeInput): StrikeContext {
  const jit = strikeVariation(input.jit);
  const r = seededRandom(input.seed ?? freshSeed());
  const jittered = () => (2 * r() - 1) * jit;
  const P = 1 + 0.015 * jittered();
  const A = 1 + 0.05 * jittered();
  return {
    kind: input.kind,
    x: input.x ?? 0.5,
    y: input.y ?? 0.5,
    col: input.col ?? 0,
    bell: input.bell ?? false,
    withRelease: input.withRelease ?? false,
    vel: input.vel ?? 1,
    weight: input.weight ?? 1,
    snap: input.snap ?? 1,
    jit,
    r,
    P,
    A,
    J: (value, spread) => Math.max(0, value + jittered() * spread),
  };
}
