// Types of the end-to-end X helpers, for TypeScript callers (benchmarks).
export declare const xKeys: string;
export declare function canPressKeys(): boolean;
export declare function displayOf(home: string): string | undefined;
export declare function topWindows(display: string): { count: number; names: string[] };
export declare function pressKeys(display: string, ...combos: string[]): void;
export declare function askToClose(display: string, name: string): void;
export declare function shownWindowCount(display: string): number;
export declare function openMenuBar(display: string, timeoutMs?: number): Promise<number>;
export declare function shownWindowsBecome(display: string, check: (count: number) => boolean, what: string, timeoutMs?: number): Promise<void>;
