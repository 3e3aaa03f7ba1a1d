#!/usr/bin/env bash
# run.sh [RUNS]: builds the fuzz target of the form-stream reader with
# clang (libFuzzer, ASan, UBSan) and runs it on RUNS inputs (150000 by
# default, what a minute of one core of ours tries). The budget is a count,
# not a time, so that the fuzzer tries as much beside the other work of the
# test command as alone. Fails on any finding; the input that caused it is
# left in build/fuzz/artifacts/ to be kept in tests/fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-150000}
out=build/fuzz

cmake -S tests/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j 2

# The corpus grows across runs; the seeds and past findings start it off.
mkdir -p "$out/corpus" "$out/seeds" "$out/artifacts"
"$out/formc" src/Unit1.form "$out/seeds/Unit1.bin"
for text in tests/fuzz/seeds/*.form; do
  "$out/formc" "$text" "$out/seeds/$(basename "$text" .form).bin"
done
cp tests/fuzz/regressions/* "$out/seeds/" 2>/dev/null || true

"$out/formstream_fuzzer" -runs="$runs" -timeout=10 -max_len=8192 \
  -dict=tests/fuzz/formstream.dict -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$out/corpus" "$out/seeds"
