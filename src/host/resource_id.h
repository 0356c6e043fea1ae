// Resource ids as the page sends them back: whole numbers that fit 32 bits, whichever way the
// JSON reader stored them (signed or unsigned).
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace tessaline::host {

/// The id in `value`, or nothing when it is not a whole number from 0 to 2^32 - 1.
inline std::optional<uint32_t> resource_id(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<uint64_t>();
    if (n <= UINT32_MAX) return static_cast<uint32_t>(n);
  } else if (value.is_number_integer()) {
    auto n = value.get<int64_t>();
    if (n >= 0 && n <= INT64_C(4294967295)) return static_cast<uint32_t>(n);
  }
  return std::nullopt;
}

/// The id under `key` of the argument record `args` (0, which names nothing, when absent or malformed).
inline uint32_t resource_id_arg(const nlohmann::json& args, const char* key = "rid") {
  auto it = args.find(key);
  return it == args.end() ? 0 : resource_id(*it).value_or(0);
}

}  // namespace tessaline::host
