#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Kelvo.
# Extra arguments go to the program (e.g. --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts-common.sh
kelvo_install_packages
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
cmake --build build-release --target kelvo kelvo-cli -j "$(kelvo_jobs)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting Kelvo under Xvfb (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build-release/kelvo "$@"
fi
exec ./build-release/kelvo "$@"
