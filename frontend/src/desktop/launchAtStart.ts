/**
 * The page's first step, imported before anything else: the script named on the command line
 * is taken from the shell and read, and the script's font and the part that draws its first
 * sheet fetched, while the rest of the page's script runs.
 */
import { preloadEditorFonts } from '../editor/fontPreload';
import { programLaunchFile } from './launchFile';
import { LaunchSheetScreen } from './laterScreens';

if (programLaunchFile().expected) {
  void preloadEditorFonts();
  void LaunchSheetScreen.preload();
}
