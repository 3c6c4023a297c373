#!/usr/bin/env bash
# Checks the package ./package.sh wrote: its control data and contents, lintian
# (no errors), the desktop entry and AppStream metainfo, and that kelvo-cli
# from the unpacked package tells the source's version.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Kelvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=${1:-build-package/kelvo_${version}_amd64.deb}
fail() { echo "Package check failed: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "$deb is missing"

info=$(dpkg-deb --info "$deb")
grep -q "^ Package: kelvo$" <<<"$info" || fail "the package is not named kelvo"
grep -q "^ Version: ${version}$" <<<"$info" || fail "the package's version is not ${version}"
grep -q "^ Architecture: amd64$" <<<"$info" || fail "the package is not for amd64"
for dep in libc6 libqt6widgets6 libqt6sql6 libsodium23 libqt6sql6-sqlite; do
    grep -E "^ Depends:.*\b${dep}\b" <<<"$info" >/dev/null || fail "the package does not depend on ${dep}"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/kelvo ./usr/bin/kelvo-cli ./usr/bin/kelvo-invoice-exporter \
    ./usr/share/applications/org.kelvo.Kelvo.desktop \
    ./usr/share/metainfo/org.kelvo.Kelvo.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.kelvo.Kelvo.svg \
    ./usr/share/icons/hicolor/16x16/apps/org.kelvo.Kelvo.png \
    ./usr/share/icons/hicolor/48x48/apps/org.kelvo.Kelvo.png \
    ./usr/share/icons/hicolor/256x256/apps/org.kelvo.Kelvo.png \
    ./usr/share/man/man1/kelvo.1.gz ./usr/share/man/man1/kelvo-cli.1.gz \
    ./usr/share/doc/kelvo/copyright; do
    grep -qx -- "$path" <<<"$contents" || fail "$path is not in the package"
done

lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
if grep -q "^E: " <<<"$lintian_out"; then
    echo "$lintian_out" >&2
    fail "lintian reports errors"
fi

root=$(mktemp -d /tmp/kelvo-deb.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.kelvo.Kelvo.desktop" ||
    fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kelvo.Kelvo.metainfo.xml" >/dev/null ||
    fail "appstreamcli refuses the metainfo"
told=$("$root/usr/bin/kelvo-cli" --version)
[ "$told" = "kelvo-cli ${version}" ] || fail "kelvo-cli --version says '${told}', not ${version}"
for program in kelvo kelvo-invoice-exporter; do
    told=$("$root/usr/bin/$program" --version)
    [ "$told" = "$program ${version}" ] || fail "$program --version says '${told}', not ${version}"
done
echo "Package $deb: contents, lintian, desktop entry, metainfo and version checked."
