// __cosdf: cos x rounded to binary32, for a binary64 argument |x| <= pi/4.
//
// Domain and accuracy.  On |x| <= pi/4 the polynomial
//     P(x) = 1 + K2 x^2 + K4 x^4 + K6 x^6 + K8 x^8
// differs from cos x by at most 5.37e-11 (about 2^-34.1, equal ripple), the
// binary64 rounding errors below add at most 2.3e-16 (5.6e-16 in a directed
// mode), and the binary32 result is within 0.501 ulp of cos x in round to
// nearest.  It differs from the correctly rounded cosine only where cos x
// lies within about 0.001 ulp of a binary32 midpoint (about 0.06 % of
// uniformly spread arguments).  In the directed modes the result is this
// same evaluation under that mode.  The report checks and proves these
// figures as tools/stated_accuracy.h holds them.
//
// Outside the domain nothing is checked: the same polynomial value is
// returned.  It grows like K8 x^8, reaches +inf just above |x| = 247216.5,
// and is NaN once x*x overflows (|x| >= 2^512, where step 3 adds -inf and
// +inf), for infinite and for NaN arguments.
//
// Evaluation, each step one binary64 operation rounded on its own under the
// caller's rounding mode, then a single rounding to binary32:
//   1. x2   = x * x
//   2. x4   = x2 * x2
//   3. low  = (1 + K2*x2) + K4*x4
//   4. tail = K6 + K8*x2
//   5. x6   = x2 * x4
//   6. high = x6 * tail
//   7. sum  = low + high
//   8. result = (float)sum
//
// Why the order is fixed.  The result is defined as the bits of exactly this
// evaluation, not as "some good cos x", so that it is the same on every
// machine, compiler and flag set.  low and high are two independent chains
// that meet only in step 7; this is not Horner's rule and must not become it.
// A fused multiply-add at any of the four places where a product meets a sum
// changes the binary64 sum for about 8 % of arguments, and with it the
// binary32 result wherever the two sums straddle a binary32 rounding
// boundary; a regrouping or a wider intermediate does the same.  Hence the
// guards below: compilers fuse by default on targets with FMA.  x enters only
// through step 1, so x and -x give the same bits.
//
// __cosdf_batch runs the same template evaluation on vectors of binary64
// lanes, and every lane holds a real element of the batch (the last vector
// overlaps the one before it rather than padding, and on AVX-512 a batch
// shorter than a vector is masked with +0 in the idle lanes, which is exact
// in every step), so each element gets the scalar routine's bits and the
// batch raises exactly the scalar calls' flags.
//
// The coefficients are a minimax fit to cos on |x| <= pi/4.  Their bit
// patterns are the definition; the static_asserts tie each hexadecimal
// literal to its pattern so that a mistyped digit cannot compile.

#if !defined(__cplusplus) || __cplusplus < 202002L
// The rest of the file is skipped so that this is the one error reported.
#error "__cosdf.cpp needs C++20: compile it with -std=c++20 (or gnu++20, or a later standard)"
#else

#include <cfloat>

// Excess precision holds intermediates in a wider format and rounds the
// result twice.  On x86 the test is the SSE2 unit doing the binary64
// arithmetic: Clang 15 reports FLT_EVAL_METHOD as -1 whenever reassociation
// is allowed, which says nothing about the format (and the barriers below
// keep reassociation out), so Clang's -1 is no refusal anywhere.
#if defined(__m68k__)
// The 68881 and 68882, and the FPUs of the 68040 and 68060 whatever -mcpu
// says, hold every intermediate with the 68881's wider exponent range, so
// steps that overflow or underflow in binary64 do not there.
#error "m68k: the 68881-family FPU keeps a wider exponent range, so __cosdf cannot give binary64 results"
#elif (defined(__x86_64__) || defined(__i386__)) &&                                                          \
    (!defined(__SSE2_MATH__) || (FLT_EVAL_METHOD != 0 && !defined(__clang__)))
#if defined(__x86_64__)
#error "x87 arithmetic (-mfpmath=387 or sse+387) keeps long double intermediates: build with -mfpmath=sse"
#else
#error "x87 arithmetic keeps excess precision, which breaks __cosdf: build it with -msse2 -mfpmath=sse"
#endif
#elif !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD > 0 || (FLT_EVAL_METHOD < 0 && !defined(__clang__))
// Any other excess precision rounds the steps wider than binary64.
#error "excess precision (FLT_EVAL_METHOD != 0) breaks __cosdf: build it for binary64 arithmetic"
#endif

// No pragma or option holds the evaluation order against every compiler
// option, so every step's result passes through an empty asm statement
// (opaque() below) instead.  The optimiser cannot see through one, so it
// can neither fuse a product into the sum it feeds nor regroup sums and
// products, whatever -ffp-contract, -fassociative-math,
// -funsafe-math-optimizations or -ffast-math allow; it emits no instruction.
// The pragmas fall short: GCC 12 re-applies associative math to the
// functions after #pragma GCC optimize (which its manual calls unsuitable
// for production), and Clang's #pragma clang fp contract(off) and
// reassociate(off) change the IR's flags but not the code generator's global
// -ffp-contract=fast or unsafe-math options.
//
// The asm statement takes the value in a register of its own floating-point
// class.  It must be such a register: a constraint that allows memory or
// general registers ("g", "X") makes Clang pass the value through the stack,
// where "g" gives wrong bits on big-endian powerpc64 (the double is reloaded
// as one 32-bit word), and "r" cannot hold a double on MIPS.  Where binary64
// arithmetic is a library (soft-float) the value lives in memory or in a
// pair of general registers, so it goes through memory ("m", the whole
// object): there is no fused instruction there, but the operations could
// still be regrouped.  Each class below is checked by a cell of the build
// matrix; any other target is refused rather than left unguarded.
#if defined(__x86_64__) || defined(__i386__)
#define COSDF_FP_REGISTER "x"
#elif defined(__aarch64__) || (defined(__arm__) && defined(__ARM_FP) && (__ARM_FP & 8))
#define COSDF_FP_REGISTER "w"
#elif (defined(__powerpc__) && !defined(_SOFT_FLOAT)) || defined(__s390x__) ||                               \
    (defined(__mips__) && defined(__mips_hard_float)) || (defined(__riscv) && __riscv_flen >= 64) ||         \
    defined(__alpha__) || defined(__hppa__) || (defined(__sh__) && defined(__SH_FPU_DOUBLE__))
#define COSDF_FP_REGISTER "f"
#elif defined(__sparc__)
#define COSDF_FP_REGISTER "e"
#elif defined(__wasm__)
#define COSDF_FP_REGISTER "r"
#elif (defined(__arm__) && !defined(__ARM_FP)) || (defined(__mips__) && defined(__mips_soft_float))
#define COSDF_FP_REGISTER "m"
#else
#error                                                                                                       \
    "no evaluation barrier for __cosdf on this target: add its floating-point register to COSDF_FP_REGISTER"
#endif

// The batch's 128-bit vectors go through a register of the vector unit where
// its registers are not the floating-point ones: any of VSX's 64 ("wa") on
// POWER7 and later, the vector facility's 32 ("v") on z13 and later.  "f"
// holds no vector there.
#if defined(__powerpc64__) && defined(__VSX__)
#define COSDF_VECTOR_REGISTER "wa"
#elif defined(__s390x__)
#define COSDF_VECTOR_REGISTER "v"
#else
#define COSDF_VECTOR_REGISTER COSDF_FP_REGISTER
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "math_internal.h"

namespace {

constexpr double K2 = -0x1.ffffffd0c5e81p-2;
constexpr double K4 = 0x1.55553e1053a42p-5;
constexpr double K6 = -0x1.6c087e80f1e27p-10;
constexpr double K8 = 0x1.99342e0ee5069p-16;

static_assert(std::bit_cast<std::uint64_t>(K2) == 0xBFDFFFFFFD0C5E81);
static_assert(std::bit_cast<std::uint64_t>(K4) == 0x3FA55553E1053A42);
static_assert(std::bit_cast<std::uint64_t>(K6) == 0xBF56C087E80F1E27);
static_assert(std::bit_cast<std::uint64_t>(K8) == 0x3EF99342E0EE5069);

// The batch form evaluates the same steps on vectors of binary64 lanes (GCC
// and Clang vector extensions), each lane rounded exactly as the scalar.
// These helpers are always inlined into the path functions, so 256-bit and
// 512-bit vectors never cross a call by value and GCC's note about their ABI
// does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Doubles2 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef double Doubles8 __attribute__((vector_size(64)));
typedef float Floats2 __attribute__((vector_size(8)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));

// The vector types of a path of N binary64 lanes and of its N binary32 results.
template <int N> struct Lanes;
template <> struct Lanes<2> {
  using Doubles = Doubles2;
  using Floats = Floats2;
};
template <> struct Lanes<4> {
  using Doubles = Doubles4;
  using Floats = Floats4;
};
template <> struct Lanes<8> {
  using Doubles = Doubles8;
  using Floats = Floats8;
};

template <class V> [[gnu::always_inline]] inline V splat(double k) noexcept {
  if constexpr (std::is_same_v<V, double>) {
    return k;
  } else {
    V v{};
    for (std::size_t i = 0; i < sizeof(V) / sizeof(double); ++i) v[i] = k;
    return v;
  }
}

#if defined(__x86_64__)
// A 512-bit value needs "v", which reaches all 32 vector registers ("x"
// reaches only the first 16, and the pipelined loop then spills).  Clang
// checks an asm operand against the features of the function that holds the
// asm statement, and opaque() is no AVX function, so under Clang 256-bit and
// 512-bit values pass through a function of their width's target (GCC, which
// checks after inlining, takes the 256-bit one directly).  These are not
// always_inline, which would be refused for the same reason; once opaque()
// has been inlined into the path, the inliner takes them in too, and no call
// is left.
[[gnu::target("avx512f")]] inline void opaque_512(Doubles8& v) noexcept {
  // Any of the 32 registers.
  __asm__("" : "+v"(v));
}
#if defined(__clang__)
[[gnu::target("avx2")]] inline void opaque_256(Doubles4& v) noexcept {
  __asm__("" : "+" COSDF_FP_REGISTER(v));
}
constexpr bool opaque_256_apart = true;
#else
constexpr bool opaque_256_apart = false;
#endif
#endif

// v unchanged, held in a register of its floating-point class (see
// COSDF_FP_REGISTER) and opaque to the optimiser.
template <class V> [[gnu::always_inline]] inline V opaque(const V& v) noexcept {
  V r = v;
#if defined(__x86_64__)
  if constexpr (sizeof(V) == sizeof(Doubles8)) {
    opaque_512(r);
  } else if constexpr (sizeof(V) == sizeof(Doubles4) && opaque_256_apart) {
    opaque_256(r);
  } else {
    __asm__("" : "+" COSDF_FP_REGISTER(r));
  }
#else
  if constexpr (std::is_same_v<V, double>) {
    __asm__("" : "+" COSDF_FP_REGISTER(r));
  } else {
    __asm__("" : "+" COSDF_VECTOR_REGISTER(r));
  }
#endif
  return r;
}

// One binary64 operation, rounded on its own.
template <class V> [[gnu::always_inline]] inline V mul(const V& a, const V& b) noexcept {
  return opaque(a * b);
}
template <class V> [[gnu::always_inline]] inline V add(const V& a, const V& b) noexcept {
  return opaque(a + b);
}

// Steps 1 and 2, which start every evaluation.
template <class V> struct Powers { V x2, x4; };
template <class V> [[gnu::always_inline]] inline Powers<V> powers(const V& x) noexcept {
  const V x2 = mul(x, x);
  return {x2, mul(x2, x2)};
}

// Steps 3 to 7: the binary64 sum, before the rounding to binary32.
template <class V> [[gnu::always_inline]] inline V polynomial(const Powers<V>& p) noexcept {
  const V low = add(add(splat<V>(1.0), mul(splat<V>(K2), p.x2)), mul(splat<V>(K4), p.x4));
  const V tail = add(splat<V>(K6), mul(splat<V>(K8), p.x2));
  const V x6 = mul(p.x2, p.x4);
  const V high = mul(x6, tail);
  return add(low, high);
}

// Steps 1 to 7.
template <class V> [[gnu::always_inline]] inline V polynomial(const V& x) noexcept {
  return polynomial(powers(x));
}

// Vector access at any alignment.
template <int N> [[gnu::always_inline]] inline typename Lanes<N>::Doubles load(const double* x) noexcept {
  typename Lanes<N>::Doubles v;
  __builtin_memcpy(&v, x, sizeof v);
  return v;
}
// Step 8 and the store.
template <int N>
[[gnu::always_inline]] inline void store(float* y, const typename Lanes<N>::Doubles& sum) noexcept {
  const auto r = __builtin_convertvector(sum, typename Lanes<N>::Floats);
  __builtin_memcpy(y, &r, sizeof r);
}

// Arrays this long come from beyond the caches: prefetching a fixed
// distance ahead hides the memory latency that the hardware prefetcher
// leaves exposed.  The distance is the width's own (measured in
// docs/throughput.md): four and eight lanes run through the arrays fast
// enough to need 1024 elements, two are slower than memory at any distance.
constexpr std::size_t streamed = 1 << 16;
template <int N> [[maybe_unused]] constexpr std::size_t ahead = N == 2 ? 512 : 1024; // elements
// Below this length the pipeline's start and finish cost more than its
// overlap gains.
constexpr std::size_t pipelined_from = 64;

// A prefetch for reading (0) or writing (1), used once.  GCC does not know
// that its builtin cannot throw, so in a noexcept function it would need the
// C++ runtime's personality routine; nothrow tells it.
template <int Write> [[gnu::always_inline, gnu::nothrow]] inline void prefetch(const void* p) {
  __builtin_prefetch(p, Write, 0);
}

// Two vectors in flight: the pair begun last holds its x2 and x4.
template <int N> struct Pair { Powers<typename Lanes<N>::Doubles> a, b; };

// Begins the pair at x + i: loads it and forms its x2 and x4, prefetching
// for the pair that far ahead, every 64-byte line of it (eight lanes read
// two lines of x a pair).
template <int N, bool Prefetch>
[[gnu::always_inline]] inline Pair<N> begin_pair(const double* __restrict x, float* __restrict y,
                                                 std::size_t i) noexcept {
  if constexpr (Prefetch) {
    constexpr std::size_t line = 64;
    for (std::size_t k = 0; k < 2 * std::size_t{N}; k += line / sizeof(double))
      prefetch<0>(x + i + ahead<N> + k);
    for (std::size_t k = 0; k < 2 * std::size_t{N}; k += line / sizeof(float))
      prefetch<1>(y + i + ahead<N> + k);
  }
  return {powers(load<N>(x + i)), powers(load<N>(x + i + N))};
}

template <int N> [[gnu::always_inline]] inline void finish_pair(float* y, const Pair<N>& p) noexcept {
  store<N>(y, polynomial(p.a));
  store<N>(y + N, polynomial(p.b));
}

// The pipeline from the first 2N elements: each step begins the next pair
// while it finishes the pair before it, so that the first multiplications of
// one pair issue beside the last ones of the other.  Same operations on the
// same operands; only their timing moves.  Needs n >= 2N and returns how
// many elements it has done, a multiple of 2N.  The loop takes two steps a
// turn, so that the two pairs trade roles instead of being copied from one
// set of registers to the other: with the copies, GCC runs out of the
// sixteen vector registers and spills, which costs about a tenth of the
// speed.  Prefetching, it stops a prefetch distance short of the end, so
// that it fetches only inside the arrays.
template <int N, bool Prefetch>
[[gnu::always_inline]] inline std::size_t pipelined(const double* __restrict x, float* __restrict y,
                                                    std::size_t n) noexcept {
  constexpr std::size_t lanes = N;
  const std::size_t end = Prefetch ? n - ahead<N> : n;
  Pair<N> p = begin_pair<N, Prefetch>(x, y, 0);
  std::size_t i = 2 * lanes;
  for (; i + 4 * lanes <= end; i += 4 * lanes) {
    const Pair<N> q = begin_pair<N, Prefetch>(x, y, i);
    finish_pair<N>(y + i - 2 * lanes, p);
    p = begin_pair<N, Prefetch>(x, y, i + 2 * lanes);
    finish_pair<N>(y + i, q);
  }
  if (i + 2 * lanes <= end) {
    const Pair<N> q = begin_pair<N, Prefetch>(x, y, i);
    finish_pair<N>(y + i - 2 * lanes, p);
    p = q;
    i += 2 * lanes;
  }
  finish_pair<N>(y + i - 2 * lanes, p);
  return i;
}

#if defined(__x86_64__)
// The masked load and store of AVX-512: lane i of the vector is x[i] or
// y[i] where bit i of lanes is set, and +0 or untouched where it is not (a
// masked-off lane cannot fault).  Written as the instructions: GCC does not
// know that the intrinsics and their builtins cannot throw, and guards them
// in these noexcept functions with the C++ runtime's personality routine.
// The memory operands name the whole vector's span, which only tells the
// compiler what may be read and written there; y's is read-write, so that
// no store of the caller's to y[r..8) looks dead.  The registers are
// AVX-512 ones, so these are not always_inline (see opaque_512); the
// inliner takes them into the path.  Vectors pass by reference: Clang
// refuses a 512-bit value passed between a function with AVX-512 and one
// without.
[[gnu::target("avx512f")]] inline void load_masked(Doubles8& v, const double* x, unsigned lanes) noexcept {
  __asm__("vmovupd %[x], %[v]%{%[k]%}%{z%}"
          : [v] "=v"(v)
          : [x] "m"(*reinterpret_cast<const double(*)[8]>(x)), [k] "Yk"(static_cast<unsigned short>(lanes)));
}
[[gnu::target("avx512f")]] inline void store_masked(float* y, const Floats8& r, unsigned lanes) noexcept {
  // %g names the 512-bit register that holds r in its low half: AVX-512F
  // has masked stores of 512 bits only.
  __asm__("vmovups %g[r], %[y]%{%[k]%}"
          : [y] "+m"(*reinterpret_cast<float(*)[8]>(y))
          : [r] "v"(r), [k] "Yk"(static_cast<unsigned short>(lanes)));
}

// A batch of 0 < r < 8 elements as one vector of eight lanes: the idle lanes
// hold +0, whose every step is exact (x2 = x4 = x6 = high = 0, low = sum =
// 1), so they raise no flag, and only x[0..r) and y[0..r) are touched.
[[gnu::always_inline]] inline void masked(const double* x, float* y, std::size_t r) noexcept {
  const unsigned lanes = (1u << r) - 1;
  Doubles8 v;
  load_masked(v, x, lanes);
  store_masked(y, __builtin_convertvector(polynomial(v), Floats8), lanes);
}
#endif

// Vectors of N lanes over n >= N elements: unrolled for short batches,
// pipelined for long ones.  What is left after whole vectors, fewer than N
// elements, goes into one more vector over the last N elements, overlapping
// the vector before it, so that every lane holds a real element of this
// batch: the overlapped elements get the same bits again, and every lane
// raises exactly the flags of the scalar call on its element, which those
// calls raise anyway (the flags are a union), so the batch raises no flag
// the scalar calls would not, and loses none.  A single element left takes
// the scalar evaluation, which costs no more.  (On eight lanes the
// overlapping vector measured 5-11 % faster than a masked one at n = 9 to
// 33, 2-4 % at 47 to 95, and the same from 1024 on.)
template <int N>
[[gnu::always_inline]] inline void vectors(const double* __restrict x, float* __restrict y,
                                           std::size_t n) noexcept {
  // How the pipelines end depends on n modulo 4N (two pairs a turn), so the
  // checks reach every ending with the lengths they derive from lanes and
  // these thresholds only if each threshold keeps that phase.
  constexpr std::size_t turn = 4 * std::size_t{N};
  static_assert(pipelined_from % turn == 0 && streamed % turn == 0 && ahead<N> % turn == 0);
  std::size_t i = 0;
  if (n < pipelined_from) {
#pragma GCC unroll 4
    for (; i + N <= n; i += N) store<N>(y + i, polynomial(load<N>(x + i)));
  } else {
    i = n >= streamed ? pipelined<N, true>(x, y, n) : 0;
    i += pipelined<N, false>(x + i, y + i, n - i);
    if (i + N <= n) {
      store<N>(y + i, polynomial(load<N>(x + i)));
      i += N;
    }
  }
  if (i == n) return;
  if (i + 1 == n)
    y[i] = static_cast<float>(polynomial(x[i]));
  else
    store<N>(y + n - N, polynomial(load<N>(x + n - N)));
}

// Batches shorter than a vector: on eight lanes the masked vector, on four
// two-lane vectors in the same way as above, and a single element the
// scalar routine, which is quicker there.
template <int N>
[[gnu::always_inline]] inline void batch(const double* __restrict x, float* __restrict y,
                                         std::size_t n) noexcept {
  static_assert(N == 2 || N == 4 || N == 8, "a batch shorter than a vector of N lanes needs its own shape");
  if (n >= N) [[likely]] {
    vectors<N>(x, y, n);
    return;
  }
#if defined(__x86_64__)
  if constexpr (N == 8) {
    if (n != 0) masked(x, y, n);
    return;
  }
#endif
  if (n == 1) {
    y[0] = static_cast<float>(polynomial(x[0]));
    return;
  }
  if constexpr (N == 4) {
    if (n >= 2) {
      store<2>(y, polynomial(load<2>(x)));
      if (n == 3) store<2>(y + 1, polynomial(load<2>(x + 1)));
    }
  }
}

} // namespace

// The result depends on the rounding mode as well as on x, which no compiler
// models.  Link-time analysis would call __cosdf a const function and reuse
// one call's result for a later call with the same argument in another mode,
// and once inlined into a caller built without -frounding-math its
// arithmetic could move across the caller's fesetround.  Volatile asm
// statements are kept in order with calls and never merged, so reading x
// through one and the result through another makes each call an event of
// its own and holds its arithmetic between the two.
extern "C" float __cosdf(double x) noexcept {
  __asm__ volatile("" : "+" COSDF_FP_REGISTER(x));
  float r = static_cast<float>(polynomial(x));
  __asm__ volatile("" : "+" COSDF_FP_REGISTER(r));
  return r;
}

extern "C" COSDF_HIDDEN void __cosdf_batch_scalar(const double* x, float* y, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) y[i] = __cosdf(x[i]);
}

// GCC 12 builds the s390x vector path only for a file compiled for z13 or
// later (see __cosdf_batch_vx).
#if defined(__s390x__) && (defined(__VX__) || defined(__clang__))
#define COSDF_VX_PATH 1
#endif

#if defined(__x86_64__)

// Whether the processor has AVX2 and the system saves the 256-bit registers
// (XCR0 bits 1 and 2), and AVX-512F with the opmask and 512-bit state saved
// too (XCR0 bits 5, 6 and 7).  Asked of the processor directly: the runtime's
// __builtin_cpu_supports data are filled in by a constructor (too late for
// another library's constructor) and live in libgcc or compiler-rt, and the
// <cpuid.h> helpers are not noexcept, which costs a C++ runtime reference.
namespace {

struct Cpuid {
  unsigned a, b, c, d;
};

Cpuid cpuid(unsigned leaf) noexcept {
  Cpuid r{};
  __asm__("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(0u));
  return r;
}

// The system's saved state (XCR0) where the processor has AVX and the
// system has enabled xgetbv, else 0.
unsigned saved_state() noexcept {
  constexpr unsigned osxsave = 1u << 27, avx = 1u << 28;
  const unsigned features = cpuid(1).c;
  if ((features & osxsave) == 0 || (features & avx) == 0) return 0;
  unsigned xcr0 = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0u));
  return xcr0;
}

int has_avx2() noexcept {
  constexpr unsigned ymm = 0x6, avx2 = 1u << 5;
  if (cpuid(0).a < 7) return 0;
  return (saved_state() & ymm) == ymm && (cpuid(7).b & avx2) != 0;
}

int has_avx512f() noexcept {
  constexpr unsigned zmm = 0xE6, avx512f = 1u << 16;
  if (cpuid(0).a < 7) return 0;
  return (saved_state() & zmm) == zmm && (cpuid(7).b & avx512f) != 0;
}

} // namespace

extern "C" COSDF_HIDDEN void __cosdf_batch_sse2(const double* x, float* y, std::size_t n) noexcept {
  batch<2>(x, y, n);
}

// AVX2 without FMA: the target adds the 256-bit registers, not fused
// arithmetic.
extern "C" [[gnu::target("avx2")]] COSDF_HIDDEN void __cosdf_batch_avx2(const double* x, float* y,
                                                                        std::size_t n) noexcept {
  batch<4>(x, y, n);
}

// AVX-512F, again without FMA by anything but the barriers: GCC's avx512f
// implies fma and no target option takes it away again (with no-fma GCC
// still emits EVEX vfmadd, and Clang drops AVX-512), so only the barriers
// keep every product apart from the sum it feeds, as on every other target.
extern "C" [[gnu::target("avx512f")]] COSDF_HIDDEN void __cosdf_batch_avx512(const double* x, float* y,
                                                                             std::size_t n) noexcept {
  batch<8>(x, y, n);
}

#elif defined(__aarch64__)

extern "C" COSDF_HIDDEN void __cosdf_batch_neon(const double* x, float* y, std::size_t n) noexcept {
  batch<2>(x, y, n);
}

#elif defined(__wasm_simd128__)

// 128-bit WebAssembly SIMD, where the build enables it (-msimd128): f64x2
// arithmetic, each lane rounded as the scalar.
extern "C" COSDF_HIDDEN void __cosdf_batch_simd128(const double* x, float* y, std::size_t n) noexcept {
  batch<2>(x, y, n);
}

#elif defined(__powerpc64__) && defined(__VSX__)

// VSX, which every POWER7 and later has (POWER8 is the little-endian
// baseline; big-endian builds have it from -mcpu=power7): two binary64 lanes,
// each rounded as the scalar, with xvmuldp and xvadddp.
extern "C" COSDF_HIDDEN void __cosdf_batch_vsx(const double* x, float* y, std::size_t n) noexcept {
  batch<2>(x, y, n);
}

#elif defined(COSDF_VX_PATH)

#include <sys/auxv.h>

// The vector facility of z13 and later: two binary64 lanes, each rounded as
// the scalar, with vfmdb and vfadb.  A build for an older processor (Debian's
// is for z196) gets it through the target attribute and runs it only where
// the system reports the facility in use (HWCAP_S390_VX: the processor has
// it and the kernel saves the vector registers).  GCC 12 cannot build it so:
// it refuses to inline the step templates, compiled for the file's processor,
// into a function with the vector facility ("target specific option
// mismatch"), so GCC builds have it only with -march=z13 or later for the
// whole file.
namespace {
int has_vx() noexcept { return (getauxval(AT_HWCAP) & HWCAP_S390_VX) != 0; }
} // namespace

#if defined(__VX__)
#define COSDF_VX_TARGET
#else
#define COSDF_VX_TARGET [[gnu::target("arch=z13")]]
#endif

extern "C" COSDF_VX_TARGET COSDF_HIDDEN void __cosdf_batch_vx(const double* x, float* y,
                                                              std::size_t n) noexcept {
  batch<2>(x, y, n);
}

#endif

extern "C" std::size_t __cosdf_batch_paths(__cosdf_batch_path* paths) noexcept {
  std::size_t n = 0;
  paths[n++] = {"scalar", __cosdf_batch_scalar, 1, 0, 1, 0, 0};
#if defined(__x86_64__)
  paths[n++] = {"sse2", __cosdf_batch_sse2, 1, 0, 2, pipelined_from, streamed};
  paths[n++] = {"avx2", __cosdf_batch_avx2, has_avx2(), 0, 4, pipelined_from, streamed};
  paths[n++] = {"avx512", __cosdf_batch_avx512, has_avx512f(), 0, 8, pipelined_from, streamed};
#elif defined(__aarch64__)
  paths[n++] = {"neon", __cosdf_batch_neon, 1, 0, 2, pipelined_from, streamed};
#elif defined(__wasm_simd128__)
  paths[n++] = {"simd128", __cosdf_batch_simd128, 1, 0, 2, pipelined_from, streamed};
#elif defined(__powerpc64__) && defined(__VSX__)
  paths[n++] = {"vsx", __cosdf_batch_vsx, 1, 0, 2, pipelined_from, streamed};
#elif defined(COSDF_VX_PATH)
  paths[n++] = {"vx", __cosdf_batch_vx, has_vx(), 0, 2, pipelined_from, streamed};
#endif
  // __cosdf_batch runs the widest path this processor has: the last
  // available one.  Said here alone, so that the dispatcher below and every
  // check read the same choice.
  for (std::size_t i = n; i-- > 0;)
    if (paths[i].available) {
      paths[i].dispatched = 1;
      break;
    }
  return n;
}

#if defined(__x86_64__) || defined(COSDF_VX_PATH)

// Dispatch, where the paths' availability is known only at run time (AVX2
// and AVX-512F on x86-64, the vector facility on s390x).
// The widest path the processor runs is chosen on the first call
// and kept in one pointer-sized word, read with a relaxed atomic load on
// every call: one load and one indirect call per batch, nothing per element,
// no allocation, no lock.  Relaxed order suffices because the pointer is the
// only datum passed between threads and every value it can hold is a
// correct path: threads that race on the first call each compute the same
// choice and store it, and any thread that reads the old value resolves
// again.  Indirect functions (ifunc) would avoid the word but exist only
// with glibc's loader (not on musl, PE/COFF, Mach-O or WebAssembly) and
// break ThinLTO; a static constructor would run in an order nobody controls.
// The GCC/Clang __atomic builtins keep this free of any runtime library.
namespace {

using BatchPath = void (*)(const double*, float*, std::size_t) noexcept;

void resolve_and_run(const double* x, float* y, std::size_t n) noexcept;

BatchPath chosen_path = resolve_and_run;

void resolve_and_run(const double* x, float* y, std::size_t n) noexcept {
  __cosdf_batch_path paths[COSDF_MAX_BATCH_PATHS];
  const std::size_t count = __cosdf_batch_paths(paths);
  BatchPath widest = paths[0].run;
  for (std::size_t i = 1; i < count; ++i)
    if (paths[i].dispatched) widest = paths[i].run;
  __atomic_store_n(&chosen_path, widest, __ATOMIC_RELAXED);
  widest(x, y, n);
}

} // namespace

extern "C" void __cosdf_batch(const double* x, float* y, std::size_t n) noexcept {
  __atomic_load_n(&chosen_path, __ATOMIC_RELAXED)(x, y, n);
}

#else

// Every path of these builds runs on every processor of the target, so the
// widest is called directly.  No atomic word is needed either, which targets
// without atomic instructions (ARMv5) would take from libatomic under Clang.
extern "C" void __cosdf_batch(const double* x, float* y, std::size_t n) noexcept {
#if defined(__aarch64__)
  __cosdf_batch_neon(x, y, n);
#elif defined(__wasm_simd128__)
  __cosdf_batch_simd128(x, y, n);
#elif defined(__powerpc64__) && defined(__VSX__)
  __cosdf_batch_vsx(x, y, n);
#else
  __cosdf_batch_scalar(x, y, n);
#endif
}

#endif

#endif // C++20
