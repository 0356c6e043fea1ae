// Types of the end-to-end polling helpers, for TypeScript callers (benchmarks).
export declare function sleep(ms: number): Promise<void>;
export declare function eventually<T>(find: () => T | Promise<T>, what: string | (() => string), timeoutMs?: number, intervalMs?: number): Promise<NonNullable<T>>;
export declare function waitUntil(check: () => unknown, timeoutMs?: number, intervalMs?: number): Promise<void>;
export declare function linesWritten(path: string): string[];
