# The line of a failed command's output that says why it failed, for a report of one line: that the
# disk filled, wherever it says so, which is why whatever failed after it failed; else its first
# line that names an error or a failure, with the line after it when it ends in a colon (CMake's
# "CMake Error at ...:"); else its last line.
#   awk -f scripts/why.awk OUTPUT
/No space left on device/ && full == "" { full = $0 }
error == "" && /[Ee]rror|failed|^E: |^FAIL/ {
    error = $0
    if (error ~ /:$/ && (getline following) > 0) {
        sub(/^ +/, "", following)
        error = error " " following
        if (following ~ /No space left on device/ && full == "") full = following
    }
}
{ last = $0 }
END {
    if (full != "") print "the disk is full: " full
    else if (error != "") print error
    else print last
}
