import type { Config } from 'tailwindcss';
import { utilityClasses } from './utility-classes';

const frontendRoot = new URL('../../../', import.meta.url).pathname;

/**
 * The sans-serif stack of the screens around the script: the generic face first, so that the
 * web view resolves it without asking the desktop for its interface font, which cost a cold
 * start some 10-15 ms before its first paint; the emoji faces after it as in Tailwind's own.
 */
const sansFaces = ['sans-serif', '"Apple Color Emoji"', '"Segoe UI Emoji"', '"Segoe UI Symbol"', '"Noto Color Emoji"'];

/** Tailwind v3 with its default theme but for the sans-serif stack; the listed utilities are always emitted. */
export const tailwindConfig: Config = {
  content: [`${frontendRoot}index.html`, `${frontendRoot}src/**/*.{ts,tsx}`],
  safelist: [...utilityClasses],
  theme: { extend: { fontFamily: { sans: sansFaces } } },
  plugins: [],
};
