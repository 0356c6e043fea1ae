import { defineConfig } from 'vite';
import solid from 'vite-plugin-solid';
import tailwindcss from 'tailwindcss';
import autoprefixer from 'autoprefixer';
import { tailwindConfig } from './src/editor/styles/tailwind.config';
import { checkBuiltInRules } from './src/model/rules/parseRules';
import { firstScreenPage } from './firstScreenPlugin';
import { defaultPageLook, pageLookStorageKey } from './src/editor/lookSettings';

// The front end is built into frontend/dist and packed into the executable; every file there
// is served under the app scheme, so nothing may be inlined or fetched from elsewhere.
export default defineConfig({
  root: new URL('.', import.meta.url).pathname,
  base: '/',
  cacheDir: '../node_modules/.vite',
  // The program reads its built-in rule data without validating it: a record that does not match
  // its schema stops the build instead.
  plugins: [
    solid(),
    { name: 'rule-data-check', buildStart: () => checkBuiltInRules() },
    firstScreenPage(new URL('./src/desktop/firstScreen.html', import.meta.url).pathname, {
      lookKey: pageLookStorageKey,
      defaultFont: defaultPageLook.font,
    }),
  ],
  css: { postcss: { plugins: [tailwindcss(tailwindConfig), autoprefixer()] } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // One style sheet, written into the page: no later part asks for a sheet of its own.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    target: 'es2022',
    reportCompressedSize: false,
    // Classes and functions keep their names through minifying: error reports name the class
    // of the failure ("UnsavableFormatError"), which a minified name would hide.
    rolldownOptions: { output: { keepNames: true } },
  },
  server: { port: 5184, strictPort: true, host: '127.0.0.1' },
});
