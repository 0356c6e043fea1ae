/*
 * Gives both functions empty bodies, so calling them registers and installs nothing.
 */
#include "crash_hook.h"
#include "telemetry_commands.h"

namespace tessaline {

void register_telemetry_commands(CommandTable&) {}
void install_crash_hook() {}

}  // namespace tessaline
