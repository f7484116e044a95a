#!/usr/bin/env bash
# Benchmark of varisift on large generated projects (not part of the tests).
#
# Usage: bench/run.sh [BUILD_DIR]        (default: build-bench, a Release build)
#
# It builds varisift and the fixture generator, generates projects with the
# fixture generator and, for each, times in one go
#   - a plain pass over the same input files: awk '{n += NF} END {print n}'
#     over the ACE file, every PHD file and every POLY file;
#   - varisift streaming (the default, -lomem on) with -update off;
#   - varisift -lomem off -update off;
# recording elapsed seconds and peak resident memory (GNU time).  Then it
# prints the ratios against the goals:
#   - the streaming run within 2x of the plain pass;
#   - peak memory of a streaming run flat when a contig gets 4x longer at the
#     same depth;
#   - time linear in reads.
#
# Projects (reads of 700 bases, one forward and one reverse read per
# individual, about 40 reads over every column):
#   base   20 contigs of 1,750 columns, 2,000 reads
#   long    5 contigs of 7,000 columns (4x longer), 2,000 reads
#   half   10 contigs of 1,750 columns, 1,000 reads
#   longer  2 contigs of 28,000 columns (4x longer than long), 3,200 reads
# A base contig is shorter than the streaming window (about three read
# lengths), so "long" against "longer" shows whether memory stays flat once a
# contig is longer than the window.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
case $build in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -x /usr/bin/time ]; then
  echo "bench: GNU time (/usr/bin/time) is needed for the memory figures" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target varisift varisift-fixture >/dev/null
varisift=$build/bin/varisift
fixture=$build/bin/varisift-fixture

work=$(mktemp -d "${TMPDIR:-/tmp}/varisift-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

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

# measure NAME COMMAND...: runs the command in the project directory with
# its output discarded; appends "NAME seconds peak-KiB" to the results.
measure() {
  local name=$1
  shift
  (cd "$project" && HOME=$work/home /usr/bin/time -f "%e %M" -o "$work/time" "$@" \
     >/dev/null 2>"$work/stderr") || {
    echo "bench: $name failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  }
  read -r seconds kib <"$work/time"
  echo "$name $seconds $kib" >>"$work/results"
}

plain_pass() {
  awk '{n += NF} END {print n}' edit_dir/*.ace* phd_dir/* poly_dir/*
}
export -f plain_pass

: >"$work/results"
for layout in "base 20 1750" "long 5 7000" "half 10 1750" "longer 2 28000"; do
  set -- $layout
  project=$work/$1
  describe "$2" "$3" 700 40 7 >"$work/$1.fixture"
  "$fixture" "$work/$1.fixture" "$project" >/dev/null
  reads=$(ls "$project/phd_dir" | wc -l)
  echo "project $1: $2 contigs of $3 columns, $reads reads" >&2
  # One untimed pass first, so that every timed run reads from the page cache.
  (cd "$project" && plain_pass >/dev/null)
  measure "$1-plain" bash -c plain_pass
  measure "$1-stream" "$varisift" -update off
  measure "$1-inmem" "$varisift" -lomem off -update off
done

awk '
  { t[$1] = $2; m[$1] = $3 }
  function ratio(a, b) { return b > 0 ? a / b : 0 }
  END {
    printf "%-14s %10s %12s\n", "run", "seconds", "peak KiB"
    for (p = 1; p <= 4; p++) {
      split("base long half longer", name, " ")
      split("plain stream inmem", kind, " ")
      for (k = 1; k <= 3; k++) {
        key = name[p] "-" kind[k]
        printf "%-14s %10.2f %12d\n", key, t[key], m[key]
      }
    }
    print ""
    printf "streaming / plain pass (time), 2,000 reads:     %.2f  (goal: at most 2)\n", ratio(t["base-stream"], t["base-plain"])
    printf "in-memory / plain pass (time), 2,000 reads:     %.2f\n", ratio(t["base-inmem"], t["base-plain"])
    printf "peak memory, contigs 4x longer / base (stream): %.2f  (goal: about 1)\n", ratio(m["long-stream"], m["base-stream"])
    printf "peak memory, contigs 4x longer / base (in mem): %.2f\n", ratio(m["long-inmem"], m["base-inmem"])
    printf "peak memory, 28,000 / 7,000 columns (stream):   %.2f  (goal: about 1)\n", ratio(m["longer-stream"], m["long-stream"])
    printf "time, 2,000 reads / 1,000 reads (stream):       %.2f  (goal: about 2)\n", ratio(t["base-stream"], t["half-stream"])
  }' "$work/results"
