#!/usr/bin/env bash
# Gathers the matrix cells' results into a Markdown table: one row per
# architecture, outcome and the rounding directions its arithmetic honours,
# with the compilers that gave it, the number of cells, and each distinct
# flag set once.  Given DOC (docs/matrix.md), it also replaces the table
# between DOC's two marker comments, so the published table stays generated.
#   table.sh MATRIX_DIR OUT [DOC]
set -euo pipefail
dir=$1 out=$2 doc=${3:-}
shopt -s nullglob
results=("$dir"/*/result.tsv)
[ ${#results[@]} -gt 0 ] || { echo "no cell results in $dir"; exit 1; }
{
  echo "| architecture | outcome | modes honoured | compilers | cells | flags |"
  echo "|---|---|---|---|---|---|"
  # Flag sets that share their first three flags are listed once under that
  # base, as "base + one of ..."; the Clang release in -fuse-ld=lld-N is N.
  cat "${results[@]}" | sort -t $'\t' -k1,1 -k4,4 -k2,2V -k3,3 |
    awk -F '\t' '
      { gsub(/lld-[0-9]+/, "lld-N", $3)
        key = $1 "\t" $4 "\t" $5
        if (!(key in n)) order[++keys] = key
        n[key]++
        if (!((key, $2) in seen)) { seen[key, $2]; compilers[key] = compilers[key] (compilers[key] ? ", " : "") $2 }
        words = split($3, w, " "); base = ""; rest = ""
        for (i = 1; i <= words; i++)
          if (i <= 3) base = base (base != "" ? " " : "") w[i]; else rest = rest (rest != "" ? " " : "") w[i]
        if (!((key, base) in bases)) { bases[key, base]; base_order[key, ++base_count[key]] = base }
        if (!((key, base, rest) in rests)) { rests[key, base, rest]; variants[key, base] = variants[key, base] (variants[key, base] != "" ? ", " : "") "`" (rest == "" ? "(none)" : rest) "`"; count[key, base]++ } }
      END { for (i = 1; i <= keys; i++) { key = order[i]; split(key, f, "\t"); text = ""
              for (j = 1; j <= base_count[key]; j++) { base = base_order[key, j]
                item = (count[key, base] == 1 && variants[key, base] == "`(none)`") ? "`" base "`" : "`" base "` + " variants[key, base]
                text = text (text ? "; " : "") item }
              printf "| %s | %s | %s | %s | %d | %s |\n", f[1], f[2], f[3], compilers[key], n[key], text } }'
} >"$out"
cat "$out"
if [ -n "$doc" ]; then
  grep -q '^<!-- tests/matrix/table.sh writes' "$doc" || { echo "no table marker in $doc"; exit 1; }
  awk -v table="$out" '
    /^<!-- tests\/matrix\/table.sh writes/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- end of tests\/matrix\/table.sh/ { skip = 0 }
    !skip' "$doc" >"$doc.new"
  mv "$doc.new" "$doc"
fi
