#!/usr/bin/env bash
# scroller.wasm as a WASI runtime runs it, started with the command the sh block after the mark
# <!-- test: MARK --> of DOCUMENT ends with, its program bin/scroller.wasm, its clock sped up by
# libfaketime for the runtime: into a file, a pipe, one that does not block and whose reader stalls,
# and a pseudo-terminal, with arguments, and into outputs that fail. Each case of the table ends
# with its exit status and its error line, or none; a run that ends 0 writes the pinned stream
# (tests/figures) and takes at least the show's sped-up length, its pauses being real ones; a run
# whose reader has gone, its clock sped up only ten times (the whole show would then take 57 s),
# ends within 10 s, and what its reader got is the stream's start. Those runs ignore SIGPIPE, as a
# WASI program cannot: where the runtime does not ignore it either (Node does, WasmEdge does not),
# the signal ends the run at once instead, as it ends the other platforms' programs. Every run is
# given 20 s: one still going then has hung.
# Usage: tests/wasi/runs_test.sh PROGRAM.wasm LIBFAKETIME DOCUMENT MARK
set -euo pipefail
wasm=$1 library=$2
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
command=$(block "$3" "$4")
command=${command##*$'\n'}
[[ $command == *" bin/scroller.wasm" ]] || fail "$3's command after <!-- test: $4 --> no longer ends with bin/scroller.wasm"
command=${command##*&& } # what starts the program, after what unpacks it
command=${command% bin/scroller.wasm}

# name | its output | its arguments | its exit status | its error line
failed="scroller: write error:"
cases=(
    "IntoAFile|file||$exit_written|"
    "IntoAPipe|pipe||$exit_written|"
    "IntoANonBlockingPipeWhoseReaderStalls|stalled-pipe||$exit_written|"
    "OnATerminal|terminal||$exit_written|"
    "IgnoringArguments|file|--help -n 5 other-text|$exit_written|"
    "IntoAFullDisk|full||$exit_failed|$failed No space left on device"
    "IntoAReadOnlyDescriptor|read-only||$exit_failed|$failed Bad file descriptor"
    "IntoAClosedPipeIgnoringSigpipe|closed-pipe||$exit_failed|$failed Broken pipe"
    "IntoAReaderThatQuitsEarlyIgnoringSigpipe|quitting-reader||$exit_failed|$failed Broken pipe"
)
quitting_reader_takes=100

now_ms() { echo $(($(date +%s%N) / 1000000)); }
ran=0
: >"$scratch/read-only"
for case in "${cases[@]}"; do
    IFS='|' read -r name output arguments status expected_err <<<"$case"
    rate=$speedup
    [[ $output != closed-pipe && $output != quitting-reader ]] || rate=10
    read -r -a arguments <<<"$arguments"
    run=(timeout --kill-after=5 20 env FAKETIME="+0 x$rate" LD_PRELOAD="$library"
        bash -c "exec $command \"\$@\"" "$command" "$wasm" "${arguments[@]}")
    out=$scratch/$name.out err=$scratch/$name.err
    : >"$out"
    started=$(now_ms)
    case $output in
    file) "${run[@]}" >"$out" 2>"$err" && got=0 || got=$? ;;
    pipe) "${run[@]}" 2>"$err" | cat >"$out" && got=0 || got=${PIPESTATUS[0]} ;;
    terminal | stalled-pipe) python3 "$tests/wasi/output_of.py" "$output" "${run[@]}" >"$out" 2>"$err" && got=0 || got=$? ;;
    full) "${run[@]}" >/dev/full 2>"$err" && got=0 || got=$? ;;
    read-only) "${run[@]}" 1<"$scratch/read-only" 2>"$err" && got=0 || got=$? ;;
    closed-pipe) (trap '' PIPE && exec "${run[@]}") 2>"$err" | true && got=0 || got=${PIPESTATUS[0]} ;;
    quitting-reader) (trap '' PIPE && exec "${run[@]}") 2>"$err" | head -c "$quitting_reader_takes" >"$out" && got=0 || got=${PIPESTATUS[0]} ;;
    esac
    elapsed=$(($(now_ms) - started))
    [[ $got != 124 && $got != 137 ]] || fail "$name: the run did not end within 20 s: it hung"
    [[ $got == "$status" ]] || fail "$name: exit status $got, not $status (it said: $(head -c 300 "$err"))"
    if [[ -n $expected_err ]]; then
        [[ $(cat "$err") == "$expected_err" && $(wc -l <"$err") == 1 ]] || fail "$name: it said \"$(cat "$err")\", not \"$expected_err\""
    else
        [[ ! -s $err ]] || fail "$name: it said \"$(head -c 300 "$err")\""
    fi
    if ((got == exit_written)); then
        [[ $(stat -c %s "$out") == "$bytes" ]] || fail "$name: $(stat -c %s "$out") bytes, not $bytes"
        [[ $(sha256sum <"$out") == "$stream_sha256  -" ]] || fail "$name: the bytes are not the pinned stream"
        least=$((characters * pause_ms / speedup))
        ((elapsed >= least)) || fail "$name: it took $elapsed ms, less than its $least ms of sped-up pauses"
    elif [[ $rate != "$speedup" ]]; then
        ((elapsed < 10000)) || fail "$name: it went on for $elapsed ms after its reader had gone"
    fi
    [[ $output != quitting-reader ]] ||
        awk -v window="$window" 'BEGIN { printf "\r%" window "s\r%" window "s", "", "" }' | head -c "$quitting_reader_takes" |
        cmp -s - "$out" || fail "$name: its reader got other bytes than the stream's start"
    echo "ok: $name: status $got${expected_err:+, \"$expected_err\"}, in $elapsed ms"
    ran=$((ran + 1))
done
((ran == ${#cases[@]})) || fail "ran $ran of the ${#cases[@]} cases"
