// Taking a native command's arguments out of its JSON record, in the order the command names
// them, with the command channel's refusal texts. The first missing or mistyped argument stops
// the call; later ones are not examined and the command's body does not run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaline {

/// Reads one call's arguments. Not thread safe; one per call. The record must outlive it.
class CallArgs {
 public:
  CallArgs(std::string_view command, const nlohmann::json& record) : command_(command), record_(record) {}

  /// A JSON string.
  std::optional<std::string> text(std::string_view key);
  /// A JSON array of integers 0..255, in array order (or the binary value that
  /// parse_json_text makes of one).
  std::optional<std::vector<uint8_t>> bytes(std::string_view key);
  /// A JSON array of JSON strings.
  std::optional<std::vector<std::string>> text_list(std::string_view key);

  /// "invalid args `{key}` for command `{command}`: {reason}" for the first refused argument,
  /// or nothing while every argument read so far was taken.
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  const nlohmann::json* find(std::string_view key);
  void refuse(std::string_view key, const std::string& reason);

  std::string command_;
  const nlohmann::json& record_;
  std::optional<std::string> refusal_;
};

/// How a JSON value is named in a refusal reason: "integer `256`", "string \"a\"", "map".
std::string describe_json_value(const nlohmann::json& value);

}  // namespace tessaline
