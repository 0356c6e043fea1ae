/*
 * Answers feedback_settings from the caller's settings, held by reference, so each call reports
 * their values at that moment.
 */
#include "feedback_commands.h"

namespace tessaline {

void register_feedback_commands(CommandTable& table, const FeedbackSettings& settings) {
  table.add("feedback_settings", [&settings](const nlohmann::json&) {
    return CommandReply::ok({{"origin", settings.origin}, {"projectKey", settings.project_key}});
  });
}

}  // namespace tessaline
