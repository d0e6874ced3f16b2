#!/usr/bin/env bash
# Gathers the matrix cells' results into a Markdown table: one row per
# architecture, compiler and outcome, listing the flag sets of its cells.
#   table.sh MATRIX_DIR OUT
set -euo pipefail
dir=$1 out=$2
shopt -s nullglob
results=("$dir"/*/result.tsv)
[ ${#results[@]} -gt 0 ] || { echo "no cell results in $dir"; exit 1; }
{
  echo "| architecture | compiler | outcome | cells | flags |"
  echo "|---|---|---|---|---|"
  cat "${results[@]}" | sort -t $'\t' -k1,1 -k2,2 -k4,4 -k3,3 |
    awk -F '\t' '
      { key = $1 "\t" $2 "\t" $4
        if (!(key in n)) order[++keys] = key
        n[key]++; flags[key] = flags[key] (n[key] > 1 ? "; " : "") "`" $3 "`" }
      END { for (i = 1; i <= keys; i++) { split(order[i], f, "\t")
              printf "| %s | %s | %s | %d | %s |\n", f[1], f[2], f[3], n[order[i]], flags[order[i]] } }'
} >"$out"
cat "$out"
