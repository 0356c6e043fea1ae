// The program's own native commands (files, printing, pending opens, bookmarks), registered
// into the command table that the page's command channel dispatches to.
#pragma once

#include "command_table.h"
#include "env.h"
#include "pending_opens.h"
#include "printing.h"

namespace tessaline {

/// What the native commands need from the running program. Owned by the caller and
/// outliving the table. `env` and `print` are seams for tests; the defaults are the real ones.
struct NativeCommandContext {
  PendingOpens* pending_opens = nullptr;
  Env* env = &Env::posix();
  PrintSetup print;
};

/// Adds read_text_file, read_binary_file, write_text_file, write_binary_file and path_exists (in
/// call order on a worker, so file work never holds the window), print_pdf (worker pool),
/// take_pending_opens, bookmark_paths and restore_bookmarks to `table`.
/// Each takes its arguments in its fixed order and answers refusals with the channel's texts.
void register_native_commands(CommandTable& table, NativeCommandContext& context);

}  // namespace tessaline
