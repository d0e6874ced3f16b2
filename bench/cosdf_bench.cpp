// Latency and throughput of __cosdf and __cosdf_batch beside the peers a
// user would otherwise pick, on the same arguments (uniform on [-pi/4, pi/4],
// as binary64 for ours and binary32 for the peers, which take floats), and
// beside two calibrations: the arithmetic bound (the kernel's seven
// multiplications and four additions per element on register-resident data,
// in enough independent chains to be throughput-bound) and the latency of the
// kernel's own chain of dependent operations.  Prints a table of ratios; with
// --results=FILE also writes it, with the machine, as Markdown.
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

void BM_cosdf_batch(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    __cosdf_batch(args().d.data(), args().out.data(), n);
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

// The arithmetic bound: the kernel's seven multiplications and four
// additions per element on 256-bit registers, in ten independent chains so
// that the multipliers, not the latency, limit it.  The asm statements keep
// each chain opaque to the optimiser, which could otherwise fold iterations.
void BM_arithmetic_bound(benchmark::State& state) {
  typedef double Doubles4 __attribute__((vector_size(32)));
  constexpr int chains = 10;
  const Doubles4 k2 = {-0.5, -0.5, -0.5, -0.5}, k4 = {0.04, 0.04, 0.04, 0.04},
                 k6 = {-0.0014, -0.0014, -0.0014, -0.0014}, k8 = {2.4e-5, 2.4e-5, 2.4e-5, 2.4e-5},
                 one = {1, 1, 1, 1};
  Doubles4 v[chains];
  for (int c = 0; c < chains; ++c) v[c] = Doubles4{0.1, 0.3, 0.5, 0.7} + 0.01 * c;
  constexpr int rounds = 64;
  for (auto _ : state)
    for (int r = 0; r < rounds; ++r)
      for (int c = 0; c < chains; ++c) {
        Doubles4 x = v[c];
        __asm__("" : "+x"(x));
        const Doubles4 x2 = x * x, x4 = x2 * x2;
        const Doubles4 low = (one + k2 * x2) + k4 * x4;
        const Doubles4 tail = k6 + k8 * x2;
        const Doubles4 x6 = x2 * x4;
        v[c] = low + x6 * tail;
      }
  for (int c = 0; c < chains; ++c) benchmark::DoNotOptimize(v[c]);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rounds * chains * 4));
}

BENCHMARK(BM_cosdf_latency);
BENCHMARK(BM_chain_latency);
BENCHMARK(BM_scalar_loop<double, __cosdf>)->Name("BM_cosdf_throughput");
BENCHMARK(BM_cosdf_batch)->Arg(16)->Arg(1024)->Arg(65536)->Arg(4'000'000);
BENCHMARK(BM_scalar_loop<float, cosf>)->Name("BM_glibc_cosf");
BENCHMARK(BM_vector_cosf<libmvec_cosf>)->Name("BM_libmvec_cosf_avx2");
BENCHMARK(BM_vector_cosf<sleef_cosf_u10>)->Name("BM_sleef_cosf_u10_avx2");
BENCHMARK(BM_vector_cosf<sleef_cosf_u35>)->Name("BM_sleef_cosf_u35_avx2");
BENCHMARK(BM_arithmetic_bound);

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
      {"batch (n = 1024) against the arithmetic bound", "BM_cosdf_batch/1024", "BM_arithmetic_bound",
       ">= 0.90", true, 0.90},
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
      {"batch (n = 16) speed-up over a loop of __cosdf", "BM_cosdf_batch/16", "BM_cosdf_throughput", "", true,
       0},
      {"batch (n = 65536) against the arithmetic bound", "BM_cosdf_batch/65536", "BM_arithmetic_bound", "",
       true, 0},
      {"batch (n = 4e6) against the arithmetic bound", "BM_cosdf_batch/4000000", "BM_arithmetic_bound", "",
       true, 0},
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
