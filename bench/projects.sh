# Project makers shared by bench/run.sh and bench/check.sh (sourced, not run).

# describe CONTIGS COLUMNS READ_LENGTH DEPTH SEED: a fixture description on
# the standard output.  Random consensus; individuals with staggered spans of
# one read length; every contig gets a homozygous and a heterozygous SNP in
# some individuals.
describe() {
  awk -v contigs="$1" -v columns="$2" -v readlen="$3" -v depth="$4" -v seed="$5" '
    BEGIN {
      srand(seed)
      print "seed " seed
      print "project bench"
      split("A C G T", letter, " ")
      individuals = int(depth * columns / (2 * readlen) + 0.5)
      if (individuals < 2) individuals = 2
      for (c = 1; c <= contigs; c++) {
        print "contig c" c
        line = ""
        for (i = 1; i <= columns; i++) {
          line = line letter[int(rand() * 4) + 1]
          if (length(line) == 60 || i == columns) { print "consensus " line; line = "" }
        }
        hom = int(columns / 3); het = int(2 * columns / 3)
        for (k = 1; k <= individuals; k++) {
          start = 1 + int((k - 1) * (columns - readlen) / (individuals - 1))
          end = start + readlen - 1
          print "individual i" k
          print "reads 1 1"
          print "span " start " " end
          if (k % 3 == 0 && hom >= start && hom <= end) print "hom " hom " " (k % 2 ? "A" : "C")
          if (k % 4 == 0 && het >= start && het <= end) print "het " het " " (k % 2 ? "G" : "T")
        }
      }
    }'
}

# generated_project FIXTURE_PROGRAM DIR CONTIGS COLUMNS: a project made by the
# fixture generator (reads of 700 bases, about 40 reads over every column).
generated_project() {
  local fixture=$1 dir=$2
  describe "$3" "$4" 700 40 7 >"$dir.fixture"
  "$fixture" "$dir.fixture" "$dir" >/dev/null
}

# copied_project SOURCE DIR COPIES: a project of COPIES copies of the real
# project SOURCE (edit_dir/NAME.ace, phd_dir, poly_dir): copy k renames every
# contig and read by putting "k<k>" after the first word of its name
# ("achlo_c1" becomes "achlok3_c1", "Achl_X_1_F.ab1" becomes "Achlk3_X_1_F.ab1"),
# so the individuals of a copy are the source's and the numbers in the PHD and
# POLY files are the real ones, written as the base caller wrote them.
# The awk function rename(line, k): the line with "k<k>" put after every
# name prefix listed in the variable prefixes ("A|B") that starts a word.
rename_awk='
  function rename(line, k,   out, m) {
    out = ""
    while (match(line, "(^|[^A-Za-z0-9])(" prefixes ")_")) {
      m = substr(line, RSTART, RLENGTH - 1)
      out = out substr(line, 1, RSTART - 1) m "k" k "_"
      line = substr(line, RSTART + RLENGTH)
    }
    return out line
  }'

copied_project() {
  local source=$1 dir=$2 copies=$3
  mkdir -p "$dir/edit_dir" "$dir/phd_dir" "$dir/poly_dir"
  local ace
  ace=$(ls "$source"/edit_dir/*.ace | head -n 1)
  # Every name to rename starts with one of the contig or read name prefixes
  # (the text before the first "_").
  local prefixes
  prefixes=$(awk '$1 == "CO" || $1 == "RD" { sub(/_.*/, "", $2); print $2 }' "$ace" | sort -u | paste -sd'|')
  awk -v copies="$copies" -v prefixes="$prefixes" "$rename_awk"'
    NR == 1 && $1 == "AS" { contigs = $2; reads = $3; next }
    { body[++n] = $0 }
    END {
      print "AS " contigs * copies " " reads * copies
      for (k = 1; k <= copies; k++)
        for (i = 1; i <= n; i++) print rename(body[i], k)
    }' "$ace" >"$dir/edit_dir/$(basename "$ace")"
  local file
  for file in "$source"/phd_dir/* "$source"/poly_dir/*; do
    awk -v copies="$copies" -v prefixes="$prefixes" -v dir="$dir/$(basename "$(dirname "$file")")" \
        -v base="$(basename "$file")" "$rename_awk"'
      { body[++n] = $0 }
      END {
        for (k = 1; k <= copies; k++) {
          out = dir "/" rename(base, k)
          for (i = 1; i <= n; i++) print rename(body[i], k) >out
          close(out)
        }
      }' "$file"
  done
}
