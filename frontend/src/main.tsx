// First: the script named on the command line is taken and read while the rest starts.
import './desktop/launchAtStart';
import { render } from 'solid-js/web';
import './editor/styles/index.css';
import { loadRules } from './model/rules/sceneHeadingRules';
import { App } from './App';
import { installApiFetchShim } from './account/desktopAccount';
import { preloadEditorFonts } from './editor/fontPreload';
import { afterNextPaint } from './editor/openTiming';
import { fetchLaterScreens } from './desktop/laterScreens';
import { programScriptWriting } from './desktop/desktopWorkflow';
import { removeFirstScreen } from './desktop/firstScreen';

// The rule data, checked against its schema when the front end was built, is read before anything mounts.
loadRules();
// From here on "/api/…" requests, error reports among them, go to the account's server.
installApiFetchShim();

const root = document.getElementById('root');
if (!root) throw new Error('index.html has no #root element');
// The first screen painted from the page's markup gives way to the real one in the same task.
removeFirstScreen(root);
render(() => <App />, root);
// Once the first screen is painted, the script font, the later screens and the writing of
// script files are made ready for the first script.
afterNextPaint(() => {
  void preloadEditorFonts();
  void fetchLaterScreens();
  void programScriptWriting();
});
