/*
 * Settles the feedback project key once, on first use: a non-empty override from an automation run
 * wins, otherwise the compiled-in key stays for the run.
 */
#include "feedback_settings.h"

#include "launch_mode.h"

#ifndef TESSALINE_FEEDBACK_PROJECT_KEY
#error "TESSALINE_FEEDBACK_PROJECT_KEY is set by the build (CMake cache variable of the same name)"
#endif

namespace tessaline {

const std::string& feedback_project_key() {
  static const std::string key = [] {
    auto given = automation_setting("TESSALINE_FEEDBACK_PROJECT_KEY");
    return given && !given->empty() ? *given : std::string(TESSALINE_FEEDBACK_PROJECT_KEY);
  }();
  return key;
}

}  // namespace tessaline
