/**
 * The display of the account store's notices: a column of short messages at the bottom right
 * of the window. As it mounts it takes the notices queued so far and marks the window hosted;
 * later notices come through the "bkfme-toast" event. Information goes after a few seconds,
 * an error stays longer, and each can be dismissed. Mount it once, at the root of the page.
 */
import { createSignal, For, onCleanup, onMount, type Component } from 'solid-js';
import { noticeEvent, takeQueuedNotices, type NoticeTarget, type StoreNotice } from './storeNotices';

/** How long a notice stays when it names no duration. */
export const noticeStayMs = { info: 6_000, success: 6_000, error: 15_000 } as const;

interface Shown {
  readonly id: number;
  readonly notice: StoreNotice;
}

const colours = { error: '#b91c1c', info: '#2f3136', success: '#15803d' } as const;

export const StoreNotices: Component<{ target?: NoticeTarget & EventTarget }> = (props) => {
  const [shown, setShown] = createSignal<readonly Shown[]>([]);
  let serial = 0;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const dismiss = (id: number) => setShown((list) => list.filter((entry) => entry.id !== id));
  const show = (notice: StoreNotice) => {
    const id = ++serial;
    setShown((list) => [...list, { id, notice }]);
    const timer = setTimeout(() => {
      timers.delete(timer);
      dismiss(id);
    }, notice.duration ?? noticeStayMs[notice.type]);
    timers.add(timer);
  };

  onMount(() => {
    const target = props.target ?? (window as unknown as NoticeTarget & EventTarget);
    for (const notice of takeQueuedNotices(target)) show(notice);
    const listener = (event: Event) => show((event as CustomEvent<StoreNotice>).detail);
    target.addEventListener(noticeEvent, listener);
    onCleanup(() => {
      target.removeEventListener(noticeEvent, listener);
      target.__bkfmeToastHosted = false;
      for (const timer of timers) clearTimeout(timer);
    });
  });

  return (
    <div class="pointer-events-none fixed bottom-4 right-4 z-50 flex max-w-sm flex-col gap-2" aria-live="polite">
      <For each={shown()}>
        {(entry) => (
          <div
            data-testid="store-notice"
            data-type={entry.notice.type}
            role={entry.notice.type === 'error' ? 'alert' : 'status'}
            class="pointer-events-auto flex items-start gap-3 rounded px-3 py-2 text-sm text-[#e8e8ea] shadow-lg"
            style={{ background: colours[entry.notice.type] }}
          >
            <span class="flex-1">{entry.notice.message}</span>
            {entry.notice.action && (
              <button type="button" class="font-semibold underline" onClick={() => entry.notice.action?.run()}>
                {entry.notice.action.label}
              </button>
            )}
            <button type="button" aria-label="Dismiss" class="opacity-70 hover:opacity-100" onClick={() => dismiss(entry.id)}>
              ×
            </button>
          </div>
        )}
      </For>
    </div>
  );
};
