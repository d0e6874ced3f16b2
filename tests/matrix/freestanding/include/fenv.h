/* <fenv.h> of the freestanding stand-in (see ../libc.c): what the
 * conformance checker uses.  On SH-4 the values are FPSCR's fields, as the
 * target's own C library defines them: the flag field is bits 2 to 6, and
 * the rounding-mode field RM has two directions only, to nearest and toward
 * zero, so FE_UPWARD and FE_DOWNWARD are not defined. */
#ifndef COSDF_FREESTANDING_FENV_H
#define COSDF_FREESTANDING_FENV_H

#if !defined(__SH4__)
#error "the freestanding stand-in's <fenv.h> knows only SH-4's FPSCR"
#endif

#define FE_INEXACT 0x04
#define FE_UNDERFLOW 0x08
#define FE_OVERFLOW 0x10
#define FE_DIVBYZERO 0x20
#define FE_INVALID 0x40
#define FE_ALL_EXCEPT (FE_INEXACT | FE_UNDERFLOW | FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID)

#define FE_TONEAREST 0
#define FE_TOWARDZERO 1

int fegetround(void);
int fesetround(int direction);
int feclearexcept(int excepts);
int fetestexcept(int excepts);

#endif
