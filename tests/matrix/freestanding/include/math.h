/* <math.h> of the freestanding stand-in (see ../libc.c): the checker uses
 * only INFINITY. */
#ifndef COSDF_FREESTANDING_MATH_H
#define COSDF_FREESTANDING_MATH_H

#define INFINITY (__builtin_inff())

#endif
