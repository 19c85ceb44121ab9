# The line of a failed command's output that says why it failed, for a report of one line: that the
# disk filled, wherever it says so (but for the scroller's own write error, which its tests expect),
# which is why whatever failed after it failed; else a compiler's or a static check's first error;
# else its first line that names an error or a failure (a test's FAIL line, GoogleTest's "Failure"),
# with the line after it when it ends in a colon (CMake's "CMake Error at ...:") or is GoogleTest's;
# else the first test CTest lists as failed; else its last line. A warning is never the reason, nor
# CTest's own progress and summary lines, whose tests' names may say "Error".
#   awk -f scripts/why.awk OUTPUT
/No space left on device/ && !/write error: No space left on device/ && full == "" { full = $0 }
# CTest's: "Start 3: ...", "3/9 Test #3: ... Passed", its list of the tests that failed and its end.
/^ *Start +[0-9]+: |^ *[0-9]+\/[0-9]+ Test +#[0-9]+: |^Errors while running CTest$/ { next }
listed && /^[ \t]*[0-9]+ - / {
    if (failed_test == "") { failed_test = $0; sub(/^[ \t]+/, "", failed_test) }
    next
}
{ listed = /^The following tests FAILED:$/ }
listed || /[Ww]arning/ { next }
# A compiler's or a static check's own line (file:line:column: kind: ...) says more than the make
# that stopped for it, which comes after.
diagnostic == "" && /^[^ :]+:[0-9]+:[0-9]+: (error|style|performance|portability|information): / { diagnostic = $0 }
error == "" && /[Ee]rror|failed|^E: |^FAIL|^[^ :]+:[0-9]+: Failure$/ {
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
    else if (error != "") print error
    else if (failed_test != "") print failed_test
    else print last
}
