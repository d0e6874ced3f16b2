// Latency and throughput of __cosdf and __cosdf_batch beside the peers a
// user would otherwise pick, on the same arguments (uniform on [-pi/4, pi/4],
// as binary64 for ours and binary32 for the peers, which take floats), and
// beside three calibrations: the true bound (the batch's own instructions per
// element in independent chains, so that only the processor's pipes limit
// them), a memory stream for arrays far larger than the caches, and the
// latency of the kernel's own chain of dependent operations.  The
// calibrations and the peers follow the widest vector unit the processor
// has (AVX-512F, else AVX2), as the batch does.  Where the build has a Clang
// copy of the vector paths (bench/CMakeLists.txt), those run beside this
// build's.  Each ratio is timed as a pair, the two pieces of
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
#include "processor.h"

extern "C" __m256 _ZGVdN8v_cosf(__m256); // glibc's libmvec, AVX2
// and AVX-512.  sleef.h declares its AVX-512 functions only to code
// compiled for AVX-512, and Clang takes a 512-bit argument only of a function
// whose target has AVX-512, so the declarations say so.
extern "C" [[gnu::target("avx512f")]] __m512 _ZGVeN16v_cosf(__m512);
extern "C" [[gnu::target("avx512f")]] __m512 Sleef_cosf16_u10avx512f(__m512);
extern "C" [[gnu::target("avx512f")]] __m512 Sleef_cosf16_u35avx512f(__m512);
#if defined(COSDF_BENCH_CLANG)
// The table of paths of the Clang copy (bench/CMakeLists.txt).
extern "C" std::size_t cosdf_clang_batch_paths(__cosdf_batch_path* paths) noexcept;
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

// The vector units a piece of work needs.
enum class Unit { none, avx2, avx512 };

bool has(Unit u) {
  switch (u) {
  case Unit::none: return true;
  case Unit::avx2: return __builtin_cpu_supports("avx2") != 0;
  case Unit::avx512: return __builtin_cpu_supports("avx512f") != 0;
  }
  return false;
}

// The widest of them this processor has, which the batch dispatches to and
// the calibrations and peers of the table follow.
Unit widest() { return has(Unit::avx512) ? Unit::avx512 : Unit::avx2; }

// Every benchmark is a pass over the arguments, run some number of times;
// "elements" is how many one pass does.
struct Work {
  void (*run)(std::size_t passes);
  std::size_t elements;
  Unit needs;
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
using PathTable = std::size_t (*)(__cosdf_batch_path*) noexcept;

void run_batch(BatchPath batch, std::size_t n, std::size_t passes) {
  const double* x = args().d.data();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    batch(x, y, n);
    benchmark::ClobberMemory();
  }
}

template <BatchPath Batch, std::size_t N> void batch(std::size_t passes) { run_batch(Batch, N, passes); }

// A path of a build's table by its name: the kernel has no other way to
// them, so that a new path is added in its own file alone.
BatchPath path_named(PathTable table, const char* name) {
  __cosdf_batch_path paths[COSDF_MAX_BATCH_PATHS];
  const std::size_t count = table(paths);
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(paths[i].name, name) == 0) return paths[i].run;
  std::fprintf(stderr, "cosdf-bench: no batch path %s in this build\n", name);
  std::abort();
}

template <PathTable Table, const char* Name, std::size_t N> void path_batch(std::size_t passes) {
  static const BatchPath path = path_named(Table, Name);
  run_batch(path, N, passes);
}
constexpr char sse2[] = "sse2", avx2[] = "avx2", avx512[] = "avx512";

__m256 libmvec_cosf(__m256 v) { return _ZGVdN8v_cosf(v); }
__m256 sleef_cosf_u10(__m256 v) { return Sleef_cosf8_u10avx2(v); }
__m256 sleef_cosf_u35(__m256 v) { return Sleef_cosf8_u35avx2(v); }
[[gnu::target("avx512f")]] __m512 libmvec_cosf16(__m512 v) { return _ZGVeN16v_cosf(v); }
[[gnu::target("avx512f")]] __m512 sleef_cosf16_u10(__m512 v) { return Sleef_cosf16_u10avx512f(v); }
[[gnu::target("avx512f")]] __m512 sleef_cosf16_u35(__m512 v) { return Sleef_cosf16_u35avx512f(v); }

template <__m256 (*Cos)(__m256)> void vector_cosf(std::size_t passes) {
  const float* a = args().f.data();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < loop; i += 8) _mm256_storeu_ps(y + i, Cos(_mm256_loadu_ps(a + i)));
    benchmark::ClobberMemory();
  }
}

template <__m512 (*Cos)(__m512)> [[gnu::target("avx512f")]] void vector16_cosf(std::size_t passes) {
  const float* a = args().f.data();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < loop; i += 16) _mm512_storeu_ps(y + i, Cos(_mm512_loadu_ps(a + i)));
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
// (the last statement reads the first pair past them).  This is the bound of
// the AVX2 path; true_bound_avx512 below is the same on eight lanes.
void true_bound_avx2(std::size_t passes) {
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

// The same instructions on 512-bit vectors (eight lanes), with the
// registers that the 256-bit form leaves free: the bound of the AVX-512
// path.  The conversion to binary32 writes a ymm register.
[[gnu::target("avx512f")]] void true_bound_avx512(std::size_t passes) {
  const __m512d one = _mm512_set1_pd(1), k2 = _mm512_set1_pd(-0.5), k4 = _mm512_set1_pd(0.04),
                k6 = _mm512_set1_pd(-0.0014), k8 = _mm512_set1_pd(2.4e-5);
  const double* x = args().d.data();
  float* y = args().out.data();
  __m512d a2 = _mm512_loadu_pd(x), b2 = _mm512_loadu_pd(x + 8);
  a2 *= a2;
  b2 *= b2;
  __m512d a4 = a2 * a2, b4 = b2 * b2;
  for (std::size_t pass = 0; pass < passes; ++pass)
    for (std::size_t i = 0; i < loop; i += 16)
      // zmm28 and zmm29: the next pair's x, then x2; zmm30 and zmm31: low;
      // zmm26 and zmm27: K4 x4, then tail.
      __asm__ volatile("vmovupd 128(%[x]), %%zmm28\n\t"
                       "vmovupd 192(%[x]), %%zmm29\n\t"
                       "vmulpd %%zmm28, %%zmm28, %%zmm28\n\t"
                       "vmulpd %%zmm29, %%zmm29, %%zmm29\n\t"
                       "vmulpd %[a2], %[k2], %%zmm30\n\t"
                       "vmulpd %[b2], %[k2], %%zmm31\n\t"
                       "vaddpd %%zmm30, %[one], %%zmm30\n\t"
                       "vaddpd %%zmm31, %[one], %%zmm31\n\t"
                       "vmulpd %[a4], %[k4], %%zmm26\n\t"
                       "vmulpd %[b4], %[k4], %%zmm27\n\t"
                       "vaddpd %%zmm26, %%zmm30, %%zmm30\n\t"
                       "vaddpd %%zmm27, %%zmm31, %%zmm31\n\t"
                       "vmulpd %[a2], %[k8], %%zmm26\n\t"
                       "vmulpd %[b2], %[k8], %%zmm27\n\t"
                       "vaddpd %%zmm26, %[k6], %%zmm26\n\t"
                       "vaddpd %%zmm27, %[k6], %%zmm27\n\t"
                       "vmulpd %[a4], %[a2], %[a2]\n\t"
                       "vmulpd %[b4], %[b2], %[b2]\n\t"
                       "vmulpd %%zmm26, %[a2], %[a2]\n\t"
                       "vmulpd %%zmm27, %[b2], %[b2]\n\t"
                       "vaddpd %%zmm30, %[a2], %[a2]\n\t"
                       "vaddpd %%zmm31, %[b2], %[b2]\n\t"
                       "vcvtpd2ps %[a2], %t[a2]\n\t"
                       "vcvtpd2ps %[b2], %t[b2]\n\t"
                       "vmovups %t[a2], (%[y])\n\t"
                       "vmovups %t[b2], 32(%[y])\n\t"
                       "vmulpd %%zmm28, %%zmm28, %[a4]\n\t"
                       "vmulpd %%zmm29, %%zmm29, %[b4]\n\t"
                       "vmovapd %%zmm28, %[a2]\n\t"
                       "vmovapd %%zmm29, %[b2]"
                       : [a2] "+v"(a2), [a4] "+v"(a4), [b2] "+v"(b2), [b4] "+v"(b4)
                       : [x] "r"(x + i), [y] "r"(y + i), [one] "v"(one), [k2] "v"(k2), [k4] "v"(k4),
                         [k6] "v"(k6), [k8] "v"(k8)
                       : "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31", "memory");
}

// The memory reference for arrays far larger than the caches: the
// conversion alone (8 bytes read, 4 written per element), with
// non-temporal stores, so that the stores fetch nothing, on the batch's
// largest arrays, on the widest unit.
void dram_stream_avx2(std::size_t passes) {
  const double* x = args().d.data();
  float* y = args().out.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < largest; i += 4)
      _mm_stream_ps(y + i, _mm256_cvtpd_ps(_mm256_loadu_pd(x + i)));
    _mm_sfence();
    benchmark::ClobberMemory();
  }
}

// The same on eight lanes, from where y is aligned to 32 bytes, for whole
// 32-byte non-temporal stores (the few elements before it are left out).
[[gnu::target("avx512f")]] void dram_stream_avx512(std::size_t passes) {
  const double* x = args().d.data();
  float* y = args().out.data();
  const std::size_t start = (32 - reinterpret_cast<std::uintptr_t>(y) % 32) % 32 / sizeof(float);
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t i = start; i + 8 <= largest; i += 8)
      _mm256_stream_ps(y + i, __builtin_convertvector(_mm512_loadu_pd(x + i), __m256));
    _mm_sfence();
    benchmark::ClobberMemory();
  }
}

// Every piece of work by its benchmark's name, for the table of times.
std::vector<std::pair<std::string, Work>> works = {
    {"cosdf_latency", {cosdf_latency, loop, Unit::none}},
    {"chain_latency", {chain_latency, loop, Unit::none}},
    {"cosdf_throughput", {scalar_loop<double, __cosdf>, loop, Unit::none}},
    {"cosdf_batch/1024", {batch<__cosdf_batch, 1024>, 1024, Unit::none}},
    {"cosdf_batch/65536", {batch<__cosdf_batch, 65536>, 65536, Unit::none}},
    {"cosdf_batch/4000000", {batch<__cosdf_batch, largest>, largest, Unit::none}},
    {"sse2_batch/4000000", {path_batch<__cosdf_batch_paths, sse2, largest>, largest, Unit::none}},
    {"avx2_batch/1024", {path_batch<__cosdf_batch_paths, avx2, 1024>, 1024, Unit::avx2}},
    {"avx2_batch/4000000", {path_batch<__cosdf_batch_paths, avx2, largest>, largest, Unit::avx2}},
    {"avx512_batch/4000000", {path_batch<__cosdf_batch_paths, avx512, largest>, largest, Unit::avx512}},
#if defined(COSDF_BENCH_CLANG)
    {"clang_batch_avx2/1024", {path_batch<cosdf_clang_batch_paths, avx2, 1024>, 1024, Unit::avx2}},
    {"clang_batch_avx2/65536", {path_batch<cosdf_clang_batch_paths, avx2, 65536>, 65536, Unit::avx2}},
    {"clang_batch_avx512/1024", {path_batch<cosdf_clang_batch_paths, avx512, 1024>, 1024, Unit::avx512}},
    {"clang_batch_avx512/65536", {path_batch<cosdf_clang_batch_paths, avx512, 65536>, 65536, Unit::avx512}},
#endif
    {"glibc_cosf", {scalar_loop<float, cosf>, loop, Unit::none}},
    {"libmvec_cosf_avx2", {vector_cosf<libmvec_cosf>, loop, Unit::avx2}},
    {"sleef_cosf_u10_avx2", {vector_cosf<sleef_cosf_u10>, loop, Unit::avx2}},
    {"sleef_cosf_u35_avx2", {vector_cosf<sleef_cosf_u35>, loop, Unit::avx2}},
    {"libmvec_cosf_avx512", {vector16_cosf<libmvec_cosf16>, loop, Unit::avx512}},
    {"sleef_cosf_u10_avx512", {vector16_cosf<sleef_cosf16_u10>, loop, Unit::avx512}},
    {"sleef_cosf_u35_avx512", {vector16_cosf<sleef_cosf16_u35>, loop, Unit::avx512}},
    {"true_bound_avx2", {true_bound_avx2, loop, Unit::avx2}},
    {"true_bound_avx512", {true_bound_avx512, loop, Unit::avx512}},
    {"dram_stream_avx2", {dram_stream_avx2, largest, Unit::avx2}},
    {"dram_stream_avx512", {dram_stream_avx512, largest, Unit::avx512}},
};

// Short batches, n = 1 to 64, each against a loop of __cosdf.
constexpr std::size_t shortest_batches = 64;
template <std::size_t... N> void add_short_batches(std::index_sequence<N...>) {
  (works.push_back(
       {"cosdf_batch/" + std::to_string(N + 1), {batch<__cosdf_batch, N + 1>, N + 1, Unit::none}}),
   ...);
}

const Work& work(const std::string& name) {
  for (const auto& [n, w] : works)
    if (name == n) return w;
  std::fprintf(stderr, "no benchmark %s\n", name.c_str());
  std::exit(2);
}

void BM_work(benchmark::State& state, Work w) {
  if (!has(w.needs)) {
    state.SkipWithError("no such vector unit");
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
  if (!has(ours.needs) || !has(reference.needs)) {
    state.SkipWithError("no such vector unit");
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

// The processor, its family and model, and the vector units it has.
std::string machine() {
  const cosdf::tools::Processor p = cosdf::tools::this_processor();
  return p.model + " (family " + p.family + ", model " + p.number + "), vector units: " + p.vector_units;
}

// One row of the table of ratios: ours against the reference, timed in
// turn (BM_paired).
struct Ratio {
  std::string what;
  std::string ours;
  std::string reference;
  const char* goal; // "" where there is none
  bool speed_up;    // reports the reference's time over ours unless false
  double target;
};

// The rows, on the widest unit this processor has: its true bound, its
// DRAM stream and its peers.
std::vector<Ratio> ratios() {
  const bool zmm = widest() == Unit::avx512;
  const std::string unit = zmm ? "avx512" : "avx2", name = zmm ? "AVX-512" : "AVX2";
  const std::string bound = "true_bound_" + unit, stream = "dram_stream_" + unit;
  std::vector<Ratio> r = {
      {"batch (n = 1024) against the " + name + " true bound", "cosdf_batch/1024", bound, ">= 0.95", true,
       0.95},
      {"batch (n = 65536) against the " + name + " true bound", "cosdf_batch/65536", bound, ">= 0.90", true,
       0.90},
      {"batch (n = 4e6) against the DRAM stream", "cosdf_batch/4000000", stream, ">= 0.95", true, 0.95},
      {"SSE2 path (n = 4e6) against the DRAM stream", "sse2_batch/4000000", stream, ">= 0.95", true, 0.95},
      {"AVX2 path (n = 4e6) against the DRAM stream", "avx2_batch/4000000", stream, ">= 0.95", true, 0.95},
  };
  if (zmm) {
    r.push_back({"AVX-512 path (n = 4e6) against the DRAM stream", "avx512_batch/4000000", stream, ">= 0.95",
                 true, 0.95});
    r.push_back({"AVX2 path (n = 1024) against the AVX2 true bound", "avx2_batch/1024", "true_bound_avx2",
                 ">= 0.95", true, 0.95});
    // The AVX2 stream ran faster than the AVX-512 one here: the batch
    // against it too, so that the goal's reference is not the slower one.
    r.push_back({"batch (n = 4e6) against the AVX2 DRAM stream", "cosdf_batch/4000000", "dram_stream_avx2",
                 "", true, 0});
  }
#if defined(COSDF_BENCH_CLANG)
  r.push_back({"Clang's " + name + " path (n = 1024) against this build's batch",
               "clang_batch_" + unit + "/1024", "cosdf_batch/1024", ">= 0.95", true, 0.95});
  r.push_back({"Clang's " + name + " path (n = 65536) against this build's batch",
               "clang_batch_" + unit + "/65536", "cosdf_batch/65536", ">= 0.95", true, 0.95});
#endif
  if (zmm) {
    r.push_back({"batch (n = 1024) speed-up over libmvec AVX-512 cosf", "cosdf_batch/1024",
                 "libmvec_cosf_avx512", ">= 1.6", true, 1.6});
    r.push_back({"batch (n = 1024) speed-up over SLEEF AVX-512 cosf 3.5 ulp", "cosdf_batch/1024",
                 "sleef_cosf_u35_avx512", ">= 1.25", true, 1.25});
    r.push_back({"batch (n = 1024) speed-up over SLEEF AVX-512 cosf 1.0 ulp", "cosdf_batch/1024",
                 "sleef_cosf_u10_avx512", "", true, 0});
  }
  r.push_back({"batch (n = 1024) speed-up over libmvec AVX2 cosf", "cosdf_batch/1024", "libmvec_cosf_avx2",
               zmm ? "" : ">= 1.4", true, zmm ? 0 : 1.4});
  r.push_back({"batch (n = 1024) speed-up over SLEEF AVX2 cosf 3.5 ulp", "cosdf_batch/1024",
               "sleef_cosf_u35_avx2", "", true, 0});
  r.push_back({"batch (n = 1024) speed-up over SLEEF AVX2 cosf 1.0 ulp", "cosdf_batch/1024",
               "sleef_cosf_u10_avx2", "", true, 0});
  r.push_back({"batch (n = 1024) speed-up over glibc cosf", "cosdf_batch/1024", "glibc_cosf", "", true, 0});
  r.push_back({"batch (n = 1024) speed-up over a loop of __cosdf", "cosdf_batch/1024", "cosdf_throughput",
               ">= 3", true, 3});
  r.push_back({"__cosdf latency over its own dependent chain", "cosdf_latency", "chain_latency", "<= 1.2",
               false, 1.2});
  return r;
}

// The short batches' rows: n = 1 to 64 against a loop of __cosdf.
std::vector<Ratio> short_ratios() {
  std::vector<Ratio> r;
  for (std::size_t n = 1; n <= shortest_batches; ++n)
    r.push_back({"n = " + std::to_string(n), "cosdf_batch/" + std::to_string(n), "cosdf_throughput",
                 n == 1 ? "" : ">= 1.0", true, n == 1 ? 0 : 1.0});
  return r;
}

std::string paired_name(const Ratio& r) { return "BM_paired/" + r.ours + ":" + r.reference; }

// A table of ratios, measured or not, with whether each meets its goal.
std::string table(const std::vector<Ratio>& rows, const std::map<std::string, double>& measured,
                  const char* heading) {
  std::ostringstream t;
  t << "| " << heading << " | measured | goal | met |\n|---|---|---|---|\n";
  for (const auto& r : rows) {
    const auto paired = measured.find(paired_name(r));
    if (paired == measured.end()) {
      t << "| " << r.what << " | not measured | " << r.goal << " | |\n";
      continue;
    }
    const double value = r.speed_up ? paired->second : 1 / paired->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    const char* met = !*r.goal ? "" : (r.speed_up ? value >= r.target : value <= r.target) ? "yes" : "no";
    t << "| " << r.what << " | " << buf << " | " << r.goal << " | " << met << " |\n";
  }
  return t.str();
}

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
  add_short_batches(std::make_index_sequence<shortest_batches>{});
  const std::vector<Ratio> rows = ratios(), short_rows = short_ratios();
  for (const auto& [name, w] : works) benchmark::RegisterBenchmark(("BM_" + name).c_str(), BM_work, w);
  for (const auto* list : {&rows, &short_rows})
    for (const auto& r : *list)
      benchmark::RegisterBenchmark(paired_name(r).c_str(), BM_paired, work(r.ours), work(r.reference));
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
  args(); // fill the arguments before timing
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const std::string ratio_table = table(rows, collector.ratio, "ratio"),
                    short_table = table(short_rows, collector.ratio, "batch of n against a loop of __cosdf");
  std::ostringstream times;
  times << "| benchmark | ns per element |\n|---|---|\n";
  for (const auto& [name, ns] : collector.ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", ns);
    times << "| " << name << " | " << buf << " |\n";
  }
  std::printf("\n%s\n%s\n%s", ratio_table.c_str(), short_table.c_str(), times.str().c_str());
  if (!results.empty()) {
    std::ofstream out(results);
    out << "# Benchmark results\n\nMachine: " << machine() << ", " << std::thread::hardware_concurrency()
        << " hardware threads; compiler " << __VERSION__
        << ".  Medians of interleaved repetitions (`make bench`); each ratio is timed as a pair, its two "
           "sides in turn within every repetition.  The true bound, the DRAM stream and the first peers are "
           "on the widest vector unit the processor has.  Peers do their own argument reduction; ours is "
           "handed reduced arguments.\n\n"
        << ratio_table
        << "\nShort batches, each against a loop of `__cosdf` (n = 1 pays one indirect call "
           "more than the loop's calls):\n\n"
        << short_table << "\n"
        << times.str();
  }
  return 0;
}
