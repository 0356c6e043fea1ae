/*
 * Tests lookup of Brotli-packed assets, the MIME type chosen for a path, and the decoder beneath.
 * The fixture packs a page and a script at run time, adds an entry that doesn't decode, and builds
 * a store over that table. Lookups return the unpacked bytes with their type, or nothing.
 */
#include "asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaline::host {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  // The encoder reads `size` as the room available and overwrites it with the length written, so
  // the buffer starts at the upper bound and is trimmed afterwards.
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

std::string text_of(const ServedAsset& asset) { return std::string(asset.bytes->begin(), asset.bytes->end()); }

class AssetStoreTest : public ::testing::Test {
 protected:
  const std::vector<unsigned char> page = compress("<!doctype html><title>t</title>");
  const std::vector<unsigned char> script = compress(std::string(200000, 'x') + "export {}");
  const std::vector<unsigned char> broken = {0x1b, 0xff, 0x00, 0x42};
  // Entries hold raw pointers into the vectors above, so those must be declared first: members are
  // built in order and destroyed in reverse.
  const std::vector<PackedAsset> table = {
      {"/assets/app.js", script.data(), script.size()},
      {"/broken.css", broken.data(), broken.size()},
      {"/index.html", page.data(), page.size()},
  };
  AssetStore store{table};
};

TEST_F(AssetStoreTest, ServesDecompressedEntriesWithTheirType) {
  auto index = store.find("/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(text_of(*index), "<!doctype html><title>t</title>");
  EXPECT_EQ(index->mime_type, "text/html");

  auto js = store.find("/assets/app.js?v=1#frag");
  ASSERT_TRUE(js);
  // 200000 times "x" plus the 9 characters of "export {}". The query and fragment are ignored in
  // the lookup.
  EXPECT_EQ(js->bytes->size(), 200009u);
  EXPECT_EQ(js->mime_type, "text/javascript");
}

TEST_F(AssetStoreTest, TheRootIsTheHostPage) {
  for (const char* path : {"/", ""}) {
    auto asset = store.find(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->mime_type, "text/html") << path;
  }
}

TEST_F(AssetStoreTest, UnknownPathsAndBrokenEntriesAreNotFound) {
  // Paths must match exactly, with the leading slash and the same case, and ".." is not resolved.
  // "/broken.css" is in the table but counts as not found because its bytes don't decode.
  for (const char* path : {"/missing.js", "/assets/", "index.html", "/INDEX.HTML", "/assets/app.js/", "/../index.html",
                           "/broken.css"})
    EXPECT_FALSE(store.find(path)) << path;
}

TEST_F(AssetStoreTest, DecodesAnEntryOnceAndKeepsIt) {
  auto first = store.find("/assets/app.js");
  auto second = store.find("/assets/app.js");
  ASSERT_TRUE(first && second);
  // Equal pointers show that both answers share one buffer; equal contents would also pass if the
  // entry were decoded twice.
  EXPECT_EQ(first->bytes.get(), second->bytes.get());
}

TEST(MimeTypeTest, ExactTypesByExtension) {
  // The extension is matched without regard to case and taken from the last path segment, before
  // any query: "/dir.d/file" has none, and "/a.js?x=1.css" is still a script.
  const std::pair<const char*, const char*> cases[] = {
      {"/a.js", "text/javascript"},        {"/a.mjs", "text/javascript"},   {"/a.css", "text/css"},
      {"/f.woff2", "font/woff2"},          {"/f.woff", "font/woff"},        {"/index.html", "text/html"},
      {"/d.json", "application/json"},     {"/i.svg", "image/svg+xml"},     {"/W.WOFF2", "font/woff2"},
      {"/x.wasm", "application/wasm"},     {"/noext", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"}, {"/a.js?x=1.css", "text/javascript"},
  };
  for (auto [path, type] : cases) EXPECT_EQ(mime_type_for(path), type) << path;
}

TEST(BrotliDecodeTest, RejectsTrailingBytesAndTruncation) {
  auto packed = compress("hello hello hello");
  // Drops the last byte, so the stream ends early.
  const std::vector<unsigned char> truncated(packed.begin(), packed.end() - 1);
  auto trailing = packed;
  // One byte too many is refused as well, so a packed size must match its stream exactly.
  trailing.push_back(0);
  EXPECT_TRUE(brotli_decode(packed.data(), packed.size()));
  EXPECT_FALSE(brotli_decode(truncated.data(), truncated.size()));
  EXPECT_FALSE(brotli_decode(trailing.data(), trailing.size()));
}

}  // namespace
}  // namespace tessaline::host
