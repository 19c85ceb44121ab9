#!/bin/sh
# scroller.exe on a real terminal, a tmux pane, which Wine presents to it as a console. Each frame
# must be on the screen as soon as it is written: the first text seen is the opening words just
# entering at the window's last column, long before a 4,096-byte block (52 frames) could have filled.
# Usage: console_test.sh TMUX SCROLLER_EXE WINE_COMMAND...
set -eu
tmux=$1 exe=$2
shift 2
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support.sh
. "$tests/support.sh"
socket=$scratch/tmux # a server of the test's own, where no other run's can be
on_exit() { "$tmux" -S "$socket" kill-server 2>/dev/null || true; }

opening='Hello there, you at the terminal: settle in, this one line has tales to tell.'

"$tmux" -S "$socket" -f /dev/null new-session -d -x 100 -y 5 "$* $exe"
for _ in $(seq 400); do # at most 20 s
    sleep 0.05
    line=$("$tmux" -S "$socket" capture-pane -p | sed -n 1p | sed 's/ *$//')
    [ -n "$line" ] && break
done

words=$(printf '%s' "$line" | sed 's/^ *//')
echo "first line seen: [$line]"
case $opening in
"$words"*) ;;
*) fail "that is not the start of the text" ;;
esac
[ ${#line} -eq "$window" ] || fail "the text does not end at column $window"
[ ${#words} -le 20 ] || fail "${#words} characters at once: the frames were held back"
echo "ok"
