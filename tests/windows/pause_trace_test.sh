#!/bin/sh
# scroller.exe's pauses, as Wine's relay trace reports the calls it makes for them: each pause makes
# a high-resolution waitable timer that it may set and wait on, sets it, waits until it fires, and
# closes it, and none falls back to Sleep. Wine's timers and its Sleep are both exact, so the pace
# alone cannot show a timer made without the flag, a wait that failed and went to Sleep, or a timer
# left open, each of which real Windows would pay for.
# Usage: pause_trace_test.sh SCROLLER_EXE WINE_COMMAND...
set -eu
exe=$1
shift
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"

# The trace covers the calls of the pause, and those scroller.exe makes itself, alone. (The settings
# stay in the test's Wine prefix; they matter only to a run with WINEDEBUG=+relay.)
key='HKCU\Software\Wine\Debug'
WINEDEBUG=-all "$@" reg add "$key" /v RelayFromInclude /d scroller /f >/dev/null
WINEDEBUG=-all "$@" reg add "$key" /v RelayInclude /f >/dev/null \
    /d 'KERNEL32.CreateWaitableTimerExW;KERNEL32.SetWaitableTimer;KERNEL32.WaitForSingleObject;KERNEL32.CloseHandle;KERNEL32.Sleep'

# The run, until it has begun its fourth pause (or its fourth Sleep).
: >"$scratch/trace"
WINEDEBUG=+relay "$@" "$exe" >/dev/null 2>>"$scratch/trace" &
for _ in $(seq 300); do # at most 30 s
    [ "$(grep -cE ':Call KERNEL32\.(CreateWaitableTimerExW|Sleep)\(' "$scratch/trace")" -lt 4 ] || break
    sleep 0.1
done
kill "$!" 2>/dev/null || true
wait "$!" 2>/dev/null || true

# The calls of the thread that makes the pauses, from its first pause on: the lines of Wine's own
# processes and threads, which start with the run and share its trace, interleave with them, each
# line led by its thread's number.
thread=$(grep -m 1 -E '^[0-9a-f]+:Call KERNEL32\.(CreateWaitableTimerExW|Sleep)\(' "$scratch/trace" | cut -d : -f 1)
[ -n "$thread" ] || fail "the trace shows no pause"
awk -v thread="$thread:" 'index($0, thread) == 1 && (paused || /:Call KERNEL32\.(CreateWaitableTimerExW|Sleep)\(/) {
    paused = 1; print }' "$scratch/trace" >"$scratch/pauses"
# Each call on one line: its name, its arguments, and what it returned (nothing, for the call the run
# was ended in).
sed -n -e 's/^[0-9a-f]*:Call KERNEL32\.\([A-Za-z]*\)(\([^)]*\)).*/\1 \2/p' \
    -e 's/^[0-9a-f]*:Ret  KERNEL32\.[A-Za-z]*() retval=\([0-9a-f]*\).*/\1/p' "$scratch/pauses" |
    paste -d ' ' - - >"$scratch/calls"
cat "$scratch/calls"

pauses=0 timer=
while read -r call arguments result; do
    [ -n "$result" ] || continue
    pause=$((pauses + 1))
    handle=${arguments%%,*}
    case $call in
    CreateWaitableTimerExW)
        [ -z "$timer" ] || fail "pause $pause did not close its timer"
        flags=$(echo "$arguments" | cut -d , -f 3)
        access=$(echo "$arguments" | cut -d , -f 4)
        [ $((0x$flags & 0x2)) -ne 0 ] || fail "pause $pause made its timer without the high-resolution flag"
        # TIMER_MODIFY_STATE and SYNCHRONIZE: the rights to set it and to wait on it.
        [ $((0x$access & 0x100002)) -eq $((0x100002)) ] || fail "pause $pause may not set or wait on its timer"
        [ $((0x$result)) -ne 0 ] || fail "pause $pause could not make a timer"
        timer=$result
        ;;
    SetWaitableTimer)
        [ "$handle" = "$timer" ] || fail "pause $pause set another timer than its own"
        [ $((0x$result)) -ne 0 ] || fail "pause $pause could not set its timer"
        ;;
    WaitForSingleObject)
        [ "$handle" = "$timer" ] || fail "pause $pause waited on another handle than its timer"
        [ $((0x$result)) -eq 0 ] || fail "pause $pause's wait on its timer failed"
        ;;
    CloseHandle)
        if [ "$handle" = "$timer" ]; then
            timer=
            pauses=$pause
        fi
        ;;
    Sleep) fail "pause $pause fell back to Sleep" ;;
    esac
done <"$scratch/calls"
[ "$pauses" -ge 3 ] || fail "the trace shows $pauses whole pauses, not 3"
echo "ok: $pauses pauses, each on a high-resolution timer it waited on and closed"
