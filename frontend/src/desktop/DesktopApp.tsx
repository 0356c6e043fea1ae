/**
 * The root of the desktop front end: the files place with the editor or the
 * welcome screen, the feedback slot, and the unsaved-changes dialog, over the
 * desktop document workflow.
 */
import { createMemo, createSignal, onCleanup, onMount, Show, untrack, type Accessor, type Component } from 'solid-js';
import { apiFetch, clearAccount, programAccountServices, type DesktopAccountServices } from '../account/desktopAccount';
import type { AccountStore } from '../account/AccountView';
import { createAccountPlace, type AccountPlace } from './accountPlace';
import { createDesktopSignIn } from '../account/desktopSignIn';
import { StoreNotices } from '../account/StoreNotices';
import { telemetryFlight } from '../diagnostics/telemetryFlight';
import { telemetryReport } from '../diagnostics/telemetryReport';
import { startTelemetry } from '../diagnostics/telemetryStart';
import { openFeedback } from '../diagnostics/feedbackOpening';
import { feedbackHost } from '../diagnostics/feedbackSettings';
import { SendFeedback } from '../diagnostics/SendFeedback';
import { startFeedback } from '../diagnostics/startFeedback';
import type { DocActions, ExportAction, ScriptEditorProps } from '../editor/editorTypes';
import { loadPageLook } from '../editor/lookSettings';
import { storageGet, storageGetJSON, storageRemove, storageSet, storageSetJSON } from '../model/storage';
import { takeAfterCrashMark } from '../platform/pageReload';
import { shownSaveStatus } from './desktopDocument';
import { createDesktopWorkflow, readingAtStart, standInWaitMs, type DesktopState, type DesktopWorkflowDeps } from './desktopWorkflow';
import { DEEP_LINK_EVENT } from '../platform/event';
import { fileNameOf } from './fileNames';
import { nativeDesktopPlatform } from './nativeDesktopPlatform';
import { listenToUncaughtErrors, type ErrorEventSource } from './uncaughtErrors';
import { firstSheetOrAfter, programLaunchFile, startLaunchFile, type LaunchFile } from './launchFile';
import { createLaunchOpening, type LaunchOpening } from './launchOpening';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { WelcomeScreen } from './WelcomeScreen';
import { AccountScreen, programAccountStore, ScriptEditorScreen, SignInScreen } from './laterScreens';
import { LaunchSheet } from './LaunchSheet';

/** What `DesktopApp` is made of; each member has the program's own by default. */
export interface DesktopAppServices extends Omit<DesktopWorkflowDeps, 'takePendingEdit'> {
  /** The writing surface. */
  readonly editor: Component<ScriptEditorProps>;
  /** Where uncaught errors come from. */
  readonly errorEvents: ErrorEventSource;
  /** The account session and sign-in. */
  readonly account: DesktopAccountServices;
  /** Signs the session out locally. */
  readonly clearAccount: () => Promise<void>;
  /** A new script store for each account view. */
  readonly accountStore: () => AccountStore;
  readonly apiFetch: (path: string, options?: RequestInit) => Promise<Response>;
  /** Starts diagnostics; called once during set-up and not waited for. */
  readonly startTelemetry: () => void;
  /** Mounts the feedback form into the feedback slot, after the first render. */
  readonly startFeedback: (app: string) => void;
}

const pdfWriting = () => import('../files/pdfWriteScript');

function programServices(): DesktopAppServices {
  return {
    platform: nativeDesktopPlatform,
    storage: { storageGetJSON, storageSetJSON, storageRemove, storageGet, storageSet },
    timers: {
      setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
      clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    report: telemetryReport,
    flight: telemetryFlight,
    // The PDF writer and its fonts are fetched when a script is first printed or exported.
    renderPdf: async (text) => (await pdfWriting()).renderScriptPdf(text, { sceneNumbers: loadPageLook().sceneNumbers }),
    unprintablePdfCharacters: async (text) =>
      (await pdfWriting()).unprintableScriptCharacters(text, { sceneNumbers: loadPageLook().sceneNumbers }),
    openFeedback: () => openFeedback('down', () => {}),
    feedbackHost,
    // With a script named at start the feedback form waits for the script's first sheet, whose
    // parts would otherwise be fetched and run after the form's.
    startFeedback: (app) => {
      const launch = programLaunchFile();
      if (launch.expected) void launch.standIn.then(() => startFeedback(app));
      else startFeedback(app);
    },
    editor: ScriptEditorScreen,
    errorEvents: window,
    account: programAccountServices,
    clearAccount,
    accountStore: programAccountStore,
    apiFetch,
    afterCrash: takeAfterCrashMark(),
    startTelemetry: () => void startTelemetry(),
  };
}

/** The root component of the desktop front end; it takes no props. */
export const DesktopApp: Component = () => <DesktopAppWith services={{ launch: programLaunchFile() }} />;

/** `DesktopApp` with some of its services replaced (tests give a fake platform and clock). */
export const DesktopAppWith: Component<{ services: Partial<DesktopAppServices> }> = (props) => {
  const services: DesktopAppServices = { ...programServices(), ...untrack(() => props.services) };
  let root!: HTMLDivElement;

  // The editor reports its pending change when its input loses the focus, so a
  // command from the menu or an accelerator first takes the focus away and gives
  // it back: the command then acts on the text as typed up to that moment.
  const takePendingEdit = () => {
    const active = document.activeElement;
    if (!(active instanceof HTMLElement) || !root?.contains(active)) return;
    active.blur();
    active.focus({ preventScroll: true });
  };

  const place = createAccountPlace(services);
  // The script named on the command line is read while the rest of the page starts.
  const launch = services.launch ?? startLaunchFile(services.platform);
  const launchOpening = createLaunchOpening(launch);
  // With a script named at start, its first sheet is drawn before the rest of the window is
  // made (the workflow, the menus, the listeners), whose making would hold the sheet back.
  const [started, setStarted] = createSignal(!launch.expected);
  if (!started()) void firstSheetOrAfter(launch, services.timers, standInWaitMs).then(() => setStarted(true));
  const [workflowState, setWorkflowState] = createSignal<Accessor<DesktopState>>();
  const startReading = readingAtStart(services.storage);
  const reading = () => workflowState()?.().reading ?? startReading;

  return (
    <div ref={root} data-testid="desktop-app" class="relative h-full w-full overflow-hidden bg-[#2a2a2e]">
      <Show when={!place.active() && launchOpening.text()}>
        {(text) => <LaunchSheet launch={launch} text={text()} reading={reading()} />}
      </Show>
      <Show when={started()}>
        <DesktopScreens
          services={services}
          place={place}
          launch={launch}
          launchOpening={launchOpening}
          takePendingEdit={takePendingEdit}
          onState={(state) => setWorkflowState(() => state)}
        />
      </Show>
    </div>
  );
};

/** The window's screens and dialogs over the desktop document workflow, made once the window has started. */
const DesktopScreens: Component<{
  services: DesktopAppServices;
  place: AccountPlace;
  launch: LaunchFile;
  launchOpening: LaunchOpening;
  takePendingEdit: () => void;
  /** Given the workflow's state as it is made. */
  onState: (state: Accessor<DesktopState>) => void;
}> = (props) => {
  const { services, place, launch, launchOpening, takePendingEdit } = props;
  const workflow = createDesktopWorkflow({ ...services, takePendingEdit, place, launch });
  const [state, setState] = createSignal<DesktopState>(workflow.state());
  const stopWatching = workflow.subscribe(() => setState(workflow.state()));
  const handlers = workflow.handlers;
  props.onState(state);
  services.startTelemetry();
  const account = place.account;
  void services.account.loadAccount().then((loaded) => place.loaded(loaded ?? null));
  const signIn = createDesktopSignIn({
    ...services.account,
    report: (failure, operation) => telemetryReport(failure, operation, {}),
    onSignedIn: place.signedIn,
  });

  const exports: readonly ExportAction[] = [
    { id: 'print', label: 'Print…', run: () => void handlers.print() },
    { id: 'pdf', label: 'PDF', run: () => void handlers.exportAs('pdf') },
    { id: 'fountain', label: 'Fountain (.fountain)', run: () => void handlers.exportAs('fountain') },
    { id: 'fdx', label: 'Final Draft (.fdx)', run: () => void handlers.exportAs('fdx') },
  ];
  const reading = {
    get on() {
      return state().reading;
    },
    locked: false,
    toggle: () => workflow.toggleReading(),
  };
  const docActions: DocActions = {
    get saveStatus() {
      return shownSaveStatus(state().saveStatus, state().document);
    },
    onSave: () => void handlers.save(),
    onClose: () => void handlers.closeScript(),
    onPrint: () => void handlers.print(),
    reading,
    exports,
    signedIn: true,
    settingsExtra: SendFeedback,
  };

  // One editor per document generation; none while no document is open.
  const editorGeneration = createMemo(() => (state().document ? state().generation : undefined));
  const guardName = () => {
    const path = state().document?.path;
    return path ? fileNameOf(path) : 'this draft';
  };

  onMount(() => {
    services.startFeedback('tessaline');
    const stopErrors = listenToUncaughtErrors(services.errorEvents, services.report);
    void workflow.start();
    const stopLinks = services.platform.listen<string[]>(DEEP_LINK_EVENT, (urls) => void signIn.deepLinks(urls));
    onCleanup(() => {
      void stopLinks.then((stop) => stop());
      stopErrors();
      stopWatching();
      workflow.dispose();
    });
  });

  const Editor = services.editor;
  // One account view for each account, while its place shows.
  const accountView = () => (
    <Show when={account()} keyed>
      {(signedIn) => (
        <AccountScreen
          account={signedIn}
          onLeave={() => place.goTo('files')}
          onSignOut={() => void place.signOut()}
          onExport={(format, text, name) => void place.exportText(format, text, name)}
          onPrint={(text, name) => void place.printText(text, name)}
          onStore={place.setStore}
          settingsExtra={SendFeedback}
          services={{
            createStore: services.accountStore,
            editor: services.editor,
            fetchApi: services.apiFetch,
            timers: services.timers,
            tell: (text, title) => services.platform.message(text, { title, kind: 'info' }),
          }}
        />
      )}
    </Show>
  );
  return (
    <>
      <Show when={!place.active()} fallback={accountView()}>
      <Show
        when={editorGeneration()}
        keyed
        fallback={
          // The launch script's first sheet stands in its place; files waiting at start come
          // before the welcome screen.
          <Show when={!launchOpening.text() && !launchOpening.awaited()}>
            <WelcomeScreen
              recent={state().recent}
              handlers={handlers}
              account={account()}
              onAccount={() => {
                if (account()) place.goTo('account');
                else signIn.show();
              }}
            />
          </Show>
        }
      >
        {(generation) => (
          <Editor
            content={untrack(() => state().document?.text ?? '')}
            onChange={(text) => workflow.editorChanged(generation, text)}
            autoFocus={true}
            docActions={docActions}
          />
        )}
      </Show>
      </Show>
      <StoreNotices />
      <div
        data-qaid-slot=""
        style={{ position: 'fixed', right: '120px', bottom: '56px', width: '0', height: '0', overflow: 'hidden', visibility: 'hidden' }}
      />
      <Show when={signIn.shown()}>
        <SignInScreen
          signingIn={signIn.signingIn}
          error={signIn.error()}
          onProvider={(provider) => void signIn.chooseProvider(provider)}
          onEmailToken={(token) => void signIn.emailToken(token)}
          onPasteCode={(code) => void signIn.pasteCode(code)}
          onCancel={() => signIn.cancel()}
        />
      </Show>
      <Show when={state().guardRequest}>
        {(request) => (
          <UnsavedChangesDialog
            title={request().title}
            name={guardName()}
            onSave={() => void workflow.answerGuard('save')}
            onDiscard={() => void workflow.answerGuard('discard')}
            onCancel={() => void workflow.answerGuard('cancel')}
          />
        )}
      </Show>
    </>
  );
};
