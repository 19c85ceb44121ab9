# The line of a failed command's output that says why it failed, for a report of one line: that the
# disk filled, wherever it says so (but for the scroller's own write error, which its tests expect),
# which is why whatever failed after it failed; else a compiler's
# or a static check's first diagnostic; else its first line that names an error or a failure, with
# the line after it when it ends in a colon (CMake's "CMake Error at ...:"); else its last line.
#   awk -f scripts/why.awk OUTPUT
/No space left on device/ && !/write error: No space left on device/ && full == "" { full = $0 }
# A compiler's or a static check's own line (file:line:column: kind: ...) says more than the make
# that stopped for it, which comes after.
diagnostic == "" && /^[^ :]+:[0-9]+:[0-9]+: (error|warning|style|performance|portability|information): / { diagnostic = $0 }
error == "" && /[Ee]rror|failed|^E: |^FAIL/ {
    error = $0
    if (error ~ /:$/ && (getline following) > 0) {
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
    else print last
}
