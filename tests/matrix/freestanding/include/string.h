/* <string.h> of the freestanding stand-in (see ../libc.c): what the checker
 * calls and what GCC may emit calls to for copies and initialisations. */
#ifndef COSDF_FREESTANDING_STRING_H
#define COSDF_FREESTANDING_STRING_H

#include <stddef.h>

void* memcpy(void* to, const void* from, size_t n);
void* memset(void* p, int c, size_t n);
int strcmp(const char* a, const char* b);
size_t strlen(const char* s);
char* strerror(int error);

#endif
