// Latency and throughput of __cosdf and __cosdf_batch beside the peers a
// user would otherwise pick, on the same arguments (uniform on [-pi/4, pi/4],
// as binary64 for ours and binary32 for the peers, which take floats), and
// beside three calibrations: the true bound (the batch's own instructions per
// element in independent chains, so that only the processor's pipes limit
// them), a memory stream for arrays far larger than the caches, and the
// latency of the kernel's own chain of dependent operations.  Where the
// build has a Clang copy of the AVX2 path (bench/CMakeLists.txt), that runs
// beside this build's.  Each ratio is timed as a pair, the two pieces of
// work in turn within every repetition (BM_paired).  Prints the table of
// ratios and of times per element; with --results=FILE also writes them,
// with the machine, as Markdown.
//
// The peers do their own argument reduction, which costs them time that the
// kernel, handed a reduced argument, does not spend.

#include <immintrin.h>

#include <benchmark/benchmark.h>

#include <sleef.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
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

constexpr std::size_t loop = 1024; // elements per pass of the loop benchmarks

bool has_avx2() { return __builtin_cpu_supports("avx2") != 0; }

// Every benchmark is a pass over the arguments, run some number of times;
// "elements" is how many one pass does.
struct Work {
  void (*run)(std::size_t passes);
  std::size_t elements;
  bool needs_avx2;
};

// Latency: each argument depends on the previous result (x = a[i] + 0 * r).
void cosdf_latency(std::size_t passes) {
  const double* a = args().d.data();
  float r = 0;
  for (std::size_t pass = 0; pass < passes; ++pass)
    for (std::size_t i = 0; i < loop; ++i) r = __cosdf(a[i] + 0.0 * r);
  benchmark::DoNotOptimize(r);
}

// The kernel's critical path with the same dependence: x2, x4, x6, high are
// four dependent multiplications, then the final addition and the rounding
// to binary32 (low and tail run beside it).
void chain_latency(std::size_t passes) {
  const double* a = args().d.data();
  volatile double k = 0x1.6c087e80f1e27p-10, one = 1.0;
  const double kk = k, c = one;
  float r = 0;
  for (std::size_t pass = 0; pass < passes; ++pass)
    for (std::size_t i = 0; i < loop; ++i) {
      const double x = a[i] + 0.0 * r;
      const double x2 = x * x, x4 = x2 * x2, x6 = x2 * x4, high = x6 * kk;
      r = static_cast<float>(c + high);
    }
  benchmark::DoNotOptimize(r);
}

// Throughput of a scalar routine called in a loop: ours on the binary64
// arguments, a peer on the binary32 ones.
template <class T> const T* arguments() {
  if constexpr (std::is_same_v<T, double>)
    return args().d.data();
  else
    return args().f.data();
}

template <class T, float (*Cos)(T)> void scalar_loop(std::size_t passes) {
  const T* a = arguments<T>();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < loop; ++i) y[i] = Cos(a[i]);
    benchmark::ClobberMemory();
  }
}

using BatchPath = void (*)(const double*, float*, std::size_t) noexcept;

template <BatchPath Batch, std::size_t N> void batch(std::size_t passes) {
  for (std::size_t pass = 0; pass < passes; ++pass) {
    Batch(args().d.data(), args().out.data(), N);
    benchmark::ClobberMemory();
  }
}

__m256 libmvec_cosf(__m256 v) { return _ZGVdN8v_cosf(v); }
__m256 sleef_cosf_u10(__m256 v) { return Sleef_cosf8_u10avx2(v); }
__m256 sleef_cosf_u35(__m256 v) { return Sleef_cosf8_u35avx2(v); }

template <__m256 (*Cos)(__m256)> void vector_cosf(std::size_t passes) {
  const float* a = args().f.data();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < loop; i += 8) _mm256_storeu_ps(y + i, Cos(_mm256_loadu_ps(a + i)));
    benchmark::ClobberMemory();
  }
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
void true_bound(std::size_t passes) {
  const __m256d one = _mm256_set1_pd(1), k2 = _mm256_set1_pd(-0.5), k4 = _mm256_set1_pd(0.04),
                k6 = _mm256_set1_pd(-0.0014), k8 = _mm256_set1_pd(2.4e-5);
  const double* x = args().d.data();
  float* y = args().out.data();
  // x2 and x4 of the pair in flight.
  __m256d a2 = _mm256_loadu_pd(x), b2 = _mm256_loadu_pd(x + 4);
  a2 *= a2;
  b2 *= b2;
  __m256d a4 = a2 * a2, b4 = b2 * b2;
  for (std::size_t pass = 0; pass < passes; ++pass)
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
}

// The memory reference for arrays far larger than the caches: the
// conversion alone (8 bytes read, 4 written per element), with
// non-temporal stores, so that the stores fetch nothing, on the batch's
// largest arrays.
void dram_stream(std::size_t passes) {
  const double* x = args().d.data();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < largest; i += 4)
      _mm_stream_ps(y + i, _mm256_cvtpd_ps(_mm256_loadu_pd(x + i)));
    _mm_sfence();
    benchmark::ClobberMemory();
  }
}

// Every piece of work by its benchmark's name, for the table of times.
const std::pair<const char*, Work> works[] = {
    {"cosdf_latency", {cosdf_latency, loop, false}},
    {"chain_latency", {chain_latency, loop, false}},
    {"cosdf_throughput", {scalar_loop<double, __cosdf>, loop, false}},
    {"cosdf_batch/3", {batch<__cosdf_batch, 3>, 3, false}},
    {"cosdf_batch/16", {batch<__cosdf_batch, 16>, 16, false}},
    {"cosdf_batch/63", {batch<__cosdf_batch, 63>, 63, false}},
    {"cosdf_batch/1024", {batch<__cosdf_batch, 1024>, 1024, false}},
    {"cosdf_batch/65536", {batch<__cosdf_batch, 65536>, 65536, false}},
    {"cosdf_batch/4000000", {batch<__cosdf_batch, largest>, largest, false}},
#if defined(COSDF_BENCH_CLANG)
    {"clang_batch_avx2/1024", {batch<cosdf_clang_batch_avx2, 1024>, 1024, true}},
    {"clang_batch_avx2/65536", {batch<cosdf_clang_batch_avx2, 65536>, 65536, true}},
#endif
    {"glibc_cosf", {scalar_loop<float, cosf>, loop, false}},
    {"libmvec_cosf_avx2", {vector_cosf<libmvec_cosf>, loop, true}},
    {"sleef_cosf_u10_avx2", {vector_cosf<sleef_cosf_u10>, loop, true}},
    {"sleef_cosf_u35_avx2", {vector_cosf<sleef_cosf_u35>, loop, true}},
    {"true_bound", {true_bound, loop, true}},
    {"dram_stream", {dram_stream, largest, true}},
};

const Work& work(const std::string& name) {
  for (const auto& [n, w] : works)
    if (name == n) return w;
  std::fprintf(stderr, "no benchmark %s\n", name.c_str());
  std::exit(2);
}

void BM_work(benchmark::State& state, Work w) {
  if (w.needs_avx2 && !has_avx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  for (auto _ : state) w.run(1);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.elements));
}

// A ratio between two pieces of work, measured within each repetition: the
// two run in turn, in slices of at least 32768 elements each (tens of
// microseconds, so that the clock's overhead is lost in them), and the
// repetition reports the ratio of their times per element.  A change of the
// processor's clock or of a neighbour's load moves both alike and cancels,
// which a ratio of two separately timed medians does not on a shared
// machine.  Reports "ratio": the reference's time per element over ours, so
// that above 1 means faster than the reference.
constexpr std::size_t slice = 32768;

void BM_paired(benchmark::State& state, Work ours, Work reference) {
  if ((ours.needs_avx2 || reference.needs_avx2) && !has_avx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  using Clock = std::chrono::steady_clock;
  const std::size_t ours_passes = std::max<std::size_t>(1, slice / ours.elements),
                    reference_passes = std::max<std::size_t>(1, slice / reference.elements);
  Clock::duration ours_time{}, reference_time{};
  for (auto _ : state) {
    const auto start = Clock::now();
    ours.run(ours_passes);
    const auto middle = Clock::now();
    reference.run(reference_passes);
    ours_time += middle - start;
    reference_time += Clock::now() - middle;
  }
  const auto per_element = [](Clock::duration t, std::size_t elements) {
    return std::chrono::duration<double>(t).count() / static_cast<double>(elements);
  };
  state.counters["ratio"] = per_element(reference_time, reference_passes * reference.elements) /
                            per_element(ours_time, ours_passes * ours.elements);
}

// Collects nanoseconds per element and the paired ratios (the medians where
// runs are repeated) while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns, ratio;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end() && it->second.value > 0) ns[run.run_name.str()] = 1e9 / it->second.value;
      if (const auto r = run.counters.find("ratio"); r != run.counters.end())
        ratio[run.run_name.str()] = r->second;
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

// One row of the table of ratios: ours against the reference, timed in
// turn (BM_paired).
struct Ratio {
  const char* what;
  const char* ours;
  const char* reference;
  const char* goal; // "" where there is none
  bool speed_up;    // reports the reference's time over ours unless false
  double target;
};

const Ratio ratios[] = {
    {"batch (n = 1024) against the true bound", "cosdf_batch/1024", "true_bound", ">= 0.95", true, 0.95},
    {"batch (n = 65536) against the true bound", "cosdf_batch/65536", "true_bound", ">= 0.95", true, 0.95},
    {"batch (n = 4e6) against the DRAM stream", "cosdf_batch/4000000", "dram_stream", ">= 0.85", true, 0.85},
#if defined(COSDF_BENCH_CLANG)
    {"Clang's AVX2 path (n = 1024) against this build's batch", "clang_batch_avx2/1024", "cosdf_batch/1024",
     ">= 0.95", true, 0.95},
    {"Clang's AVX2 path (n = 65536) against this build's batch", "clang_batch_avx2/65536",
     "cosdf_batch/65536", ">= 0.95", true, 0.95},
#endif
    {"batch (n = 1024) speed-up over libmvec AVX2 cosf", "cosdf_batch/1024", "libmvec_cosf_avx2", ">= 1.4",
     true, 1.4},
    {"batch (n = 1024) speed-up over a loop of __cosdf", "cosdf_batch/1024", "cosdf_throughput", ">= 3", true,
     3},
    {"__cosdf latency over its own dependent chain", "cosdf_latency", "chain_latency", "<= 1.2", false, 1.2},
    {"batch (n = 1024) speed-up over glibc cosf", "cosdf_batch/1024", "glibc_cosf", "", true, 0},
    {"batch (n = 1024) speed-up over SLEEF AVX2 cosf 1.0 ulp", "cosdf_batch/1024", "sleef_cosf_u10_avx2", "",
     true, 0},
    {"batch (n = 1024) speed-up over SLEEF AVX2 cosf 3.5 ulp", "cosdf_batch/1024", "sleef_cosf_u35_avx2", "",
     true, 0},
    {"batch (n = 3) speed-up over a loop of __cosdf", "cosdf_batch/3", "cosdf_throughput", "", true, 0},
    {"batch (n = 16) speed-up over a loop of __cosdf", "cosdf_batch/16", "cosdf_throughput", "", true, 0},
    {"batch (n = 63) speed-up over a loop of __cosdf", "cosdf_batch/63", "cosdf_throughput", "", true, 0},
};

std::string paired_name(const Ratio& r) { return std::string("BM_paired/") + r.ours + ":" + r.reference; }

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
  for (const auto& [name, w] : works)
    benchmark::RegisterBenchmark((std::string("BM_") + name).c_str(), BM_work, w);
  for (const auto& r : ratios)
    benchmark::RegisterBenchmark(paired_name(r).c_str(), BM_paired, work(r.ours), work(r.reference));
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
  args(); // fill the arguments before timing
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  std::ostringstream table;
  table << "| ratio | measured | goal | met |\n|---|---|---|---|\n";
  for (const auto& r : ratios) {
    const auto paired = collector.ratio.find(paired_name(r));
    if (paired == collector.ratio.end()) {
      table << "| " << r.what << " | not measured | " << r.goal << " | |\n";
      continue;
    }
    const double value = r.speed_up ? paired->second : 1 / paired->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    const char* met = !*r.goal ? "" : (r.speed_up ? value >= r.target : value <= r.target) ? "yes" : "no";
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
        << ".  Medians of interleaved repetitions (`make bench`); each ratio is timed as a pair, its two "
           "sides in turn within every repetition.  Peers do their own argument reduction; ours is handed "
           "reduced arguments.\n\n"
        << table.str() << "\n"
        << times.str();
  }
  return 0;
}
