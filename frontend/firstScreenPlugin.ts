import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

/** Where public/start.js finds the script font of a start with files to open. */
export interface ScriptFontSource {
  /** The local-storage key of the page look, whose `font` is a CSS font list. */
  readonly lookKey: string;
  /** The font list of the default look. */
  readonly defaultFont: string;
}

/**
 * The built page paints its first screen from its own markup: the screen's markup (from
 * `markupFile`) stands in #root, the page's style sheet is written into the page instead of
 * being fetched, and its entry script is asked for by public/start.js once that screen is
 * painted, instead of by a module script tag that would hold the first paint back until the
 * script had been parsed and run; with files to open, start.js asks for the script font first.
 */
export function firstScreenPage(markupFile: string, scriptFont: ScriptFontSource): Plugin {
  return {
    name: 'first-screen-page',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, context) {
        const entry = /<script type="module"[^>]*\ssrc="([^"]+)"[^>]*><\/script>\s*/.exec(html);
        if (!entry) throw new Error('the built page has no entry script');
        const sheet = /<link rel="stylesheet"[^>]*\shref="\/([^"]+\.css)"[^>]*>/.exec(html);
        const css = sheet && context.bundle?.[sheet[1]];
        if (!sheet || css?.type !== 'asset') throw new Error('the built page has no style sheet of its own');
        const root = '<div id="root"></div>';
        if (!html.includes(root)) throw new Error('the built page has no empty #root');
        delete context.bundle![sheet[1]];
        const markup = readFileSync(markupFile, 'utf8').trim();
        // Not in the parser's way: the first paint needs nothing of it.
        const start =
          `<script async src="/start.js" data-entry="${entry[1]}" data-look-key="${attribute(scriptFont.lookKey)}"` +
          ` data-script-font="${attribute(scriptFont.defaultFont)}"></script>`;
        return html
          .replace(entry[0], '')
          .replace(sheet[0], () => `<style>${String(css.source)}</style>`)
          .replace(root, () => `<div id="root">${markup}</div>\n    ${start}`);
      },
    },
  };
}

/** `text` as a double-quoted attribute value. */
function attribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}
