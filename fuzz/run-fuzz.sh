#!/usr/bin/env bash
# Fuzzes the dBASE table and memo reader with libFuzzer for a bounded time.
#   fuzz/run-fuzz.sh [SECONDS]     (default 300)
# Needs clang and its fuzzer runtime (Debian: clang, libclang-rt-dev), which it
# installs when missing. Seeds come from the committed test tables; findings
# land in build-fuzz/findings/. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"

for p in clang libclang-rt-dev pkg-config qt6-base-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-dev pkg-config qt6-base-dev
        break
    fi
done

out=build-fuzz
mkdir -p "$out/corpus" "$out/findings"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I. $(pkg-config --cflags Qt6Core) \
    legacyimport/DbfReader.cpp fuzz/DbfFuzz.cpp $(pkg-config --libs Qt6Core) \
    -o "$out/dbf-fuzz"

# Seeds: each committed table, with and without its memo file.
fixtures=tests/legacyimport/fixtures/yard
for table in "$fixtures"/*.dbf; do
    base="${table%.dbf}"
    name="$(basename "$base")"
    memo="$base.dbt"
    perl -e 'my ($t, $m, $flag) = @ARGV; local $/;
             open my $a, "<:raw", $t or die; my $tb = <$a>;
             my $mb = ""; if (-e $m) { open my $b, "<:raw", $m or die; $mb = <$b>; }
             print pack("C V", $flag, length $tb), $tb, $mb;' \
        "$table" "$memo" 1 > "$out/corpus/$name-memo"
    perl -e 'my ($t) = @ARGV; local $/; open my $a, "<:raw", $t or die; my $tb = <$a>;
             print pack("C V", 0, length $tb), $tb;' "$table" > "$out/corpus/$name"
done
# Earlier findings, kept as regression seeds.
if [ -d fuzz/regressions ]; then
    cp fuzz/regressions/* "$out/corpus/" 2>/dev/null || true
fi

ASAN_OPTIONS=detect_leaks=0 "$out/dbf-fuzz" "$out/corpus" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/findings/" -print_final_stats=1
