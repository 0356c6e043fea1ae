// The event facility's bookkeeping: which events the page listens to natively (so the shell
// knows, for example, whether the page will answer a close request), and the checks on event
// names and targets. Delivery itself is the window's dispatch script.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaline::host {

/// The event the shell sends when the user asks to close the window (the close button, or
/// Quit in the menu); payload {}. The page answers by destroying the window or by doing nothing.
inline constexpr const char* kCloseRequestedEvent = "tessaline://close-requested";
/// The event that carries a menu action to the page; payload {id}: the activated entry's id.
inline constexpr const char* kMenuEvent = "tessaline://menu";

/// Empty when `name` is a valid event name (non-empty; letters, digits, "-", "/", ":", "_");
/// otherwise the error text.
std::optional<std::string> invalid_event_name(std::string_view name);

/// True when an `emit_to` target reaches the window labelled `label`: a text label, or
/// {kind, label} with kind "Any" (every window), "AnyLabel", "Window", "Webview" or
/// "WebviewWindow" naming the label.
bool target_reaches(const nlohmann::json& target, std::string_view label);

/// Listener ids by event. Main thread only.
class EventHub {
 public:
  /// Registers one listener of `event`; answers its id (never 0).
  uint32_t listen(const std::string& event);
  /// Drops listener `id` of `event`; answers whether it was registered.
  bool unlisten(const std::string& event, uint32_t id);
  /// True when at least one listener of `event` is registered.
  bool has_listener(std::string_view event) const;
  /// Drops every listener (the page was reloaded).
  void clear() { listeners_.clear(); }

 private:
  uint32_t next_id_ = 1;
  std::map<std::string, std::set<uint32_t>, std::less<>> listeners_;
};

}  // namespace tessaline::host
