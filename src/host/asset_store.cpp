/*
 * Serves packed front-end files by URL path. A request is reduced to a table key, looked up in the
 * fixed table, decompressed on first use and then answered from a cache that the mutex guards.
 * Callers share the cached bytes instead of receiving copies.
 */
#include "asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tessaline::host {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kMimeTypes{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain"},
    {".pdf", "application/pdf"},
}};

std::string_view strip_query(std::string_view path) {
  auto cut = path.find_first_of("?#");
  return cut == std::string_view::npos ? path : path.substr(0, cut);
}

}  // namespace

std::string mime_type_for(std::string_view path) {
  path = strip_query(path);
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  // The dot must come after the last slash, or a dotted folder would pass for an extension:
  // "/v1.2/readme" has none and gets the fallback type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(path.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto& [known, type] : kMimeTypes)
      if (known == ext) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<std::vector<unsigned char>> brotli_decode(const unsigned char* data, size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<unsigned char> out;
  std::array<unsigned char, 64 * 1024> chunk;
  size_t available_in = size;
  const uint8_t* next_in = data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass empties the decoder into the 64 KiB chunk, so 150000 bytes arrive as 65536, 65536
  // and 18928. A truncated stream ends the loop by asking for more input, which counts as failure
  // below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = chunk.size();
    uint8_t* next_out = chunk.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
  }
  // Trailing bytes after a complete stream mean the entry is not what the packer wrote.
  bool ok = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
  BrotliDecoderDestroyInstance(state);
  if (!ok) return std::nullopt;
  return out;
}

AssetStore::AssetStore(std::span<const PackedAsset> table) : table_(table) {}

std::optional<ServedAsset> AssetStore::find(std::string_view path) {
  path = strip_query(path);
  std::string key = path.empty() || path == "/" ? std::string("/index.html") : std::string(path);
  auto entry = std::find_if(table_.begin(), table_.end(), [&](const PackedAsset& a) { return key == a.key; });
  if (entry == table_.end()) return std::nullopt;

  // The table search above needs no lock because the table is not changed here. The lock is held
  // while decoding, so simultaneous first requests decode a file once, though other lookups wait
  // meanwhile.
  std::lock_guard lock(mutex_);
  auto cached = decoded_.find(key);
  if (cached == decoded_.end()) {
    auto bytes = brotli_decode(entry->data, entry->size);
    // A failure is not cached, so the next request tries again.
    if (!bytes) return std::nullopt;
    cached = decoded_.emplace(key, std::make_shared<const std::vector<unsigned char>>(std::move(*bytes))).first;
  }
  // The type comes from key, not path, so "/" is served as text/html.
  return ServedAsset{cached->second, mime_type_for(key)};
}

}  // namespace tessaline::host
