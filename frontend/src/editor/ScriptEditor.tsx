import { createMemo, createSignal, onCleanup, onMount, Show, type Component } from 'solid-js';
import { importPastedText } from '../files/importScript';
import { editorKeySounds } from '../keysounds/editorKeySounds';
import { regionsOfList } from '../model/columnSections';
import type { ElementPosition } from '../model/elements';
import { cueIndexesOf, listScenes, renumberScenes, type SceneNumbering } from '../model/sceneList';
import { caretBox, columnExitAtPoint, positionAtPoint } from './layout/caretGeometry';
import { createEditorSession, flushEditsEvent } from './editorSession';
import { followElementIds, type ElementIds } from './elementIds';
import { silentKeySoundPlayer, type EditorServices, type ScriptEditorProps } from './editorTypes';
import { makeClipboardHandlers } from './clipboard';
import { HiddenInput, resetHiddenField } from './HiddenInput';
import { columnFramesAfter, createWrapCache, relayoutLines, type FrameLayout, type LineLayout } from './layout/gridLayout';
import { focusedSuggestions, makeCompletionPoolCache, modifierLabel, type KeyContext } from './keyboard';
import { openFindPanel } from './FindPanel';
import { FormatBar } from './FormatBar';
import { useFormatBarState } from './formatBarState';
import { autoFocusAllowed } from './focusOwner';
import { createMeasuredLook, editorRootStyle, scrollBoxStyle, signalCell, type MeasuredLook } from './editorFrame';
import { OpeningSheets } from './OpeningSheets';
import { returnFocusWhenPanelsClose } from './panelFocus';
import { openingPreview } from './openingPreview';
import { afterNextPaint, noteFirstSheet } from './openTiming';
import { pageMetrics } from './layout/pageMetrics';
import { editorRowsPerPage, lineEdit, repaginate, type PaginationState } from './layout/pagination';
import { Sheet } from './Sheet';
import { createSheetDrag } from './sheetDrag';
import { caretScrollTop, nextViewMeasure, rowWindow, type ViewMeasure } from './layout/sheetLayers';
import { TitlePageEditor } from './TitlePageEditor';
import { ReadingControls } from './ReadingControls';
import { useReadingMode } from './useReadingMode';
import { sameRecords } from './sameItems';

/** How long after the first painted sheet the editor writes the body ahead of its first report. */
const reportPrepareDelayMs = 1000;

/** The services of an editor in the running program. */
export const defaultEditorServices: EditorServices = {
  player: silentKeySoundPlayer,
  keySounds: editorKeySounds,
  importPaste: importPastedText,
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

const noRows = { first: 0, last: -1 };

/** Space kept between the caret and the scroll box's top and bottom edges. */
const caretMarginPx = 40;

/**
 * The writing surface: the script on a column of page sheets, written in
 * through a hidden input, with every change reported to the host as the
 * full text 120 ms after the last edit and at once before every hand-over.
 * It reads `content` once; a host shows another text by mounting a new one.
 */
export const ScriptEditor: Component<ScriptEditorProps> = (props) => (
  <ScriptEditorWith {...props} services={defaultEditorServices} />
);

/** The place in the host's scene list that scene numbering starts from. */
function sceneStartOf(docActions: ScriptEditorProps['docActions']): number {
  const scenes = docActions?.scenes;
  if (!scenes) return 0;
  const place = scenes.list.findIndex((scene) => scene.index === scenes.current);
  return place > 0 ? place : 0;
}

/**
 * `ScriptEditor` with its services given: a key-sound player, a paste import and the report timer.
 * A long script first shows its first sheet, laid out from its first lines alone, and becomes
 * the whole editor right after that sheet has been painted.
 */
export const ScriptEditorWith: Component<ScriptEditorProps & { services: EditorServices }> = (props) => {
  const openedAt = performance.now();
  const look = createMeasuredLook();
  look.mount();
  const preview = openingPreview(
    props.content,
    pageMetrics(look.settings(), look.charW()).gapRows,
    sceneStartOf(props.docActions),
  );
  const [shown, setShown] = createSignal<'first sheet' | 'editor' | 'none'>(preview ? 'first sheet' : 'editor');
  if (preview) {
    onCleanup(
      (props.services.afterPaint ?? afterNextPaint)(() => {
        noteFirstSheet(openedAt);
        // The first sheet leaves the page before the editor enters it: the web view takes a very
        // slow path (most of a second on a long script) to remove a tree beside a large one just added.
        setShown('none');
        setShown('editor');
      }),
    );
  }
  return (
    <>
      <Show when={shown() === 'first sheet'}>
        <OpeningSheets preview={preview!} look={look} reading={props.docActions?.reading?.on === true} />
      </Show>
      <Show when={shown() === 'editor'}>
        <LiveEditor {...props} look={look} openedAt={preview ? undefined : openedAt} />
      </Show>
    </>
  );
};

/** The whole editor, on a look already loaded; given the moment it was opened, it notes when its first sheet was painted. */
const LiveEditor: Component<ScriptEditorProps & { services: EditorServices; look: MeasuredLook; openedAt?: number }> = (props) => {
  const services = props.services;
  const sounds = services.keySounds?.();
  const player = sounds?.player ?? services.player;
  const docActions = () => props.docActions;
  const look = props.look;
  // A memo: the host's state changes with every change report, and only a flip of reading mode
  // concerns what follows it.
  const reading = createMemo(() => docActions()?.reading?.on === true);

  let scrollBox!: HTMLDivElement;
  let sheetBox!: HTMLDivElement;
  let input: HTMLTextAreaElement | undefined;
  let barBox: HTMLDivElement | undefined;
  let findField: HTMLInputElement | undefined;

  let caretCheckQueued = false;
  const ensureCaretVisible = () => {
    if (caretCheckQueued) return;
    caretCheckQueued = true;
    queueMicrotask(() => {
      caretCheckQueued = false;
      scrollCaretIntoView();
    });
  };

  const session = createEditorSession({
    content: props.content,
    onChange: () => props.onChange,
    setTimeout: services.setTimeout,
    clearTimeout: services.clearTimeout,
    ensureCaretVisible,
  });

  const bar = useFormatBarState({
    barHeight: () => barBox?.offsetHeight ?? 0,
    cell: signalCell,
    setTimeout: services.setTimeout,
    clearTimeout: services.clearTimeout,
  });
  const [label, setLabel] = createSignal('⌘');
  const [inputFocused, setInputFocused] = createSignal(false);
  const [view, setView] = createSignal<ViewMeasure>({ scrollTop: 0, height: undefined });
  // Lines are first drawn once the scroll box has been measured, so a long script's first
  // frame holds only the rows in view rather than every line.
  const [measured, setMeasured] = createSignal(false);
  const drawnRows = () => (measured() ? rowWindow(view(), metrics().lineHeight) : noRows);

  const metrics = createMemo(() => pageMetrics(look.settings(), look.charW()));
  const grid = () => metrics().grid;

  const wrapCache = createWrapCache();
  // The document as the cursor's persistent list: a keystroke makes a new list that shares all but
  // the chunk it touched, so what follows the document from one list to the next pays for the edit,
  // not for the script's length.
  const elementList = createMemo(() => {
    session.documentRevision();
    return session.cursor().elementList;
  });
  // The elements as an array, read only by what needs them now and then (scenes menu, part reading).
  const elements = () => {
    session.documentRevision();
    return session.cursor().elements;
  };
  // Each layout starts from the one before, so an edit re-wraps only what it reaches; the one
  // before is never read again, so typing rewrites the line lists in place rather than copying them.
  const lineLayout = createMemo<LineLayout | undefined>(
    (last) => relayoutLines(last, elementList(), 60, wrapCache, { inPlace: true }),
    undefined,
  );
  const layout = () => lineLayout()!.lines;
  const regions = createMemo(() => regionsOfList(elementList()));
  const gapRows = createMemo(() => metrics().gapRows);
  const paged = createMemo<PaginationState | undefined>(
    (last) =>
      repaginate(last, layout(), editorRowsPerPage, gapRows(), regions(), { ...lineEdit(lineLayout()!), inPlace: true }),
    undefined,
  );
  const pagination = () => paged()!.pagination;
  const lines = () => pagination().lines;
  // The frames of the sections an edit did not reach are kept, records and all.
  const frameLayout = createMemo<FrameLayout | undefined>(
    (last) => columnFramesAfter(last, lines(), 60, editorRowsPerPage + gapRows(), regions(), paged()!.moved),
    undefined,
  );
  const baseFrames = () => frameLayout()!.frames;
  // The sheet draws the frames of the rows it draws (all of them before the view is measured),
  // found without reading every section's.
  const drawnFrames = () => {
    const rows = drawnRows();
    return rows ? frameLayout()!.framesInRows(rows.first, rows.last) : baseFrames();
  };
  const elementIds = createMemo<ElementIds | undefined>((last) => followElementIds(last, elementList()), undefined);
  const caretElement = createMemo(() => {
    session.viewRevision();
    return session.cursor().elementIndex;
  });
  const sceneStart = () => sceneStartOf(docActions());
  // Typing that changes no element's kind keeps the numbers, so the drawn numbers are not looked at again.
  const sceneNumbering = createMemo<SceneNumbering | undefined>((last) => renumberScenes(last, elementList(), sceneStart()), undefined);
  const sceneNumbers = createMemo(() => sceneNumbering()!.numbers);
  // Read only while the scenes menu is open, so typing does not list the scenes.
  const ownScenes = () => listScenes(elements(), sceneStart());
  const partCues = createMemo(() => {
    const part = bar.part();
    return part === undefined ? undefined : cueIndexesOf(elements(), part);
  });
  const caret = createMemo(() => {
    session.viewRevision();
    return caretBox(session.cursor().caret, lines(), grid());
  });
  const selection = createMemo(() => {
    session.viewRevision();
    return session.cursor().selectionRange;
  });
  const poolOf = makeCompletionPoolCache(session);
  // The same suggestions (none, in most elements) keep the list before, so the bar's pills are not run again.
  const suggestions = createMemo(
    () => {
      session.viewRevision();
      const revision = session.documentRevision();
      return focusedSuggestions(session.cursor(), () => poolOf(revision));
    },
    undefined,
    sameRecords,
  );

  const keys: KeyContext = {
    session,
    lines,
    suggestions,
    onPrint: () => docActions()?.onPrint,
    openFind: () => openFindPanel(bar.toggleFind, () => findField),
  };
  const readingMode = useReadingMode({
    reading: () => docActions()?.reading,
    session,
    bar,
    input: () => input,
    scrollBox: () => scrollBox,
    onPrint: () => docActions()?.onPrint,
    openFind: () => keys.openFind?.(),
  });
  const clipboard = makeClipboardHandlers({ session, reading, importPaste: services.importPaste });

  // Reads the scroll box as last measured (its scroll and resize events keep that current), so a
  // keystroke never forces the browser to lay out the page just to find the caret in view.
  function scrollCaretIntoView() {
    if (!scrollBox) return;
    const measure = view();
    const target = caretScrollTop(caret(), measure.scrollTop, measure.height ?? scrollBox.clientHeight, caretMarginPx);
    if (target === undefined) return;
    scrollBox.scrollTop = target;
    // The rows at the new place are drawn in this frame, not after the scroll event.
    setView((last) => nextViewMeasure(last, target, measure.height ?? scrollBox.clientHeight));
  }

  const measureView = () => setView((last) => nextViewMeasure(last, scrollBox.scrollTop, scrollBox.clientHeight));
  const takeFocus = () => input?.focus({ preventScroll: true });
  // The autofocus rule leaves reading mode and the panels that keep the focus alone.
  const focusInput = () => {
    if (autoFocusAllowed({ reading: reading(), titlePageOpen: bar.showTitlePage(), active: document.activeElement })) takeFocus();
  };
  // A panel of the bar that closes with the focus in it hands the focus back: to the hidden input,
  // or in reading mode to the scroll box, whose keys scroll.
  returnFocusWhenPanelsClose([bar.showFind, bar.showSettings, bar.showPart, bar.showScenes, bar.showExport], () =>
    reading() ? scrollBox?.focus({ preventScroll: true }) : takeFocus(),
  );

  // The sheets' coordinates of a client point are read against the sheet box's box at that moment.
  const hitTest = (clientX: number, clientY: number): ElementPosition | undefined => {
    if (lines().length === 0) return undefined;
    const rect = sheetBox.getBoundingClientRect();
    return positionAtPoint(clientX - rect.left, clientY - rect.top, lines(), grid(), baseFrames());
  };
  const drag = createSheetDrag({
    hitTest,
    extend: (at) => session.applyCaretMove((c) => c.extend(at)),
    scrollBox: () => scrollBox,
    pointer: window,
    requestFrame: (run) => requestAnimationFrame(run),
    cancelFrame: (handle) => cancelAnimationFrame(handle),
  });
  onCleanup(drag.stop);

  // A press on the sheets puts the caret at the point (a click below a column section leaves it)
  // and starts a drag that extends the selection from there.
  const onSheetPress = (event: MouseEvent) => {
    if (event.button !== 0) return;
    if (reading()) {
      readingMode.sheetPress(event);
      return;
    }
    event.preventDefault();
    takeFocus();
    bar.setShowSettings(false);
    if (input) resetHiddenField(input);
    const rect = sheetBox.getBoundingClientRect();
    const x = event.clientX - rect.left;
    const y = event.clientY - rect.top;
    if (lines().length === 0) return;
    const frameList = baseFrames();
    if (!event.shiftKey && event.detail < 2) {
      const exit = columnExitAtPoint(x, y, lines(), grid(), frameList);
      if (exit !== undefined && exit !== null) {
        session.applyIfTextChanged((c) => c.exitColumnSectionAt(exit));
        drag.start(event.clientX, event.clientY, session.cursor().caret);
        return;
      }
    }
    const at: ElementPosition = positionAtPoint(x, y, lines(), grid(), frameList);
    session.applyCaretMove((c) => {
      if (event.shiftKey) c.extend(at);
      else if (event.detail >= 3) {
        c.move(at);
        c.selectLine();
      } else if (event.detail === 2) c.selectWord(at);
      else c.move(at);
    });
    drag.start(event.clientX, event.clientY, at);
  };

  onMount(() => {
    const openedAt = props.openedAt;
    if (openedAt !== undefined) onCleanup(afterNextPaint(() => noteFirstSheet(openedAt)));
    // The first report would read the whole script; read it while the page rests after opening.
    let prepare: ReturnType<typeof setTimeout> | undefined;
    onCleanup(afterNextPaint(() => (prepare = setTimeout(() => session.prepareReport(), reportPrepareDelayMs))));
    onCleanup(() => clearTimeout(prepare));
    setLabel(modifierLabel(globalThis.navigator));
    // Both readings share one layout of the page; drawing the lines comes after them.
    measureView();
    look.measure();
    setMeasured(true);
    let live = true;
    void globalThis.document?.fonts?.ready.then(() => live && look.measure());
    const onKeyDownCapture = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') session.flushChangeReport();
    };
    const onPageHide = () => session.flushChangeReport();
    const onFlushEdits = () => session.flushChangeReport();
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') session.flushChangeReport();
    };
    const disposeBar = bar.mount();
    window.addEventListener('keydown', onKeyDownCapture, true);
    window.addEventListener('pagehide', onPageHide);
    window.addEventListener(flushEditsEvent, onFlushEdits);
    document.addEventListener('visibilitychange', onVisibility);
    let observer: ResizeObserver | undefined;
    if (typeof ResizeObserver !== 'undefined') {
      observer = new ResizeObserver(measureView);
      observer.observe(scrollBox);
    }
    let frame: number | undefined;
    const onWindowFocus = () => focusInput();
    if (props.autoFocus) {
      focusInput();
      frame = requestAnimationFrame(focusInput);
      window.addEventListener('focus', onWindowFocus);
    }
    onCleanup(() => {
      window.removeEventListener('keydown', onKeyDownCapture, true);
      window.removeEventListener('pagehide', onPageHide);
      window.removeEventListener(flushEditsEvent, onFlushEdits);
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('focus', onWindowFocus);
      observer?.disconnect();
      disposeBar();
      live = false;
      if (frame !== undefined) cancelAnimationFrame(frame);
      session.flushChangeReport();
      session.dispose();
    });
  });

  return (
    <div data-testid="script-editor" style={editorRootStyle(look.settings())}>
      <div
        ref={scrollBox}
        data-testid="editor-scroll"
        data-reading={String(reading())}
        tabIndex={-1}
        onScroll={measureView}
        onKeyDown={(event) => {
          if (reading() && event.target === scrollBox) readingMode.keyDown(event);
        }}
        style={scrollBoxStyle(look.settings())}
      >
        <look.Rulers />
        <Sheet
          ref={(el) => (sheetBox = el)}
          look={look.settings}
          metrics={metrics}
          fontIsProportional={look.fontIsProportional}
          pagination={pagination}
          linesChange={() => paged()!.moved}
          frames={drawnFrames}
          caretElement={caretElement}
          elements={elementList}
          elementIds={() => elementIds()!}
          sceneNumbers={sceneNumbers}
          window={drawnRows}
          selection={selection}
          caret={caret}
          showCaret={() => inputFocused() && selection() === undefined && !reading()}
          reading={reading}
          partCues={partCues}
          modifierLabel={label}
          onMouseDown={onSheetPress}
        >
          <HiddenInput
            ref={(el) => (input = el)}
            keys={keys}
            player={player}
            reading={reading}
            onReadingKey={(event) => readingMode.keyDown(event)}
            onFocusChange={setInputFocused}
            onCopy={clipboard.copy}
            onCut={clipboard.cut}
            onPaste={clipboard.paste}
            caret={caret}
            fontPx={() => look.settings().size}
          />
        </Sheet>
      </div>
      <FormatBar
        ref={(el) => (barBox = el)}
        session={session}
        bar={bar}
        look={look}
        docActions={docActions()}
        reading={reading()}
        modifierLabel={label()}
        suggestions={suggestions()}
        ownScenes={ownScenes()}
        pageCount={pagination().pageCount}
        focusInput={takeFocus}
        findQueryRef={(field) => (findField = field)}
        soundPanel={sounds?.panel}
        readingControls={
          <Show when={docActions()?.reading}>
            {(state) => (
              <ReadingControls
                on={state().on}
                locked={state().locked}
                onToggle={() => readingMode.toggle()}
                bar={bar}
                elements={elements()}
              />
            )}
          </Show>
        }
      />
      <Show when={bar.showTitlePage()}>
        <TitlePageEditor
          page={session.titlePage()}
          paper={look.settings().paper}
          text={look.settings().text}
          font={look.settings().font}
          bg={look.settings().bg}
          onField={(key, value) => session.setTitleField(key, value)}
          onClose={() => {
            bar.toggleTitlePage(false);
            takeFocus();
          }}
        />
      </Show>
    </div>
  );
};
