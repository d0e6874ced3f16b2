/* Checks a build of the cosine kernel exactly as it was compiled: the
 * consumer's compiler, flags and link, this program calling it as their
 * library would.
 *
 *   cosdf_conformance DISCRIMINATING EDGE_CASES [--digest STRIDE]
 *
 * Every argument of both data files and its negation, in every rounding
 * direction the target has and its arithmetic honours (the directions
 * checked are printed on a line of their own), through __cosdf and through __cosdf_batch and
 * each of its paths the processor runs (output aligned and not), against the
 * files' expected bits (from the MPFR oracle); then the status flags that
 * a few arguments raise, through __cosdf and every batch path, wherever the
 * target's arithmetic raises flags at all; then one constant argument
 * called in each direction in turn, which shows whether link-time
 * optimisation has reused one direction's result for another.  With
 * --digest it also prints a hash of the round-to-nearest results for every
 * STRIDE-th binary32 argument in [0, pi/4] and checks that the batch gives
 * the same hash, so that two builds can be compared on many more arguments.
 *
 * Each data line is: the argument's binary64 bits, the expected binary32
 * bits in round to nearest, upward, downward and toward zero, and one more
 * field (what the case is or what it exposes).  Any NaN matches any NaN.
 *
 * Exit status: 0 every result matches; 1 some differ (the first ten are
 * printed), or the arithmetic honours no rounding direction at all, so that
 * no result could be checked; 2 bad arguments or data; 3 the program runs
 * with subnormals flushed (FTZ/DAZ) and the only results that differ are in
 * a directed mode for |x| below the threshold proved for it, where flushing
 * decides them (the environment's doing, not the kernel's); it then says
 * per direction "exact" or below which |x| results differ.  Flushing
 * changes no round-to-nearest result, so a difference there, or at or
 * above a threshold, is the kernel's: exit 1. */
#include <fenv.h>
#include <inttypes.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cosdf_batch_shapes.h"
#include "cosdf_fp_environment.h"
#include "math_internal.h"

#define COSDF_MODES 4
#define COSDF_SHOWN 10
/* The bits of the largest binary32 value below pi/4: the digest's last argument. */
#define COSDF_LAST_BINARY32 0x3F490FDAu

struct mode {
  const char* name;
  int present; /* whether <fenv.h> defines the direction */
  int fe;      /* its value, which may be negative (sparc's are) */
};

/* In the data files' column order. */
static const struct mode modes[COSDF_MODES] = {
#ifdef FE_TONEAREST
    {"nearest", 1, FE_TONEAREST},
#else
    {"nearest", 0, 0},
#endif
#ifdef FE_UPWARD
    {"upward", 1, FE_UPWARD},
#else
    {"upward", 0, 0},
#endif
#ifdef FE_DOWNWARD
    {"downward", 1, FE_DOWNWARD},
#else
    {"downward", 0, 0},
#endif
#ifdef FE_TOWARDZERO
    {"towardzero", 1, FE_TOWARDZERO},
#else
    {"towardzero", 0, 0},
#endif
};

struct cases {
  size_t n, capacity;
  uint64_t* x;
  uint32_t (*want)[COSDF_MODES];
};

static uint64_t bits64(double d) {
  uint64_t b;
  memcpy(&b, &d, sizeof b);
  return b;
}
static uint32_t bits32(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}
static double as_double(uint64_t b) {
  double d;
  memcpy(&d, &b, sizeof d);
  return d;
}
static int is_nan32(uint32_t b) { return (b & 0x7F800000u) == 0x7F800000u && (b & 0x007FFFFFu) != 0; }
static int same_result(uint32_t got, uint32_t want) { return is_nan32(want) ? is_nan32(got) : got == want; }

/* Whether some step of the evaluation of x can be tiny, so that flushing
 * subnormals may change its flags; and whether flushing as in modes can
 * change its result in direction m.  The thresholds are proved
 * (cosdf_fp_environment.h). */
static int meets_subnormals(uint64_t x) { return (x & ~(UINT64_C(1) << 63)) < COSDF_NO_TINY_STEP_FROM; }
static int flushing_explains(uint64_t x, int m, int modes) {
  return (x & ~(UINT64_C(1) << 63)) < cosdf_flushing_threshold(m, modes);
}

static int load(const char* path, struct cases* c) {
  FILE* f = fopen(path, "r");
  if (!f) {
    fprintf(stderr, "cannot open %s\n", path);
    return 0;
  }
  char line[4096];
  int number = 0, before = (int)c->n;
  while (fgets(line, sizeof line, f)) {
    ++number;
    if (line[0] == '#' || line[0] == '\n') continue;
    if (c->n == c->capacity) {
      c->capacity = c->capacity ? 2 * c->capacity : 256;
      uint64_t* x = realloc(c->x, c->capacity * sizeof *c->x);
      uint32_t(*want)[COSDF_MODES] = realloc(c->want, c->capacity * sizeof *c->want);
      if (!x || !want) {
        fprintf(stderr, "out of memory\n");
        exit(2);
      }
      c->x = x;
      c->want = want;
    }
    char* p = line;
    char* end;
    c->x[c->n] = strtoull(p, &end, 16);
    int ok = end != p;
    for (int m = 0; m < COSDF_MODES && ok; ++m) {
      p = end;
      c->want[c->n][m] = (uint32_t)strtoul(p, &end, 16);
      ok = end != p;
    }
    if (!ok) {
      fprintf(stderr, "%s:%d: expected an argument and four results in hexadecimal\n", path, number);
      fclose(f);
      return 0;
    }
    ++c->n;
  }
  fclose(f);
  if ((int)c->n == before) {
    fprintf(stderr, "%s: no cases\n", path);
    return 0;
  }
  return 1;
}

struct tally {
  long checked, differ;
  /* Differences that flushing subnormals explains: results per direction,
   * and flags; and the results checked per direction. */
  long environment[COSDF_MODES], environment_flags, checked_in[COSDF_MODES];
  int subnormal_modes;
  int honoured[COSDF_MODES]; /* the directions checked */
};

/* The direction of that name (the comparisons are told it by name). */
static int direction_named(const char* mode) {
  for (int m = 0; m < COSDF_MODES; ++m)
    if (strcmp(modes[m].name, mode) == 0) return m;
  return COSDF_NEAREST;
}

static void compare(struct tally* t, uint64_t x, const char* mode, const char* how, uint32_t got,
                    uint32_t want) {
  const int m = direction_named(mode);
  ++t->checked;
  ++t->checked_in[m];
  if (same_result(got, want)) return;
  if (flushing_explains(x, m, t->subnormal_modes)) {
    ++t->environment[m];
    return;
  }
  if (t->differ++ < COSDF_SHOWN)
    printf("x = 0x%016" PRIX64 " (%a) %s %s: got 0x%08" PRIX32 " want 0x%08" PRIX32 "\n", x, as_double(x),
           mode, how, got, want);
}

static void check_cases(const struct cases* c, struct tally* t) {
  const size_t n = 2 * c->n;
  double* xs = calloc(n, sizeof *xs);
  float* ys = calloc(n + 1, sizeof *ys);
  if (!xs || !ys) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  for (size_t i = 0; i < c->n; ++i) {
    xs[2 * i] = as_double(c->x[i]);
    xs[2 * i + 1] = -xs[2 * i];
  }
  struct __cosdf_batch_path paths[1 + COSDF_MAX_BATCH_PATHS];
  const size_t path_count = cosdf_checked_paths(paths);
  const int saved = fegetround();
  char honoured[64] = "";
  size_t honoured_length = 0;
  for (int m = 0; m < COSDF_MODES; ++m) {
    if (!modes[m].present || fesetround(modes[m].fe) != 0) {
      printf("%s: this target has no such rounding direction; not checked\n", modes[m].name);
      continue;
    }
    if (!cosdf_rounds_as(m)) {
      printf("%s: this target's binary64 arithmetic does not honour it; not checked\n", modes[m].name);
      continue;
    }
    t->honoured[m] = 1;
    honoured_length += (size_t)snprintf(honoured + honoured_length, sizeof honoured - honoured_length, "%s%s",
                                        honoured_length ? " " : "", modes[m].name);
    for (size_t i = 0; i < n; ++i)
      compare(t, bits64(xs[i]), modes[m].name, "scalar", bits32(__cosdf(xs[i])), c->want[i / 2][m]);
    for (size_t p = 0; p < path_count; ++p)
      for (size_t offset = 0; offset < 2; ++offset) {
        char how[64];
        snprintf(how, sizeof how, "batch %s%s", paths[p].name, offset ? ", unaligned" : "");
        paths[p].run(xs, ys + offset, n);
        for (size_t i = 0; i < n; ++i)
          compare(t, bits64(xs[i]), modes[m].name, how, bits32(ys[i + offset]), c->want[i / 2][m]);
      }
  }
  fesetround(saved);
  printf("modes honoured: %s\n", *honoured ? honoured : "none");
  free(xs);
  free(ys);
}

/* The status flags, as a set of our own (<fenv.h> need not define every
 * FE_ macro, and where it does not, that flag is never raised). */
enum {
  RAISED_INVALID = 1,
  RAISED_DIVBYZERO = 2,
  RAISED_OVERFLOW = 4,
  RAISED_UNDERFLOW = 8,
  RAISED_INEXACT = 16,
  FLAG_KINDS = 5
};
static const char* const flag_names[FLAG_KINDS] = {"invalid", "divide-by-zero", "overflow", "underflow",
                                                   "inexact"};

static int flags_raised(void) {
  int f = 0;
#ifdef FE_INVALID
  if (fetestexcept(FE_INVALID)) f |= RAISED_INVALID;
#endif
#ifdef FE_DIVBYZERO
  if (fetestexcept(FE_DIVBYZERO)) f |= RAISED_DIVBYZERO;
#endif
#ifdef FE_OVERFLOW
  if (fetestexcept(FE_OVERFLOW)) f |= RAISED_OVERFLOW;
#endif
#ifdef FE_UNDERFLOW
  if (fetestexcept(FE_UNDERFLOW)) f |= RAISED_UNDERFLOW;
#endif
#ifdef FE_INEXACT
  if (fetestexcept(FE_INEXACT)) f |= RAISED_INEXACT;
#endif
  return f;
}

static void flags_text(int flags, char* out, size_t size) {
  size_t length = 0;
  out[0] = '\0';
  for (int k = 0; k < FLAG_KINDS; ++k)
    if (flags & (1 << k))
      length += (size_t)snprintf(out + length, size - length, "%s%s", length ? " " : "", flag_names[k]);
  if (!length) snprintf(out, size, "none");
}

/* The flags this target's arithmetic raises, each seen raised by one
 * operation on volatile operands: soft-float arithmetic (libgcc's, e.g. on
 * armel) and WebAssembly raise none, and alpha code raises inexact only
 * when built with -mieee-with-inexact.  A flag the arithmetic never raises
 * cannot be checked, and is skipped with a note. */
static int flags_the_arithmetic_raises(void) {
  volatile double one = 1.0, zero = 0.0, tiny = 0x1p-80, largest = 0x1.fffffffffffffp1023, two = 2.0;
  volatile double small = 0x1p-1000, infinity = INFINITY, r;
  int raises = 0;
  feclearexcept(FE_ALL_EXCEPT);
  r = infinity - infinity;
  raises |= flags_raised() & RAISED_INVALID;
  feclearexcept(FE_ALL_EXCEPT);
  r = one / zero;
  raises |= flags_raised() & RAISED_DIVBYZERO;
  feclearexcept(FE_ALL_EXCEPT);
  r = largest * two;
  raises |= flags_raised() & RAISED_OVERFLOW;
  feclearexcept(FE_ALL_EXCEPT);
  r = small * small;
  raises |= flags_raised() & RAISED_UNDERFLOW;
  feclearexcept(FE_ALL_EXCEPT);
  r = one + tiny;
  raises |= flags_raised() & RAISED_INEXACT;
  feclearexcept(FE_ALL_EXCEPT);
  (void)r;
  return raises;
}

#define COSDF_ALL_DIRECTIONS 15
#define COSDF_DIRECTION(direction) (1 << (direction))

/* Arguments and the flags the fixed evaluation raises for them, exactly
 * (both signs: x enters only through x * x), in the directions listed.
 * Each follows from the steps: at 0 every step is exact (K2 * 0 = -0, and
 * 1 + -0 = 1); 0.1 has an inexact square and nothing near either end of
 * the range; the largest argument with a finite round-to-nearest result
 * rounds to the largest float without overflow, the next one overflows in
 * the conversion (upward both do, downward and toward zero neither: their
 * sums stay below 2^128); at 2^512 x * x overflows to +inf in
 * round to nearest and upward, so step 3 adds -inf and +inf, while
 * downward and toward zero it rounds to the largest double and every later
 * step stays finite; an infinite argument meets -inf + inf with every
 * other step exact; at 2^-600 x * x (2^-1200) underflows, and every later
 * step is exact or underflows too (so far below the subnormal range that
 * detecting tininess before or after rounding, as IEEE 754 allows either,
 * makes no difference).  MPFR, evaluating the same steps
 * (oracle/mpfr_oracle.cpp), raises the same flags. */
static const struct flag_case {
  uint64_t x;
  int directions;
  int flags;
  const char* what;
} flag_cases[] = {
    {0x0000000000000000, COSDF_ALL_DIRECTIONS, 0, "zero"},
    {0x3FB999999999999A, COSDF_ALL_DIRECTIONS, RAISED_INEXACT, "0.1"},
    {0x410E2D8401CF2F5F, COSDF_DIRECTION(COSDF_NEAREST), RAISED_INEXACT,
     "largest argument with a finite result"},
    {0x410E2D8401CF2F5F, COSDF_DIRECTION(COSDF_UPWARD), RAISED_OVERFLOW | RAISED_INEXACT,
     "largest argument with a finite result"},
    {0x410E2D8401CF2F60, COSDF_DIRECTION(COSDF_NEAREST) | COSDF_DIRECTION(COSDF_UPWARD),
     RAISED_OVERFLOW | RAISED_INEXACT, "next argument"},
    {0x410E2D8401CF2F60, COSDF_DIRECTION(COSDF_DOWNWARD) | COSDF_DIRECTION(COSDF_TOWARDZERO), RAISED_INEXACT,
     "next argument"},
    {0x5FF0000000000000, COSDF_DIRECTION(COSDF_NEAREST) | COSDF_DIRECTION(COSDF_UPWARD),
     RAISED_INVALID | RAISED_OVERFLOW | RAISED_INEXACT, "2^512"},
    {0x5FF0000000000000, COSDF_DIRECTION(COSDF_DOWNWARD) | COSDF_DIRECTION(COSDF_TOWARDZERO),
     RAISED_OVERFLOW | RAISED_INEXACT, "2^512"},
    {0x7FF0000000000000, COSDF_ALL_DIRECTIONS, RAISED_INVALID, "infinity"},
    {0x1A70000000000000, COSDF_ALL_DIRECTIONS, RAISED_UNDERFLOW | RAISED_INEXACT, "2^-600"},
};
#define COSDF_FLAG_CASES (sizeof flag_cases / sizeof flag_cases[0])
/* Long enough for every path's vectors and an overlapping last one. */
#define COSDF_FLAG_RUN 19

/* c is the case, or NULL for all of a direction's cases at once. */
static void compare_flags(struct tally* t, const struct flag_case* c, const char* mode, const char* how,
                          int got, int want) {
  ++t->checked;
  if (got == want) return;
  /* Flushing subnormals may change which steps underflow. */
  if (t->subnormal_modes && (!c || meets_subnormals(c->x))) {
    ++t->environment_flags;
    return;
  }
  if (t->differ++ < COSDF_SHOWN) {
    char got_text[64], want_text[64];
    flags_text(got, got_text, sizeof got_text);
    flags_text(want, want_text, sizeof want_text);
    if (c)
      printf("x = 0x%016" PRIX64 " (%s) %s %s: raised flags %s, want %s\n", c->x, c->what, mode, how,
             got_text, want_text);
    else
      printf("every flag case at once, %s %s: raised flags %s, want %s\n", mode, how, got_text, want_text);
  }
}

/* The flags of each case through __cosdf and through every batch path on a
 * run of the argument and its negation, and the batch's flags on all the
 * cases of a direction at once, which must be the union of theirs. */
static void check_flags(struct tally* t) {
  const int checked = flags_the_arithmetic_raises();
  if (checked == 0) {
    printf("status flags: this target's arithmetic raises none; not checked\n");
    return;
  }
  for (int k = 0; k < FLAG_KINDS; ++k)
    if (!(checked & (1 << k)))
      printf("%s: this target's arithmetic does not raise it; not checked\n", flag_names[k]);
  struct __cosdf_batch_path paths[1 + COSDF_MAX_BATCH_PATHS];
  const size_t path_count = cosdf_checked_paths(paths);
  double run[COSDF_FLAG_RUN], all[2 * COSDF_FLAG_CASES];
  float ys[2 * COSDF_FLAG_CASES > COSDF_FLAG_RUN ? 2 * COSDF_FLAG_CASES : COSDF_FLAG_RUN];
  const int saved = fegetround();
  for (int m = 0; m < COSDF_MODES; ++m) {
    if (!t->honoured[m]) continue;
    fesetround(modes[m].fe);
    size_t n = 0;
    int union_of_cases = 0;
    for (size_t c = 0; c < COSDF_FLAG_CASES; ++c) {
      if (!(flag_cases[c].directions & COSDF_DIRECTION(m))) continue;
      const uint64_t x = flag_cases[c].x;
      const int want = flag_cases[c].flags & checked;
      union_of_cases |= want;
      for (size_t i = 0; i < COSDF_FLAG_RUN; ++i) run[i] = i % 2 ? -as_double(x) : as_double(x);
      all[n++] = run[0];
      all[n++] = run[1];
      for (int sign = 0; sign < 2; ++sign) {
        volatile double arg = run[sign];
        feclearexcept(FE_ALL_EXCEPT);
        volatile float r = __cosdf(arg);
        (void)r;
        compare_flags(t, &flag_cases[c], modes[m].name, sign ? "scalar, -x" : "scalar",
                      flags_raised() & checked, want);
      }
      for (size_t p = 0; p < path_count; ++p) {
        char how[64];
        snprintf(how, sizeof how, "batch %s", paths[p].name);
        feclearexcept(FE_ALL_EXCEPT);
        paths[p].run(run, ys, COSDF_FLAG_RUN);
        compare_flags(t, &flag_cases[c], modes[m].name, how, flags_raised() & checked, want);
      }
    }
    for (size_t p = 0; p < path_count; ++p) {
      char how[64];
      snprintf(how, sizeof how, "batch %s", paths[p].name);
      feclearexcept(FE_ALL_EXCEPT);
      paths[p].run(all, ys, n);
      compare_flags(t, NULL, modes[m].name, how, flags_raised() & checked, union_of_cases);
    }
  }
  fesetround(saved);
  feclearexcept(FE_ALL_EXCEPT);
  char text[64];
  flags_text(checked, text, sizeof text);
  printf("flags checked: %s\n", text);
}

/* One constant argument in each direction in turn.  A build that lets
 * link-time analysis take __cosdf for a function of its argument alone
 * returns the first direction's result for the others.  The argument and
 * its bits are the first line of the discriminating data.  Written out
 * rather than as a loop, with nothing between the calls but fesetround, so
 * that a reused result is a plain common subexpression. */
static void check_constant_argument(struct tally* t) {
#if defined(FE_TONEAREST) && defined(FE_UPWARD) && defined(FE_DOWNWARD) && defined(FE_TOWARDZERO)
  const double x = 0x1.c02536583ebabp-4; /* 0x3FBC02536583EBAB */
  const int saved = fegetround();
  int refused = fesetround(FE_UPWARD) != 0;
  const float upward = __cosdf(x);
  refused |= fesetround(FE_TONEAREST) != 0;
  const float nearest = __cosdf(x);
  refused |= fesetround(FE_DOWNWARD) != 0;
  const float downward = __cosdf(x);
  refused |= fesetround(FE_TOWARDZERO) != 0;
  const float towardzero = __cosdf(x);
  fesetround(saved);
  if (refused || !t->honoured[COSDF_UPWARD] || !t->honoured[COSDF_DOWNWARD] || !t->honoured[COSDF_TOWARDZERO])
    return; /* reported by check_cases */
  compare(t, bits64(x), "upward", "constant argument", bits32(upward), 0x3F7E7824);
  compare(t, bits64(x), "nearest", "constant argument, after upward", bits32(nearest), 0x3F7E7823);
  compare(t, bits64(x), "downward", "constant argument", bits32(downward), 0x3F7E7822);
  compare(t, bits64(x), "towardzero", "constant argument", bits32(towardzero), 0x3F7E7822);
#else
  (void)t;
#endif
}

/* Per direction checked, what flushing did to the results: "exact" where it
 * cannot change one (round to nearest), otherwise where it can; then the
 * sum of it. */
static void print_flushing_verdict(const struct tally* t) {
  long explained = t->environment_flags;
  for (int m = 0; m < COSDF_MODES; ++m) {
    if (!t->honoured[m]) continue;
    explained += t->environment[m];
    const uint64_t threshold = cosdf_flushing_threshold(m, t->subnormal_modes);
    if (threshold == 0)
      printf("%s: exact (%ld results)\n", modes[m].name, t->checked_in[m]);
    else
      printf("%s: differs only for |x| < 0x%016" PRIX64 " (%a) because subnormals are flushed (%ld of %ld "
             "results)\n",
             modes[m].name, threshold, as_double(threshold), t->environment[m], t->checked_in[m]);
  }
  if (t->environment_flags)
    printf("flags: %ld checks differ on arguments whose steps are tiny, below |x| = 0x%016" PRIX64 "\n",
           t->environment_flags, COSDF_NO_TINY_STEP_FROM);
  printf("NOT IEEE: subnormals are flushed, and that explains every difference (%ld of %ld checks)%s\n",
         explained, t->checked, t->honoured[COSDF_NEAREST] ? ": round-to-nearest results are all exact" : "");
}

/* FNV-1a over the result bits, byte by byte from the low end, so that every
 * architecture hashes the same sequence. */
static uint64_t hash(uint64_t h, uint32_t r) {
  for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((r >> shift) & 0xFF)) * 0x100000001b3ull;
  return h;
}

/* Prints the scalar digest; returns whether the batch gave the same one. */
static int print_digest(uint32_t stride) {
  enum { block = 1 << 16 };
  const uint32_t last = COSDF_LAST_BINARY32;
  static double xs[block];
  static float ys[block];
  uint64_t scalar = 0xcbf29ce484222325ull, batch = scalar, count = 0;
  size_t k = 0;
  for (uint64_t b = 0; b <= last; b += stride, ++count) {
    float f;
    const uint32_t b32 = (uint32_t)b;
    memcpy(&f, &b32, sizeof f);
    xs[k] = (double)f;
    scalar = hash(scalar, bits32(__cosdf(xs[k])));
    if (++k == block || b + stride > last) {
      __cosdf_batch(xs, ys, k);
      for (size_t i = 0; i < k; ++i) batch = hash(batch, bits32(ys[i]));
      k = 0;
    }
  }
  printf("digest stride %" PRIu32 ": %" PRIu64 " arguments, %016" PRIx64 "\n", stride, count, scalar);
  if (batch != scalar) printf("the batch's digest differs: %016" PRIx64 "\n", batch);
  return batch == scalar;
}

int main(int argc, char** argv) {
  long stride = 0;
  if (argc == 5 && strcmp(argv[3], "--digest") == 0) {
    char* end;
    stride = strtol(argv[4], &end, 10);
    if (*end != '\0' || stride < 1 || stride > (long)COSDF_LAST_BINARY32) {
      fprintf(stderr, "--digest needs a positive stride, not '%s'\n", argv[4]);
      return 2;
    }
  } else if (argc != 3) {
    fprintf(stderr, "usage: %s DISCRIMINATING EDGE_CASES [--digest STRIDE]\n", argv[0]);
    return 2;
  }
  struct cases c = {0, 0, NULL, NULL};
  if (!load(argv[1], &c) || !load(argv[2], &c)) {
    free(c.x);
    free(c.want);
    return 2;
  }

  struct tally t = {0};
  t.subnormal_modes = cosdf_subnormal_modes();
  if (t.subnormal_modes)
    printf("NOT IEEE: in this program %s, as crtfastmath.o arranges for programs linked with -ffast-math,\n"
           "-Ofast or -funsafe-math-optimizations.  __cosdf runs under its caller's environment; flushing\n"
           "changes no round-to-nearest result, and in a directed mode only results for |x| below a proved\n"
           "threshold (cosdf_fp_environment.h): those are the environment's, any other difference the "
           "kernel's.\n",
           cosdf_subnormal_modes_text(t.subnormal_modes));
  check_cases(&c, &t);
  check_flags(&t);
  check_constant_argument(&t);
  const int digest_ok = stride == 0 || print_digest((uint32_t)stride);
  free(c.x);
  free(c.want);

  if (t.differ > 0 || !digest_ok) {
    printf("FAIL: %ld of %ld results and flags differ%s\n", t.differ, t.checked,
           digest_ok ? "" : ", and the batch's digest differs from the scalar one");
    return 1;
  }
  /* A probe that finds even the default direction not honoured means the
   * environment is broken (a C library that sets another direction than
   * asked, or a floating-point control word written whole); passing would
   * then report a check that never ran. */
  int any_direction = 0;
  for (int m = 0; m < COSDF_MODES; ++m) any_direction |= t.honoured[m];
  if (!any_direction) {
    printf("FAIL: the arithmetic honours no rounding direction, so no result was checked\n");
    return 1;
  }
  if (t.subnormal_modes) {
    print_flushing_verdict(&t);
    return 3;
  }
  printf("PASS: all %ld results and flags match (scalar and batch, every rounding direction)\n", t.checked);
  return 0;
}
