// Telemetry store figures: a put into a full "queue" (which lists, sorts and trims the folder
// every time), a take of a full queue, and the writing of one crash-record text.
// Build and run: cmake --build build --target telemetry_store_bench && build/src/telemetry/telemetry_store_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "crash_record.h"
#include "telemetry_store.h"

using namespace tessaline::telemetry;
using Clock = std::chrono::steady_clock;

static double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int main() {
  char name[] = "/tmp/tessaline-telemetry-bench-XXXXXX";
  const std::string data = ::mkdtemp(name);
  TelemetryStore store([&] { return std::optional<std::string>(data); }, "/nonexistent");
  const std::string report(2000, 'r');
  char id[40];

  for (int i = 0; i < 200; ++i) {
    std::snprintf(id, sizeof id, "%015d-abcdefgh", i);
    store.put("queue", id, report);
  }
  constexpr int kPuts = 500;
  auto start = Clock::now();
  for (int i = 200; i < 200 + kPuts; ++i) {
    std::snprintf(id, sizeof id, "%015d-abcdefgh", i);
    store.put("queue", id, report);
  }
  std::printf("put into a full queue (200 entries of 2000 bytes): %.3f ms per put\n", ms_since(start) / kPuts);

  start = Clock::now();
  const auto taken = store.take("queue");
  std::printf("take of the full queue: %.3f ms for %zu entries\n", ms_since(start), taken.value.size());

  std::vector<StackEntry> stack(40, StackEntry{"tessaline::host::Window::on_draw(int, int) const", "/work/src/host/window.cpp", 120, 0});
  constexpr int kRecords = 2000;
  start = Clock::now();
  size_t bytes = 0;
  for (int i = 0; i < kRecords; ++i)
    bytes += format_crash_record("a message", {"/work/src/a.cpp", 10, 0}, "main", stack, "/work").size();
  std::printf("crash record text of 40 entries: %.4f ms each (%zu bytes)\n", ms_since(start) / kRecords, bytes / kRecords);

  std::filesystem::remove_all(data);
  return 0;
}
