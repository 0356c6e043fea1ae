// Taking a command's arguments out of its JSON record, with the command channel's own refusal
// texts. Private to the telemetry commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaline::telemetry {

/// Reads string arguments of one command in order; the first that is missing or not a JSON
/// string sets the refusal text and every later read answers nothing.
class StringArgs {
 public:
  StringArgs(std::string_view command, const nlohmann::json& record) : command_(command), record_(record) {}

  /// The string under `key`, or nothing once any argument has been refused.
  std::optional<std::string> take(std::string_view key) {
    if (refusal_) return std::nullopt;
    const std::string k(key);
    if (!record_.is_object() || !record_.contains(k)) {
      refuse(key, "command " + command_ + " missing required key " + k);
      return std::nullopt;
    }
    const nlohmann::json& value = record_.at(k);
    if (!value.is_string()) {
      refuse(key, "invalid type: " + describe(value) + ", expected a string");
      return std::nullopt;
    }
    return value.get<std::string>();
  }

  /// "invalid args `{key}` for command `{command}`: {reason}" for the first refused argument.
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  void refuse(std::string_view key, const std::string& reason) {
    refusal_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason;
  }
  static std::string describe(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "boolean `" + v.dump() + "`";
    if (v.is_number_integer()) return "integer `" + v.dump() + "`";
    if (v.is_number_float()) return "floating point `" + v.dump() + "`";
    if (v.is_array()) return "sequence";
    return "map";
  }

  std::string command_;
  const nlohmann::json& record_;
  std::optional<std::string> refusal_;
};

}  // namespace tessaline::telemetry
