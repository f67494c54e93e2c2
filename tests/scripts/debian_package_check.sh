#!/usr/bin/env bash
# Builds the Debian package from a build tree as a packager would (cpack -G DEB) and checks it: lintian reports
# no error and no warning (the package's own overrides say why a tag is kept), and no installed file holds the
# path of the source or build folder. Skipped (status 77) where lintian is not installed.
#
#   debian_package_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
if ! command -v lintian >/dev/null; then
    echo "SKIP: lintian is not installed (scripts/setup installs it)"
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumvo-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log"
    fail "cpack -G DEB failed"
}
deb=$(find "$scratch/package" -maxdepth 1 -name 'lumvo_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no lumvo_*.deb"
dpkg-deb --info "$deb"

# Every tag at the level of warning or above fails; information tags are shown for the reader.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
cat "$scratch/lintian.txt"
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings on $(basename "$deb")"
! grep -q '^[EW]: ' "$scratch/lintian.txt" || fail "lintian reports errors or warnings on $(basename "$deb")"

root="$scratch/root"
dpkg-deb --extract "$deb" "$root"
for program in lumvo lumvo-ftp lumvo-nodewatch lumvo-diagnose lumvo-remote; do
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
for folder in "$source" "$build"; do
    if holding=$(grep -rlF "$folder" "$root"); then
        fail "installed files hold the path $folder: $holding"
    fi
done
echo "$(basename "$deb"): lintian clean, no build paths"
