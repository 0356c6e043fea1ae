/** The front end's root: the desktop application (files place, welcome screen, editor). */
export { DesktopApp as App } from './desktop/DesktopApp';
