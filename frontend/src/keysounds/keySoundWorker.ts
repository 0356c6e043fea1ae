// The rendering worker of the key sounds: strikes and the hum loop rendered off the page's thread.
import { inlineRendering, type WorkerAnswer, type WorkerRequest } from './strikeRendering';

const scope = globalThis as unknown as {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerAnswer, transfer: Transferable[]): void;
};

scope.onmessage = (event) => {
  const request = event.data;
  if (request.type === 'prepare') {
    inlineRendering.prepare(request.voice, request.rate);
  } else if (request.type === 'hum') {
    inlineRendering.humLoop(request.rate, (hum) => scope.postMessage({ id: request.id, hum }, [hum.buffer]));
  } else {
    inlineRendering.strike(
      request.job,
      (rendered) => {
        const r = rendered.render;
        const buffers = r ? [r.samples.buffer, ...(r.stereo ? [r.stereo.left.buffer, r.stereo.right.buffer] : [])] : [];
        scope.postMessage({ id: request.id, rendered }, buffers as Transferable[]);
      },
      (failure) => scope.postMessage({ id: request.id, failure: String(failure) }, []),
    );
  }
};
