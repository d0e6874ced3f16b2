// The tools' one way to spread work over threads: tasks numbered from 0
// handed out one at a time, so that a slow task does not hold up the rest,
// with results kept per task or per thread by the caller so that the output
// never depends on the number of threads.
#ifndef COSDF_TOOLS_PARALLEL_FOR_H
#define COSDF_TOOLS_PARALLEL_FOR_H

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <thread>
#include <vector>

#include <mpfr.h>

#if defined(__linux__)
#include <sched.h>
#endif

namespace cosdf::tools {

// The cores this process may run on: fewer than the machine's under
// taskset or a container's CPU set, where one thread a core of the machine
// would only take turns.
inline unsigned available_cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs fn(task, thread) for every task in [0, tasks) on `threads` threads,
// thread in [0, threads).  A set *stop starts no further task.
template <class Fn>
void parallel_for(std::uint64_t tasks, unsigned threads, Fn fn, const std::atomic<bool>* stop = nullptr) {
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // A thread inherits its creator's direction; the work assumes round to
      // nearest and sets any other direction itself.
      std::fesetround(FE_TONEAREST);
      for (std::uint64_t task; !(stop && stop->load()) && (task = next.fetch_add(1)) < tasks;) fn(task, t);
      // MPFR keeps per-thread caches (of pi, for the cosine); they go with
      // the thread.
      mpfr_free_cache();
    });
  for (auto& th : pool) th.join();
}

} // namespace cosdf::tools

#endif
