#!/usr/bin/env bash
# Benchmark of varisift on large projects (not part of the tests).
#
# Usage: bench/run.sh [BUILD_DIR [ACHLO_COPIES]]
#        (default: build-bench, a Release build; 200 copies)
#        BENCH_REFERENCE=PROGRAM bench/run.sh ...  also times PROGRAM (e.g. a
#        build of an earlier commit) right after each varisift run, and prints
#        its figures first, so that both come from one run.
#
# It builds varisift and the fixture generator, makes the projects below and,
# for each, times in one go
#   - a plain pass over the same input files: awk '{n += NF} END {print n}'
#     over the ACE file, every PHD file and every POLY file;
#   - varisift streaming (the default, -lomem on) with -update off;
#   - varisift -lomem off -update off;
#   - on the base project, both again with -indel (longest indel 30), and
#     streaming with -indel on the long and longer projects;
#   - varisift streaming with -update on (last, as it rewrites the files);
# recording processor seconds (best of BENCH_REPEATS runs, default 3) and
# peak resident memory (GNU time).  Then it
# prints the ratios against the goals:
#   - the streaming run at most 0.9x the plain pass on the real-shaped project;
#   - -update on at most 1.5x -update off;
#   - peak memory of a streaming run flat (at most 1.1x) when a contig gets 4x
#     longer at the same depth;
#   - time linear in reads and in contig length, in both modes;
#   - -indel at most 3x the same run without it, in both modes, and its peak
#     memory flat as well.
#
# Generated projects (reads of 700 bases, one forward and one reverse read per
# individual, about 40 reads over every column):
#   base   20 contigs of 1,750 columns, 2,000 reads
#   long    5 contigs of 7,000 columns (4x longer), 2,000 reads
#   half   10 contigs of 1,750 columns, 1,000 reads
#   longer  2 contigs of 28,000 columns (4x longer than long), 3,200 reads
# A base contig is shorter than the streaming window (about three read
# lengths), so "long" against "longer" shows whether memory stays flat once a
# contig is longer than the window.
# Real-shaped project (when ../shared/data/projects/achlo is present):
#   achlo  ACHLO_COPIES copies of the real achlo project (5 contigs, 16 reads,
#          PHD and POLY files as its base caller wrote them, amplitudes such
#          as "123.000000"), 16 x ACHLO_COPIES reads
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
reference=${BENCH_REFERENCE:-}
fixture=$build/bin/varisift-fixture

work=$(mktemp -d "${TMPDIR:-/tmp}/varisift-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

. "$root/bench/projects.sh"

# measure NAME COMMAND...: runs the command in the project directory with
# its output discarded, $repeats times; appends "NAME seconds peak-KiB" to the
# results.  The seconds are processor time (user and system, the command's
# child processes included), the best of the runs: on a shared machine the
# elapsed time follows the other work running, the processor time much less.
repeats=${BENCH_REPEATS:-3}
measure() {
  local name=$1 best= kib= seconds user system k i
  shift
  for ((i = 0; i < repeats; i++)); do
    (cd "$project" && HOME=$work/home /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" \
       >/dev/null 2>"$work/stderr") || {
      echo "bench: $name failed:" >&2
      cat "$work/stderr" >&2
      exit 1
    }
    read -r user system k <"$work/time"
    seconds=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
    if [ -z "$kib" ] || [ "$k" -gt "$kib" ]; then kib=$k; fi
  done
  echo "$name $best $kib" >>"$work/results$results"
}

# each NAME ARGS...: measure NAME for varisift with ARGS and, when a
# reference program is given (BENCH_REFERENCE), right after it for the
# reference, whose figures go to their own results.
each() {
  local name=$1
  shift
  results= measure "$name" "$varisift" "$@"
  if [ -n "$reference" ]; then results=.reference measure "$name" "$reference" "$@"; fi
}

plain_pass() {
  awk '{n += NF} END {print n}' edit_dir/*.ace* phd_dir/* poly_dir/*
}
export -f plain_pass

: >"$work/results"
layouts=("base 20 1750" "long 5 7000" "half 10 1750" "longer 2 28000")
achlo=$root/../shared/data/projects/achlo
copies=${2:-200}
if [ -d "$achlo" ]; then
  layouts+=("achlo $copies")
else
  echo "bench: $achlo absent: no real-shaped project" >&2
fi
for layout in "${layouts[@]}"; do
  set -- $layout
  project=$work/$1
  if [ "$1" = achlo ]; then
    copied_project "$achlo" "$project" "$2"
    echo "project $1: $2 copies of achlo, $(ls "$project/phd_dir" | wc -l) reads" >&2
  else
    generated_project "$fixture" "$project" "$2" "$3"
    echo "project $1: $2 contigs of $3 columns, $(ls "$project/phd_dir" | wc -l) reads" >&2
  fi
  echo "$1-reads $(ls "$project/phd_dir" | wc -l) 0" >>"$work/results"
  # One untimed pass first, so that every timed run reads from the page cache.
  (cd "$project" && plain_pass >/dev/null)
  results= measure "$1-plain" bash -c plain_pass
  each "$1-stream" -update off
  each "$1-inmem" -lomem off -update off
  case $1 in
    base)
      each "$1-indel" -update off -indel
      each "$1-inmemindel" -lomem off -update off -indel
      ;;
    long | longer) each "$1-indel" -update off -indel ;;
  esac
  each "$1-update" -update on
done

summary() {
awk '
  { t[$1] = $2; m[$1] = $3 }
  function ratio(a, b) { return b > 0 ? a / b : 0 }
  # Seconds per read of a run.
  function per(p, kind) { return ratio(t[p "-" kind], t[p "-reads"]) }
  END {
    printf "%-14s %10s %12s\n", "run", "seconds", "peak KiB"
    split("base long half longer achlo", name, " ")
    split("plain stream inmem update", kind, " ")
    for (p = 1; p <= 5; p++) {
      if (!((name[p] "-plain") in t)) continue
      for (k = 1; k <= 4; k++) {
        key = name[p] "-" kind[k]
        printf "%-14s %10.2f %12d\n", key, t[key], m[key]
      }
    }
    split("base-indel base-inmemindel long-indel longer-indel", indel, " ")
    for (k = 1; k <= 4; k++) printf "%-14s %10.2f %12d\n", indel[k], t[indel[k]], m[indel[k]]
    print ""
    for (p = 1; p <= 5; p++) {
      if (!((name[p] "-plain") in t)) continue
      printf "%-7s streaming / plain pass (time):   %.2f%s\n", name[p], ratio(t[name[p] "-stream"], t[name[p] "-plain"]), name[p] == "achlo" ? "  (goal: at most 0.9)" : ""
      printf "%-7s in-memory / plain pass (time):   %.2f\n", name[p], ratio(t[name[p] "-inmem"], t[name[p] "-plain"])
      printf "%-7s -update on / off (time):         %.2f  (goal: at most 1.5)\n", name[p], ratio(t[name[p] "-update"], t[name[p] "-stream"])
    }
    printf "peak memory, contigs 4x longer / base (stream): %.2f  (goal: about 1)\n", ratio(m["long-stream"], m["base-stream"])
    printf "peak memory, contigs 4x longer / base (in mem): %.2f\n", ratio(m["long-inmem"], m["base-inmem"])
    printf "peak memory, 28,000 / 7,000 columns (stream):   %.2f  (goal: at most 1.1)\n", ratio(m["longer-stream"], m["long-stream"])
    printf "time, 2,000 reads / 1,000 reads (stream):       %.2f  (goal: about 2)\n", ratio(t["base-stream"], t["half-stream"])
    printf "time, 2,000 reads / 1,000 reads (in mem):       %.2f  (goal: about 2)\n", ratio(t["base-inmem"], t["half-inmem"])
    printf "time per read, 7,000 / 1,750 columns (stream):  %.2f  (goal: about 1)\n", ratio(per("long", "stream"), per("base", "stream"))
    printf "time per read, 28,000 / 1,750 columns (stream): %.2f  (goal: about 1)\n", ratio(per("longer", "stream"), per("base", "stream"))
    printf "time per read, 7,000 / 1,750 columns (in mem):  %.2f  (goal: about 1)\n", ratio(per("long", "inmem"), per("base", "inmem"))
    printf "time per read, 28,000 / 1,750 columns (in mem): %.2f  (goal: about 1)\n", ratio(per("longer", "inmem"), per("base", "inmem"))
    printf "-indel / without (time), streaming:             %.2f  (goal: at most 3)\n", ratio(t["base-indel"], t["base-stream"])
    printf "-indel / without (time), in memory:             %.2f  (goal: at most 3)\n", ratio(t["base-inmemindel"], t["base-inmem"])
    printf "peak memory -indel, 28,000 / 7,000 columns:     %.2f  (goal: at most 1.1)\n", ratio(m["longer-indel"], m["long-indel"])
  }' "$@"
}

if [ -n "$reference" ]; then
  grep -e '-plain \|-reads ' "$work/results" >>"$work/results.reference"
  echo "== reference: $reference"
  summary "$work/results.reference"
  echo
  echo "== this build: $varisift"
fi
summary "$work/results"
