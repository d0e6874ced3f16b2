/* <stdlib.h> of the freestanding stand-in (see ../libc.c). */
#ifndef COSDF_FREESTANDING_STDLIB_H
#define COSDF_FREESTANDING_STDLIB_H

#include <stddef.h>

void* malloc(size_t size);
void* calloc(size_t count, size_t size);
/* Always moves to a new block and copies the smaller size; free does nothing, so the old block's
   space is never regained. */
void* realloc(void* p, size_t size);
void free(void* p);
__attribute__((noreturn)) void exit(int status);
long strtol(const char* s, char** end, int base);
unsigned long strtoul(const char* s, char** end, int base);
unsigned long long strtoull(const char* s, char** end, int base);

#endif
