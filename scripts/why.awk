# The line of a failed command's output that says why it failed, for a report of one line: that the
# disk filled, wherever it says so (but for the scroller's own write error, which its tests expect),
# which is why whatever failed after it failed; else a compiler's or a static check's first error;
# else the first test CTest found failing, with the first FAIL or GoogleTest "Failure" line of its
# output, or else CTest's own reason (a time limit, a required expression not found); else its first
# line that names an error or a failure, with the line after it when it ends in a colon (CMake's
# "CMake Error at ...:") or is GoogleTest's; else the first test CTest lists as failed; else its
# last line. A warning is never the reason, nor a passing check's "ok: " line, nor CTest's own
# progress and summary lines, whose tests' names may say "Error".
#   awk -f scripts/why.awk OUTPUT
/No space left on device/ && !/write error: No space left on device/ && full == "" { full = $0 }
# CTest's line of a test that failed ("3/9 Test #3: Pause.IsAsLong ...***Failed  2.1 sec"), after
# which comes that test's output, until CTest's next line.
failed_name == "" && /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: [^ ]+ .*\*\*\*/ {
    failed_name = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", failed_name)
    sub(/ .*/, "", failed_name)
    ctest_reason = $0
    sub(/^[^*]*\*\*\*/, "", ctest_reason)
    sub(/ +[0-9.]+ sec$/, "", ctest_reason)
    gsub(/  +/, " ", ctest_reason)
    in_failed = 1
    next
}
# CTest's: "Start 3: ...", "3/9 Test #3: ... Passed", its list of the tests that failed and its end.
/^ *Start +[0-9]+: |^ *[0-9]+\/[0-9]+ Test +#[0-9]+: |^Errors while running CTest$/ { in_failed = 0; next }
in_failed && failed_line == "" && /^FAIL|^[^ :]+:[0-9]+: Failure$/ {
    failed_line = $0
    if (/: Failure$/ && (getline following) > 0) {
        sub(/^ +/, "", following)
        failed_line = failed_line " " following
    }
}
listed && /^[ \t]*[0-9]+ - / {
    if (failed_test == "") { failed_test = $0; sub(/^[ \t]+/, "", failed_test) }
    next
}
{ listed = /^The following tests FAILED:$/ }
listed || /[Ww]arning/ { next }
# A compiler's or a static check's own line (file:line:column: kind: ...) says more than the make
# that stopped for it, which comes after.
diagnostic == "" && /^[^ :]+:[0-9]+:[0-9]+: (error|style|performance|portability|information): / { diagnostic = $0 }
error == "" && !/^ok: / && /[Ee]rror|failed|^E: |^FAIL|^[^ :]+:[0-9]+: Failure$/ {
    error = $0
    if ((error ~ /:$/ || error ~ /: Failure$/) && (getline following) > 0) {
        sub(/^ +/, "", following)
        error = error " " following
        if (following ~ /No space left on device/ && following !~ /write error: No space/ && full == "") full = following
    }
}
{ last = $0 }
END {
    if (full != "") print "the disk is full: " full
    else if (diagnostic != "") print diagnostic
    else if (failed_name != "") print failed_name ": " (failed_line != "" ? failed_line : ctest_reason)
    else if (error != "") print error
    else if (failed_test != "") print failed_test
    else print last
}
