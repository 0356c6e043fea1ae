// Children of this process that it waits for on its way out: the web view's helper processes
// finish their own work (the network process writes the page's storage to disk) only once the
// web view lets them go, and must not be cut short by the program ending first.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

namespace tessaline::host::gtk {

/// A set of this process's children, each held by a process handle (a pidfd), so a process id
/// that the system hands out again after a child ended is never taken for that child.
/// Move-only; closes its handles when destroyed. Main thread only.
class ChildProcesses {
 public:
  /// The running children whose program file is named `program` (the last part of its path).
  /// Children whose handle cannot be opened (gone already, or no pidfd on this kernel) are
  /// left out: there is nothing left to wait for, or no way to wait.
  static ChildProcesses named(std::string_view program);

  ChildProcesses() = default;
  ChildProcesses(ChildProcesses&& other) noexcept;
  ChildProcesses& operator=(ChildProcesses&& other) noexcept;
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;
  ~ChildProcesses();

  size_t size() const { return handles_.size(); }

  /// Waits until every child in the set has ended or `limit` has passed, calling `between`
  /// (never null) at least every `step` while waiting, so the caller's event loop keeps
  /// turning. Answers true when all ended in time; an empty set answers true at once.
  bool wait_ended(std::chrono::milliseconds limit, const std::function<void()>& between,
                  std::chrono::milliseconds step = std::chrono::milliseconds(10));

 private:
  std::vector<int> handles_;
};

}  // namespace tessaline::host::gtk
