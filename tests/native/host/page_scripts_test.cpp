/*
 * Checks two script builders by searching or comparing the text they return, never by running it.
 * One fills the launch key, the origin and the waiting flag into the start script; the other turns
 * an event name and a JSON payload into a dispatch call.
 */
#include "page_scripts.h"

#include <gtest/gtest.h>

namespace tessaline::host {
namespace {

TEST(PageScriptsTest, TheDocumentStartScriptCarriesThisLaunchsKeyAndOrigin) {
  auto script = document_start_script("abc123", "tessaline://localhost");
  EXPECT_NE(script.find("var launchKey = 'abc123';"), std::string::npos);
  EXPECT_NE(script.find("var appOrigin = 'tessaline://localhost';"), std::string::npos);
  // The flag argument is left out in this call, so its default has to fill the third placeholder
  // as well.
  EXPECT_EQ(script.find("@LAUNCH_KEY@"), std::string::npos);
  EXPECT_EQ(script.find("@APP_ORIGIN@"), std::string::npos);
  EXPECT_EQ(script.find("@OPENS_WAITING@"), std::string::npos);
}

TEST(PageScriptsTest, ThePageIsToldWhetherFilesWaitToBeOpened) {
  EXPECT_NE(document_start_script("k", "tessaline://localhost", true).find("var opensWaiting = true;"),
            std::string::npos);
  EXPECT_NE(document_start_script("k", "tessaline://localhost", false).find("var opensWaiting = false;"),
            std::string::npos);
}

TEST(PageScriptsTest, AValueThatCouldBreakOutOfItsLiteralIsNotInserted) {
  auto script = document_start_script("x'; alert(1); '", "tessaline://localhost");
  EXPECT_NE(script.find("var launchKey = '';"), std::string::npos);
}

TEST(PageScriptsTest, EventPayloadsAreScriptLiterals) {
  EXPECT_EQ(event_dispatch_script("tessaline://open-files", nlohmann::json::array({"/a b/c.fountain", "x\"y"})),
            R"(window.__TESSALINE_DISPATCH__ && window.__TESSALINE_DISPATCH__("tessaline://open-files", ["/a b/c.fountain","x\"y"]);)");
  // Before ES2019 a raw U+2028 ended the line inside a string literal, so the payload must carry
  // it as an escape.
  auto script = event_dispatch_script("e", "line\u2028sep</script>");
  EXPECT_EQ(script.find("\u2028"), std::string::npos);
  EXPECT_NE(script.find("\\u2028"), std::string::npos);
}

}  // namespace
}  // namespace tessaline::host
