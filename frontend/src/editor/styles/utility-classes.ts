/**
 * The utility classes the screens outside the writing surface rely on. The style sheet always
 * carries a rule for each of them, whether or not a component names it yet.
 */
export const utilityClasses: readonly string[] = [
  // visibility and position
  'visible', 'invisible', 'collapse', 'fixed', 'absolute', 'relative', 'inset-0', 'z-30', 'z-50',
  // display and flex
  'block', 'inline', 'flex', 'inline-flex', 'grid', 'contents', 'hidden',
  'flex-col', 'flex-wrap', 'flex-1', 'flex-shrink', 'shrink-0',
  'items-center', 'items-baseline', 'justify-end', 'justify-center', 'justify-between',
  'gap-1', 'gap-2', 'gap-3', 'gap-6', 'space-y-3', 'space-y-6',
  // sizes
  'h-9', 'h-full', 'max-h-[45%]', 'min-h-0', 'min-h-full', 'w-[24rem]', 'w-[26rem]', 'w-full',
  'min-w-0', 'max-w-full', 'max-w-md', 'max-w-sm', 'container',
  // margins and inner margins
  'mx-auto', 'mb-1', 'mb-2', 'mt-0.5', 'mt-1', 'mt-2', 'mt-3', 'mt-4', 'mt-5', 'mt-6', 'mt-8',
  'p-1', 'p-4', 'p-5', 'p-8', 'px-2', 'px-2.5', 'px-3', 'px-4', 'px-8',
  'py-1', 'py-1.5', 'py-2', 'py-2.5', 'py-3', 'py-12', 'py-[1.5em]',
  // overflow and text flow
  'overflow-hidden', 'overflow-y-auto', 'truncate', 'whitespace-pre-wrap', 'break-words',
  'select-none', 'cursor-pointer', 'resize',
  // borders and corners
  'border', 'border-b', 'divide-y', 'rounded', 'rounded-[3px]', 'rounded-md', 'rounded-lg',
  'ring-1', 'outline',
  // border and ring colours
  'border-gray-600', 'border-red-500/30', 'border-white/10', 'divide-white/10', 'divide-white/5',
  'ring-white/10',
  // backgrounds
  'bg-[#161618]', 'bg-[#1f1f23]', 'bg-[#d42a02]', 'bg-black/60', 'bg-red-500/10', 'bg-white/10',
  'bg-white/5',
  // text
  'text-left', 'text-center', 'font-sans', 'text-xs', 'text-sm', 'text-base', 'text-xl', 'text-2xl',
  'font-medium', 'font-semibold', 'uppercase', 'tabular-nums', 'tracking-tight', 'tracking-wide',
  'line-through', 'underline-offset-2',
  // text colours
  'text-white', 'text-gray-100', 'text-gray-200', 'text-gray-300', 'text-gray-400', 'text-gray-500',
  'text-red-300', 'text-red-300/80', 'text-red-400', 'text-emerald-300/90', 'text-emerald-400',
  // effects
  'opacity-50', 'shadow-2xl', 'shadow-[0_2px_8px_rgba(0,0,0,0.35)]', 'blur', 'filter', 'transform',
  'transition', 'animate-pulse',
  // variants
  'hover:bg-[#b82401]', 'hover:bg-red-500/10', 'hover:bg-white/10', 'hover:bg-white/5',
  'hover:border-gray-400', 'hover:text-gray-200', 'hover:text-white', 'hover:underline',
  'placeholder:text-gray-600', 'disabled:cursor-default', 'disabled:opacity-50', 'disabled:opacity-60',
  // from 768 pixels wide
  'md:max-h-none', 'md:w-80', 'md:flex-row', 'md:border-r',
];
