#!/usr/bin/env bash
# Installs what is missing, builds a release build (no sanitizers) in
# build-package and packs it with CPack into
# build-package/kelvo_VERSION_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts-common.sh
KELVO_PACKAGES+=("${KELVO_PACKAGING_PACKAGES[@]}")
kelvo_install_packages
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DKELVO_SANITIZE=OFF -DKELVO_TESTS=OFF \
    -DKELVO_BENCH=OFF -DKELVO_PACKAGE=ON >/dev/null
cmake --build build-package --target kelvo kelvo-cli kelvo-invoice-exporter kelvo_package_files \
    -j "$(kelvo_jobs)"
rm -f build-package/kelvo_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/kelvo_*.deb
