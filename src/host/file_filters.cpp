/*
 * Turns the dialogs' filter argument into FileFilter values, tests file names against them and
 * completes a bare save name. parse_file_filters stores extensions without their leading dot, and
 * the other functions put one dot back when they compare or append, so both sides must keep to
 * that form. Names are cut to the part after the last slash before they are judged, so a dot in a
 * folder name is not taken for the start of an extension.
 */
#include "file_filters.h"

#include <cctype>

namespace tessaline::host {

namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view file_name_of(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::variant<std::vector<FileFilter>, std::string> parse_file_filters(const nlohmann::json& value) {
  std::vector<FileFilter> filters;
  if (value.is_null()) return filters;
  if (!value.is_array()) return std::string("invalid args `filters`: expected an array of {name, extensions}");
  for (const auto& entry : value) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("extensions") ||
        !entry["extensions"].is_array())
      return std::string("invalid args `filters`: each filter needs a text `name` and an array `extensions`");
    FileFilter filter{entry["name"].get<std::string>(), {}};
    for (const auto& ext : entry["extensions"]) {
      if (!ext.is_string()) return std::string("invalid args `filters`: extensions must be texts");
      std::string text = ext.get<std::string>();
      // The longer prefix is tested first: "*.png" loses two characters and ".png" one, while a
      // lone "*" stays as the wildcard filter_admits looks for. A bare "*." or "." becomes empty
      // and is refused below.
      if (text.starts_with("*.")) text.erase(0, 2);
      else if (text.starts_with(".")) text.erase(0, 1);
      if (text.empty() || text.find('/') != std::string::npos)
        return "invalid args `filters`: bad extension \"" + ext.get<std::string>() + "\"";
      filter.extensions.push_back(std::move(text));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

std::string extension_of(std::string_view path) {
  std::string_view name = file_name_of(path);
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot + 1));
}

bool filter_admits(const FileFilter& filter, std::string_view file_name) {
  const std::string name = ascii_lower(file_name_of(file_name));
  for (const auto& ext : filter.extensions) {
    if (ext == "*") return true;
    const std::string want = "." + ascii_lower(ext);
    // A multi-part extension ("tar.gz") matches the end of the name; the name must hold more
    // than the extension itself.
    if (name.size() > want.size() && name.ends_with(want)) return true;
  }
  return false;
}

std::string with_filter_extension(std::string path, const FileFilter* chosen) {
  // Any extension counts, not just one the filter admits: "report.v2" is returned as it is.
  if (!chosen || !extension_of(path).empty() || file_name_of(path).empty()) return path;
  for (const auto& ext : chosen->extensions) {
    // Only a literal extension can be appended, so one with a "*" in it is passed over for the
    // next.
    if (ext == "*" || ext.find('*') != std::string::npos) continue;
    return path + "." + ext;
  }
  return path;
}

}  // namespace tessaline::host
