#include "page_scripts.h"

namespace tessaline::host {

// The text of page/page_scripts.js, compiled in by the build.
extern const char* const kPageScriptSource;

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// JSON text is a valid script literal; the two line separators are escaped for older engines.
std::string script_literal(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  replace_all(text, "\u2028", "\\u2028");
  replace_all(text, "\u2029", "\\u2029");
  return text;
}

}  // namespace

std::string document_start_script(std::string_view launch_key, std::string_view app_origin, bool opens_waiting) {
  std::string script = kPageScriptSource;
  // Both values are inserted into single-quoted literals; neither may carry a quote or backslash.
  auto safe = [](std::string_view v) { return v.find_first_of("'\\\n\r") == std::string_view::npos; };
  replace_all(script, "@LAUNCH_KEY@", safe(launch_key) ? launch_key : "");
  replace_all(script, "@APP_ORIGIN@", safe(app_origin) ? app_origin : "");
  replace_all(script, "@OPENS_WAITING@", opens_waiting ? "true" : "false");
  return script;
}

const char* opening_style_sheet() { return "[data-first-screen] { display: none !important; }"; }

std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload) {
  return "window.__TESSALINE_DISPATCH__ && window.__TESSALINE_DISPATCH__(" + script_literal(std::string(event)) + ", " +
         script_literal(payload) + ");";
}

}  // namespace tessaline::host
