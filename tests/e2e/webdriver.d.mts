// Types of the end-to-end WebDriver client, for TypeScript callers (benchmarks).
// Results default to `any`, as the page answers whatever the script returns.
export declare const appBinary: string;
export declare function makeHome(): string;
export declare function homeEnv(home: string): Record<string, string>;
export declare function removeHome(home: string): void;
export declare function stopDisplay(): Promise<void>;
export declare class App {
  execute<T = any>(script: string, ...args: unknown[]): Promise<T>;
  executeAsync<T = any>(script: string, ...args: unknown[]): Promise<T>;
  waitFor<T = any>(script: string, options?: { timeoutMs?: number; intervalMs?: number; what?: string }): Promise<T>;
  title(): Promise<string>;
  windowRect(): Promise<{ x: number; y: number; width: number; height: number }>;
  setWindowRect(rect: Partial<{ x: number; y: number; width: number; height: number }>): Promise<unknown>;
  findElement(css: string): Promise<string>;
  click(element: string): Promise<unknown>;
  sendKeys(element: string, text: string): Promise<unknown>;
  actions(actions: unknown[]): Promise<unknown>;
  screenshot(): Promise<Buffer>;
  close(): Promise<void>;
}
export declare function launchApp(options?: {
  home?: string;
  args?: string[];
  env?: Record<string, string>;
  binary?: string;
  startTimeoutMs?: number;
}): Promise<App>;
export declare const frontEndMounted: string;
export declare function appForSuite(options?: {
  args?: string[];
  env?: Record<string, string>;
  ready?: string | null;
  what?: string;
}): { app: App; home: string };
export declare function appPerTest(): { app: App | undefined; home: string | undefined };
