// The front end the executable carries: the real packed table from the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "asset_store.h"

namespace tessaline::host {
namespace {

TEST(PackedFrontendTest, EveryEntryIsServedWithAKnownType) {
  AssetStore store(packed_frontend());
  ASSERT_FALSE(store.table().empty());
  for (const auto& entry : store.table()) {
    auto asset = store.find(entry.key);
    ASSERT_TRUE(asset) << entry.key;
    EXPECT_FALSE(asset->bytes->empty()) << entry.key;
    EXPECT_NE(asset->mime_type, "application/octet-stream") << entry.key;
  }
}

TEST(PackedFrontendTest, HoldsTheHostPageAndTheTwelveFontFiles) {
  AssetStore store(packed_frontend());
  auto page = store.find("/index.html");
  ASSERT_TRUE(page);
  std::string html(page->bytes->begin(), page->bytes->end());
  EXPECT_NE(html.find("<html lang=\"en\" class=\"dark\">"), std::string::npos);
  EXPECT_NE(html.find("<title>Tessaline</title>"), std::string::npos);
  // The first screen's picture stands in #root, painted with the style sheet written into the
  // page; the start script asks for the entry module: a hashed name under /assets/, packed (its
  // other attributes name the script font it asks for first when files wait to be opened).
  EXPECT_NE(html.find("<div id=\"root\"><div data-first-screen=\"\" inert=\"\""), std::string::npos);
  EXPECT_NE(html.find("<style>@font-face"), std::string::npos);
  EXPECT_EQ(html.find("<link rel=\"stylesheet\""), std::string::npos);
  std::smatch start;
  ASSERT_TRUE(std::regex_search(html, start, std::regex(R"re(<script async src="/start.js" data-entry="(/assets/[^"]+-[\w-]+\.js)"[^>]*></script>)re")));
  EXPECT_TRUE(store.find("/start.js"));
  EXPECT_TRUE(store.find(start[1].str()));

  const char* fonts[] = {"courier-prime-latin-400-normal",     "courier-prime-latin-700-normal",
                         "courier-prime-latin-ext-400-normal", "courier-prime-latin-ext-700-normal",
                         "special-elite-latin-400-normal",     "special-elite-latin-ext-400-normal"};
  for (const char* font : fonts)
    for (const char* ext : {".woff2", ".woff"}) {
      auto count = std::count_if(store.table().begin(), store.table().end(), [&](const PackedAsset& a) {
        std::string key = a.key;
        return key.starts_with(std::string("/assets/") + font + "-") && key.ends_with(ext) &&
               key.find(".woff2") == (std::string(ext) == ".woff2" ? key.size() - 6 : std::string::npos);
      });
      EXPECT_EQ(count, 1) << font << ext;
    }
}

}  // namespace
}  // namespace tessaline::host
