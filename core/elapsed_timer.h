// Wall-clock milliseconds of one method run, from a monotonic clock: the
// host's other threads and clock adjustments do not enter the figure.
#pragma once

#include <chrono>

class ElapsedTimer {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); running_ = true; }
  void Stop() {
    if (running_) elapsed_ = std::chrono::steady_clock::now() - start_;
    running_ = false;
  }
  // 0 when the timer never ran.
  double Milliseconds() const {
    return std::chrono::duration<double, std::milli>(elapsed_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::duration elapsed_{0};
  bool running_ = false;
};
