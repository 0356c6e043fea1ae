import { render } from 'solid-js/web';
import './editor/styles/index.css';
import { loadRules } from './model/rules/sceneHeadingRules';
import { App } from './App';
import { installApiFetchShim } from './account/desktopAccount';
import { preloadEditorFonts } from './editor/fontPreload';
import { programLaunchFile } from './desktop/launchFile';

/** The longest the page's load waits for the first sheet of a file named at start. */
const firstScreenWaitMs = 1000;

// The rule data, checked against its schema when the front end was built, is read before anything mounts.
loadRules();
// From here on "/api/…" requests, error reports among them, go to the account's server.
installApiFetchShim();
// A file named at start is asked for and read before the first render.
const launch = programLaunchFile();

const root = document.getElementById('root');
if (!root) throw new Error('index.html has no #root element');
render(() => <App />, root);
// Once the first screen is up, the script font is made ready for the first script.
setTimeout(() => void preloadEditorFonts(), 0);
// With files to open, the page's load ends once their first sheet is in it (or it is clear that
// none comes): the web view then draws that sheet as its first frame, instead of an empty window
// whose drawing, slow as the first of all, would hold the sheet's frame back.
if (launch.expected) {
  await new Promise<void>((resolve) => {
    setTimeout(resolve, firstScreenWaitMs);
    void launch.firstScreen.then(resolve);
  });
}
