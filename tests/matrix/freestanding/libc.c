/* A stand-in for the C library, for targets whose own C library does not
 * start under the emulator: Debian's sh4 glibc hangs at start-up under
 * qemu-sh4 when linked statically and crashes when linked dynamically.  The
 * conformance checker is an ordinary hosted program; linked with this
 * instead (and -nostdlib, with libgcc for the arithmetic helpers), it runs
 * on Linux system calls alone.  It holds exactly what the checker and the
 * code GCC generates call, and nothing computes a result for the checker:
 * the expected bits still come from the data files.
 *
 * The target-specific parts are the program's entry, the system-call trap
 * and the floating-point environment; only SH-4 has them. */
#include <fenv.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if !defined(__SH4__) || !defined(__linux__)
#error "the freestanding stand-in has an entry, system calls and <fenv.h> for SH-4 Linux only"
#endif

int main(int argc, char** argv);

/* Linux on SH: the call number in r3, the arguments in r4 to r7, the result
 * (or minus the error number) in r0.  The trap's number is 0x10 plus the
 * number of arguments; every call here passes three (zeros where it takes
 * fewer), and the trap is followed by the five no-ops the C library puts
 * after its own. */
enum { SYS_EXIT_GROUP = 252, SYS_READ = 3, SYS_WRITE = 4, SYS_OPEN = 5, SYS_CLOSE = 6 };

static long system_call(long number, long a, long b, long c) {
  register long r3 __asm__("r3") = number;
  register long r4 __asm__("r4") = a;
  register long r5 __asm__("r5") = b;
  register long r6 __asm__("r6") = c;
  register long r0 __asm__("r0");
  __asm__ volatile("trapa #0x13\n\tor r0,r0\n\tor r0,r0\n\tor r0,r0\n\tor r0,r0\n\tor r0,r0"
                   : "=r"(r0)
                   : "r"(r3), "r"(r4), "r"(r5), "r"(r6)
                   : "memory");
  return r0;
}

/* The kernel starts the program with r15 at argc, the argument pointers
 * after it. */
__attribute__((noreturn, used)) void cosdf_start(long* stack) {
  exit(main((int)stack[0], (char**)(stack + 1)));
}
__asm__(".text\n"
        ".global _start\n"
        "_start:\n"
        "\tmov r15, r4\n"
        "\tmov.l 1f, r0\n"
        "\tjsr @r0\n"
        "\tnop\n"
        "\t.align 2\n"
        "1:\t.long cosdf_start\n");

void exit(int status) {
  for (;;) system_call(SYS_EXIT_GROUP, status, 0, 0);
}

/* The floating-point environment: FPSCR, read and written whole.  A write
 * changes only the rounding-mode and flag fields, since FPSCR also holds
 * PR (double-precision operations), SZ (paired moves) and FR (register
 * bank), which the compiled code relies on: writing the direction's value
 * into the whole register would clear PR, and every double operation would
 * then run as a single-precision one. */
#define COSDF_FPSCR_RM 0x3u

static unsigned fpscr(void) {
  unsigned v;
  __asm__ volatile("sts fpscr, %0" : "=r"(v));
  return v;
}
static void set_fpscr(unsigned v) { __asm__ volatile("lds %0, fpscr" : : "r"(v) : "memory"); }

int fegetround(void) { return (int)(fpscr() & COSDF_FPSCR_RM); }
int fesetround(int direction) {
  if (direction != FE_TONEAREST && direction != FE_TOWARDZERO) return 1;
  set_fpscr((fpscr() & ~COSDF_FPSCR_RM) | (unsigned)direction);
  return 0;
}
/* The flag field only: each instruction sets the cause field anew. */
int feclearexcept(int excepts) {
  set_fpscr(fpscr() & ~(unsigned)(excepts & FE_ALL_EXCEPT));
  return 0;
}
int fetestexcept(int excepts) { return (int)(fpscr() & (unsigned)(excepts & FE_ALL_EXCEPT)); }

void* memcpy(void* to, const void* from, size_t n) {
  unsigned char* t = to;
  const unsigned char* f = from;
  while (n--) *t++ = *f++;
  return to;
}
void* memset(void* p, int c, size_t n) {
  unsigned char* q = p;
  while (n--) *q++ = (unsigned char)c;
  return p;
}
int strcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return (unsigned char)*a - (unsigned char)*b;
}
size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

/* Memory: one static arena handed out in order, never reused.  The checker
 * allocates its cases (growing them by doubling) and two arrays, a few
 * kilobytes; each block records its size for realloc. */
#define COSDF_ARENA (1u << 22)
static union {
  max_align_t align;
  unsigned char bytes[COSDF_ARENA];
} arena;
static size_t arena_used;

struct block {
  size_t size;
  max_align_t data[];
};

void* malloc(size_t size) {
  const size_t need =
      (sizeof(struct block) + size + sizeof(max_align_t) - 1) / sizeof(max_align_t) * sizeof(max_align_t);
  if (size > COSDF_ARENA || need > COSDF_ARENA - arena_used) return NULL;
  struct block* b = (struct block*)(arena.bytes + arena_used);
  arena_used += need;
  b->size = size;
  return b->data;
}
void* calloc(size_t count, size_t size) {
  if (size && count > (size_t)-1 / size) return NULL;
  void* p = malloc(count * size);
  return p ? memset(p, 0, count * size) : NULL;
}
void* realloc(void* p, size_t size) {
  void* q = malloc(size);
  if (q && p) {
    const size_t old = ((struct block*)p - 1)->size;
    memcpy(q, p, old < size ? old : size);
  }
  return q;
}
void free(void* p) { (void)p; }

/* Numbers: the digits in the base, after blanks, a sign and, in base 16, a
 * 0x prefix.  Returns the value clamped to limit (out of range for the
 * caller's type) and sets *end past the digits, or to s if there are none. */
static unsigned long long parse(const char* s, char** end, int base, unsigned long long limit,
                                int* negative) {
  const char* p = s;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  *negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char d = p[2];
    if ((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')) p += 2;
  }
  unsigned long long v = 0;
  int any = 0, over = 0;
  for (;; ++p, any = 1) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (*p >= 'a' && *p <= 'z')
      digit = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'Z')
      digit = *p - 'A' + 10;
    else
      break;
    if (digit >= base) break;
    if (v > (limit - (unsigned long long)digit) / (unsigned long long)base)
      over = 1;
    else
      v = v * (unsigned long long)base + (unsigned long long)digit;
  }
  if (end) *end = (char*)(any ? p : s);
  return over ? limit : v;
}
unsigned long long strtoull(const char* s, char** end, int base) {
  int negative;
  const unsigned long long v = parse(s, end, base, (unsigned long long)-1, &negative);
  return negative ? -v : v;
}
unsigned long strtoul(const char* s, char** end, int base) {
  int negative;
  const unsigned long v = (unsigned long)parse(s, end, base, (unsigned long)-1, &negative);
  return negative ? -v : v;
}
long strtol(const char* s, char** end, int base) {
  int negative;
  const unsigned long long limit = (unsigned long)-1 / 2;
  const unsigned long long v = parse(s, end, base, limit + 1, &negative);
  if (!negative && v > limit) return (long)limit;
  return negative ? -(long)(v - 1) - 1 : (long)v;
}

/* Files: a descriptor and a read buffer. */
struct cosdf_file {
  int fd;
  size_t start, end;
  char buffer[4096];
};
static FILE standard_output = {1, 0, 0, {0}}, standard_error = {2, 0, 0, {0}};
FILE* stdout = &standard_output;
FILE* stderr = &standard_error;

int errno;

/* The reasons a file the checker reads cannot be opened, as Linux numbers
 * them; any other by its number. */
char* strerror(int error) {
  static char other[32];
  switch (error) {
  case 2: return "No such file or directory";
  case 13: return "Permission denied";
  case 20: return "Not a directory";
  default: snprintf(other, sizeof other, "error %d", error); return other;
  }
}

FILE* fopen(const char* path, const char* mode) {
  if (strcmp(mode, "r") != 0) return NULL; /* reading is all the checker does */
  const long fd = system_call(SYS_OPEN, (long)path, 0 /* O_RDONLY */, 0);
  if (fd < 0) {
    errno = (int)-fd;
    return NULL;
  }
  FILE* f = calloc(1, sizeof *f);
  if (!f) {
    system_call(SYS_CLOSE, fd, 0, 0);
    return NULL;
  }
  f->fd = (int)fd;
  return f;
}
char* fgets(char* line, int size, FILE* f) {
  int n = 0;
  while (n + 1 < size) {
    if (f->start == f->end) {
      const long got = system_call(SYS_READ, f->fd, (long)f->buffer, sizeof f->buffer);
      if (got <= 0) break;
      f->start = 0;
      f->end = (size_t)got;
    }
    const char c = f->buffer[f->start++];
    line[n++] = c;
    if (c == '\n') break;
  }
  if (n == 0) return NULL;
  line[n] = '\0';
  return line;
}
int fclose(FILE* f) {
  const long r = system_call(SYS_CLOSE, f->fd, 0, 0);
  free(f);
  return r < 0 ? -1 : 0;
}

/* Formatted output into a sink: a string of bounded size, or a descriptor
 * written in chunks. */
struct sink {
  char* out;
  size_t size, length; /* length counts every character, as snprintf returns */
  int fd;
  char chunk[256];
  size_t pending;
};

static void flush(struct sink* s) {
  for (size_t done = 0; done < s->pending;) {
    const long n = system_call(SYS_WRITE, s->fd, (long)(s->chunk + done), (long)(s->pending - done));
    if (n <= 0) break;
    done += (size_t)n;
  }
  s->pending = 0;
}
static void put(struct sink* s, char c) {
  if (s->fd >= 0) {
    if (s->pending == sizeof s->chunk) flush(s);
    s->chunk[s->pending++] = c;
  } else if (s->length + 1 < s->size) {
    s->out[s->length] = c;
  }
  ++s->length;
}
static void put_text(struct sink* s, const char* text, size_t n, int width, char pad) {
  for (int k = (int)n; k < width; ++k) put(s, pad);
  while (n--) put(s, *text++);
}

/* Digits of v in base 16 or 10, into the end of out; returns where they start. */
static char* digits(unsigned long long v, int base, int upper, char* end) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    *--end = set[v % (unsigned)base];
    v /= (unsigned)base;
  } while (v);
  return end;
}

/* %a as C's printf gives it: 0x1.<hex digits, trailing zeros dropped>p<exponent>,
 * subnormals as 0x0.<digits>p-1022. */
static void put_hex_double(struct sink* s, double d) {
  uint64_t b;
  memcpy(&b, &d, sizeof b);
  if (b >> 63) put(s, '-');
  const int biased = (int)((b >> 52) & 0x7FF);
  uint64_t fraction = b & 0xFFFFFFFFFFFFFull;
  if (biased == 0x7FF) {
    put_text(s, fraction ? "nan" : "inf", 3, 0, ' ');
    return;
  }
  put_text(s, biased ? "0x1" : "0x0", 3, 0, ' ');
  int exponent = biased ? biased - 1023 : (fraction ? -1022 : 0);
  if (fraction) {
    int n = 13;
    while (!(fraction & 0xF)) fraction >>= 4, --n;
    char text[16];
    char* start = digits(fraction, 16, 0, text + sizeof text);
    put(s, '.');
    put_text(s, start, (size_t)(text + sizeof text - start), n, '0');
  }
  put(s, 'p');
  put(s, exponent < 0 ? '-' : '+');
  char text[8];
  char* start = digits((unsigned long long)(exponent < 0 ? -exponent : exponent), 10, 0, text + sizeof text);
  put_text(s, start, (size_t)(text + sizeof text - start), 0, ' ');
}

static void format(struct sink* s, const char* f, va_list args) {
  for (; *f; ++f) {
    if (*f != '%') {
      put(s, *f);
      continue;
    }
    ++f;
    char pad = ' ';
    if (*f == '0') pad = '0', ++f;
    int width = 0, longs = 0;
    while (*f >= '0' && *f <= '9') width = 10 * width + (*f++ - '0');
    while (*f == 'l') ++longs, ++f;
    char text[24];
    char* end = text + sizeof text;
    switch (*f) {
    case 'd': {
      const long long v = longs == 2 ? va_arg(args, long long)
                          : longs    ? va_arg(args, long)
                                     : va_arg(args, int);
      char* start = digits(v < 0 ? 0 - (unsigned long long)v : (unsigned long long)v, 10, 0, end);
      if (v < 0) *--start = '-';
      put_text(s, start, (size_t)(end - start), width, pad);
      break;
    }
    case 'u':
    case 'x':
    case 'X': {
      const unsigned long long v = longs == 2 ? va_arg(args, unsigned long long)
                                   : longs    ? va_arg(args, unsigned long)
                                              : va_arg(args, unsigned);
      char* start = digits(v, *f == 'u' ? 10 : 16, *f == 'X', end);
      put_text(s, start, (size_t)(end - start), width, pad);
      break;
    }
    case 's': {
      const char* text_arg = va_arg(args, const char*);
      put_text(s, text_arg, strlen(text_arg), width, ' ');
      break;
    }
    case 'c': put(s, (char)va_arg(args, int)); break;
    case 'a': put_hex_double(s, va_arg(args, double)); break;
    case '%': put(s, '%'); break;
    default: return; /* not a conversion the checker uses */
    }
  }
}

static int print(FILE* f, const char* format_text, va_list args) {
  struct sink s = {NULL, 0, 0, f->fd, {0}, 0};
  format(&s, format_text, args);
  flush(&s);
  return (int)s.length;
}
int printf(const char* format_text, ...) {
  va_list args;
  va_start(args, format_text);
  const int n = print(stdout, format_text, args);
  va_end(args);
  return n;
}
int fprintf(FILE* f, const char* format_text, ...) {
  va_list args;
  va_start(args, format_text);
  const int n = print(f, format_text, args);
  va_end(args);
  return n;
}
/* GCC's forms of printf("text\n") and fprintf(f, "text"). */
int puts(const char* text) { return printf("%s\n", text) < 0 ? -1 : 0; }
size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
  struct sink s = {NULL, 0, 0, f->fd, {0}, 0};
  put_text(&s, data, size * count, 0, ' ');
  flush(&s);
  return count;
}
int snprintf(char* out, size_t size, const char* format_text, ...) {
  struct sink s = {out, size, 0, -1, {0}, 0};
  va_list args;
  va_start(args, format_text);
  format(&s, format_text, args);
  va_end(args);
  if (size) out[s.length < size ? s.length : size - 1] = '\0';
  return (int)s.length;
}
