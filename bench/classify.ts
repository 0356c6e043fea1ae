/**
 * Classifier and recogniser figures in Node.
 *
 *   npx tsx bench/classify.ts
 */
import { classifyFigures } from './classifyFigures';

for (const line of classifyFigures(() => performance.now())) console.log(line);
