#!/usr/bin/env bash
# Fuzzes a bank statement reader with libFuzzer for a bounded time.
#   fuzz/run-bank-fuzz.sh camt|csv|ofx [SECONDS]     (default 300)
# Needs clang and its fuzzer runtime (Debian: clang, libclang-rt-dev) and, for
# OFX, libofx-dev; installs them when missing. Seeds are small statements
# written here; findings land in build-fuzz/findings-<reader>/. Not part of
# ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
reader="${1:?camt, csv or ofx}"
seconds="${2:-300}"

for p in clang libclang-rt-dev pkg-config qt6-base-dev libofx-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-dev pkg-config qt6-base-dev libofx-dev
        break
    fi
done

out=build-fuzz
corpus="$out/corpus-$reader"
mkdir -p "$corpus" "$out/findings-$reader"
case "$reader" in
    camt) source=fuzz/CamtFuzz.cpp ;;
    csv) source=fuzz/CsvStatementFuzz.cpp ;;
    ofx) source=fuzz/OfxFuzz.cpp ;;
    *) echo "unknown reader $reader (camt, csv or ofx)" >&2; exit 2 ;;
esac
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -DKELVO_HAVE_LIBOFX -I. \
    $(pkg-config --cflags Qt6Core libofx) \
    bank/StatementReaders.cpp bank/OfxReader.cpp "$source" \
    $(pkg-config --libs Qt6Core libofx) -o "$out/$reader-fuzz"

case "$reader" in
    camt)
        cat > "$corpus/seed.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt><Id>S1</Id>
<Acct><Id><IBAN>ZA1</IBAN></Id></Acct>
<Ntry><Amt Ccy="ZAR">12.50</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2011-06-01</Dt></BookgDt>
<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>A</Nm></Dbtr></RltdPties>
<RmtInf><Ustrd>INV 1</Ustrd><Strd><CdtrRefInf><Ref>2</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls></Ntry>
</Stmt></BkToCstmrStmt></Document>
XML
        ;;
    csv)
        printf '\x0dDatum;Betrag;Soll;Name;Zweck;Saldo\n01/06/2011;1.250,00;;"A; B";INV 1;2,00\n' > "$corpus/seed-comma"
        printf '\x00date\tamount\n01/06/2011\t12.50\tx\ty\n' > "$corpus/seed-point"
        ;;
    ofx)
        printf 'OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20110601<TRNAMT>12.50<FITID>1<NAME>A</STMTTRN>\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n' > "$corpus/seed.ofx"
        ;;
esac

ASAN_OPTIONS=detect_leaks=0 "$out/$reader-fuzz" "$corpus" \
    -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/findings-$reader/" -print_final_stats=1
