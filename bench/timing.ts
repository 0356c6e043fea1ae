// Timing shared by the benchmarks that time a piece of work in this process.

/** The median of `times` runs of `run`, in milliseconds; an answered promise is waited for. */
export async function medianTime(run: () => unknown, times: number): Promise<number> {
  const samples: number[] = [];
  for (let i = 0; i < times; i++) {
    const start = performance.now();
    await run();
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}
