// Calls into the program's command channel from its page, for the suites that drive the shell's
// facilities directly.

/** Runs `body` (an async function body with `t` the channel and `args` the rest) in the page; answers its result or {error} with the rejection's text. */
export function inPage(app, body, ...args) {
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const t = window.__TESSALINE__;
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ error: String(e) }));`,
    ...args,
  );
}
