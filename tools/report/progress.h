// Progress on stderr: a bar with an ETA on a terminal, a plain line every
// tenth of the work otherwise (logs, CI).
#ifndef COSDF_REPORT_PROGRESS_H
#define COSDF_REPORT_PROGRESS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace cosdf::report {

class Progress {
public:
  explicit Progress(std::uint64_t total);
  ~Progress(); // prints the final state and stops the printer
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void advance(std::uint64_t units) { done_.fetch_add(units, std::memory_order_relaxed); }

private:
  void print(bool final);

  std::uint64_t total_;
  std::atomic<std::uint64_t> done_{0};
  bool terminal_;
  int last_tenth_ = -1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex lock_;
  std::condition_variable stop_signal_;
  bool stop_ = false;
  std::thread printer_;
};

} // namespace cosdf::report

#endif
