#!/usr/bin/env bash
# Installs the built programs into a scratch root, as `cmake --install` or as the Debian package does, checks
# the layout (programs, data, desktop entries with their icons, the note on the dialout group) and sends the
# sample program with the installed `lumvo "?1?S?<file>"` to the simulated machine, byte for byte.
#
#   installed_send.sh BUILD_DIR install   DESTDIR=<scratch> cmake --install BUILD_DIR --prefix /usr
#   installed_send.sh BUILD_DIR deb       cpack -G DEB, then the package's files unpacked into the scratch root
set -euo pipefail
build=$(cd "$1" && pwd)
mode=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumvo-installed-XXXXXX")
machine=
cleanup() {
    if [ -n "$machine" ]; then kill "$machine" 2>/dev/null || true; wait "$machine" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root="$scratch/root"
case "$mode" in
install)
    DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" || {
        cat "$scratch/install.log"
        fail "cmake --install failed"
    }
    ;;
deb)
    (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || {
        cat "$scratch/cpack.log"
        fail "cpack -G DEB failed"
    }
    deb=$(find "$scratch/package" -maxdepth 1 -name 'lumvo_*.deb' | head -n 1)
    [ -n "$deb" ] || fail "cpack made no lumvo_*.deb"
    depends=$(dpkg-deb --field "$deb" Depends)
    for package in libqt6widgets6 libqt6serialport6 libqscintilla2-qt6-15 libcurl4 xdg-utils; do
        [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package: $depends"
    done
    mkdir -p "$scratch/control"
    dpkg-deb --control "$deb" "$scratch/control"
    grep -q dialout "$scratch/control/postinst" || fail "the package's postinst says nothing of the group dialout"
    dpkg-deb --extract "$deb" "$root"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

usr="$root/usr"
for program in lumvo lumvo-ftp lumvo-nodewatch lumvo-diagnose lumvo-remote; do
    [ -x "$usr/bin/$program" ] || fail "$program is not installed in bin/"
done
for file in O1000.TXT punch.man codeset.eia lumvo.cfg help/frmTerminal.htm; do
    [ -f "$usr/share/lumvo/$file" ] || fail "share/lumvo/$file is not installed"
done
for entry in lumvo lumvo-ftp lumvo-nodewatch; do
    desktop="$usr/share/applications/$entry.desktop"
    [ -f "$desktop" ] || fail "no desktop entry $entry.desktop"
    grep -qx 'Type=Application' "$desktop" || fail "$entry.desktop is not an application entry"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry.desktop names icon '$icon', not installed"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$usr/bin/$exec_program" ] || fail "$entry.desktop starts '$exec_program', not installed in bin/"
done
grep -q dialout "$usr/share/doc/lumvo/README.Debian" || fail "README.Debian says nothing of the group dialout"

# A file only the installed data holds: a new program folder seeded with it was seeded from share/lumvo.
echo "installed copy" >"$usr/share/lumvo/seeded-from-install.txt"

home="$scratch/home"
mkdir -p "$home"
"$build/bin/lumvo-simulated-machine" "$scratch/machine" "$scratch/received.nc" >"$scratch/summary.txt" &
machine=$!
for _ in $(seq 400); do [ -e "$scratch/machine" ] && break; sleep 0.05; done
[ -e "$scratch/machine" ] || fail "the simulated machine did not start"

program="$usr/share/lumvo/O1000.TXT"
cp "$program" "$home/"
cat >"$home/lumvo-settings.ini" <<INI
[Settings]
RunBefore=Yes
UpdateDataSendMode=$(date '+%d/%m/%Y %H:%M:%S')
[Ports]
COM1=$(readlink "$scratch/machine")
[Machine1]
Alias=Simulated CNC
CommPort=0
iBaudrate=6
Visible=-1
SendDirectory=$home
INI

status=0
(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LUMVO_HOME="$home" \
    LUMVO_SYSTEM_DIR="$scratch/system" "$usr/bin/lumvo" "?1?S?$home/O1000.TXT") >"$scratch/lumvo.log" 2>&1 || status=$?

expected="$scratch/expected.nc"
tr -d '\r' <"$program" | sed 's/$/\r/' >"$expected"
want=$(wc -c <"$expected")
for _ in $(seq 200); do
    [ "$(wc -c <"$scratch/received.nc")" -ge "$want" ] && break
    sleep 0.05
done
kill "$machine" 2>/dev/null || true
wait "$machine" 2>/dev/null || true
machine=

if [ "$status" -ne 0 ]; then
    cat "$scratch/lumvo.log"
    fail "the installed lumvo ended with status $status"
fi
cmp "$expected" "$scratch/received.nc" || fail "the machine did not receive the program as sent"
[ -f "$home/seeded-from-install.txt" ] || fail "the new program folder was not seeded from the installed share/lumvo"
echo "installed ($mode): the machine received the program byte for byte ($want bytes)"
