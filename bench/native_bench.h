// What the native benchmarks share: the timing and the test bytes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// The median wall time of `rounds` runs of `work`, in milliseconds.
inline double median_ms(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

/// `size` bytes of a PDF-like mix: mostly small values, some large, as a compressed stream has.
inline std::vector<uint8_t> pdf_like_bytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 1542;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>((x >> 16) & 255);
  }
  return bytes;
}
