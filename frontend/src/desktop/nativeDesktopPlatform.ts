/**
 * The desktop platform of the program: the native commands and the
 * facilities through the platform wrappers.
 */
import { choose, openFileDialog, message, saveFileDialog } from '../platform/dialog';
import { listen } from '../platform/event';
import { setWindowMenu } from '../platform/menu';
import { invoke, opensTakenAtStart, opensWaitingAtStart, textReadAtStart } from '../platform/native';
import { destroyWindow, onCloseRequested, setWindowTitle } from '../platform/window';
import type { DesktopPlatform } from './desktopPlatform';

function userAgent(): string {
  return typeof navigator === 'undefined' ? '' : navigator.userAgent;
}

/** The platform over the real command channel. */
export const nativeDesktopPlatform: DesktopPlatform = {
  invoke: (command, args) => invoke(command, args),
  opensWaiting: () => opensWaitingAtStart(),
  opensTakenAtStart: () => opensTakenAtStart(),
  textReadAtStart: () => textReadAtStart(),
  listen: (event, handler) => listen(event, handler),
  message: async (text, options) => {
    await message(text, options);
  },
  ask: (text, options) => message(text, { title: options.title, kind: 'info', buttons: 'YesNo' }),
  choose: (text, options) => choose(text, options),
  openDialog: (options) =>
    openFileDialog({ title: options.title, filters: options.filters.map((f) => ({ name: f.name, extensions: [...f.extensions] })), multiple: false, directory: false }),
  saveDialog: (options) =>
    saveFileDialog({
      title: options.title,
      defaultPath: options.defaultPath,
      filters: options.filters.map((f) => ({ name: f.name, extensions: [...f.extensions] })),
    }),
  setTitle: (title) => setWindowTitle(title),
  destroyWindow: () => destroyWindow(),
  onCloseRequested: (handler) => onCloseRequested(handler),
  installMenu: (entries) => setWindowMenu(entries),
  isMac: () => userAgent().includes('Mac'),
};
