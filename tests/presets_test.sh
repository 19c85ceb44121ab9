#!/bin/sh
# The `platform` presets (CMakePresets.json) run by hand without SCROLLER_PLATFORM, or with one the
# platform table (platforms) lacks: each stops in one line on standard error, the one that CMake
# writes of a disabled preset or ours naming SCROLLER_PLATFORM and every platform, with nothing
# after it, and leaves in build/ nothing but what its row says. Each runs on a copy of the project's
# own build files, so that its build directory is a scratch one.
# Usage: presets_test.sh CMAKE
set -eu
cmake=$1
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

copy=$scratch/sources
mkdir "$copy"
cp -r "$tests/../CMakeLists.txt" "$tests/../CMakePresets.json" "$tests/../platforms" "$tests/../LICENSE" \
    "$tests/../cmake" "$tests/../scripts" "$tests/../doc" "$copy"
# The platforms, as the table gives them: its first words, the comments left out.
platforms=$(awk '!/^[ \t]*(#|$)/ { print $1 }' "$tests/../platforms" | paste -s -d ' ' -)

# Of a disabled preset CMake runs none of the project's code, so its own line is all it says; a
# configuration that stops still gets its cache written, in the build directory the preset names.
# case|SCROLLER_PLATFORM (- for none)|cmake's arguments|the one line it must write|what build/ holds then
cases=$(cat <<CASES
WorkflowWithoutAPlatform|-|--workflow --preset platform|CMake Error: Cannot use disabled configure preset in $copy: "platform"|
ProgramWithoutAPlatform|-|--preset platform-program|CMake Error: Could not use disabled preset "platform-program"|
WorkflowOnAnEmptyPlatform||--workflow --preset platform|CMake Error: Cannot use disabled configure preset in $copy: "platform"|
WorkflowOnAnUnknownPlatform|linux-vax|--workflow --preset platform|SCROLLER_PLATFORM="linux-vax" names no platform: set it to one of $platforms|linux-vax
ProgramOnAnUnknownPlatform|linux-vax|--preset platform-program|SCROLLER_PLATFORM="linux-vax" names no platform: set it to one of $platforms|linux-vax-program
ProgramWorkflowOnAnUnknownPlatform|windows-x32|--workflow --preset platform-program|SCROLLER_PLATFORM="windows-x32" names no platform: set it to one of $platforms|windows-x32-program
CASES
)
ran=0
while IFS='|' read -r name platform arguments expected left <&3; do
    rm -rf "$copy/build"
    status=0
    # shellcheck disable=SC2086 # cmake's arguments, one a word
    if [ "$platform" = - ]; then
        (cd "$copy" && ends_within 30 "$name" env -u SCROLLER_PLATFORM "$cmake" $arguments) >"$scratch/out" 2>"$scratch/err" || status=$?
    else
        (cd "$copy" && ends_within 30 "$name" env SCROLLER_PLATFORM="$platform" "$cmake" $arguments) >"$scratch/out" 2>"$scratch/err" || status=$?
    fi
    [ "$status" -ne 0 ] || fail "$name: cmake $arguments passed, expected it to stop saying: $expected"
    # What it wrote, without blank lines and the heading CMake puts over a message(FATAL_ERROR).
    said=$(sed -E '/^[[:space:]]*$/d; /^CMake Error at [^ ]+:[0-9]+ \(message\):$/d; s/^[[:space:]]+//' "$scratch/err")
    [ "$said" = "$expected" ] ||
        fail "$name: cmake $arguments said \"$(printf '%s' "$said" | paste -s -d '|' -)\" (lines joined by |), expected the one line \"$expected\""
    held=$(cd "$copy" && { ls build 2>/dev/null || true; } | paste -s -d ' ' -)
    [ "$held" = "$left" ] || fail "$name: cmake $arguments left \"$held\" in build/, expected \"$left\""
    echo "ok: $name: cmake $arguments stops saying: $expected"
    ran=$((ran + 1))
done 3<<CASES
$cases
CASES
all_ran "the presets' cases" "$cases" "$ran"
