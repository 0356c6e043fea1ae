// File commands through the whole command channel of the real window: the page writes a 2 MB
// PDF with write_binary_file and reads it back with read_binary_file, and writes a 250 KB
// script with write_text_file; medians of several rounds, timed in the page. Runs under Xvfb
// (started by the WebDriver client when no display is set) with build/tessaline.
//   npx tsx bench/fileCommands.ts [ROUNDS]
// The native half alone: the CMake target file_commands_bench.
import { launchApp, makeHome, removeHome, stopDisplay, frontEndMounted } from '../tests/e2e/webdriver.mjs';

const rounds = Number(process.argv[2] ?? 9);

const home = makeHome();
const app = await launchApp({ home });
try {
  await app.waitFor(frontEndMounted, { what: 'the front end' });
  const figures = await app.executeAsync(
    `const [folder, rounds] = arguments;
     const done = arguments[arguments.length - 1];
     const t = window.__TESSALINE__;
     const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
     const pdf = new Array(2 * 1024 * 1024);
     let x = 1542;
     for (let i = 0; i < pdf.length; i++) { x = (x * 1103515245 + 12345) >>> 0; pdf[i] = (x >>> 16) & 255; }
     let script = '';
     while (script.length < 250 * 1024) script += 'INT. KITCHEN - NIGHT\\n\\nAnn pours two cups.\\n\\nANN\\nYou\\'re late.\\n\\n';
     (async () => {
       const write = [], typed = [], read = [], text = [], stringify = [], carry = [];
       const pdfBytes = Uint8Array.from(pdf);
       const padding = JSON.stringify(pdf);
       for (let r = 0; r < rounds; r++) {
         let s = performance.now();
         await t.invoke('write_binary_file', { path: folder + '/Pilot.pdf', bytes: pdf });
         write.push(performance.now() - s);
         s = performance.now();
         await t.invoke('write_binary_file', { path: folder + '/Pilot.pdf', bytes: pdfBytes });
         typed.push(performance.now() - s);
         s = performance.now();
         const back = await t.invoke('read_binary_file', { path: folder + '/Pilot.pdf' });
         read.push(performance.now() - s);
         if (back.byteLength !== pdf.length) throw new Error('read back ' + back.byteLength + ' bytes');
         s = performance.now();
         await t.invoke('write_text_file', { path: folder + '/Pilot.fountain', contents: script });
         text.push(performance.now() - s);
         // What a 2 MB write would cost as JSON: the page's own JSON.stringify of the array,
         // and the channel's transport of that much text to a command that ignores it.
         s = performance.now();
         JSON.stringify({ path: folder + '/Pilot.pdf', bytes: pdf });
         stringify.push(performance.now() - s);
         s = performance.now();
         await t.invoke('path_exists', { path: folder + '/Pilot.pdf', unused: padding });
         carry.push(performance.now() - s);
       }
       return { write: median(write), typed: median(typed), read: median(read), text: median(text), stringify: median(stringify), carry: median(carry) };
     })().then(done, (e) => done({ error: String(e) }));`,
    home,
    rounds,
  );
  if (figures.error) throw new Error(figures.error);
  console.log(`through the command channel, medians of ${rounds} rounds:`);
  console.log(`  write_binary_file 2 MB PDF   ${figures.write.toFixed(1)} ms`);
  console.log(`  the same from a Uint8Array  ${figures.typed.toFixed(1)} ms`);
  console.log(`  read_binary_file 2 MB PDF    ${figures.read.toFixed(1)} ms`);
  console.log(`  write_text_file 250 KB       ${figures.text.toFixed(1)} ms`);
  console.log('the 2 MB write as JSON would cost (byte arrays travel as base64 instead):');
  console.log(`  the page's JSON.stringify    ${figures.stringify.toFixed(1)} ms`);
  console.log(`  carrying that much text to path_exists and back   ${figures.carry.toFixed(1)} ms`);
} finally {
  await app.close();
  removeHome(home);
  await stopDisplay();
}
