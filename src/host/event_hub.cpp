/*
 * Keeps a set of listener ids for each event name and checks the names and targets that events are
 * sent with. An event has an entry in the map only while its set holds an id: listen creates the
 * entry, and unlisten removes it together with the last id. The two checks are free functions and
 * use none of this state.
 */
#include "event_hub.h"

#include <cctype>

namespace tessaline::host {

std::optional<std::string> invalid_event_name(std::string_view name) {
  if (name.empty()) return std::string("invalid event name: it is empty");
  // The loop takes unsigned char because isalnum is undefined for negative values, which the bytes
  // of UTF-8 letters can be as plain char.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_'))
      return "invalid event name \"" + std::string(name) +
             "\": only letters, digits and the characters - / : _ are allowed";
  return std::nullopt;
}

bool target_reaches(const nlohmann::json& target, std::string_view label) {
  if (target.is_string()) return target.get<std::string>() == label;
  if (!target.is_object()) return false;
  auto kind = target.find("kind");
  if (kind == target.end() || !kind->is_string()) return false;
  if (*kind == "Any") return true;
  auto name = target.find("label");
  if (name == target.end() || !name->is_string()) return false;
  const bool labelled = *kind == "AnyLabel" || *kind == "Window" || *kind == "Webview" || *kind == "WebviewWindow";
  return labelled && name->get<std::string>() == label;
}

uint32_t EventHub::listen(const std::string& event) {
  uint32_t id = next_id_++;
  // After id 4294967295 the counter wraps to 0; skipping to 1 keeps 0 from ever naming a listener.
  if (next_id_ == 0) next_id_ = 1;
  listeners_[event].insert(id);
  return id;
}

bool EventHub::unlisten(const std::string& event, uint32_t id) {
  auto it = listeners_.find(event);
  if (it == listeners_.end() || it->second.erase(id) == 0) return false;
  if (it->second.empty()) listeners_.erase(it);
  return true;
}

bool EventHub::has_listener(std::string_view event) const {
  auto it = listeners_.find(event);
  return it != listeners_.end() && !it->second.empty();
}

}  // namespace tessaline::host
