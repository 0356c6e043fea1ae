import type { KeySoundRender } from './keySoundRenderer';
import { motorHumLoop } from './motorHumLoop';
import { renderKeySound, voiceGain } from './renderKeySound';
import type { StrikeDirection, StrikeInput } from './strikeContext';
import type { VoiceId } from './voices/voiceRecipe';

/** One strike to render at an output rate. */
export interface StrikeJob {
  readonly voice: VoiceId;
  readonly direction: StrikeDirection;
  readonly input: StrikeInput;
  readonly rate: number;
}

/** A rendered strike with its voice's loudness factor at that rate; none when the strike makes no sound. */
export interface RenderedStrike {
  readonly render: KeySoundRender | null;
  readonly gain: number;
}

/**
 * Where strikes are rendered: in the page itself, or on a worker thread so
 * that no key waits for its sound. Answers arrive in the order asked.
 */
export interface StrikeRendering {
  strike(job: StrikeJob, done: (rendered: RenderedStrike) => void, failed: (failure: unknown) => void): void;
  humLoop(rate: number, done: (samples: Float32Array) => void): void;
  /** Works out a voice's loudness factor ahead of its first strike. */
  prepare(voice: VoiceId, rate: number): void;
  dispose(): void;
}

/** Rendering in the page, at the moment it is asked for. */
export const inlineRendering: StrikeRendering = {
  strike(job, done, failed) {
    let rendered: RenderedStrike;
    try {
      rendered = {
        render: renderKeySound(job.voice, job.direction, job.input, job.rate),
        gain: voiceGain(job.voice, job.rate),
      };
    } catch (failure) {
      failed(failure);
      return;
    }
    done(rendered);
  },
  humLoop: (rate, done) => done(motorHumLoop(rate)),
  prepare: (voice, rate) => void voiceGain(voice, rate),
  dispose() {},
};

/** A message to the rendering worker. */
export type WorkerRequest =
  | { readonly id: number; readonly type: 'strike'; readonly job: StrikeJob }
  | { readonly id: number; readonly type: 'hum'; readonly rate: number }
  | { readonly id: number; readonly type: 'prepare'; readonly voice: VoiceId; readonly rate: number };

/** The worker's answer to a request. */
export type WorkerAnswer =
  | { readonly id: number; readonly rendered: RenderedStrike }
  | { readonly id: number; readonly hum: Float32Array }
  | { readonly id: number; readonly failure: string };

interface WorkerLike {
  postMessage(message: WorkerRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<WorkerAnswer>) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

/**
 * Rendering on `worker`; should the worker fail, everything still waiting,
 * and everything after, is rendered in the page instead.
 */
export function workerRendering(worker: WorkerLike): StrikeRendering {
  let nextId = 1;
  let broken = false;
  const waiting = new Map<number, { request: WorkerRequest; answer: (a: WorkerAnswer) => void }>();
  const inPage = (request: WorkerRequest, answer: (a: WorkerAnswer) => void) => {
    if (request.type === 'strike') {
      inlineRendering.strike(request.job, (rendered) => answer({ id: request.id, rendered }), (f) => answer({ id: request.id, failure: String(f) }));
    } else if (request.type === 'hum') {
      inlineRendering.humLoop(request.rate, (hum) => answer({ id: request.id, hum }));
    }
  };
  const send = (request: WorkerRequest, answer: (a: WorkerAnswer) => void) => {
    if (broken) {
      inPage(request, answer);
      return;
    }
    waiting.set(request.id, { request, answer });
    worker.postMessage(request);
  };
  worker.onmessage = (event) => {
    const entry = waiting.get(event.data.id);
    waiting.delete(event.data.id);
    entry?.answer(event.data);
  };
  worker.onerror = () => {
    broken = true;
    worker.terminate();
    const left = [...waiting.values()];
    waiting.clear();
    for (const { request, answer } of left) inPage(request, answer);
  };
  return {
    strike(job, done, failed) {
      send({ id: nextId++, type: 'strike', job }, (a) => {
        if ('rendered' in a) done(a.rendered);
        else if ('failure' in a) failed(new Error(a.failure));
      });
    },
    humLoop(rate, done) {
      send({ id: nextId++, type: 'hum', rate }, (a) => {
        if ('hum' in a) done(a.hum);
      });
    },
    prepare(voice, rate) {
      if (!broken) worker.postMessage({ id: nextId++, type: 'prepare', voice, rate });
    },
    dispose() {
      waiting.clear();
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
    },
  };
}

/** Rendering on a worker thread where the web view offers one, else in the page. */
export function pageRendering(): StrikeRendering {
  if (typeof Worker !== 'function' || typeof window === 'undefined') return inlineRendering;
  try {
    const worker = new Worker(new URL('./keySoundWorker.ts', import.meta.url), { type: 'module', name: 'key sounds' });
    return workerRendering(worker as unknown as WorkerLike);
  } catch {
    return inlineRendering;
  }
}
