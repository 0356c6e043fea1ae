// The packed front end as the web view sees it: a path is looked up in the packed table, its
// bytes are decompressed on first request and kept for the rest of the run. Portable.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_config.h"

namespace tessaline::host {

/// One served file: its decompressed bytes and exact MIME type.
struct ServedAsset {
  std::shared_ptr<const std::vector<unsigned char>> bytes;
  std::string mime_type;
};

/// The MIME type served for `path`, by its extension; "application/octet-stream" for others.
std::string mime_type_for(std::string_view path);

/// Serves the packed entries. Thread safe. The table must outlive the store.
class AssetStore {
 public:
  explicit AssetStore(std::span<const PackedAsset> table);

  /// The file at URL path `path` ("/" means "/index.html"; a query or fragment is ignored).
  /// Nothing for an unknown path or an entry that does not decompress.
  std::optional<ServedAsset> find(std::string_view path);

  std::span<const PackedAsset> table() const { return table_; }

 private:
  std::span<const PackedAsset> table_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>, std::less<>> decoded_;
};

/// Decompresses one Brotli stream; nothing when it is malformed.
std::optional<std::vector<unsigned char>> brotli_decode(const unsigned char* data, size_t size);

}  // namespace tessaline::host
