// The page of the editor typing benchmark in Chromium: mounts the writing surface on the script
// the bench hands it and answers when the first sheet has been painted.
import { render } from 'solid-js/web';
import '../frontend/src/editor/styles/index.css';
import { ScriptEditor } from '../frontend/src/editor/ScriptEditor';

declare global {
  interface Window {
    mountEditor(script: string): Promise<number>;
  }
}

/** Resolves after the frame that follows now has been painted. */
function afterNextPaint(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(0);
    }),
  );
}

window.mountEditor = async (script) => {
  const root = document.getElementById('root')!;
  const start = performance.now();
  render(() => <ScriptEditor content={script} autoFocus />, root);
  return (await afterNextPaint()) - start;
};
