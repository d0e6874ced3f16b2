// The report's hot loops, compiled three times on x86-64 by GCC: for
// processors with AVX-512 (x86-64-v4), where they run on 512-bit vectors
// with mask registers for the selects, for those with AVX2 and FMA
// (x86-64-v3), where the emulated oracle's exact product errors are single
// fused multiply-adds and the loops run on 256-bit vectors, and for the
// baseline, chosen when the program is loaded.  Clang compiles the AVX-512
// one and the baseline.
#ifndef COSDF_REPORT_VECTOR_CLONE_H
#define COSDF_REPORT_VECTOR_CLONE_H

#if defined(__x86_64__) && defined(__clang__)
// Clang (14 to 16) picks an "arch=x86-64-vN" clone by testing the vendor
// field of the processor model, so never on Intel or AMD; it tests feature
// names right, and there AVX-512F implies AVX2 and FMA.
#define COSDF_VECTOR_CLONES __attribute__((target_clones("avx512f", "default")))
#elif defined(__x86_64__) && defined(__GNUC__)
// GCC inlines the emulation into the clone only when told to flatten it.
#define COSDF_VECTOR_CLONES                                                                                  \
  __attribute__((flatten, target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define COSDF_VECTOR_CLONES
#endif

#endif
