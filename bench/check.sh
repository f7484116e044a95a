#!/usr/bin/env bash
# Result check of a varisift build against a reference build (not part of the
# tests): both must give the same report and write the same project files.
#
# Usage: bench/check.sh REFERENCE_VARISIFT [VARISIFT]
#        (VARISIFT defaults to build/bin/varisift of this checkout)
#
# A reference is typically a Release build of main before a change, made in
# another directory.  Projects: the example project, the real projects of
# ../shared/data/projects (achlo and hetindel, when present), a project of
# 20 achlo copies and the generated benchmark layouts (smaller than in
# bench/run.sh).  Each is run by both programs in a fresh copy at the same
# path, with -lomem on and off and -update on and off, and with -indel and
# -update on in both modes.  Compared: the exit
# status, the standard output and error (run time and build stamp masked),
# every file of the project afterwards (run dates in the tags masked) and its
# permission bits.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
reference=${1:?usage: bench/check.sh REFERENCE_VARISIFT [VARISIFT]}
varisift=${2:-$root/build/bin/varisift}
fixture=$(dirname "$varisift")/varisift-fixture
for program in "$reference" "$varisift" "$fixture"; do
  [ -x "$program" ] || { echo "check: no program $program" >&2; exit 1; }
done
. "$root/bench/projects.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/varisift-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/sources"

data=$root/../shared/data/projects
sources=()
add_copy() {  # add_copy NAME DIR: a writable copy of a project as a source
  cp -r "$2" "$work/sources/$1"
  find "$work/sources/$1" -type d -exec chmod u+w {} +
  sources+=("$1")
}
add_copy demo "$root/examples/demo"
if [ -d "$data" ]; then
  add_copy achlo "$data/achlo"
  add_copy hetindel "$data/hetindel"
  copied_project "$data/achlo" "$work/sources/achlo20" 20
  sources+=(achlo20)
else
  echo "check: $data absent: the real projects are left out" >&2
fi
for layout in "base 4 1750" "long 2 7000" "longer 1 28000"; do
  set -- $layout
  generated_project "$fixture" "$work/sources/$1" "$2" "$3"
  sources+=("$1")
done

# Run-dependent text: the build stamp, the run's time, the tag dates.
masks='s/Build .*/Build <masked>/; s/^(VARISIFT_THUMBPRINT|TIME) .*/\1 <masked>/; s/^DATE: .*/DATE: <masked>/; s/ variSift( -?[0-9]+ -?[0-9]+) [0-9]{6}:[0-9]{6}$/ variSift\1 <masked>/'

# outcome PROGRAM PROJECT ARGS...: runs the program on a fresh copy of the
# project at $work/run and leaves the masked outcome in $work/run.out (the
# project's files under files/).
outcome() {
  local program=$1 project=$2
  shift 2
  rm -rf "$work/run" "$work/run.out"
  cp -a "$work/sources/$project" "$work/run"
  mkdir -p "$work/run.out"
  local status=0
  (cd "$work/run" && HOME=$work/home "$program" "$@" >"$work/run.out/stdout" 2>"$work/run.out/stderr") || status=$?
  echo "$status" >"$work/run.out/status"
  (cd "$work/run" && find . -printf '%P %m %y\n' | sort) >"$work/run.out/listing"
  chmod -R u+w "$work/run"
  find "$work/run" -type f -exec sed -i -E "$masks" {} +
  mv "$work/run" "$work/run.out/files"
  sed -i -E "$masks" "$work/run.out/stdout" "$work/run.out/stderr"
}
failures=0
settings=("-lomem on -update on" "-lomem on -update off" "-lomem off -update on" "-lomem off -update off"
          "-lomem on -update on -indel" "-lomem off -update on -indel")
for project in "${sources[@]}"; do
  for setting in "${settings[@]}"; do
    outcome "$reference" "$project" $setting
    rm -rf "$work/expected"
    mv "$work/run.out" "$work/expected"
    outcome "$varisift" "$project" $setting
    if diff -r "$work/expected" "$work/run.out" >"$work/diff"; then
      echo "same      $project $setting"
    else
      echo "DIFFERENT $project $setting"
      head -n 20 "$work/diff"
      failures=$((failures + 1))
    fi
  done
done
if [ "$failures" -gt 0 ]; then
  echo "check: $failures runs differ" >&2
  exit 1
fi
echo "check: all ${#sources[@]} projects give the same results in all ${#settings[@]} settings"
