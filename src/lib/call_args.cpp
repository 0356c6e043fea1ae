/*
 * Checks a command's arguments one by one and words the refusal for the first that fails. Each
 * typed getter gets its value through the private lookup, which answers null once a refusal is
 * recorded. A command can therefore read several arguments in a row and test the refusal once at
 * the end.
 */
#include "call_args.h"

namespace tessaline {

std::string describe_json_value(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "boolean `" + v.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::string:
      // The replace handler matters here: by default dump throws on invalid UTF-8, and a command
      // must answer with a reply instead.
      return "string " + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary:
      return "sequence";
    default:
      return "map";
  }
}

const nlohmann::json* CallArgs::find(std::string_view key) {
  if (refusal_) return nullptr;
  if (record_.is_object()) {
    // A key that is present with a null value counts as found, so the getter refuses it as a wrong
    // type, not as a missing key.
    auto it = record_.find(key);
    if (it != record_.end()) return &*it;
  }
  refuse(key, "command " + command_ + " missing required key " + std::string(key));
  return nullptr;
}

// Overwrites whatever refusal is there. The first one survives because the lookup stops after it
// and the getters return right after calling this.
void CallArgs::refuse(std::string_view key, const std::string& reason) {
  refusal_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason;
}

std::optional<std::string> CallArgs::text(std::string_view key) {
  const nlohmann::json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    refuse(key, "invalid type: " + describe_json_value(*v) + ", expected a string");
    return std::nullopt;
  }
  return v->get_ref<const std::string&>();
}

std::optional<std::vector<uint8_t>> CallArgs::bytes(std::string_view key) {
  const nlohmann::json* v = find(key);
  if (!v) return std::nullopt;
  // The channel's reader hands a byte array over already checked and packed.
  if (v->is_binary()) return static_cast<const std::vector<uint8_t>&>(v->get_binary());
  if (!v->is_array()) {
    refuse(key, "invalid type: " + describe_json_value(*v) + ", expected a sequence");
    return std::nullopt;
  }
  const auto& items = v->get_ref<const nlohmann::json::array_t&>();
  // Sized up front and filled through a moving pointer. Each element either writes one byte or
  // ends the call, so no unwritten slot is ever returned.
  std::vector<uint8_t> out(items.size());
  uint8_t* dst = out.data();
  for (const auto& item : items) {
    // Unsigned integers are what the page's arrays parse to; check the kind once per element
    // and read the stored value directly.
    if (item.is_number_unsigned()) {
      // The unsigned kind is tested first because is_number_integer is also true for unsigned
      // values; only signed ones reach the next branch.
      uint64_t n = item.get_ref<const nlohmann::json::number_unsigned_t&>();
      if (n <= 255) {
        *dst++ = static_cast<uint8_t>(n);
        continue;
      }
      // For example, [1, 256] stores 1, then stops here with "invalid value: integer `256`,
      // expected u8".
      refuse(key, "invalid value: integer `" + std::to_string(n) + "`, expected u8");
    } else if (item.is_number_integer()) {
      // Signed integers come from values built in C++; the page's non-negative ones parse unsigned.
      int64_t n = item.get_ref<const nlohmann::json::number_integer_t&>();
      if (n >= 0 && n <= 255) {
        *dst++ = static_cast<uint8_t>(n);
        continue;
      }
      refuse(key, "invalid value: integer `" + std::to_string(n) + "`, expected u8");
    } else {
      // Fractional numbers land here even when their value is whole: 1.0 is refused as a floating
      // point.
      refuse(key, "invalid type: " + describe_json_value(item) + ", expected u8");
    }
    // Reached only after a refusal, since accepted elements continue the loop.
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::string>> CallArgs::text_list(std::string_view key) {
  const nlohmann::json* v = find(key);
  if (!v) return std::nullopt;
  if (v->is_binary()) {  // a packed array of small integers: its first element is not a text
    refuse(key, "invalid type: integer `" + std::to_string(v->get_binary().front()) + "`, expected a string");
    return std::nullopt;
  }
  if (!v->is_array()) {
    refuse(key, "invalid type: " + describe_json_value(*v) + ", expected a sequence");
    return std::nullopt;
  }
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    // One element of another kind rejects the whole list. An empty array passes and gives an empty
    // list, which differs from the empty optional of a refusal.
    if (!item.is_string()) {
      refuse(key, "invalid type: " + describe_json_value(item) + ", expected a string");
      return std::nullopt;
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace tessaline
