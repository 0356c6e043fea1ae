/**
 * Runs the stand-in service for a demo: `npx tsx tools/serviceStandIn/main.ts [--port N]
 * [--seed EMAIL]`. Prints its origin, then each mailed sign-in code, until stopped (Ctrl+C).
 * Start the program with `TESSALINE_SERVICE_ORIGIN={origin} build/tessaline --automation`.
 */
import { startStandIn } from './standInService';

const args = process.argv.slice(2);
const option = (name: string) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : undefined;
};

const standIn = await startStandIn({
  port: Number(option('--port') ?? 0),
  onMail: (mail) => console.log(`mail to ${mail.to}: sign-in code ${mail.code}`),
});
const seed = option('--seed');
if (seed) {
  const account = standIn.accounts.account(seed);
  standIn.scripts.addScript(account, 'Title: A Demo Script\n\nINT. KITCHEN - NIGHT\n\nThe kettle sings.\n');
}
console.log(`stand-in service at ${standIn.origin}`);
const stop = () => void standIn.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
