/**
 * Screen recording for the feedback embed: the system asks what to share, the embed records it
 * until the user stops (or the system ends the share), and notes the requests that failed
 * meanwhile.
 */

/** What the web view must offer for the embed to record the screen. */
export function canCaptureScreen(win: Window): boolean {
  const devices = win.navigator?.mediaDevices as MediaDevices | undefined;
  return typeof devices?.getDisplayMedia === 'function' && typeof (win as { MediaRecorder?: unknown }).MediaRecorder === 'function';
}

/** A failed request seen during a recording. */
export interface NetworkFailure {
  readonly url: string;
  readonly method: string;
  readonly status: number | null;
  readonly error: string | null;
  readonly timestamp: number;
}

/** A recording in progress. */
export interface ScreenRecording {
  /** Ends the recording; answers the video. */
  stop(): Promise<Blob>;
  /** The requests that failed since the recording began. */
  networkErrors(): NetworkFailure[];
  /** Resolves when the system ends the share by itself. */
  readonly ended: Promise<void>;
  /** Drops the recording without a video. */
  cancel(): void;
}

function watchFailedRequests(win: Window & typeof globalThis, failures: NetworkFailure[]): () => void {
  const original = win.fetch;
  const watching: typeof fetch = async (input, init) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    const method = init?.method ?? (input instanceof Request ? input.method : 'GET');
    try {
      const response = await original.call(win, input, init);
      if (!response.ok) failures.push({ url, method, status: response.status, error: null, timestamp: Date.now() });
      return response;
    } catch (failure) {
      failures.push({ url, method, status: null, error: String(failure), timestamp: Date.now() });
      throw failure;
    }
  };
  win.fetch = watching;
  return () => {
    if (win.fetch === watching) win.fetch = original;
  };
}

/** Asks the system for the screen and starts recording it; rejects when the user refuses. */
export async function startScreenRecording(win: Window & typeof globalThis): Promise<ScreenRecording> {
  const stream = await win.navigator.mediaDevices.getDisplayMedia({ video: true, audio: false });
  const type = ['video/mp4', 'video/webm'].find((candidate) => win.MediaRecorder.isTypeSupported?.(candidate));
  const recorder = new win.MediaRecorder(stream, type ? { mimeType: type } : undefined);
  const chunks: Blob[] = [];
  const failures: NetworkFailure[] = [];
  const stopWatching = watchFailedRequests(win, failures);
  recorder.addEventListener('dataavailable', (event) => {
    if (event.data.size > 0) chunks.push(event.data);
  });
  const ended = new Promise<void>((resolve) => {
    for (const track of stream.getTracks()) track.addEventListener('ended', () => resolve(), { once: true });
  });
  const release = () => {
    stopWatching();
    for (const track of stream.getTracks()) track.stop();
  };
  recorder.start(1000);
  return {
    ended,
    networkErrors: () => failures.slice(),
    stop: () =>
      new Promise<Blob>((resolve) => {
        recorder.addEventListener('stop', () => resolve(new Blob(chunks, { type: recorder.mimeType || type || 'video/webm' })), {
          once: true,
        });
        if (recorder.state !== 'inactive') recorder.stop();
        else resolve(new Blob(chunks, { type: recorder.mimeType || type || 'video/webm' }));
        release();
      }),
    cancel: () => {
      if (recorder.state !== 'inactive') recorder.stop();
      release();
    },
  };
}
