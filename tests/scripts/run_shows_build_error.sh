#!/usr/bin/env bash
# scripts/run on a source that does not compile ends with a failure and shows the compiler's error. The real
# scripts/run and scripts/build run on a tiny project of one broken source in a scratch folder, which stands in
# for the tree (its target lumvo_programs is what scripts/run builds); installing packages is not part of it.
#
#   run_shows_build_error.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumvo-run-error-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/scripts"
cp "$source/scripts/run" "$source/scripts/build" "$scratch/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$scratch/scripts/setup"
chmod +x "$scratch/scripts/setup"
cat >"$scratch/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(broken LANGUAGES CXX)
add_executable(lumvo broken.cpp)
add_custom_target(lumvo_programs)
add_dependencies(lumvo_programs lumvo)
CMAKE
printf 'int main() {\n    return undeclared_in_broken_source;\n}\n' >"$scratch/broken.cpp"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/scripts/run" >"$scratch/out.txt" 2>&1 || status=$?
cat "$scratch/out.txt"
[ "$status" -ne 0 ] || fail "scripts/run ended with status 0 on a source that does not compile"
grep -q "broken.cpp:2:.*error: .*undeclared_in_broken_source" "$scratch/out.txt" ||
    fail "scripts/run did not show the compiler's error"
grep -q "the build failed" "$scratch/out.txt" || fail "scripts/run did not say that the build failed"
! grep -q "sending" "$scratch/out.txt" || fail "scripts/run went on to send after the failed build"
echo "scripts/run showed the compiler's error and ended with status $status"
