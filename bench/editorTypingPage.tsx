// The page of the editor typing benchmark in Chromium: mounts the writing surface on the script
// the bench hands it and answers the editor's own measure from that to its first painted sheet.
import { render } from 'solid-js/web';
import '../frontend/src/editor/styles/index.css';
import { ScriptEditor } from '../frontend/src/editor/ScriptEditor';
import { firstSheetMeasure } from '../frontend/src/editor/openTiming';

declare global {
  interface Window {
    mountEditor(script: string): Promise<number>;
  }
}

/** Resolves with the editor's own measure of its open, once it has been noted. */
function openMeasure(): Promise<number> {
  return new Promise((resolve) => {
    const look = () => {
      const entry = performance.getEntriesByName(firstSheetMeasure, 'measure').at(-1);
      if (entry) resolve(entry.duration);
      else setTimeout(look, 5);
    };
    look();
  });
}

window.mountEditor = async (script) => {
  const root = document.getElementById('root')!;
  performance.clearMeasures(firstSheetMeasure);
  render(() => <ScriptEditor content={script} autoFocus />, root);
  return openMeasure();
};
