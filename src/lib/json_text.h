// A fast reader of JSON text into nlohmann::json, for the command channel's argument records.
// It builds the same value as nlohmann::json::parse, but reads large arrays of small integers
// (the bytes of a PDF or a binary file) several times faster, so a 2 MB write is not held up
// by parsing. Pure and thread safe.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaline {

/// How arrays of bytes are built.
enum class ByteArrays {
  /// As JSON arrays, exactly as nlohmann::json::parse builds them.
  as_arrays,
  /// A non-empty array whose every element is an integer 0..255 (written without fraction or
  /// exponent) becomes a binary value: far cheaper to build and to free. Only for records whose
  /// readers accept binary wherever they take bytes (CallArgs::bytes does).
  as_binary,
};

/// The value of `text`, or nothing when it is not one well-formed JSON value (surrounding white
/// space allowed; strings must be valid UTF-8 and escapes must not leave a lone surrogate).
/// Nesting deeper than 512 levels is refused.
std::optional<nlohmann::json> parse_json_text(std::string_view text, ByteArrays bytes = ByteArrays::as_arrays);

}  // namespace tessaline
