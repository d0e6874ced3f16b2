// The report's hot loops, compiled three times on x86-64: for processors
// with AVX-512 (x86-64-v4), where they run on 512-bit vectors with mask
// registers for the selects, for those with AVX2 and FMA (x86-64-v3), where
// the emulated oracle's exact product errors are single fused multiply-adds
// and the loops run on 256-bit vectors, and for the baseline, chosen when
// the program is loaded.
#ifndef COSDF_REPORT_VECTOR_CLONE_H
#define COSDF_REPORT_VECTOR_CLONE_H

#if defined(__x86_64__) && defined(__clang__)
#define COSDF_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#elif defined(__x86_64__) && defined(__GNUC__)
// GCC inlines the emulation into the clone only when told to flatten it.
#define COSDF_VECTOR_CLONES                                                                                  \
  __attribute__((flatten, target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define COSDF_VECTOR_CLONES
#endif

#endif
