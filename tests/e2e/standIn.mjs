// The local stand-in of the maker's service for one test file, and when asked the private Secret
// Service; both stopped, with the display, after the file's tests.
import { after } from 'node:test';
import { register } from 'tsx/esm/api';
import { startSecretService } from './secretService.mjs';
import { stopDisplay } from './webdriver.mjs';

register();
const { startStandIn } = await import('../../tools/serviceStandIn/standInService.ts');

/** Starts the stand-in (and the Secret Service with `secretService`); call once at the top of the file. Answers { standIn, secrets }. */
export async function standInForFile({ secretService = false } = {}) {
  const standIn = await startStandIn();
  let secrets;
  after(async () => {
    await standIn.close();
    secrets?.stop();
    await stopDisplay();
  });
  if (secretService) secrets = await startSecretService();
  return { standIn, secrets };
}
