// Latency and throughput of __cosdf and __cosdf_batch beside the peers a
// user would otherwise pick, on the same arguments (uniform on [-pi/4, pi/4],
// as binary64 for ours and binary32 for the peers, which take floats), and
// beside three calibrations: the true bound (the batch's own instructions per
// element in independent chains, so that only the processor's pipes limit
// them), a memory stream for arrays far larger than the caches, and the
// latency of the kernel's own chain of dependent operations.  Where the
// build has a Clang copy of the AVX2 path (bench/CMakeLists.txt), that runs
// beside this build's.  Prints a table of ratios; with --results=FILE also
// writes it, with the machine, as Markdown.
//
// The peers do their own argument reduction, which costs them time that the
// kernel, handed a reduced argument, does not spend.

#include <immintrin.h>

#include <benchmark/benchmark.h>

#include <sleef.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "domain.h"
#include "math_internal.h"

extern "C" __m256 _ZGVdN8v_cosf(__m256); // glibc's libmvec, AVX2
#if defined(COSDF_BENCH_CLANG)
extern "C" void cosdf_clang_batch_avx2(const double* x, float* y, std::size_t n) noexcept;
#endif

namespace {

constexpr std::size_t largest = 4'000'000;

struct Arguments {
  std::vector<float> f;
  std::vector<double> d;
  std::vector<float> out;
  Arguments() : f(largest), d(largest), out(largest) {
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<float> u(static_cast<float>(-cosdf::quarter_pi),
                                            static_cast<float>(cosdf::quarter_pi));
    for (std::size_t i = 0; i < largest; ++i) d[i] = f[i] = u(rng);
  }
};

Arguments& args() {
  static Arguments a;
  return a;
}

constexpr std::size_t loop = 1024; // elements per iteration of the loop benchmarks

bool has_avx2() { return __builtin_cpu_supports("avx2") != 0; }

// Latency: each argument depends on the previous result (x = a[i] + 0 * r).
void BM_cosdf_latency(benchmark::State& state) {
  const double* a = args().d.data();
  float r = 0;
  for (auto _ : state)
    for (std::size_t i = 0; i < loop; ++i) r = __cosdf(a[i] + 0.0 * r);
  benchmark::DoNotOptimize(r);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * loop));
}

// The kernel's critical path with the same dependence: x2, x4, x6, high are
// four dependent multiplications, then the final addition and the rounding
// to binary32 (low and tail run beside it).
void BM_chain_latency(benchmark::State& state) {
  const double* a = args().d.data();
  volatile double k = 0x1.6c087e80f1e27p-10, one = 1.0;
  const double kk = k, c = one;
  float r = 0;
  for (auto _ : state)
    for (std::size_t i = 0; i < loop; ++i) {
      const double x = a[i] + 0.0 * r;
      const double x2 = x * x, x4 = x2 * x2, x6 = x2 * x4, high = x6 * kk;
      r = static_cast<float>(c + high);
    }
  benchmark::DoNotOptimize(r);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * loop));
}

// Throughput of a scalar routine called in a loop: ours on the binary64
// arguments, a peer on the binary32 ones.
template <class T> const T* arguments() {
  if constexpr (std::is_same_v<T, double>)
    return args().d.data();
  else
    return args().f.data();
}

template <class T, float (*Cos)(T)> void BM_scalar_loop(benchmark::State& state) {
  const T* a = arguments<T>();
  float* y = args().out.data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < loop; ++i) y[i] = Cos(a[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * loop));
}

using BatchPath = void (*)(const double*, float*, std::size_t) noexcept;

template <BatchPath Batch> void BM_batch(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    Batch(args().d.data(), args().out.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

__m256 libmvec_cosf(__m256 v) { return _ZGVdN8v_cosf(v); }
__m256 sleef_cosf_u10(__m256 v) { return Sleef_cosf8_u10avx2(v); }
__m256 sleef_cosf_u35(__m256 v) { return Sleef_cosf8_u35avx2(v); }

template <__m256 (*Cos)(__m256)> void BM_vector_cosf(benchmark::State& state) {
  if (!has_avx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  const float* a = args().f.data();
  float* y = args().out.data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < loop; i += 8) _mm256_storeu_ps(y + i, Cos(_mm256_loadu_ps(a + i)));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * loop));
}

// The true bound: exactly the batch's work per four elements on the
// processor's pipes, written as the instructions themselves so that no
// compiler can add or drop one: a load, the seven multiplications and four
// additions in the kernel's own dependences, the conversion to binary32 (on
// x86 two micro-ops, one of them on a multiply pipe) and a store.  Two
// vectors in flight: each statement loads the next pair and squares it
// while it finishes the pair before, and every pair is independent of every
// other, so only the pipes limit it.  Same arrays as the batch at n = 1024
// (the last statement reads the first pair past them).
void BM_true_bound(benchmark::State& state) {
  if (!has_avx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  const __m256d one = _mm256_set1_pd(1), k2 = _mm256_set1_pd(-0.5), k4 = _mm256_set1_pd(0.04),
                k6 = _mm256_set1_pd(-0.0014), k8 = _mm256_set1_pd(2.4e-5);
  const double* x = args().d.data();
  float* y = args().out.data();
  // x2 and x4 of the pair in flight.
  __m256d a2 = _mm256_loadu_pd(x), b2 = _mm256_loadu_pd(x + 4);
  a2 *= a2;
  b2 *= b2;
  __m256d a4 = a2 * a2, b4 = b2 * b2;
  for (auto _ : state)
    for (std::size_t i = 0; i < loop; i += 8)
      // ymm12 and ymm13: the next pair's x, then x2; ymm14 and ymm15: low;
      // ymm10 and ymm11: K4 x4, then tail.
      __asm__ volatile("vmovupd 64(%[x]), %%ymm12\n\t"
                       "vmovupd 96(%[x]), %%ymm13\n\t"
                       "vmulpd %%ymm12, %%ymm12, %%ymm12\n\t"
                       "vmulpd %%ymm13, %%ymm13, %%ymm13\n\t"
                       "vmulpd %[a2], %[k2], %%ymm14\n\t"
                       "vmulpd %[b2], %[k2], %%ymm15\n\t"
                       "vaddpd %%ymm14, %[one], %%ymm14\n\t"
                       "vaddpd %%ymm15, %[one], %%ymm15\n\t"
                       "vmulpd %[a4], %[k4], %%ymm10\n\t"
                       "vmulpd %[b4], %[k4], %%ymm11\n\t"
                       "vaddpd %%ymm10, %%ymm14, %%ymm14\n\t"
                       "vaddpd %%ymm11, %%ymm15, %%ymm15\n\t"
                       "vmulpd %[a2], %[k8], %%ymm10\n\t"
                       "vmulpd %[b2], %[k8], %%ymm11\n\t"
                       "vaddpd %%ymm10, %[k6], %%ymm10\n\t"
                       "vaddpd %%ymm11, %[k6], %%ymm11\n\t"
                       "vmulpd %[a4], %[a2], %[a2]\n\t"
                       "vmulpd %[b4], %[b2], %[b2]\n\t"
                       "vmulpd %%ymm10, %[a2], %[a2]\n\t"
                       "vmulpd %%ymm11, %[b2], %[b2]\n\t"
                       "vaddpd %%ymm14, %[a2], %[a2]\n\t"
                       "vaddpd %%ymm15, %[b2], %[b2]\n\t"
                       "vcvtpd2ps %[a2], %x[a2]\n\t"
                       "vcvtpd2ps %[b2], %x[b2]\n\t"
                       "vmovups %x[a2], (%[y])\n\t"
                       "vmovups %x[b2], 16(%[y])\n\t"
                       "vmulpd %%ymm12, %%ymm12, %[a4]\n\t"
                       "vmulpd %%ymm13, %%ymm13, %[b4]\n\t"
                       "vmovapd %%ymm12, %[a2]\n\t"
                       "vmovapd %%ymm13, %[b2]"
                       : [a2] "+x"(a2), [a4] "+x"(a4), [b2] "+x"(b2), [b4] "+x"(b4)
                       : [x] "r"(x + i), [y] "r"(y + i), [one] "x"(one), [k2] "x"(k2), [k4] "x"(k4),
                         [k6] "x"(k6), [k8] "x"(k8)
                       : "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * loop));
}

// The memory reference for arrays far larger than the caches: the
// conversion alone (8 bytes read, 4 written per element), with
// non-temporal stores, so that the stores fetch nothing, on the batch's
// largest arrays.
void BM_dram_stream(benchmark::State& state) {
  if (!has_avx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  const double* x = args().d.data();
  float* y = args().out.data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < largest; i += 4)
      _mm_stream_ps(y + i, _mm256_cvtpd_ps(_mm256_loadu_pd(x + i)));
    _mm_sfence();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * largest));
}

BENCHMARK(BM_cosdf_latency);
BENCHMARK(BM_chain_latency);
BENCHMARK(BM_scalar_loop<double, __cosdf>)->Name("BM_cosdf_throughput");
BENCHMARK(BM_batch<__cosdf_batch>)
    ->Name("BM_cosdf_batch")
    ->Arg(3)
    ->Arg(16)
    ->Arg(63)
    ->Arg(1024)
    ->Arg(65536)
    ->Arg(4'000'000);
#if defined(COSDF_BENCH_CLANG)
BENCHMARK(BM_batch<cosdf_clang_batch_avx2>)->Name("BM_clang_batch_avx2")->Arg(1024)->Arg(65536);
#endif
BENCHMARK(BM_scalar_loop<float, cosf>)->Name("BM_glibc_cosf");
BENCHMARK(BM_vector_cosf<libmvec_cosf>)->Name("BM_libmvec_cosf_avx2");
BENCHMARK(BM_vector_cosf<sleef_cosf_u10>)->Name("BM_sleef_cosf_u10_avx2");
BENCHMARK(BM_vector_cosf<sleef_cosf_u35>)->Name("BM_sleef_cosf_u35_avx2");
BENCHMARK(BM_true_bound);
BENCHMARK(BM_dram_stream);

// Collects nanoseconds per element (the median where runs are repeated)
// while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end() && it->second.value > 0) ns[run.run_name.str()] = 1e9 / it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string machine() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model = "unknown processor";
  while (std::getline(cpuinfo, line))
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  return model + (has_avx2() ? " with AVX2" : " without AVX2") +
         (__builtin_cpu_supports("avx512f") ? " and AVX-512" : ", no AVX-512");
}

struct Ratio {
  const char* what;
  const char* ours;
  const char* theirs;
  const char* goal; // "" where there is none
  bool ours_over;   // report theirs / ours (a speed-up) unless false
  double target;
};

} // namespace

int main(int argc, char** argv) {
  std::string results;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--results=", 10) == 0)
      results = argv[i] + 10;
    else
      rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
  args(); // fill the arguments before timing
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const Ratio ratios[] = {
      {"batch (n = 1024) against the true bound", "BM_cosdf_batch/1024", "BM_true_bound", ">= 0.95", true,
       0.95},
      {"batch (n = 65536) against the true bound", "BM_cosdf_batch/65536", "BM_true_bound", ">= 0.95", true,
       0.95},
      {"batch (n = 4e6) against the DRAM stream", "BM_cosdf_batch/4000000", "BM_dram_stream", ">= 0.85", true,
       0.85},
      {"Clang's AVX2 path (n = 1024) against this build's batch", "BM_clang_batch_avx2/1024",
       "BM_cosdf_batch/1024", ">= 0.95", true, 0.95},
      {"Clang's AVX2 path (n = 65536) against this build's batch", "BM_clang_batch_avx2/65536",
       "BM_cosdf_batch/65536", ">= 0.95", true, 0.95},
      {"batch (n = 1024) speed-up over libmvec AVX2 cosf", "BM_cosdf_batch/1024", "BM_libmvec_cosf_avx2",
       ">= 1.4", true, 1.4},
      {"batch (n = 1024) speed-up over a loop of __cosdf", "BM_cosdf_batch/1024", "BM_cosdf_throughput",
       ">= 3", true, 3},
      {"__cosdf latency over its own dependent chain", "BM_cosdf_latency", "BM_chain_latency", "<= 1.2",
       false, 1.2},
      {"batch (n = 1024) speed-up over glibc cosf", "BM_cosdf_batch/1024", "BM_glibc_cosf", "", true, 0},
      {"batch (n = 1024) speed-up over SLEEF AVX2 cosf 1.0 ulp", "BM_cosdf_batch/1024",
       "BM_sleef_cosf_u10_avx2", "", true, 0},
      {"batch (n = 1024) speed-up over SLEEF AVX2 cosf 3.5 ulp", "BM_cosdf_batch/1024",
       "BM_sleef_cosf_u35_avx2", "", true, 0},
      {"batch (n = 3) speed-up over a loop of __cosdf", "BM_cosdf_batch/3", "BM_cosdf_throughput", "", true,
       0},
      {"batch (n = 16) speed-up over a loop of __cosdf", "BM_cosdf_batch/16", "BM_cosdf_throughput", "", true,
       0},
      {"batch (n = 63) speed-up over a loop of __cosdf", "BM_cosdf_batch/63", "BM_cosdf_throughput", "", true,
       0},
  };
  std::ostringstream table;
  table << "| ratio | measured | goal | met |\n|---|---|---|---|\n";
  for (const auto& r : ratios) {
    const auto a = collector.ns.find(r.ours), b = collector.ns.find(r.theirs);
    if (a == collector.ns.end() || b == collector.ns.end()) {
      table << "| " << r.what << " | not measured | " << r.goal << " | |\n";
      continue;
    }
    const double value = r.ours_over ? b->second / a->second : a->second / b->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    const char* met = !*r.goal ? "" : (r.ours_over ? value >= r.target : value <= r.target) ? "yes" : "no";
    table << "| " << r.what << " | " << buf << " | " << r.goal << " | " << met << " |\n";
  }
  std::ostringstream times;
  times << "| benchmark | ns per element |\n|---|---|\n";
  for (const auto& [name, ns] : collector.ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", ns);
    times << "| " << name << " | " << buf << " |\n";
  }
  std::printf("\n%s\n%s", table.str().c_str(), times.str().c_str());
  if (!results.empty()) {
    std::ofstream out(results);
    out << "# Benchmark results\n\nMachine: " << machine() << ", " << std::thread::hardware_concurrency()
        << " hardware threads; compiler " << __VERSION__
        << ".  Medians of interleaved repetitions (`make bench`).  Peers do their own argument reduction; "
           "ours"
           " is handed reduced arguments.\n\n"
        << table.str() << "\n"
        << times.str();
  }
  return 0;
}
