// A worker process for the export benchmark: loads the Fountain-to-PDF tool
// of the afterwriting package once, then, for each "run" message with a
// script text, makes its PDF (standard Courier, US Letter) and answers the
// milliseconds it took, parse included. Started by bench/exportScript.ts.
const path = require('node:path');
const os = require('node:os');

const root = path.dirname(require.resolve('afterwriting/package.json'));
global.window = undefined;
const awrequire = require(path.join(root, 'js/client/awrequire.js'));
awrequire.config({ map: { modernizr: {} }, use_node_require: ['jquery', 'fs', 'd3', 'pdfkit', 'aw-parser', 'protoplast', 'lodash'] });

// The tool's command-line controller is replaced by one that waits for runs.
const ClientController = awrequire('client/client-controller');
// Its own properties are watched; the replacement goes in beside them.
Object.defineProperty(ClientController, 'init', { configurable: true, writable: true, value: function () {
  const controller = this;
  const out = path.join(os.tmpdir(), `aw-bench-${process.pid}.pdf`);
  controller.configLoader.loadFromFile(undefined, [], (config) => {
    controller.settings.fromJSON(config);
    controller.settings.font_family = 'Courier';
    controller.settings.print_profile = 'usletter';
    process.on('message', (text) => {
      const start = performance.now();
      controller.scriptModel.script = text;
      controller.pdfController.getPdf(() => process.send(performance.now() - start), out);
    });
    process.send('ready');
  });
} });
// The tool reads its options from the command line before anything runs.
process.argv.push('--source', 'script.fountain', '--pdf', 'script.pdf');
const ClientConfig = awrequire('client/client-config');
ClientConfig.awrequire = awrequire;
awrequire('bootstrap').init(ClientConfig);
