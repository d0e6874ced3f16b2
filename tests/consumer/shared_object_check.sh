# Sourced by the consumer tests.  A shared object of a C library must need
# no C++ runtime, and __cosdf must stay hidden in it.
check_shared_object() {
  if readelf -d "$1" | grep -E 'NEEDED.*(libstdc\+\+|libc\+\+)'; then
    echo "FAIL: $1 needs a C++ runtime"
    exit 1
  fi
  if nm -D --defined-only "$1" | grep -w -E '__cosdf|__cosdf_batch'; then
    echo "FAIL: $1 exports the kernel"
    exit 1
  fi
}
