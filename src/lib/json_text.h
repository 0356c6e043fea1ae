// The command channel's reader of argument records: nlohmann-json's own parser, driven through
// its SAX interface so that a nesting limit holds before anything deeper is built and so that
// byte arrays can be packed while they are read. Builds the same value as nlohmann::json::parse
// otherwise. Pure and thread safe.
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
