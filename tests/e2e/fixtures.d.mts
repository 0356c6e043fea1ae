// Types of the end-to-end fixtures, for TypeScript callers (the desktop workflow's unit tests).
export declare const fdxScript: string;
export declare const otherProgramSceneLines: readonly string[];
