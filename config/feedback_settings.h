// The feedback form's settings: the program's project key at the feedback service. The key is a
// build setting (TESSALINE_FEEDBACK_PROJECT_KEY in CMake), not a constant of the code; a test run
// may replace it. The service's origin is part of the access policy (feedback_origin()).
#pragma once

#include <string>

namespace tessaline {

/// The project key the build was configured with, or, only when started with --automation,
/// TESSALINE_FEEDBACK_PROJECT_KEY when it is set and not empty. Read once; thread safe.
const std::string& feedback_project_key();

}  // namespace tessaline
