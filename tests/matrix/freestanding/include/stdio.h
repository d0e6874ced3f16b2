/* <stdio.h> of the freestanding stand-in (see ../libc.c): files opened for
 * reading line by line, and formatted output with the conversions the
 * checker uses (%c %d %s %u %x %X %a, with l or ll, a zero flag and a
 * width), with puts and fwrite, which GCC calls for constant ones. */
#ifndef COSDF_FREESTANDING_STDIO_H
#define COSDF_FREESTANDING_STDIO_H

#include <stddef.h>

typedef struct cosdf_file FILE;
extern FILE* stdout;
extern FILE* stderr;

FILE* fopen(const char* path, const char* mode);
char* fgets(char* line, int size, FILE* f);
int fclose(FILE* f);
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int fprintf(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int puts(const char* text);
size_t fwrite(const void* data, size_t size, size_t count, FILE* f);
int snprintf(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

#endif
