// The host page's style sheet: every utility class the screens rely on has its rule with the
// value they expect, and the sheet's four parts come in their order.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import { beforeAll, describe, expect, it } from 'vitest';
import { tailwindConfig } from './tailwind.config';
import { utilityClasses } from './utility-classes';

const sheetPath = resolve(__dirname, 'index.css');
let css = '';

beforeAll(async () => {
  // Only the listed classes: the sheet must not depend on what components happen to use.
  const config = { ...tailwindConfig, content: [{ raw: '', extension: 'html' }] };
  css = (await postcss([tailwindcss(config)]).process(readFileSync(sheetPath, 'utf8'), { from: sheetPath })).css;
}, 30000);

// The class as a selector, escaped the way the generator writes it (a comma as its code point).
const selectorOf = (cls: string) => '.' + cls.replace(/[^a-zA-Z0-9_-]/g, (c) => (c === ',' ? '\\2c ' : '\\' + c));

// The declarations of the first rule whose selector list starts with `selector`.
function ruleBody(selector: string): string {
  const start = [selector + '{', selector + ' {', selector + ':']
    .map((s) => css.indexOf(s))
    .filter((i) => i >= 0)
    .sort((a, b) => a - b)[0];
  if (start === undefined) return '';
  return css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
}

describe('the utility classes', () => {
  it('has a rule for every listed class', () => {
    const missing = utilityClasses.filter((cls) => !css.includes(selectorOf(cls)));
    expect(missing).toEqual([]);
  });

  it.each([
    ['mt-4', 'margin-top: 1rem'],
    ['px-2.5', 'padding-left: 0.625rem'],
    ['py-[1.5em]', 'padding-top: 1.5em'],
    ['max-h-[45%]', 'max-height: 45%'],
    ['w-[26rem]', 'width: 26rem'],
    ['flex-1', 'flex: 1 1 0%'],
    ['h-9', 'height: 2.25rem'],
    ['max-w-md', 'max-width: 28rem'],
    ['rounded-md', 'border-radius: 0.375rem'],
    ['rounded-[3px]', 'border-radius: 3px'],
    ['text-sm', 'font-size: 0.875rem'],
    ['text-sm', 'line-height: 1.25rem'],
    ['tracking-tight', 'letter-spacing: -0.025em'],
    ['font-semibold', 'font-weight: 600'],
    ['underline-offset-2', 'text-underline-offset: 2px'],
    ['bg-black/60', 'background-color: rgb(0 0 0 / 0.6)'],
    ['bg-[#d42a02]', 'rgb(212 42 2'],
    ['border-red-500/30', 'border-color: rgb(239 68 68 / 0.3)'],
    ['text-emerald-300/90', 'color: rgb(110 231 183 / 0.9)'],
    ['text-gray-400', 'rgb(156 163 175'],
    ['shadow-2xl', '0 25px 50px -12px rgb(0 0 0 / 0.25)'],
    ['blur', 'blur(8px)'],
    ['transition', 'transition-duration: 150ms'],
    ['animate-pulse', 'animation: pulse 2s cubic-bezier(0.4, 0, 0.6, 1) infinite'],
    ['truncate', 'text-overflow: ellipsis'],
    ['resize', 'resize: both'],
    ['shadow-[0_2px_8px_rgba(0,0,0,0.35)]', '--tw-shadow: 0 2px 8px rgba(0,0,0,0.35)'],
  ])('%s sets %s', (cls, declaration) => {
    expect(ruleBody(selectorOf(cls))).toContain(declaration);
  });

  it.each([
    ['hover:bg-white/10', ':hover'],
    ['hover:underline', ':hover'],
    ['placeholder:text-gray-600', '::placeholder'],
    ['disabled:opacity-60', ':disabled'],
  ])('%s applies only in its state', (cls, state) => {
    expect(css).toContain(selectorOf(cls) + state);
  });

  it('applies the md: classes from 768 pixels wide', () => {
    const media = css.slice(css.indexOf('@media (min-width: 768px)'));
    for (const cls of ['md:max-h-none', 'md:w-80', 'md:flex-row', 'md:border-r'])
      expect(media).toContain(selectorOf(cls));
    expect(ruleBody(selectorOf('md:w-80'))).toContain('width: 20rem');
  });
});

describe('the sheet', () => {
  it('puts the font faces, the reset, the page rule and the utilities in that order', () => {
    const positions = [
      css.indexOf("@import './fonts.css'"),
      css.indexOf('box-sizing: border-box'),
      css.indexOf('#root'),
      css.indexOf(selectorOf('container')),
    css.indexOf(selectorOf('visible')),
    ];
    expect(positions.every((p) => p >= 0)).toBe(true);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
  });

  it('keeps the page dark, unscrolled and full height', () => {
    const page = ruleBody('html,\nbody,\n#root');
    for (const d of ['height: 100%', 'margin: 0', 'overflow: hidden', 'background: #2a2a2e', 'color-scheme: dark'])
      expect(page).toContain(d);
  });

  it('declares the six faces in order, WOFF2 before WOFF, each with swap', () => {
    const fonts = readFileSync(resolve(__dirname, 'fonts.css'), 'utf8');
    const faces = [...fonts.matchAll(/@font-face\s*{([^}]*)}/g)].map((m) => m[1]);
    const summary = faces.map((f) => {
      const family = /font-family: '([^']+)'/.exec(f)?.[1];
      const weight = /font-weight: (\d+)/.exec(f)?.[1];
      const files = [...f.matchAll(/files\/([^']+)'\) format\('(\w+)'\)/g)].map((m) => `${m[1]} ${m[2]}`);
      return { family, weight, swap: f.includes('font-display: swap'), range: f.includes('unicode-range'), files };
    });
    const face = (family: string, weight: string, stem: string) => ({
      family,
      weight,
      swap: true,
      range: false,
      files: [`${stem}.woff2 woff2`, `${stem}.woff woff`],
    });
    expect(summary).toEqual([
      face('Courier Prime', '400', 'courier-prime-latin-400-normal'),
      face('Courier Prime', '700', 'courier-prime-latin-700-normal'),
      face('Courier Prime', '400', 'courier-prime-latin-ext-400-normal'),
      face('Courier Prime', '700', 'courier-prime-latin-ext-700-normal'),
      face('Special Elite', '400', 'special-elite-latin-400-normal'),
      face('Special Elite', '400', 'special-elite-latin-ext-400-normal'),
    ]);
  });
});
