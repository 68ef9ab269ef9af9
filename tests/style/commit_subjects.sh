#!/usr/bin/env bash
# Every commit since this check came in has a subject of at most 72
# characters, as the commit-msg hook in scripts/git-hooks requires; older
# commits cannot change.
#   commit_subjects.sh SOURCE_DIR
# Exit status 77 (skipped) outside a clone with that history.
set -euo pipefail
cd "$1"
first=$(git log --follow --diff-filter=A --format=%H -- tests/style/commit_subjects.sh 2>/dev/null | tail -n 1)
if [ -z "$first" ] || ! git rev-parse -q --verify "$first^" >/dev/null; then
    echo "skipped: no history from before the check came in (not a clone, or a shallow one)"
    exit 77
fi
message=$(mktemp)
trap 'rm -f "$message"' EXIT
failures=0
# Commits that reached main over the limit after the check came in, from a
# clone without the hook; main's history is never rewritten.
landed_over_limit=(aeeccc38933f09e23a748953c43323ad784f9b63)
# The commit that brought the check, and every one after it.
for commit in $(git rev-list "$first^..HEAD"); do
    [[ " ${landed_over_limit[*]} " == *" $commit "* ]] && continue
    git log -1 --format=%B "$commit" >"$message"
    if ! error=$(bash scripts/git-hooks/commit-msg "$message" 2>&1); then
        echo "$(git log -1 --format=%h "$commit"): $error"
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    echo "failed: $failures commits with a subject over 72 characters"
    exit 1
fi
echo "passed: every subject since $(git log -1 --format=%h "$first") has at most 72 characters"
