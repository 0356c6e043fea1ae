/**
 * Runs the feedback stand-in for a demo: `npx tsx tools/feedbackStandIn/main.ts [--port N]`.
 * Prints its origin, then each feedback, message and recording it receives, until stopped.
 * Start the program with `TESSALINE_FEEDBACK_ORIGIN={origin} build/tessaline --automation`.
 */
import { startFeedbackStandIn } from './feedbackStandIn';

const args = process.argv.slice(2);
const at = args.indexOf('--port');
const standIn = await startFeedbackStandIn({ port: at >= 0 ? Number(args[at + 1]) : 0 });
console.log(`feedback stand-in at ${standIn.origin}`);

let shown = { feedback: 0, changes: 0, recordings: 0 };
setInterval(() => {
  for (const entry of standIn.feedback.slice(shown.feedback)) {
    const { screenshot, ...rest } = entry.record;
    console.log(`${entry.id}: ${JSON.stringify({ ...rest, screenshot: typeof screenshot === 'string' ? `${screenshot.slice(0, 32)}…` : screenshot })}`);
  }
  const changes = standIn.feedback.flatMap((entry) => entry.changes.map((change) => `${entry.id} ${JSON.stringify(change)}`));
  for (const change of changes.slice(shown.changes)) console.log(`changed ${change}`);
  for (const recording of standIn.recordings.slice(shown.recordings)) console.log(`${recording.id}: ${JSON.stringify(recording)}`);
  shown = { feedback: standIn.feedback.length, changes: changes.length, recordings: standIn.recordings.length };
}, 500);

const stop = () => void standIn.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
