// The end-to-end suite's failing start. Kept apart from the crash hook's own sources, whose
// frames the crash record never names as the place of a failure, so that the record names
// this file as a failure of the program's own code would name its own.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "crash_hook.h"
#include "thread_names.h"

namespace tessaline {

void start_requested_test_failure(bool started_for_automation) {
  if (!started_for_automation) return;
  const char* requested = std::getenv(kTestFailureVariable);
  if (requested == nullptr || requested[0] == '\0') return;
  std::thread([name = std::string(requested)] {
    name_current_thread(name);
    throw std::runtime_error("test failure on thread " + name);
  }).detach();
}

}  // namespace tessaline
