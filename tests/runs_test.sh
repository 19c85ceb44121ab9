#!/usr/bin/env bash
# The real program's runs as a user meets them, one table for every platform, each run through its
# platform's runner: a Linux program by the kernel (through QEMU's user mode, for another processor),
# a Windows one by Wine, scroller.wasm by the command the sh block after the mark <!-- test: MARK -->
# of DOCUMENT ends with (its program bin/scroller.wasm): Node's or WasmEdge's WASI.
#
# Each case of the table ends with its exit status and its error line, or none. A run that ends 0
# writes the pinned stream (tests/figures) and takes at least its pauses' length, sped up by
# libfaketime, they being real ones. A run whose reader has gone, its clock sped up only
# stopping_speedup times (tests/figures), so that the whole show would take about a minute, ends
# within late_ms of its second block, by which it has found its reader gone, and what a reader that quits early got is the stream's start. Every run is
# given hang_s (tests/figures) seconds, then stopped, and killed if it must be, as support.sh's hang
# guard does: one still going has hung. Wine's clock cannot be sped up, so that under Wine the
# pauses are real: its runs are given 10 s more, and the cases that take a whole run are left out.
# Every case the table gives a platform runs, or is named where it is left out, with the reason.
#
# The checks are seen failing (--checks) on stand-ins run as a Linux program, the same code for
# every runner: one that writes one byte of the stream wrong, one that writes it a byte short, one
# that writes it with no pauses, one that sleeps half its pauses' length and then writes it, one
# that writes it and ends 3, one that writes it and says a stray line, one that ignores TERM and
# never ends, and a record of the runs with a case skipped; and, each on its own case, one that goes
# on writing after its reader has gone, one that says a wrong line when the disk is full, and one
# that writes the stream's first byte wrong to a reader that quits early; a document whose WASI
# command starts other than bin/scroller.wasm; and cases left out on Linux, or not in the table.
# CTest runs each case as a test of its own (--case=NAME), so that they run at once, and a case
# left out on the platform is skipped (status 77), saying why; --cases lists the table's names.
# Usage: tests/runs_test.sh [--case=NAME] linux PROGRAM LIBFAKETIME
#        tests/runs_test.sh [--case=NAME] windows PROGRAM.exe WINE_COMMAND...
#        tests/runs_test.sh [--case=NAME] wasi PROGRAM.wasm LIBFAKETIME DOCUMENT MARK
#        tests/runs_test.sh --cases | --checks
set -euo pipefail
only=''
case ${1-} in
--case=*) only=${1#--case=} && shift ;;
esac
platform=${1-} program=${2-}
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

# The cases: name | its output | its arguments | SIGPIPE | its exit status | its error line. Its
# output is a file; a pipe; a pipe that does not block, whose reader stalls, or a pseudo-terminal
# (output_of.py); /dev/full; a file open for reading only; a pipe whose reader has gone; or one
# whose reader takes the first bytes and goes, as `scroller | head -c 100`. SIGPIPE is at its
# default, or ignored, as `trap '' PIPE` leaves it for the programs a shell starts.
failed="scroller: write error:"
ended_by_sigpipe=$((128 + $(kill -l PIPE)))
cases=(
    "IntoAFile|file||default|$exit_written|"
    "IntoAPipe|pipe||default|$exit_written|"
    "IntoANonBlockingPipeWhoseReaderStalls|stalled-pipe||default|$exit_written|"
    "OnATerminal|terminal||default|$exit_written|"
    "IgnoringArguments|file|--help -n 5 other-text|default|$exit_written|"
    "IntoAFullDisk|full||default|$exit_failed|$failed No space left on device"
    "IntoAReadOnlyDescriptor|read-only||default|$exit_failed|$failed Bad file descriptor"
    "IntoAClosedPipe|closed-pipe||default|$ended_by_sigpipe|"
    "IntoAReaderThatQuitsEarly|quitting-reader||default|$ended_by_sigpipe|"
    "IntoAClosedPipeIgnoringSigpipe|closed-pipe||ignore|$exit_failed|$failed Broken pipe"
    "IntoAReaderThatQuitsEarlyIgnoringSigpipe|quitting-reader||ignore|$exit_failed|$failed Broken pipe"
)
whole_run="its pauses are real under Wine, so that a whole run takes $show_s s"
no_sigpipe="SIGPIPE cannot end it: the rows that ignore SIGPIPE are its runs"
declare -A left_out=(
    [windows/IntoAFile]="$whole_run (ScrollerExe.FillsAFileInWhole4096ByteBlocksOfTheExpectedBytes watches its first blocks)"
    [windows/IntoAPipe]=$whole_run
    [windows/IntoANonBlockingPipeWhoseReaderStalls]="Windows hands a program no pipe that does not block (O_NONBLOCK is Unix's)"
    [windows/OnATerminal]="$whole_run (WindowsConsole.ShowsEachFrameAsItIsWritten watches its first frames)"
    [windows/IgnoringArguments]=$whole_run
    [windows/IntoAFullDisk]="Windows has no /dev/full"
    [windows/IntoAReadOnlyDescriptor]="$whole_run before it says its writes failed"
    [windows/IntoAClosedPipe]="Windows has no SIGPIPE, and Wine ignores it: $no_sigpipe"
    [windows/IntoAReaderThatQuitsEarly]="Windows has no SIGPIPE, and Wine ignores it: $no_sigpipe"
    [wasi/IntoAClosedPipe]="a WASI program has no signals, nor can it ignore SIGPIPE: its runtime does or does not (Node does, WasmEdge does not); $no_sigpipe"
    [wasi/IntoAReaderThatQuitsEarly]="a WASI program has no signals, nor can it ignore SIGPIPE: its runtime does or does not (Node does, WasmEdge does not); $no_sigpipe"
)
# The time a run into a pipe whose reader has gone takes to find it gone, at its real pace
# (stopping_speedup and quitting_reader_takes are tests/figures'): a block to its first write, and
# another, for a reader that took the first.
stops_ms=$((2 * block * pause_ms / (window + 1)))
# How much longer such a run may take, for its runner's start on a busy machine (QEMU's, Node's).
late_ms=5000

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The first bytes of FILE, what a run said or what its reader got, on one line: its carriage returns
# and line feeds shown as \r and \n.
said() {
    local text
    text=$(head -c 300 "$1" && echo .)
    text=${text%.}
    text=${text//$'\r'/\\r}
    printf '%s' "${text//$'\n'/\\n}"
}

# run_case ROW: runs the case of the table's ROW with `program` through `runner`, its clock sped up
# `faster` times by `library` (where there is one), given `limit` seconds, and checks how it ended;
# then notes it in the record of the runs.
run_case() {
    local name output arguments sigpipe status expected_err rate run out err got started elapsed
    IFS='|' read -r name output arguments sigpipe status expected_err <<<"$1"
    rate=$faster
    local within=''
    if [[ $output == closed-pipe || $output == quitting-reader ]]; then
        rate=$((faster < stopping_speedup ? faster : stopping_speedup))
        within=$((stops_ms / rate + late_ms))
        ((within < limit * 1000)) ||
            fail "$name: it is allowed $within ms to find its reader gone, not less than the $limit s it is given: a run that went on would be stopped as hung"
    fi
    read -r -a arguments <<<"$arguments"
    run=(env --"$sigpipe"-signal=PIPE timeout --kill-after="$hang_kill_after" "$limit")
    [[ -z $library ]] || run+=(env FAKETIME="+0 x$rate" LD_PRELOAD="$library")
    run+=("${runner[@]}" "$program" "${arguments[@]}")
    out=$scratch/$name.out err=$scratch/$name.err
    : >"$out"
    started=$(now_ms)
    case $output in
    file) "${run[@]}" >"$out" 2>"$err" && got=0 || got=$? ;;
    pipe) "${run[@]}" 2>"$err" | cat >"$out" && got=0 || got=${PIPESTATUS[0]} ;;
    terminal | stalled-pipe) python3 "$tests/output_of.py" "$output" "${run[@]}" >"$out" 2>"$err" && got=0 || got=$? ;;
    full) "${run[@]}" >/dev/full 2>"$err" && got=0 || got=$? ;;
    read-only) "${run[@]}" 1<"$scratch/read-only" 2>"$err" && got=0 || got=$? ;;
    closed-pipe) "${run[@]}" 2>"$err" | true && got=0 || got=${PIPESTATUS[0]} ;;
    quitting-reader) "${run[@]}" 2>"$err" | head -c "$quitting_reader_takes" >"$out" && got=0 || got=${PIPESTATUS[0]} ;;
    *) fail "$name: its output is \"$output\", which no run here gives" ;;
    esac
    elapsed=$(($(now_ms) - started))
    [[ $got != 124 && $got != 137 ]] || fail "$name: it did not end within $limit s: it hung, and was stopped"
    [[ $got == "$status" ]] || fail "$name: exit status $got, not $status (it said: \"$(said "$err")\")"
    if [[ -n $expected_err ]]; then
        printf '%s%s\n' "$expected_err" "$eol" >"$err.expected"
        cmp -s "$err.expected" "$err" || fail "$name: it said \"$(said "$err")\", not \"$(said "$err.expected")\""
    else
        [[ ! -s $err ]] || fail "$name: it said \"$(said "$err")\", not nothing"
    fi
    if ((got == exit_written)); then
        local size digest least
        size=$(stat -c %s "$out")
        [[ $size == "$bytes" ]] || fail "$name: it wrote $size bytes, not $bytes"
        digest=$(sha256sum <"$out")
        digest=${digest%% *}
        [[ $digest == "$stream_sha256" ]] || fail "$name: its bytes' SHA-256 is $digest, not the pinned stream's $stream_sha256"
        least=$((characters * pause_ms / rate))
        ((elapsed >= least)) || fail "$name: it took $elapsed ms, less than its $least ms of pauses sped up $rate times: they are not real"
    fi
    if [[ -n $within ]]; then
        ((elapsed < within)) || fail "$name: it took $elapsed ms, not less than $within ms: it went on after its reader had gone"
    fi
    if [[ $output == quitting-reader ]]; then
        awk -v window="$window" 'BEGIN { printf "\r%" window "s\r%" window "s", "", "" }' | head -c "$quitting_reader_takes" |
            cmp -s - "$out" || fail "$name: its reader got \"$(said "$out")\", not the stream's first $quitting_reader_takes bytes"
    fi
    echo "ok: $name: status $got${expected_err:+, \"$expected_err\"}, in $elapsed ms"
    echo "$name" >>"$scratch/ran"
}

# every_case_ran RECORD: every case the table gives `platform` is in the record of the runs, or the
# test fails naming those skipped.
every_case_ran() {
    local row name expected=()
    for row in "${cases[@]}"; do
        name=${row%%|*}
        [[ -n ${left_out[$platform/$name]-} ]] || expected+=("$name")
    done
    local skipped
    skipped=$(printf '%s\n' "${expected[@]}" | grep -vxF -f "$1" | tr '\n' ' ') || true
    [[ -z $skipped ]] || fail "the table's cases for $platform were not all run: ${skipped% } skipped, without a reason"
}

# runs: every case of the table, on `platform`, and then its record checked.
runs() {
    local row name
    : >"$scratch/ran"
    for row in "${cases[@]}"; do
        name=${row%%|*}
        if [[ -n ${left_out[$platform/$name]-} ]]; then
            echo "left out on $platform: $name: ${left_out[$platform/$name]}"
        else
            run_case "$row"
        fi
    done
    every_case_ran "$scratch/ran"
}

# left_out_known KEY...: each case named left out is Windows' or WASI's (Linux runs every case) and
# one of the table's. (From a here-string: grep -q that quits at its match would leave a writer
# ended by SIGPIPE.)
left_out_known() {
    local name
    for name in "$@"; do
        [[ $name == windows/* || $name == wasi/* ]] ||
            fail "$name is left out, where only windows/ and wasi/ cases may be: Linux runs every case"
        grep -q "^${name#*/}|" <<<"$(printf '%s\n' "${cases[@]}")" || fail "$name is left out, but the table has no such case"
    done
}
left_out_known "${!left_out[@]}"
if [[ $platform == --cases ]]; then
    printf '%s\n' "${cases[@]%%|*}"
    exit
fi

# The real program's runner, and what its platform makes of it.
limit=$hang_s eol='' faster=$speedup
case $platform in
linux) library=$3 runner=() ;;
windows)
    library='' runner=("${@:3}") faster=1 eol=$'\r' # standard error is a text stream on Windows
    limit=$((limit + stops_ms / 1000)) ;;
wasi)
    library=$3
    command=$(block "$4" "$5")
    command=${command##*$'\n'}
    [[ $command == *" bin/scroller.wasm" ]] || fail "$4's command after <!-- test: $5 --> no longer ends with bin/scroller.wasm"
    command=${command##*&& } # what starts the program, after what unpacks it
    command=${command% bin/scroller.wasm}
    runner=(bash -c "exec $command \"\$@\"" "$command") ;;
--checks) ;;
*) fail "no platform $platform: linux, windows or wasi" ;;
esac

: >"$scratch/read-only"

# The real program, through its runner: one case, or all of them.
if [[ -n $only ]]; then
    row=$(grep "^$only|" <<<"$(printf '%s\n' "${cases[@]}")") || fail "the table has no case $only"
    if [[ -n ${left_out[$platform/$only]-} ]]; then
        echo "left out on $platform: $only: ${left_out[$platform/$only]}"
        exit 77
    fi
    run_case "$row"
    exit
fi
if [[ $platform != --checks ]]; then
    runs
    exit
fi

# The stand-ins, this machine's shell scripts: the stream worked out from the text in the sources
# (and checked against the pinned SHA-256 first); the same with its last byte wrong, with its first
# byte wrong, and without its last byte.
awk -v window="$window" '
    /scroll_text\[\] =/ { on = 1; next }
    on { if (match($0, /".*"/)) text = text substr($0, RSTART + 1, RLENGTH - 2); if (/;[[:space:]]*$/) exit }
    END { for (i = 1; i <= length(text); i++) printf "\r%s", substr(text, i, window) }
' "$tests/../src/scroll_text.h" >"$scratch/stream"
digest=$(sha256sum <"$scratch/stream")
[[ ${digest%% *} == "$stream_sha256" ]] || fail "the text in src/scroll_text.h makes a stream whose SHA-256 is ${digest%% *}, not the pinned $stream_sha256"
{ head -c -1 "$scratch/stream" && printf x; } >"$scratch/wrong-byte"
{ printf x && tail -c +2 "$scratch/stream"; } >"$scratch/wrong-first-byte"
head -c -1 "$scratch/stream" >"$scratch/short"
printf '#!/bin/sh\nexec cat %q\n' "$scratch/wrong-byte" >"$scratch/writes-a-byte-wrong"
printf '#!/bin/sh\nexec cat %q\n' "$scratch/wrong-first-byte" >"$scratch/writes-its-first-byte-wrong"
printf '#!/bin/sh\nexec cat %q\n' "$scratch/short" >"$scratch/writes-a-byte-short"
printf '#!/bin/sh\nexec cat %q\n' "$scratch/stream" >"$scratch/does-not-pause"
# It sleeps half its pauses' length sped up, then writes the stream.
half_ms=$(((characters * pause_ms / speedup + 1) / 2))
printf '#!/bin/sh\nsleep %d.%03d\nexec cat %q\n' $((half_ms / 1000)) $((half_ms % 1000)) "$scratch/stream" >"$scratch/pauses-half"
printf '#!/bin/sh\ncat %q\nexit 3\n' "$scratch/stream" >"$scratch/ends-3"
printf '#!/bin/sh\ncat %q\necho "a stray line" >&2\n' "$scratch/stream" >"$scratch/says-a-stray-line"
# shellcheck disable=SC2016 # the stand-in's own
printf '#!/bin/sh\necho $$ >%q\ntrap "echo TERM >>%q" TERM\nwhile :; do sleep 1; done\n' \
    "$scratch/hangs.pid" "$scratch/hangs.signals" >"$scratch/hangs"
# For a second past its allowance, and within what it is given, it writes a byte every 100 ms, each
# write failing, then says what the program would.
goes_on_s=$(((stops_ms / stopping_speedup + late_ms) / 1000 + 1))
((goes_on_s + 3 <= limit)) ||
    fail "a run that goes on after its reader has gone is allowed $((goes_on_s - 1)) s (late_ms), which leaves it no time to be seen going on within the $limit s a run is given"
# shellcheck disable=SC2016 # the stand-in's own
printf '#!/bin/sh\ni=0\nwhile [ $i -lt %d ]; do printf x 2>/dev/null; sleep 0.1; i=$((i + 1)); done\necho "%s Broken pipe" >&2\nexit %d\n' \
    $((goes_on_s * 10)) "$failed" "$exit_failed" >"$scratch/goes-on-after-its-reader-has-gone"
printf '#!/bin/sh\ncat %q 2>/dev/null\necho "%s Disk quota exceeded" >&2\nexit %d\n' \
    "$scratch/stream" "$failed" "$exit_failed" >"$scratch/says-a-wrong-line"
chmod +x "$scratch/writes-a-byte-wrong" "$scratch/writes-its-first-byte-wrong" "$scratch/writes-a-byte-short" \
    "$scratch/does-not-pause" "$scratch/pauses-half" "$scratch/ends-3" "$scratch/says-a-stray-line" "$scratch/hangs" \
    "$scratch/goes-on-after-its-reader-has-gone" "$scratch/says-a-wrong-line"
# stand_in PROGRAM LIMIT CASE: the table's CASE, run with PROGRAM as a Linux program given LIMIT s.
stand_in() {
    platform=linux program=$1 runner=() library='' faster=$speedup limit=$2 eol=''
    run_case "$(printf '%s\n' "${cases[@]}" | grep "^$3|")"
}
refuses "a stream with one byte wrong" "IntoAFile: its bytes' SHA-256 is" stand_in "$scratch/writes-a-byte-wrong" "$hang_s" IntoAFile
refuses "a stream a byte short" "IntoAFile: it wrote $((bytes - 1)) bytes, not $bytes" stand_in "$scratch/writes-a-byte-short" "$hang_s" IntoAFile
refuses "pauses that are not real" "IntoAFile: it took" stand_in "$scratch/does-not-pause" "$hang_s" IntoAFile
refuses "pauses half as long" "IntoAFile: it took" stand_in "$scratch/pauses-half" "$hang_s" IntoAFile
refuses "a wrong exit status" "IntoAFile: exit status 3, not $exit_written" stand_in "$scratch/ends-3" "$hang_s" IntoAFile
refuses "a stray line where none is said" "IntoAFile: it said \"a stray line" stand_in "$scratch/says-a-stray-line" "$hang_s" IntoAFile
refuses "a program that goes on after its reader has gone" "IntoAClosedPipeIgnoringSigpipe: it took" \
    stand_in "$scratch/goes-on-after-its-reader-has-gone" $((goes_on_s + 3)) IntoAClosedPipeIgnoringSigpipe
refuses "a wrong line on a full disk" "IntoAFullDisk: it said" stand_in "$scratch/says-a-wrong-line" "$hang_s" IntoAFullDisk
refuses "a wrong first byte for a reader that quits early" "IntoAReaderThatQuitsEarly: its reader got \"x" \
    stand_in "$scratch/writes-its-first-byte-wrong" "$hang_s" IntoAReaderThatQuitsEarly
# A document whose sh block after the mark starts scroller.wasm from elsewhere.
cat >"$scratch/elsewhere.md" <<'EOF'
<!-- test: wasi -->
```sh
tar -xzf scroller.tar.gz && wasmedge scroller.wasm
```
EOF
refuses "a WASI command that starts another file" "$scratch/elsewhere.md's command after <!-- test: wasi --> no longer ends with bin/scroller.wasm" \
    "$tests/runs_test.sh" --case=IntoAFile wasi "$scratch/scroller.wasm" "" "$scratch/elsewhere.md" wasi
started=$(now_ms)
refuses "a program that ignores TERM" "IntoAFile: it did not end within 1 s: it hung" stand_in "$scratch/hangs" 1 IntoAFile
took=$(($(now_ms) - started))
((took < 1000 * (1 + hang_kill_after) + 2000)) || fail "the hang guard took $took ms to end a program given 1 s, not about $((1 + hang_kill_after)) s"
grep -qx TERM "$scratch/hangs.signals" || fail "the hang guard did not send TERM to the program that hung"
# Killed, it is gone, or a zombie that no one reaps, as where no init reaps orphans (sbuild's PID
# namespace).
state=$(sed 's/.*) //; s/ .*//' "/proc/$(cat "$scratch/hangs.pid")/stat" 2>/dev/null) || true
[[ ${state:-Z} == Z ]] || fail "the program that ignored TERM still runs: the hang guard did not kill it"
echo "ok: the hang guard stopped it with TERM, and killed it, $took ms in"
printf '%s\n' IntoAFile >"$scratch/only-one"
as_linux() { platform=linux; "$@"; }
# This script itself, with a case left out where none may be, and one the table lacks.
sed -e "s|^tests=.*|tests=$tests|" -e 's|^declare -A left_out=($|&\n    [linux/IntoAFullDisk]=any|' "$0" >"$scratch/left-out-on-linux.sh"
sed -e "s|^tests=.*|tests=$tests|" -e 's|^declare -A left_out=($|&\n    [wasi/IntoAFloppy]=any|' "$0" >"$scratch/left-out-unknown.sh"
refuses "a case left out on Linux" "linux/IntoAFullDisk is left out, where only windows/ and wasi/ cases may be: Linux runs every case" \
    bash "$scratch/left-out-on-linux.sh" --cases
refuses "a case left out that the table lacks" "wasi/IntoAFloppy is left out, but the table has no such case" bash "$scratch/left-out-unknown.sh" --cases
refuses "a record of the runs with cases skipped" "the table's cases for linux were not all run: IntoAPipe IntoANonBlockingPipeWhoseReaderStalls" as_linux every_case_ran "$scratch/only-one"
