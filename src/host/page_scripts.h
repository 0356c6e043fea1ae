// The scripts the native side puts into the page: the document-start script (command channel,
// event dispatch, alert/confirm, link clicks) and the call that delivers one event.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaline::host {

/// The document-start script for this launch, carrying `launch_key` and `app_origin`, and
/// whether files were waiting to be opened when the window was made (`opens_waiting`).
std::string document_start_script(std::string_view launch_key, std::string_view app_origin, bool opens_waiting = false);

/// The style sheet the page gets when files wait at start: the picture of the first screen in
/// the page's markup (marked data-first-screen) is not shown, since the script's first sheet
/// comes in its place, and the welcome screen must not flash before it. It is not laid out
/// either: the page's thread has the sheet to draw meanwhile.
const char* opening_style_sheet();

/// The script that hands `payload` to every page listener of `event`.
std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload);

}  // namespace tessaline::host
