#!/usr/bin/env bash
# Checks that every C++ file is as the root .clang-format lays it out; builds the programs as
# the README does (Release) with warnings as errors and runs their end-to-end tests (the real
# programs on pseudo-terminals and sockets, the web page, the long real-time soak tests, one
# whole call under valgrind); then every test but the soak tests (unit, simulated calls and
# end-to-end) under AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz target for
# a bounded time.
#
# The sanitizer tree (clang) holds the fuzz targets too: they share its sanitized objects, so
# the product is built twice, not three times; and the in-process tests, which the Release tree
# leaves out, are built there only. It builds at the lowest priority from the start, beside the
# plain build and then beside the plain tree's tests, most of which wait on the real program's
# pauses rather than work, so ctest runs many at once; the fuzz targets run at the lowest
# priority beside the sanitizer tree's tests. The plain tree's soak tests wait on real time for
# a minute and more each: they start with its other tests and run on beside the sanitizer
# tree's. Each stage prints how long it took.
# BRAWLTON_FUZZ_SECONDS sets the time of each fuzz target (default: 30 s, less on a machine
# with fewer cores than targets, so that the fuzzing takes about a minute; never under 5 s);
# a crash it finds fails the script and leaves the input in build-asan/fuzz/work/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)
# Most end-to-end tests wait on the door's pauses, so several run on each core, 16 at once even
# on two cores; on a bigger machine the plain tree's 24, but the sanitizer tree's never more
# than 16, or sanitized doors start too slowly for the tests' waits.
test_jobs=16
plain_test_jobs=$((jobs >= 8 ? 24 : test_jobs))
fuzz_seconds=${BRAWLTON_FUZZ_SECONDS:-30}
source_dir=$PWD

# A build started in the background ends with the script, whatever ends it.
background=()
stop_background() {
  local pid
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_background EXIT

stage_start=$SECONDS
stage_name=""
stage() {
  [ -z "$stage_name" ] || echo "=== $stage_name: $((SECONDS - stage_start)) s"
  stage_name=$1
  stage_start=$SECONDS
  [ -z "$stage_name" ] || echo "=== $stage_name"
}

# Runs a command at the lowest priority. Each door a test starts leads a session of its own,
# and the kernel shares a core between sessions (their autogroups) before it looks at a
# process's nice value: the command gets a session of its own too, niced as a whole.
lowest() {
  setsid -w bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$@"' lowest "$@"
}

# Starts `cmake --build` of configured trees, one after the other, at the lowest priority, each
# tree's output in its log; on a failure shows that log.
build_beside() {
  (
    trap 'kill $(jobs -p) 2>/dev/null; exit 1' TERM
    for tree in "$@"; do
      lowest cmake --build "$tree" -j"$jobs" >"$tree/build.log" 2>&1 &
      if ! wait "$!"; then
        tail -n 80 "$tree/build.log"
        echo "The build of $tree failed." >&2
        exit 1
      fi
      echo "built $tree"
    done
  ) &
  build_pid=$!
  background+=("$build_pid")
}
# Waits for those builds; fails when one failed.
finish_build() {
  wait "$build_pid" || exit 1
}

# One fuzz target at the lowest priority: its own corpus folder first (new inputs go there),
# the kept seeds second; an input that runs longer than 10 s counts as a hang.
fuzz() {
  local name=$1
  local work=$source_dir/build-asan/fuzz/work/$name
  mkdir -p "$work/corpus"
  if lowest "$source_dir/build-asan/fuzz/${name}_fuzz" -max_total_time="$fuzz_seconds" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
    "$source_dir/fuzz/corpus/$name" >"$work/log" 2>&1; then
    echo "fuzz $name: $(grep -o 'number_of_executed_units: [0-9]*' "$work/log" |
      grep -o '[0-9]*$') executions, nothing found"
  else
    tail -n 60 "$work/log"
    echo "fuzz $name: FAILED (log and input in $work)" >&2
    return 1
  fi
}
# Every target, `jobs` at once; fails when one found something.
fuzz_all() {
  local failed=0 running=0 name
  trap 'kill $(jobs -p) 2>/dev/null; exit 1' TERM
  while read -r name; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
    fuzz "$name" &
    running=$((running + 1))
  done <build-asan/fuzz/targets.txt
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return "$failed"
}

stage "formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror

stage "plain build, the sanitizer tree (tests and fuzz targets) beside it"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBRAWLTON_WERROR=ON \
  -DBRAWLTON_IN_PROCESS_TESTS=OFF >/dev/null
# clang builds the sanitized tree in two thirds of g++'s time, and warns of other things.
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
  -DBRAWLTON_SANITIZE=ON -DBRAWLTON_FUZZ=ON -DBRAWLTON_WERROR=ON >/dev/null
build_beside build-asan
cmake --build build -j"$jobs"

stage "end-to-end tests, a whole call under valgrind, the sanitizer tree building beside them"
# The soak tests run on in the background, into the next stage, each for about a minute and a
# half; their output comes at the end.
ctest --test-dir build -L soak -j"$test_jobs" --output-on-failure --timeout 300 \
  >build/soak.log 2>&1 &
soak_pid=$!
background+=("$soak_pid")
BRAWLTON_VALGRIND=1 ctest --test-dir build -LE soak -j"$plain_test_jobs" --output-on-failure \
  --timeout 300
finish_build

if [ -z "${BRAWLTON_FUZZ_SECONDS:-}" ]; then
  targets=$(wc -l <build-asan/fuzz/targets.txt)
  rounds=$(((targets + jobs - 1) / jobs))
  fuzz_seconds=$((60 / rounds))
  [ "$fuzz_seconds" -le 30 ] || fuzz_seconds=30
  [ "$fuzz_seconds" -ge 5 ] || fuzz_seconds=5
fi
stage "every test under the sanitizers, every fuzz target beside them ($fuzz_seconds s each, $jobs at once)"
fuzz_all >build-asan/fuzz/fuzz.log 2>&1 &
fuzz_pid=$!
background+=("$fuzz_pid")
# Every sanitized process (the tests and the doors they start) reports into a file, so that a
# report from a door whose test did not notice still fails the run.
reports=$source_dir/build-asan/sanitizer-report
rm -f "$reports".*
ASAN_OPTIONS="log_path=$reports:detect_leaks=1" \
  UBSAN_OPTIONS="log_path=$reports:print_stacktrace=1" \
  ctest --test-dir build-asan -j"$test_jobs" -LE soak --output-on-failure --timeout 600
# A report file may also hold LeakSanitizer's notes on threads it could not stop in a
# process that was forking or ending; only an error report fails the run.
if compgen -G "$reports.*" >/dev/null; then
  cat "$reports".*
  if grep -l -E 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' \
    "$reports".* >/dev/null; then
    echo "The sanitizers reported the faults above." >&2
    exit 1
  fi
fi
fuzzed=0
wait "$fuzz_pid" || fuzzed=1
cat build-asan/fuzz/fuzz.log
soaked=0
wait "$soak_pid" || soaked=1
cat build/soak.log
[ "$fuzzed" -eq 0 ] && [ "$soaked" -eq 0 ]
stage ""
