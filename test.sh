#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest: once on the
# SQLite data file and, on a throwaway PostgreSQL server started here, the
# suites labelled "postgresql" once more on the server. Then builds the Debian
# package (./package.sh) and checks it (packaging/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts-common.sh
kelvo_install_packages
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON -DKELVO_TESTS=ON -DKELVO_BENCH=ON >/dev/null
cmake --build build-test -j "$(kelvo_jobs)"
kelvo_start_test_server
status=0
(cd build-test && ctest --output-on-failure -j "$(kelvo_jobs)" "$@") || status=$?
started=$SECONDS
./package.sh
packaging/check-package.sh
echo "Package built and checked in $((SECONDS - started)) s."
exit "$status"
