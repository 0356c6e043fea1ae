import type { Config } from 'tailwindcss';
import { utilityClasses } from './utility-classes';

const frontendRoot = new URL('../../../', import.meta.url).pathname;

/** Tailwind v3 with its default theme; the listed utilities are always emitted. */
export const tailwindConfig: Config = {
  content: [`${frontendRoot}index.html`, `${frontendRoot}src/**/*.{ts,tsx}`],
  safelist: [...utilityClasses],
  theme: { extend: {} },
  plugins: [],
};
