#!/bin/sh
# Runs each harness for SECONDS (default 600) on a copy of its seed corpus
# and prints the run counts: tools/fuzz/run.sh BUILD_DIR [SECONDS]
set -eu
build="$1"
secs="${2:-600}"
here="$(cd "$(dirname "$0")" && pwd)"
for name in xml ini m3u; do
    corpus="$build/corpus-$name"
    mkdir -p "$corpus"
    cp -n "$here/seeds/$name/"* "$corpus/" 2>/dev/null || true
    "$build/fuzz_$name" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/crash-$name-" "$corpus" 2>"$build/fuzz_$name.log" || true
    echo "fuzz_$name: $(grep -E '^Done [0-9]+ runs|^#[0-9]+ +DONE' "$build/fuzz_$name.log" | tail -1)"
    ls "$build"/crash-"$name"-* 2>/dev/null || true
done
