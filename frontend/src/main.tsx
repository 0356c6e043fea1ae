import { render } from 'solid-js/web';
import './editor/styles/index.css';
import { loadRules } from './model/rules/sceneHeadingRules';
import { App } from './App';

// A rule record that does not match its schema stops the front end here, before anything mounts.
loadRules();

const root = document.getElementById('root');
if (!root) throw new Error('index.html has no #root element');
render(() => <App />, root);
