/* <inttypes.h> of the freestanding stand-in (see ../libc.c): the printf
 * conversions the checker uses, for GCC's own <stdint.h> types. */
#ifndef COSDF_FREESTANDING_INTTYPES_H
#define COSDF_FREESTANDING_INTTYPES_H

#include <stdint.h>

#define PRIu32 "u"
#define PRIX32 "X"
#define PRId64 "lld"
#define PRIu64 "llu"
#define PRIx64 "llx"
#define PRIX64 "llX"

#endif
