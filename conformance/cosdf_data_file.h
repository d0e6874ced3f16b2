/* The data files of the checks (discriminating.txt, edge_cases.txt, and
 * digests.txt's lines, cosdf_digests.h): how they are read and stamped, and
 * how a result is compared with the bits they expect.  Compiles as C and as
 * C++ and calls nothing but fopen, fgets, fclose, snprintf, strlen, strerror
 * and memset, so that the conformance checker, the
 * report, the unit tests and the tools that write the data all read and
 * write one format the same way.
 *
 * A file holds '#' comment lines, blank lines and data lines.  A data line is
 *   0x<16 hex digits> 0x<8 hex digits> 0x<8> 0x<8> 0x<8> <note>
 * fields one space apart: the argument's binary64 bits, the expected
 * binary32 bits in round to nearest, upward, downward and toward zero, and a
 * note without spaces (what the case exposes, or what it is).  No sign, no
 * other number of digits, nothing else on the line.  Lines may end in LF or
 * CR LF.
 *
 * One comment line states the number of data lines and their checksum:
 *   # integrity: 109 data lines, FNV-1a 64 0x0123456789ABCDEF
 * FNV-1a 64 over the bytes of every data line, without its line ending and
 * followed by one LF, in file order.  A reader refuses, as damaged data and
 * before any result is compared, a file that disagrees with it: a truncated
 * copy, an edited expected value or a mangled line must never read as a
 * wrong kernel.  The checksum guards against accidents (a partial copy, an
 * editor, a transfer), not against someone who restates it.
 *
 * Results compare by one rule everywhere: bit for bit, except that any NaN
 * matches any NaN (the sign and payload of a NaN the hardware makes, for
 * -inf + inf or from a NaN argument, are not part of the contract). */
#ifndef COSDF_DATA_FILE_H
#define COSDF_DATA_FILE_H

#include <errno.h>
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Every refusal of a file's contents starts with this. */
#define COSDF_DATA_DAMAGED "data file damaged: "
/* The longest line read, its line ending included. */
#define COSDF_DATA_LINE_MAX 4096
#define COSDF_DATA_MODES 4

static inline int cosdf_is_nan32(uint32_t b) {
  return (b & 0x7F800000u) == 0x7F800000u && (b & 0x007FFFFFu) != 0;
}

/* The comparison of a result with the expected one (see above). */
static inline int cosdf_same_result(uint32_t got, uint32_t want) {
  return cosdf_is_nan32(want) ? cosdf_is_nan32(got) : got == want;
}

static inline uint64_t cosdf_fnv1a64(uint64_t h, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ (unsigned char)s[i]) * 0x100000001b3ull;
  return h;
}

#define COSDF_FNV1A64_BASIS 0xcbf29ce484222325ull

/* h extended by one data line of n bytes, without its line ending. */
static inline uint64_t cosdf_data_line_hash(uint64_t h, const char* line, size_t n) {
  return cosdf_fnv1a64(cosdf_fnv1a64(h, line, n), "\n", 1);
}

#define COSDF_INTEGRITY_PREFIX "# integrity: "

/* The integrity line for lines data lines of checksum hash, without a line
 * ending; returns what snprintf does. */
static inline int cosdf_integrity_line(char* out, size_t size, unsigned long lines, uint64_t hash) {
  return snprintf(out, size, COSDF_INTEGRITY_PREFIX "%lu data lines, FNV-1a 64 0x%016" PRIX64, lines, hash);
}

/* A line without its line ending: LF, and a CR before it. */
static inline size_t cosdf_line_length(const char* line) {
  size_t n = strlen(line);
  if (n > 0 && line[n - 1] == '\n') --n;
  if (n > 0 && line[n - 1] == '\r') --n;
  return n;
}

/* Whether line[0, n) starts with prefix (without memcmp, which not every
 * C library the checker links provides). */
static inline int cosdf_starts_with(const char* line, size_t n, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i)
    if (i == n || line[i] != prefix[i]) return 0;
  return 1;
}

static inline int cosdf_is_comment(const char* line, size_t n) { return n == 0 || line[0] == '#'; }

static inline int cosdf_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/* Reads "0x" and exactly digits hexadecimal digits from s[0, n) into *value;
 * otherwise writes why to why[0, size) and returns 0. */
static inline int cosdf_hex_field(const char* s, size_t n, int digits, const char* what, uint64_t* value,
                                  char* why, size_t size) {
  if (n > 0 && (s[0] == '+' || s[0] == '-')) {
    snprintf(why, size, "the %s has a sign", what);
    return 0;
  }
  size_t hex = 0;
  uint64_t v = 0;
  int ok = n >= 2 && s[0] == '0' && s[1] == 'x';
  for (size_t i = 2; ok && i < n; ++i, ++hex) {
    const int d = cosdf_hex_digit(s[i]);
    ok = d >= 0;
    v = (v << 4) | (uint64_t)(d < 0 ? 0 : d);
  }
  if (!ok) {
    snprintf(why, size, "the %s is not 0x and %d hexadecimal digits", what, digits);
    return 0;
  }
  if (hex != (size_t)digits) {
    snprintf(why, size, "the %s has %lu hexadecimal digits, not %d", what, (unsigned long)hex, digits);
    return 0;
  }
  *value = v;
  return 1;
}

struct cosdf_data_case {
  uint64_t x;
  uint32_t want[COSDF_DATA_MODES]; /* nearest, upward, downward, towardzero */
  const char* note;                /* not NUL-terminated: note_length bytes */
  size_t note_length;
};

/* Parses the data line line[0, n); otherwise writes why and returns 0. */
static inline int cosdf_parse_data_line(const char* line, size_t n, struct cosdf_data_case* c, char* why,
                                        size_t size) {
  static const char* const what[1 + COSDF_DATA_MODES] = {
      "argument", "round-to-nearest result", "upward result", "downward result", "toward-zero result"};
  for (size_t i = 0; i < n; ++i)
    if (line[i] < ' ' || line[i] > '~') {
      snprintf(why, size, "byte %lu is a control character or not ASCII", (unsigned long)i + 1);
      return 0;
    }
  uint64_t v[1 + COSDF_DATA_MODES] = {0};
  size_t start = 0;
  for (int field = 0; field < 1 + COSDF_DATA_MODES; ++field) {
    size_t end = start;
    while (end < n && line[end] != ' ') ++end;
    if (end == n) {
      snprintf(why, size, "expected an argument, four results and a note, one space apart");
      return 0;
    }
    if (!cosdf_hex_field(line + start, end - start, field == 0 ? 16 : 8, what[field], &v[field], why, size))
      return 0;
    start = end + 1;
  }
  size_t end = start;
  while (end < n && line[end] != ' ') ++end;
  if (end == start || end != n) {
    snprintf(why, size, "expected an argument, four results and a note, one space apart");
    return 0;
  }
  c->x = v[0];
  for (int m = 0; m < COSDF_DATA_MODES; ++m) c->want[m] = (uint32_t)v[1 + m];
  c->note = line + start;
  c->note_length = n - start;
  return 1;
}

/* Parses an integrity line line[0, n) (one that starts with the prefix). */
static inline int cosdf_parse_integrity_line(const char* line, size_t n, unsigned long* lines,
                                             uint64_t* hash) {
  static const char middle[] = " data lines, FNV-1a 64 ";
  const size_t prefix = sizeof COSDF_INTEGRITY_PREFIX - 1, middle_length = sizeof middle - 1;
  size_t i = prefix, digits = 0;
  unsigned long count = 0;
  for (; i < n && line[i] >= '0' && line[i] <= '9' && digits < 9; ++i, ++digits)
    count = 10 * count + (unsigned long)(line[i] - '0');
  if (digits == 0 || n - i != middle_length + 18 || !cosdf_starts_with(line + i, n - i, middle)) return 0;
  char why[128];
  if (!cosdf_hex_field(line + i + middle_length, 18, 16, "checksum", hash, why, sizeof why)) return 0;
  *lines = count;
  return 1;
}

/* Reads a data file a case at a time:
 *   struct cosdf_data_reader r;
 *   if (cosdf_data_open(&r, path)) while ((status = cosdf_data_next(&r, &c)) > 0) ...use c...;
 *   cosdf_data_close(&r);
 * and r.error says why when cosdf_data_open returns 0 or cosdf_data_next -1. */
struct cosdf_data_reader {
  FILE* file;
  const char* path;
  unsigned long number;       /* of the line read last */
  unsigned long lines;        /* data lines read */
  uint64_t hash;              /* of the data lines read */
  int stated;                 /* whether the integrity line was read */
  unsigned long stated_lines; /* what it states */
  uint64_t stated_hash;
  int unterminated; /* the last line read had no line feed */
  char line[COSDF_DATA_LINE_MAX];
  char error[512];
};

static inline int cosdf_data_open(struct cosdf_data_reader* r, const char* path) {
  memset(r, 0, sizeof *r);
  r->path = path;
  r->hash = COSDF_FNV1A64_BASIS;
  /* Text mode: where it turns CR LF into LF, the reader would drop the CR anyway. */
  r->file = fopen(path, "r");
  if (!r->file) snprintf(r->error, sizeof r->error, "cannot open %s: %s", path, strerror(errno));
  return r->file != NULL;
}

static inline void cosdf_data_close(struct cosdf_data_reader* r) {
  if (r->file) fclose(r->file);
  r->file = NULL;
}

/* Writes r's error for line r->number; returns -1. */
static inline int cosdf_data_damaged(struct cosdf_data_reader* r, const char* why) {
  snprintf(r->error, sizeof r->error, COSDF_DATA_DAMAGED "%s:%lu: %s", r->path, r->number, why);
  return -1;
}

/* 1 with the next data line in *line, *n bytes without its line ending
 * (valid until the next call), 0 at the end of a file that agrees with its
 * integrity line, -1 when damaged.  The line is counted and hashed; its
 * format is the caller's to check. */
static inline int cosdf_data_next_line(struct cosdf_data_reader* r, const char** line, size_t* length) {
  char why[256];
  while (fgets(r->line, sizeof r->line, r->file)) {
    /* The line before this one ended without a line feed, so it held a NUL
     * byte, which ends fgets' string early. */
    if (r->unterminated) return cosdf_data_damaged(r, "a NUL byte");
    ++r->number;
    const size_t read = strlen(r->line);
    r->unterminated = read == 0 || r->line[read - 1] != '\n';
    if (read == sizeof r->line - 1 && r->unterminated) {
      snprintf(why, sizeof why, "longer than %d bytes", COSDF_DATA_LINE_MAX - 2);
      return cosdf_data_damaged(r, why);
    }
    const size_t n = cosdf_line_length(r->line);
    if (cosdf_starts_with(r->line, n, COSDF_INTEGRITY_PREFIX)) {
      if (r->stated) return cosdf_data_damaged(r, "a second integrity line");
      if (!cosdf_parse_integrity_line(r->line, n, &r->stated_lines, &r->stated_hash))
        return cosdf_data_damaged(r, "the integrity line is not '" COSDF_INTEGRITY_PREFIX
                                     "N data lines, FNV-1a 64 0x' and 16 hexadecimal digits");
      r->stated = 1;
      continue;
    }
    if (cosdf_is_comment(r->line, n)) continue;
    ++r->lines;
    r->hash = cosdf_data_line_hash(r->hash, r->line, n);
    *line = r->line;
    *length = n;
    return 1;
  }
  if (!r->stated)
    snprintf(r->error, sizeof r->error,
             COSDF_DATA_DAMAGED "%s: no integrity line (" COSDF_INTEGRITY_PREFIX
                                "N data lines, FNV-1a 64 0x...)",
             r->path);
  else if (r->stated_lines != r->lines)
    snprintf(r->error, sizeof r->error, COSDF_DATA_DAMAGED "%s: states %lu data lines, holds %lu", r->path,
             r->stated_lines, r->lines);
  else if (r->stated_hash != r->hash)
    snprintf(r->error, sizeof r->error,
             COSDF_DATA_DAMAGED "%s: the data lines' FNV-1a 64 is 0x%016" PRIX64
                                ", the file states 0x%016" PRIX64,
             r->path, r->hash, r->stated_hash);
  else if (r->lines == 0)
    snprintf(r->error, sizeof r->error, COSDF_DATA_DAMAGED "%s: no data lines", r->path);
  else
    return 0;
  return -1;
}

/* 1 with the next case in *c (its note valid until the next call), 0 at the
 * end of a file that agrees with its integrity line, -1 when damaged. */
static inline int cosdf_data_next(struct cosdf_data_reader* r, struct cosdf_data_case* c) {
  const char* line;
  size_t n;
  const int status = cosdf_data_next_line(r, &line, &n);
  if (status <= 0) return status;
  char why[256];
  return cosdf_parse_data_line(line, n, c, why, sizeof why) ? 1 : cosdf_data_damaged(r, why);
}

#endif
