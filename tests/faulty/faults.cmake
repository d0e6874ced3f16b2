# Wrong kernels that every check of the kernel must reject, and controls
# that differ from the kernel only in ways that keep every bit and flag, so
# that every check must accept them.  Each is math/__cosdf.cpp with one text
# replaced (variant.cmake writes it at build time; the text must occur
# exactly once).  The replacement texts may call what variant_support.h
# provides.
#
#   cosdf_fault(<name> REJECTED|ACCEPTED FIND <text> REPLACE <text> [PATH <path>])
#
# PATH names the batch path that alone runs the changed code; the checks
# can catch the fault only where the processor runs that path.
set(COSDF_FAULTS)
function(cosdf_fault name verdict)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FIND;REPLACE;PATH" "")
  if(NOT verdict MATCHES "^(REJECTED|ACCEPTED)$" OR NOT DEFINED arg_FIND OR NOT DEFINED arg_REPLACE
     OR DEFINED arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "cosdf_fault(${name}): REJECTED or ACCEPTED, FIND and REPLACE")
  endif()
  set(COSDF_FAULTS ${COSDF_FAULTS} ${name} PARENT_SCOPE)
  set(COSDF_FAULT_${name}_VERDICT ${verdict} PARENT_SCOPE)
  set(COSDF_FAULT_${name}_FIND "${arg_FIND}" PARENT_SCOPE)
  set(COSDF_FAULT_${name}_REPLACE "${arg_REPLACE}" PARENT_SCOPE)
  set(COSDF_FAULT_${name}_PATH "${arg_PATH}" PARENT_SCOPE)
endfunction()

# --- The whole evaluation, on every path -------------------------------------

# 1 + K2*x2 in one rounding, as a compiler contracting on an FMA target
# builds it.
cosdf_fault(fused_low REJECTED
  FIND [=[  const V low = add(add(splat<V>(1.0), mul(splat<V>(K2), p.x2)), mul(splat<V>(K4), p.x4));]=]
  REPLACE [=[  const V low = add(opaque(cosdf_fma(splat<V>(K2), p.x2, splat<V>(1.0))), mul(splat<V>(K4), p.x4));]=])

# low = 1 + (K2*x2 + K4*x4).
cosdf_fault(regrouped_low REJECTED
  FIND [=[  const V low = add(add(splat<V>(1.0), mul(splat<V>(K2), p.x2)), mul(splat<V>(K4), p.x4));]=]
  REPLACE [=[  const V low = add(splat<V>(1.0), add(mul(splat<V>(K2), p.x2), mul(splat<V>(K4), p.x4)));]=])

# --- Fused steps confined to one path or shape -----------------------------

# Batches shorter than the pipeline's start (64): the unrolled loop.
cosdf_fault(fused_short_batch REJECTED
  FIND [=[    for (; i + N <= n; i += N) store<N>(y + i, polynomial(load<N>(x + i)));]=]
  REPLACE [=[    for (; i + N <= n; i += N) store<N>(y + i, cosdf_fused(powers(load<N>(x + i)), K2, K4, K6, K8));]=])

# The streamed pipeline (n >= 65536): the second pair of each turn.
cosdf_fault(fused_streamed REJECTED
  FIND [=[    finish_pair<N>(y + i, q);]=]
  REPLACE [=[    if constexpr (Prefetch) {
      store<N>(y + i, cosdf_fused(q.a, K2, K4, K6, K8));
      store<N>(y + i + N, cosdf_fused(q.b, K2, K4, K6, K8));
    } else {
      finish_pair<N>(y + i, q);
    }]=])

# The overlapping last vector after whole vectors (two or more elements
# left: four-lane vectors and wider).
cosdf_fault(fused_last_vector REJECTED PATH avx2
  FIND [=[    store<N>(y + n - N, polynomial(load<N>(x + n - N)));]=]
  REPLACE [=[    store<N>(y + n - N, cosdf_fused(powers(load<N>(x + n - N)), K2, K4, K6, K8));]=])

# The single element left after whole vectors.
cosdf_fault(fused_single_left REJECTED
  FIND [=[    y[i] = static_cast<float>(polynomial(x[i]));]=]
  REPLACE [=[    y[i] = static_cast<float>(cosdf_fused(powers(x[i]), K2, K4, K6, K8));]=])

# Batches of two and three elements on four-lane paths: two-lane vectors.
cosdf_fault(fused_two_lane_short REJECTED PATH avx2
  FIND [=[      store<2>(y, polynomial(load<2>(x)));]=]
  REPLACE [=[      store<2>(y, cosdf_fused(powers(load<2>(x)), K2, K4, K6, K8));]=])

# __cosdf outside the fitted domain, where the same polynomial value is
# promised all the same.  Random arguments almost never show it: the first
# found near a binary32 midpoint, x = 0x3FF1ED8AC4F8B681 (1.12), gives
# 0x3EDED78C for 0x3EDED78B in round to nearest.
cosdf_fault(fused_outside_domain REJECTED
  FIND [=[  float r = static_cast<float>(polynomial(x));]=]
  REPLACE [=[  float r = static_cast<float>(__builtin_fabs(x) > 0x1.921fb54442d18p-1 ? cosdf_fused(powers(x), K2, K4, K6, K8)
                                                                 : polynomial(x));]=])

# --- Status flags -----------------------------------------------------------

# The last vector built over the elements left and a non-zero dummy in the
# other lanes: right results, but the dummy's inexact is raised even where
# no element raises it.
# The masked vector of eight-lane batches shorter than a vector, fused.
cosdf_fault(fused_masked_vector REJECTED PATH avx512
  FIND [=[  store_masked(y, __builtin_convertvector(polynomial(v), Floats8), lanes);]=]
  REPLACE [=[  store_masked(y, __builtin_convertvector(cosdf_fused(powers(v), K2, K4, K6, K8), Floats8), lanes);]=])

# Its idle lanes hold 0.1 instead of +0: the right bits in the real lanes,
# but inexact raised where the scalar calls raise nothing.
cosdf_fault(masked_idle_lanes_raise_inexact REJECTED PATH avx512
  FIND [=[  load_masked(v, x, lanes);]=]
  REPLACE [=[  load_masked(v, x, lanes);
  for (std::size_t k = r; k < 8; ++k) v[k] = 0.1;]=])

cosdf_fault(padded_lanes_raise_inexact REJECTED PATH avx2
  FIND [=[    store<N>(y + n - N, polynomial(load<N>(x + n - N)));]=]
  REPLACE [=[  {
    auto v = splat<typename Lanes<N>::Doubles>(0.1);
    for (std::size_t k = 0; i + k < n; ++k) v[k] = x[i + k];
    const auto r = polynomial(v);
    for (std::size_t k = 0; i + k < n; ++k) y[i + k] = static_cast<float>(r[k]);
  }]=])

# The vector paths save the caller's environment and restore it after the
# batch, which discards every flag the batch raised.
cosdf_fault(vector_paths_discard_flags REJECTED
  FIND [=[    vectors<N>(x, y, n);
    return;]=]
  REPLACE [=[    std::fenv_t saved;
    std::fegetenv(&saved);
    vectors<N>(x, y, n);
    std::fesetenv(&saved);
    return;]=])

# __cosdf does the same around its evaluation.
cosdf_fault(scalar_discards_flags REJECTED
  FIND [=[  __asm__ volatile("" : "+" COSDF_FP_REGISTER(x));
  float r = static_cast<float>(polynomial(x));
  __asm__ volatile("" : "+" COSDF_FP_REGISTER(r));]=]
  REPLACE [=[  std::fenv_t saved;
  std::fegetenv(&saved);
  __asm__ volatile("" : "+" COSDF_FP_REGISTER(x));
  float r = static_cast<float>(polynomial(x));
  __asm__ volatile("" : "+" COSDF_FP_REGISTER(r));
  std::fesetenv(&saved);]=])

# --- Elements written wrongly, or not at all ---------------------------------

# n = 3 on four-lane paths: y[2] left unwritten.
cosdf_fault(three_leaves_last_unwritten REJECTED PATH avx2
  FIND [=[      if (n == 3) store<2>(y + 1, polynomial(load<2>(x + 1)));]=]
  REPLACE [=[      // n == 3: y[2] is left as it was]=])

# The empty batch reads x[0] and writes y[0].
cosdf_fault(empty_batch_touches_element REJECTED
  FIND [=[  if (n == 1) {
    y[0] = static_cast<float>(polynomial(x[0]));]=]
  REPLACE [=[  if (n <= 1) {
    y[0] = static_cast<float>(polynomial(x[0]));]=])

# n % 4 == 3: the last vector one element early, the last element unwritten.
cosdf_fault(last_unwritten_at_three_mod_four REJECTED PATH avx2
  FIND [=[    store<N>(y + n - N, polynomial(load<N>(x + n - N)));]=]
  REPLACE [=[    store<N>(y + n - N - (n % 4 == 3), polynomial(load<N>(x + n - N - (n % 4 == 3))));]=])

# The overlapping last vector stored with its lanes reversed.
cosdf_fault(last_vector_lanes_reversed REJECTED PATH avx2
  FIND [=[    store<N>(y + n - N, polynomial(load<N>(x + n - N)));]=]
  REPLACE [=[  {
    const auto r = polynomial(load<N>(x + n - N));
    auto reversed = r;
    for (std::size_t k = 0; k < N; ++k) reversed[k] = r[N - 1 - k];
    store<N>(y + n - N, reversed);
  }]=])

# --- Controls: the same bits and flags by another route --------------------

# x6 = x4 * x2: a product is commutative, bit for bit, in every direction.
cosdf_fault(swapped_product ACCEPTED
  FIND [=[  const V x6 = mul(p.x2, p.x4);]=]
  REPLACE [=[  const V x6 = mul(p.x4, p.x2);]=])

# tail = K8*x2 + K6: so is a sum.
cosdf_fault(swapped_sum ACCEPTED
  FIND [=[  const V tail = add(splat<V>(K6), mul(splat<V>(K8), p.x2));]=]
  REPLACE [=[  const V tail = add(mul(splat<V>(K8), p.x2), splat<V>(K6));]=])

# tail = K8*x2 - |K6|: subtraction is the addition of the negation.
cosdf_fault(k6_subtracted ACCEPTED
  FIND [=[  const V tail = add(splat<V>(K6), mul(splat<V>(K8), p.x2));]=]
  REPLACE [=[  const V tail = opaque(mul(splat<V>(K8), p.x2) - splat<V>(-K6));]=])

# The dispatcher always takes the two-lane path: every path gives the same
# bits and flags.
cosdf_fault(dispatch_two_lanes ACCEPTED
  FIND [=[    if (paths[i].dispatched) widest = paths[i].run;]=]
  REPLACE [=[    if (paths[i].available && paths[i].lanes == 2) widest = paths[i].run;]=])

# The last vector padded with +0, which raises no flag, in place of the
# overlap, and stored only where the elements are real.
cosdf_fault(zero_padded_last_vector ACCEPTED
  FIND [=[    store<N>(y + n - N, polynomial(load<N>(x + n - N)));]=]
  REPLACE [=[  {
    auto v = splat<typename Lanes<N>::Doubles>(0.0);
    for (std::size_t k = 0; i + k < n; ++k) v[k] = x[i + k];
    const auto r = polynomial(v);
    for (std::size_t k = 0; i + k < n; ++k) y[i + k] = static_cast<float>(r[k]);
  }]=])
