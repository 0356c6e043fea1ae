// The filters of the open and save dialogs: a name and the extensions it admits, matched
// without regard to letter case, and the extension a bare save name is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaline::host {

/// One dialog filter. An extension "*" admits every file. Extensions carry no leading ".".
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

/// Reads the `filters` argument: an array of {name, extensions: [text]}; a missing value is no
/// filter. Answers the filters or the error text. A leading "." or "*." of an extension is dropped.
std::variant<std::vector<FileFilter>, std::string> parse_file_filters(const nlohmann::json& value);

/// The extension of the file name at the end of `path`: the text after its last ".", when that
/// "." is not the name's first character; empty otherwise. Letter case kept.
std::string extension_of(std::string_view path);

/// True when `filter` admits the file named `file_name` (case-insensitive, ASCII and UTF-8
/// letters compared by their ASCII lower case only).
bool filter_admits(const FileFilter& filter, std::string_view file_name);

/// `path` as the save dialog answers it: a file name without an extension gets the first real
/// extension of `chosen` (none for a filter that admits everything); any other name is kept.
std::string with_filter_extension(std::string path, const FileFilter* chosen);

}  // namespace tessaline::host
