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
 * field (what the case exposes, or what it is); each file states its number
 * of data lines and their checksum, and one that disagrees is refused as
 * damaged before anything runs (cosdf_data_file.h, which also holds the rule
 * by which results compare).  When results differ, the checker names the
 * wrong evaluations that DISCRIMINATING records as giving exactly those
 * differences (cosdf_evaluations.h says each in words).
 *
 * Exit status: 0 every result matches; 1 some differ (the first ten are
 * printed, then what the differences match and whether results, flags or
 * both differ), or the arithmetic honours no rounding direction at all, so
 * that no result could be checked; 2 bad arguments, or a data file that
 * cannot be read or is damaged ("data file damaged: ..."); 3 the program runs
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
#include "cosdf_data_file.h"
#include "cosdf_digests.h"
#include "cosdf_evaluations.h"
#include "cosdf_flag_cases.h"
#include "cosdf_fp_environment.h"
#include "math_internal.h"

#define COSDF_MODES 4
#define COSDF_SHOWN 10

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
  char** notes;
  size_t predicting; /* the first cases, DISCRIMINATING's: their notes say what they expose */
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

/* Whether some step of the evaluation of x can be tiny, so that flushing
 * subnormals may change its flags; and whether flushing as in modes can
 * change its result in direction m.  The thresholds are proved
 * (cosdf_fp_environment.h). */
static int meets_subnormals(uint64_t x) { return (x & ~(UINT64_C(1) << 63)) < COSDF_NO_TINY_STEP_FROM; }
static int flushing_explains(uint64_t x, int m, int modes) {
  return (x & ~(UINT64_C(1) << 63)) < cosdf_flushing_threshold(m, modes);
}

static void* grow(void* p, size_t size) {
  void* q = realloc(p, size);
  if (!q) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  return q;
}

/* Appends the file's cases to c; a file that cannot be read or is damaged
 * is refused with the reason. */
static int load(const char* path, struct cases* c) {
  struct cosdf_data_reader r;
  struct cosdf_data_case d;
  const size_t before = c->n;
  int status;
  if (!cosdf_data_open(&r, path)) {
    fprintf(stderr, "%s\n", r.error);
    return 0;
  }
  while ((status = cosdf_data_next(&r, &d)) > 0) {
    if (c->n == c->capacity) {
      c->capacity = c->capacity ? 2 * c->capacity : 256;
      c->x = grow(c->x, c->capacity * sizeof *c->x);
      c->want = grow(c->want, c->capacity * sizeof *c->want);
      c->notes = grow(c->notes, c->capacity * sizeof *c->notes);
    }
    c->x[c->n] = d.x;
    memcpy(c->want[c->n], d.want, sizeof d.want);
    c->notes[c->n] = grow(NULL, d.note_length + 1);
    memcpy(c->notes[c->n], d.note, d.note_length);
    c->notes[c->n][d.note_length] = '\0';
    ++c->n;
  }
  cosdf_data_close(&r);
  if (status < 0) {
    fprintf(stderr, "%s\n", r.error);
    return 0;
  }
  return c->n > before; /* always: the reader refuses a file without cases */
}

static void free_cases(struct cases* c) {
  for (size_t i = 0; i < c->n; ++i) free(c->notes[i]);
  free(c->notes);
  free(c->x);
  free(c->want);
}

struct tally {
  int64_t checked, differ;             /* results and flags */
  int64_t flags_checked, flags_differ; /* flags only */
  /* Differences that flushing subnormals explains: results per direction,
   * and flags; and the results checked per direction. */
  int64_t environment[COSDF_MODES], environment_flags, checked_in[COSDF_MODES];
  int subnormal_modes;
  int honoured[COSDF_MODES]; /* the directions checked */
  const struct cases* cases;
  size_t* by_argument;    /* the cases' indices, in increasing order of argument (then of index) */
  unsigned char* differs; /* per case, the directions (a bit each) in which a result differed */
};

/* Fills t->by_argument (insertion sort: a few hundred cases, and the C
 * library need not have qsort). */
static void index_arguments(struct tally* t) {
  const struct cases* c = t->cases;
  for (size_t i = 0; i < c->n; ++i) {
    size_t k = i;
    for (; k > 0 && c->x[t->by_argument[k - 1]] > c->x[i]; --k) t->by_argument[k] = t->by_argument[k - 1];
    t->by_argument[k] = i;
  }
}

/* The direction called mode in modes[] (every caller names one). */
static int mode_index(const char* mode) {
  int m = 0;
  while (m < COSDF_MODES - 1 && strcmp(modes[m].name, mode) != 0) ++m;
  return m;
}

/* Marks the first case of argument x (or -x) as differing in the direction. */
static void mark_difference(struct tally* t, uint64_t x, const char* mode) {
  const uint64_t magnitude = x & ~(1ull << 63);
  size_t lo = 0, hi = t->cases->n;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (t->cases->x[t->by_argument[mid]] < magnitude)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < t->cases->n && t->cases->x[t->by_argument[lo]] == magnitude)
    t->differs[t->by_argument[lo]] |= (unsigned char)(1u << mode_index(mode));
}

static void record_difference(struct tally* t, uint64_t x, const char* mode, const char* how, uint32_t got,
                              uint32_t want) {
  const int m = mode_index(mode);
  if (flushing_explains(x, m, t->subnormal_modes)) {
    ++t->environment[m];
    return;
  }
  mark_difference(t, x, mode);
  if (t->differ++ < COSDF_SHOWN)
    printf("x = 0x%016" PRIX64 " (%a) %s %s: got 0x%08" PRIX32 " want 0x%08" PRIX32 "\n", x, as_double(x),
           mode, how, got, want);
}

static void compare(struct tally* t, uint64_t x, const char* mode, const char* how, uint32_t got,
                    uint32_t want) {
  ++t->checked;
  ++t->checked_in[mode_index(mode)];
  if (!cosdf_same_result(got, want)) record_difference(t, x, mode, how, got, want);
}

/* What a batch run's mismatch needs to be reported. */
struct shape_context {
  struct tally* t;
  const char* mode;
  const double* tape;
  const uint32_t* want;
};

static void record_shape_mismatch(void* context, const char* path, size_t n, size_t r, size_t i,
                                  uint32_t got) {
  struct shape_context* s = context;
  char how[96];
  if (i == n || i == (size_t)-1) {
    if (s->t->differ++ < COSDF_SHOWN)
      printf("%s batch %s, n = %" PRIu64 ": wrote 0x%08" PRIX32 " %s\n", s->mode, path, (uint64_t)n, got,
             i == n ? "past the end of y" : "before y");
    return;
  }
  /* Written out only for the differences that are shown: a wrong path can
   * differ on millions of results. */
  if (s->t->differ < COSDF_SHOWN)
    snprintf(how, sizeof how, "batch %s, element %" PRIu64 " of %" PRIu64, path, (uint64_t)i, (uint64_t)n);
  else
    how[0] = '\0';
  record_difference(s->t, bits64(s->tape[r + i]), s->mode, how, got, s->want[r + i]);
}

/* Every argument and its negation through __cosdf, then laid through every
 * length and layout of every batch path (cosdf_batch_shapes.h), in each
 * direction the arithmetic honours. */
static void check_cases(const struct cases* c, struct tally* t) {
  const size_t count = 2 * c->n, tape_length = cosdf_tape_length(count);
  double* tape = malloc(tape_length * sizeof *tape);
  uint32_t* want = calloc(tape_length, sizeof *want);
  float* ys = calloc(cosdf_longest_shape() + 2, sizeof *ys);
  if (!tape || !want || !ys) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  for (size_t k = 0; k < tape_length; ++k) {
    const size_t i = cosdf_tape_argument(k, count);
    tape[k] = i % 2 ? -as_double(c->x[i / 2]) : as_double(c->x[i / 2]);
  }
  struct __cosdf_batch_path paths[1 + COSDF_MAX_BATCH_PATHS];
  const size_t path_count = cosdf_checked_paths(paths);
  int64_t differ_in[2 + COSDF_MAX_BATCH_PATHS] = {0}; /* the scalar routine, then each path */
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
    for (size_t k = 0; k < tape_length; ++k) want[k] = c->want[cosdf_tape_argument(k, count) / 2][m];
    int64_t before = t->differ;
    for (size_t i = 0; i < count; ++i)
      compare(t, bits64(tape[i]), modes[m].name, "scalar", bits32(__cosdf(tape[i])), want[i]);
    differ_in[0] += t->differ - before;
    struct shape_context context = {t, modes[m].name, tape, want};
    for (size_t p = 0; p < path_count; ++p) {
      before = t->differ;
      const int64_t compared =
          (int64_t)cosdf_check_shapes(&paths[p], tape, want, count, ys, record_shape_mismatch, &context);
      t->checked += compared;
      t->checked_in[m] += compared;
      differ_in[1 + p] += t->differ - before;
    }
  }
  fesetround(saved);
  printf("modes honoured: %s\n", *honoured ? honoured : "none");
  /* Which code went wrong: a fault confined to one path shows here. */
  if (t->differ > 0) {
    printf("results that differ: __cosdf %" PRId64, differ_in[0]);
    /* The newline in the last call: GCC would make a printf of "\n" alone a
     * putchar, which sh4's stand-in C library does not have. */
    for (size_t p = 0; p < path_count; ++p)
      printf(", batch %s %" PRId64 "%s", paths[p].name, differ_in[1 + p], p + 1 < path_count ? "" : "\n");
  }
  free(tape);
  free(want);
  free(ys);
}

/* The build's batch paths: those checked, the one __cosdf_batch runs (as
 * the kernel marks it), and those this processor lacks, which nothing here
 * ran. */
static void print_paths(void) {
  struct __cosdf_batch_path all[COSDF_MAX_BATCH_PATHS];
  const size_t n = __cosdf_batch_paths(all);
  const char* dispatched = all[0].name;
  int lacking = 0;
  printf("batch paths checked:");
  for (size_t i = 0; i < n; ++i)
    if (all[i].available) {
      printf(" %s", all[i].name);
      if (all[i].dispatched) dispatched = all[i].name;
    }
  printf(" (dispatch: %s)\nbatch paths this processor lacks:", dispatched);
  for (size_t i = 0; i < n; ++i)
    if (!all[i].available) {
      printf(" %s", all[i].name);
      lacking = 1;
    }
  printf("%s\n", lacking ? "" : " none");
}

/* c is the case, or NULL for all of a direction's cases at once. */
static void record_flags_difference(struct tally* t, const struct cosdf_flag_case* c, const char* mode,
                                    const char* how, int got, int want) {
  /* Flushing subnormals may change which steps underflow. */
  if (t->subnormal_modes && (!c || meets_subnormals(c->x))) {
    ++t->environment_flags;
    return;
  }
  ++t->flags_differ;
  if (t->differ++ < COSDF_SHOWN) {
    char got_text[64], want_text[64];
    cosdf_flags_text(got, got_text, sizeof got_text);
    cosdf_flags_text(want, want_text, sizeof want_text);
    if (c)
      printf("x = 0x%016" PRIX64 " (%s) %s %s: raised flags %s, want %s\n", c->x, c->what, mode, how,
             got_text, want_text);
    else
      printf("every flag case at once, %s %s: raised flags %s, want %s\n", mode, how, got_text, want_text);
  }
}

static void compare_flags(struct tally* t, const struct cosdf_flag_case* c, const char* mode, const char* how,
                          int got, int want) {
  ++t->checked;
  ++t->flags_checked;
  if (got != want) record_flags_difference(t, c, mode, how, got, want);
}

/* The flags this target's arithmetic raises, which are the ones checked. */
static int checked_flags;

static void clear_flags(void) { feclearexcept(FE_ALL_EXCEPT); }
static int raised_flags(void) { return cosdf_flags_raised() & checked_flags; }

struct flags_context {
  struct tally* t;
  const struct cosdf_flag_case* c;
  const char* mode;
  double x;
  int want;
};

static void shape_flags_mismatch(void* context, const char* path, size_t n, size_t at, int got) {
  const struct flags_context* f = context;
  char how[128];
  if (n == 0)
    snprintf(how, sizeof how, "batch %s, empty", path);
  else if (at == n)
    snprintf(how, sizeof how, "batch %s, %a in all %" PRIu64 " elements", path, f->x, (uint64_t)n);
  else
    snprintf(how, sizeof how, "batch %s, %a at element %" PRIu64 " of %" PRIu64 ", zeros elsewhere", path,
             f->x, (uint64_t)at, (uint64_t)n);
  record_flags_difference(f->t, f->c, f->mode, how, got, n ? f->want : 0);
}

/* The flags of each case, and of its negation, through __cosdf, and
 * through every batch path on every length (cosdf_batch_shapes.h), alone
 * among zeros and filling the batch; then the batch's flags on all the
 * cases of a direction at once, which must be the union of theirs. */
static void check_flag_cases(struct tally* t) {
  checked_flags = cosdf_flags_the_arithmetic_raises();
  if (checked_flags == 0) {
    printf("status flags: this target's arithmetic raises none; not checked\n");
    return;
  }
  for (int k = 0; k < COSDF_FLAG_KINDS; ++k)
    if (!(checked_flags & (1 << k)))
      printf("%s: this target's arithmetic does not raise it; not checked\n", cosdf_flag_names[k]);
  struct __cosdf_batch_path paths[1 + COSDF_MAX_BATCH_PATHS];
  const size_t path_count = cosdf_checked_paths(paths);
  const size_t longest = cosdf_longest_shape();
  double all[2 * COSDF_FLAG_CASES];
  double* zeros = calloc(longest + 1, sizeof *zeros);
  float* ys = malloc((longest + 2 * COSDF_FLAG_CASES + 1) * sizeof *ys);
  if (!zeros || !ys) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  const int saved = fegetround();
  for (int m = 0; m < COSDF_MODES; ++m) {
    if (!t->honoured[m]) continue;
    fesetround(modes[m].fe);
    size_t n = 0;
    int union_of_cases = 0;
    for (size_t c = 0; c < COSDF_FLAG_CASES; ++c) {
      if (!(cosdf_flag_cases[c].directions & COSDF_DIRECTION(m))) continue;
      const int want = cosdf_flag_cases[c].flags & checked_flags;
      union_of_cases |= want;
      for (int sign = 0; sign < 2; ++sign) {
        const double x = sign ? -as_double(cosdf_flag_cases[c].x) : as_double(cosdf_flag_cases[c].x);
        all[n++] = x;
        volatile double arg = x;
        feclearexcept(FE_ALL_EXCEPT);
        volatile float r = __cosdf(arg);
        (void)r;
        compare_flags(t, &cosdf_flag_cases[c], modes[m].name, sign ? "scalar, -x" : "scalar", raised_flags(),
                      want);
        struct flags_context context = {t, &cosdf_flag_cases[c], modes[m].name, x, want};
        for (size_t p = 0; p < path_count; ++p) {
          const int64_t runs = (int64_t)cosdf_check_shape_flags(&paths[p], x, want, zeros, ys, clear_flags,
                                                                raised_flags, shape_flags_mismatch, &context);
          t->checked += runs;
          t->flags_checked += runs;
        }
      }
    }
    for (size_t p = 0; p < path_count; ++p) {
      char how[64];
      snprintf(how, sizeof how, "batch %s", paths[p].name);
      feclearexcept(FE_ALL_EXCEPT);
      paths[p].run(all, ys, n);
      compare_flags(t, NULL, modes[m].name, how, raised_flags(), union_of_cases);
    }
  }
  fesetround(saved);
  feclearexcept(FE_ALL_EXCEPT);
  free(zeros);
  free(ys);
  char text[64];
  cosdf_flags_text(checked_flags, text, sizeof text);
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
  int64_t explained = t->environment_flags;
  for (int m = 0; m < COSDF_MODES; ++m) {
    if (!t->honoured[m]) continue;
    explained += t->environment[m];
    const uint64_t threshold = cosdf_flushing_threshold(m, t->subnormal_modes);
    if (threshold == 0)
      printf("%s: exact (%" PRId64 " results)\n", modes[m].name, t->checked_in[m]);
    else
      printf("%s: differs only for |x| < 0x%016" PRIX64 " (%a) because subnormals are flushed (%" PRId64
             " of %" PRId64 " results)\n",
             modes[m].name, threshold, as_double(threshold), t->environment[m], t->checked_in[m]);
  }
  if (t->environment_flags)
    printf("flags: %" PRId64 " checks differ on arguments whose steps are tiny, below |x| = 0x%016" PRIX64
           "\n",
           t->environment_flags, COSDF_NO_TINY_STEP_FROM);
  printf("NOT IEEE: subnormals are flushed, and that explains every difference (%" PRId64 " of %" PRId64
         " checks)%s\n",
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

/* The exhaustive digests (cosdf_digests.h) of __cosdf and of the batch in
 * the current direction.  The batch gets a block's arguments and their
 * negations in one array, as long as a streamed length, so that its every
 * loop runs. */
static void exhaustive_digests(uint64_t* scalar, uint64_t* batch) {
  enum { block = 1 << 15 };
  static double xs[2 * block];
  static float ys[2 * block];
  *scalar = *batch = COSDF_FNV1A64_BASIS;
  for (uint32_t c = 0; c < COSDF_DIGEST_CHUNKS; ++c) {
    uint64_t s = COSDF_FNV1A64_BASIS, b = COSDF_FNV1A64_BASIS;
    const uint32_t last = cosdf_digest_chunk_last(c);
    for (uint32_t first = cosdf_digest_chunk_first(c);; first += block) {
      const size_t n = last - first < block - 1 ? last - first + 1 : block;
      for (size_t k = 0; k < n; ++k) {
        const uint32_t e = first + (uint32_t)k;
        float f;
        memcpy(&f, &e, sizeof f);
        xs[2 * k] = (double)f;
        xs[2 * k + 1] = -(double)f;
        s = cosdf_digest_pair(s, bits32(__cosdf(xs[2 * k])), bits32(__cosdf(xs[2 * k + 1])));
      }
      __cosdf_batch(xs, ys, 2 * n);
      for (size_t k = 0; k < n; ++k) b = cosdf_digest_pair(b, bits32(ys[2 * k]), bits32(ys[2 * k + 1]));
      if (n < block || first + (block - 1) == last) break;
    }
    *scalar = cosdf_digest_chunk(*scalar, s);
    *batch = cosdf_digest_chunk(*batch, b);
  }
}

/* Compares the build's exhaustive digests with the published ones in each
 * direction the arithmetic honours; returns whether all match.  Flushed
 * subnormals change directed results near 0 (see the flushing verdict), so
 * under them only round to nearest is compared. */
static int check_exhaustive(const uint64_t published[COSDF_MODES], const struct tally* t) {
  int ok = 1;
  const int saved = fegetround();
  for (int m = 0; m < COSDF_MODES; ++m) {
    if (!t->honoured[m]) {
      printf("exhaustive %s: not checked (not honoured)\n", modes[m].name);
      continue;
    }
    if (t->subnormal_modes && m != COSDF_NEAREST) {
      printf("exhaustive %s: not checked (subnormals are flushed)\n", modes[m].name);
      continue;
    }
    uint64_t scalar, batch;
    fesetround(modes[m].fe);
    exhaustive_digests(&scalar, &batch);
    fesetround(saved);
    if (scalar == published[m] && batch == published[m]) {
      printf("exhaustive %s: PASS (__cosdf and the batch 0x%016" PRIX64 ", as published)\n", modes[m].name,
             scalar);
    } else {
      printf("exhaustive %s: FAIL (__cosdf 0x%016" PRIX64 ", the batch 0x%016" PRIX64
             ", published 0x%016" PRIX64 ")\n",
             modes[m].name, scalar, batch, published[m]);
      ok = 0;
    }
  }
  return ok;
}

/* A wrong evaluation DISCRIMINATING names, and per case the directions (a
 * bit each) in which its notes say it gives another result. */
struct exposure {
  const char* name; /* within a note: name_length bytes */
  size_t name_length;
  unsigned char* directions;
};

/* The entry of known[0, *count) for the name name[0, n), added if new and
 * there is room (NULL if not). */
static struct exposure* exposure_named(struct exposure* known, size_t* count, size_t max, const char* name,
                                       size_t n, size_t cases) {
  for (size_t e = 0; e < *count; ++e) {
    size_t i = 0;
    while (i < n && i < known[e].name_length && known[e].name[i] == name[i]) ++i;
    if (i == n && i == known[e].name_length) return &known[e];
  }
  if (*count == max) return NULL;
  struct exposure* e = &known[(*count)++];
  e->name = name;
  e->name_length = n;
  e->directions = calloc(cases, 1);
  if (!e->directions) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  return e;
}

/* The exposures the notes of the predicting cases record, each note a list
 * of groups "direction:name,name" joined by ';' (names may hold ':'
 * themselves); returns how many, at most max. */
static size_t read_exposures(const struct cases* c, struct exposure* known, size_t max) {
  size_t count = 0;
  for (size_t i = 0; i < c->predicting; ++i)
    for (const char* group = c->notes[i]; *group;) {
      const char* end = group;
      while (*end && *end != ';') ++end;
      const char* colon = group;
      while (colon < end && *colon != ':') ++colon;
      int m = 0;
      while (m < COSDF_MODES && !cosdf_name_is(group, (size_t)(colon - group), modes[m].name)) ++m;
      for (const char* name = colon + 1; m < COSDF_MODES && name < end;) {
        const char* stop = name;
        while (stop < end && *stop != ',') ++stop;
        struct exposure* e = exposure_named(known, &count, max, name, (size_t)(stop - name), c->predicting);
        if (e) e->directions[i] |= (unsigned char)(1u << m);
        name = stop + (stop < end);
      }
      group = end + (*end == ';');
    }
  return count;
}

static void print_evaluation(const struct exposure* e) {
  char name[64], phrase[256];
  const size_t n = e->name_length < sizeof name ? e->name_length : sizeof name - 1;
  memcpy(name, e->name, n); /* for %s: not every C library the checker links has %.*s */
  name[n] = '\0';
  if (cosdf_evaluation_phrase(e->name, e->name_length, phrase, sizeof phrase))
    printf("  your build %s (%s)\n", phrase, name);
  else
    printf("  your build evaluates as %s does (the header of the discriminating data describes it)\n", name);
}

/* Says which wrong evaluations DISCRIMINATING records as giving exactly the
 * (argument, direction) pairs whose results differ in the directions
 * checked, or, failing that, all of them among others; then what the flags
 * say.  An argument counts once for both signs and every entry point. */
static void explain(const struct cases* c, const struct tally* t) {
  enum { max_exposures = 64 };
  struct exposure known[max_exposures];
  const size_t known_count = read_exposures(c, known, max_exposures);
  unsigned directions = 0;
  for (int m = 0; m < COSDF_MODES; ++m)
    if (t->honoured[m]) directions |= 1u << m;
  long pairs = 0, elsewhere = 0;
  for (size_t i = 0; i < c->n; ++i)
    for (int m = 0; m < COSDF_MODES; ++m)
      if (t->differs[i] & (1u << m)) ++*(i < c->predicting ? &pairs : &elsewhere);
  if (t->differ > t->flags_differ) {
    if (pairs == 0) {
      printf("Why: every discriminating argument gives the expected results\n");
    } else {
      size_t exact = 0, including = 0;
      int is_exact[max_exposures], includes[max_exposures];
      for (size_t e = 0; e < known_count; ++e) {
        is_exact[e] = includes[e] = 1;
        for (size_t i = 0; i < c->predicting; ++i) {
          const unsigned predicted = known[e].directions[i] & directions;
          is_exact[e] &= t->differs[i] == predicted;
          includes[e] &= (t->differs[i] & ~predicted) == 0;
        }
        exact += (size_t)is_exact[e];
        including += (size_t)includes[e];
      }
      printf("Why: results differ for %ld (argument, direction) pair%s of the discriminating data", pairs,
             pairs == 1 ? "" : "s");
      if (exact == 1)
        printf(", exactly those that one wrong evaluation named there changes:\n");
      else if (exact > 1)
        printf(", exactly those that each of these wrong evaluations changes (the data cannot tell them "
               "apart):\n");
      else if (including > 0)
        printf(", some, not all, of those that each of these wrong evaluations changes (so the fault is\n"
               "confined to some paths or lanes, or is one the data does not name):\n");
      else
        printf(", which match no wrong evaluation named there\n");
      for (size_t e = 0; e < known_count; ++e)
        if (exact > 0 ? is_exact[e] : includes[e]) print_evaluation(&known[e]);
    }
    if (elsewhere > 0)
      printf("Results also differ for %ld (argument, direction) pair%s of the edge cases, which name no "
             "evaluation\n",
             elsewhere, elsewhere == 1 ? "" : "s");
  }
  if (t->flags_differ > 0 && t->differ > t->flags_differ)
    printf("The status flags differ too, as they may for any other evaluation (a step that overflows,\n"
           "underflows or meets -inf + inf in one and not the other)\n");
  else if (t->flags_differ > 0)
    printf("Why: the results are right but the status flags are not those the fixed evaluation raises: a\n"
           "build that saves and restores the floating-point environment around the evaluation discards\n"
           "them\n");
  printf("The compiler options that keep the bits, and the environment a program must run in:\n"
         "docs/build-options.md in the cosdf sources\n");
  for (size_t e = 0; e < known_count; ++e) free(known[e].directions);
}

/* The verdict on a run in which something differs. */
static void print_failure(const struct tally* t, int digest_ok) {
  const int64_t results = t->checked - t->flags_checked, results_differ = t->differ - t->flags_differ;
  const char* digest = digest_ok ? "" : ", and the batch's digest differs from the scalar one";
  if (results_differ > 0 && t->flags_differ > 0)
    printf("FAIL: results and flags differ: %" PRId64 " of %" PRId64 " results, %" PRId64 " of %" PRId64
           " flag checks%s\n",
           results_differ, results, t->flags_differ, t->flags_checked, digest);
  else if (results_differ > 0)
    printf("FAIL: results differ: %" PRId64 " of %" PRId64 " (the %" PRId64 " flag checks match)%s\n",
           results_differ, results, t->flags_checked, digest);
  else if (t->flags_differ > 0)
    printf("FAIL: flags differ: %" PRId64 " of %" PRId64 " flag checks (the %" PRId64 " results match)%s\n",
           t->flags_differ, t->flags_checked, results, digest);
  else
    printf("FAIL: the batch's digest differs from the scalar one (the %" PRId64 " results and flags match)\n",
           t->checked);
}

int main(int argc, char** argv) {
  long stride = 0;
  const char* digests = NULL;
  uint64_t published[COSDF_MODES];
  const char* usage = "usage: %s DISCRIMINATING EDGE_CASES [--digest STRIDE | --exhaustive DIGESTS]\n";
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    printf(usage, argv[0]);
    printf("Checks this build of __cosdf against the data files' expected bits (discriminating.txt and\n"
           "edge_cases.txt, installed beside this source): every argument in every rounding direction the\n"
           "arithmetic honours, through __cosdf and every batch path and length, and the status flags.\n"
           "--exhaustive also compares the digests of every binary32 argument in [-pi/4, pi/4], in each\n"
           "direction, with the published ones (digests.txt).  --digest prints one of the results of every\n"
           "STRIDE-th binary32 argument in [0, pi/4], to compare builds with.\n"
           "Exit status: 0 pass, 1 a difference, 2 bad arguments or data, 3 subnormals flushed (FTZ/DAZ)\n"
           "and that explains every difference.\n");
    return 0;
  }
  if (argc == 5 && strcmp(argv[3], "--digest") == 0) {
    char* end;
    stride = strtol(argv[4], &end, 10);
    if (*end != '\0' || stride < 1 || stride > (long)COSDF_LAST_BINARY32) {
      fprintf(stderr, "--digest needs a positive stride, not '%s'\n", argv[4]);
      return 2;
    }
  } else if (argc == 5 && strcmp(argv[3], "--exhaustive") == 0) {
    char why[600];
    digests = argv[4];
    if (!cosdf_read_digests(digests, published, why, sizeof why)) {
      fprintf(stderr, "%s\n", why);
      return 2;
    }
  } else if (argc != 3) {
    fprintf(stderr, usage, argv[0]);
    return 2;
  }
  struct cases c = {0, 0, NULL, NULL, NULL, 0};
  const int loaded = load(argv[1], &c);
  c.predicting = c.n;
  if (!loaded || !load(argv[2], &c)) {
    free_cases(&c);
    return 2;
  }

  struct tally t = {.subnormal_modes = cosdf_subnormal_modes(),
                    .cases = &c,
                    .by_argument = calloc(c.n, sizeof(size_t)),
                    .differs = calloc(c.n, 1)};
  if (!t.by_argument || !t.differs) {
    fprintf(stderr, "out of memory\n");
    exit(2);
  }
  index_arguments(&t);
  if (t.subnormal_modes)
    printf("NOT IEEE: in this program %s, as crtfastmath.o arranges for programs linked with -ffast-math,\n"
           "-Ofast or -funsafe-math-optimizations.  __cosdf runs under its caller's environment; flushing\n"
           "changes no round-to-nearest result, and in a directed mode only results for |x| below a proved\n"
           "threshold (cosdf_fp_environment.h): those are the environment's, any other difference the "
           "kernel's.\n",
           cosdf_subnormal_modes_text(t.subnormal_modes));
  print_paths();
  check_cases(&c, &t);
  check_flag_cases(&t);
  check_constant_argument(&t);
  const int digest_ok = stride == 0 || print_digest((uint32_t)stride);
  const int exhaustive_ok = digests == NULL || check_exhaustive(published, &t);
  if (t.differ > 0) explain(&c, &t);
  free_cases(&c);
  free(t.by_argument);
  free(t.differs);

  if (t.differ > 0 || !digest_ok) {
    print_failure(&t, digest_ok);
    return 1;
  }
  if (!exhaustive_ok) {
    printf("FAIL: the exhaustive digests differ from the published ones in %s (the %" PRId64
           " results and flags match)\n",
           digests, t.checked);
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
  printf("PASS: all %" PRId64 " results and flags match (scalar and batch, every rounding direction)%s\n",
         t.checked, digests ? "; the exhaustive digests are the published ones" : "");
  return 0;
}
