/*
 * Checks that accelerator texts are parsed and rendered in GTK's notation, and that unusable ones
 * give an error text instead. The parser answers a variant holding either the accelerator or the
 * error.
 */
#include "accelerator.h"

#include <gtest/gtest.h>

namespace tessaline::host {
namespace {

TEST(Accelerator, ReadsThePageFormIntoTheGtkForm) {
  struct Case {
    const char* text;
    const char* gtk;
  };
  // A doubled plus, as in "CmdOrCtrl++", means the plus key itself; modifier names match in lower
  // case too.
  const Case cases[] = {
      {"CmdOrCtrl+N", "<Control>n"},
      {"CmdOrCtrl+Shift+S", "<Control><Shift>s"},
      {"commandorcontrol+p", "<Control>p"},
      {"Ctrl+Alt+Delete", "<Control><Alt>Delete"},
      {"Shift+F10", "<Shift>F10"},
      {"Super+PageDown", "<Super>Page_Down"},
      {"CmdOrCtrl+,", "<Control>comma"},
      {"CmdOrCtrl++", "<Control>plus"},
      {"CmdOrCtrl+Plus", "<Control>plus"},
      {"Alt+KeyQ", "<Alt>q"},
      {"Escape", "Escape"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    // The message is evaluated only on failure, when the variant does hold the error string.
    ASSERT_TRUE(std::holds_alternative<Accelerator>(parsed)) << c.text << ": " << std::get<std::string>(parsed);
    EXPECT_EQ(gtk_accelerator_name(std::get<Accelerator>(parsed)), c.gtk) << c.text;
  }
}

TEST(Accelerator, RefusesWhatNamesNoSingleKey) {
  for (const char* text : {"", "CmdOrCtrl+", "CmdOrCtrl+Shift", "Ctrl+N+M", "Hyper+N", "CmdOrCtrl+F25", "Ctrl++N", "N+Ctrl"}) {
    auto parsed = parse_accelerator(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    // The quotes make this check meaningful for the empty text too, which must appear as "".
    EXPECT_NE(std::get<std::string>(parsed).find(std::string("\"") + text + "\""), std::string::npos)
        << "the error names the accelerator: " << std::get<std::string>(parsed);
  }
}

}  // namespace
}  // namespace tessaline::host
