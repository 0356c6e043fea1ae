// The calling thread's stack, captured and named through libbacktrace (debug information of
// every loaded module, symbol tables where there is none) with demangled C++ names.
//
// Thread safe; usable from a signal handler as far as libbacktrace allows (it maps memory
// instead of calling malloc). Demangling does call malloc: a failure inside the allocator can
// therefore stall the capture, which the crash hook guards with a watchdog.
#pragma once

#include <cstddef>
#include <string_view>

#include "crash_record.h"

namespace tessaline::telemetry {

/// Creates the process-wide capture state if it does not exist yet. No file input or output:
/// debug information is read at the first capture.
void prepare_stack_capture();

/// Writes the calling thread's stack as numbered entries, innermost (this capture) first, one
/// per function including inlined ones; answers how many entries were written (0 when not a
/// single frame could be walked, and then nothing was written).
size_t write_current_stack(RecordSink& sink, std::string_view cwd);

/// The place a failure was raised: walking outward from the capture, outside the crash hook's
/// own sources, the first function whose source lies below the folder the program was built
/// from; else the first with an absolute path (a library's, a standard header's); else the
/// first with a relative path (the C library's). The file is copied into `file_buffer`; an
/// empty file means none was found.
SourcePlace find_failure_place(char* file_buffer, size_t buffer_size);

}  // namespace tessaline::telemetry
