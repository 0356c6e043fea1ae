// The feedback form's native command: where the feedback service is and the program's project
// key there, both settings of the native side (a test run may point them at a local stand-in).
#pragma once

#include <string>

#include "command_table.h"

namespace tessaline {

/// The feedback settings the command answers. Owned by the caller and outliving the table.
struct FeedbackSettings {
  /// The feedback service's origin, without a trailing "/".
  std::string origin;
  std::string project_key;
};

/// Adds, on the main thread:
/// - feedback_settings {} -> {origin, projectKey}
void register_feedback_commands(CommandTable& table, const FeedbackSettings& settings);

}  // namespace tessaline
