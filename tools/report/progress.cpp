/*
 * Draws progress from a thread of its own: the constructor starts a printer that wakes four times
 * a second, reads the counter that advance() raises and calls print(). The destructor stops and
 * joins that thread before it prints the last state itself, so two threads never run print() at
 * once and last_tenth_ needs no lock of its own.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace cosdf::report {
namespace {

// Minutes are not folded into hours: 3725 seconds gives "62:05".
std::string clock_time(double seconds) {
  const long s = std::lround(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

} // namespace

// A total of 0 becomes 1, which keeps the division in print() defined.
Progress::Progress(std::uint64_t total) : total_(std::max<std::uint64_t>(total, 1)), terminal_(isatty(2)) {
  printer_ = std::thread([this] {
    std::unique_lock guard(lock_);
    while (!stop_signal_.wait_for(guard, std::chrono::milliseconds(250), [this] { return stop_; }))
      print(false);
  });
}

Progress::~Progress() {
  {
    // Setting stop_ under the lock keeps the wake-up from falling between the printer's test of
    // stop_ and its sleep.
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  stop_signal_.notify_one();
  printer_.join();
  print(true);
}

void Progress::print(bool final) {
  const double fraction = std::min(1.0, static_cast<double>(done_.load()) / static_cast<double>(total_));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Assumes a steady rate: 30 s at a quarter done leaves 30 * 0.75 / 0.25 = 90 s.
  const std::string eta = fraction > 0.01 ? clock_time(elapsed * (1 - fraction) / fraction) : "?";
  if (terminal_) {
    constexpr int width = 40;
    const int filled = static_cast<int>(fraction * width);
    std::fprintf(stderr, "\r[%s%s] %3.0f%%  %s elapsed, ETA %s ", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), 100 * fraction, clock_time(elapsed).c_str(),
                 eta.c_str());
    if (final) std::fputc('\n', stderr);
  } else {
    const int tenth = static_cast<int>(fraction * 10);
    if (tenth == last_tenth_) return;
    last_tenth_ = tenth;
    std::fprintf(stderr, "progress: %3d%%, %s elapsed, ETA %s\n", tenth * 10, clock_time(elapsed).c_str(),
                 eta.c_str());
  }
  std::fflush(stderr);
}

} // namespace cosdf::report
