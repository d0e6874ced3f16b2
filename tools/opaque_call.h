// Marks a function that changes the rounding direction, or that must be
// evaluated anew in each direction, as a call the optimiser cannot see
// into: GCC does not keep floating-point operations on their side of
// fesetround (its -frounding-math is incomplete), so an inlined or
// IPA-analysed evaluation could be computed once for several directions, or
// arithmetic around the call moved into it.  Clang has no noipa; noinline
// is enough there.
#ifndef COSDF_TOOLS_OPAQUE_CALL_H
#define COSDF_TOOLS_OPAQUE_CALL_H

#if defined(__clang__)
#define COSDF_OPAQUE_CALL __attribute__((noinline))
#else
#define COSDF_OPAQUE_CALL __attribute__((noipa))
#endif

#endif
