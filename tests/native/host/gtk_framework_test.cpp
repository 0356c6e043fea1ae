// Building the GTK application where there is no display: the facilities start before the
// display is needed, so a later start can still hand its command line over and end.
#include "gtk_framework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace tessaline::host::gtk {
namespace {

// Builds with the display variables removed and ends the process with a code telling what
// build answered: 10 + exit code when a facility ended the start, 1 for "cannot open the
// display", 2 for anything else. Run in a child so GTK is never initialised in the test runner.
[[noreturn]] void build_without_display(std::optional<int> single_instance_exit) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  GtkFramework framework;
  AppBuilder builder;
  builder.facilities.push_back({"single-instance", [single_instance_exit](const AppConfig&, AppHandle&) {
                                  return FacilityStart{single_instance_exit};
                                }});
  auto outcome = framework.build(builder, AppConfig{});
  if (outcome.exit_now) std::_Exit(10 + *outcome.exit_now);
  if (outcome.error) std::cerr << *outcome.error << std::endl;
  std::_Exit(outcome.error == "cannot open the display" ? 1 : 2);
}

TEST(GtkFrameworkDeathTest, ALaterStartHandsOverWithoutADisplay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The hand-over ends the start with the facility's code, before the display is asked for.
  EXPECT_EXIT(build_without_display(0), testing::ExitedWithCode(10), "");
  // An ordinary start does go on to the display, and fails there: the child had none.
  EXPECT_EXIT(build_without_display(std::nullopt), testing::ExitedWithCode(1), "cannot open the display");
}

}  // namespace
}  // namespace tessaline::host::gtk
