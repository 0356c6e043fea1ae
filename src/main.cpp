// The executable's entry: assembles Tessaline from its parts and hands the main thread to the
// event loop for the rest of the process's life.
#include <cstdlib>
#include <string>
#include <vector>

#include "access_policy.h"
#include "account_commands.h"
#include "crash_hook.h"
#include "feedback_commands.h"
#include "feedback_settings.h"
#include "gtk_framework.h"
#include "launch_mode.h"
#include "native_commands.h"
#include "run.h"
#include "single_instance_facility.h"
#include "telemetry_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  tessaline::host::gtk::GtkFramework framework;
  tessaline::NativeCommandContext command_context;
  // A default AppConfig supplies the identifier here, because the configuration for the run is
  // built only when build_config is called.
  tessaline::AccountTokenStore account_tokens(tessaline::make_secret_service_keyring(tessaline::AppConfig{}.identifier));
  tessaline::AccountCommandContext account_context{&account_tokens, tessaline::policy::service_origin(),
                                                   tessaline::policy::staging_origin(),
                                                   tessaline::started_for_automation()};
  const tessaline::FeedbackSettings feedback_settings{tessaline::policy::feedback_origin(),
                                                      tessaline::feedback_project_key()};

  tessaline::StartupDeps deps;
  deps.argv = args;
  deps.framework = &framework;
  deps.build_config = [] {
    tessaline::AppConfig config = tessaline::build_app_config();
    config.frontend = tessaline::packed_frontend();
    return config;
  };
  deps.setup = [] {
    // The set-up step runs after the window exists, so the hook records no failure before that.
    // Success is answered even when the hook could not be installed.
    tessaline::install_crash_hook();
    return tessaline::StepResult{};
  };
  deps.facility = [&args, &command_context](const std::string& name) {
    // Any other name gets an empty facility, with no name and no init.
    if (name != "single-instance") return tessaline::Facility{};
    // The pointer is read when the facility's init asks for it, not here, so it is whatever
    // register_commands has stored by then.
    return tessaline::single_instance_facility({args, [&command_context] { return command_context.pending_opens; }});
  };
  deps.register_commands = [&command_context, &account_context, &feedback_settings](tessaline::CommandTable& table,
                                                                                    tessaline::PendingOpens& pending) {
    command_context.pending_opens = &pending;
    tessaline::register_native_commands(table, command_context);
    tessaline::register_telemetry_commands(table);
    tessaline::register_account_commands(table, account_context);
    tessaline::register_feedback_commands(table, feedback_settings);
  };
  // std::exit does not unwind main, so the framework, the token store and the contexts are never
  // destroyed, while static destructors and atexit handlers still run. The callbacks above hold
  // references to these locals, which therefore stay valid to the end.
  std::exit(tessaline::run(std::move(deps)));
}
