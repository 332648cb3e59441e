#!/usr/bin/env bash
# The house's pages (README.md and docs/*.md) keep the form a reader relies
# on, which a tool run over them (the C++ formatter) breaks without a word:
# the first line is a "# " title; a heading starts at the line's start, its
# #s followed by a space; every line of a table is a row, from | to |, and its
# second line the row of dashes; a fenced code block's fences pair. A line
# of an indented sample that starts with # or | is taken for a heading or a
# row: such a sample goes between fences.
#   tools/check-design-pages.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

pages=(README.md docs/*.md)
rc=0
for page in "${pages[@]}"; do
  [ -f "$page" ] || { echo "check-design-pages: $page is missing" >&2; rc=1; continue; }
  awk -v page="$page" '
    function refuse(n, what) { printf "%s:%d: %s\n", page, n, what > "/dev/stderr"; bad = 1 }
    function quoted(s) { return "\"" (length(s) > 60 ? substr(s, 1, 60) "..." : s) "\"" }
    # A block ends at a blank line or a fence: when it holds a line that
    # begins with |, it is a table, and all of it must be.
    function endBlock(    i) {
      if (tableAt) {
        for (i = 1; i <= rows; i++)
          if (row[i] !~ /^\|.*\|[ \t]*$/)
            refuse(first + i - 1, "a line of the table at line " tableAt " is no row: a row begins and ends with | (" quoted(row[i]) ")")
        if (rows < 2 || row[2] !~ /^\|[ \t]*:?-+:?[ \t]*(\|[ \t]*:?-+:?[ \t]*)*\|[ \t]*$/)
          refuse(tableAt, "the table has no row of dashes under its head (|---|---|)")
      }
      rows = 0; tableAt = 0
    }
    NR == 1 && $0 !~ /^# [^ ]/ {
      refuse(1, "the first line is no title (" quoted($0) "): a page begins with \"# \" and its title")
    }
    {
      lead = $0; sub(/[^ \t].*$/, "", lead)
      body = substr($0, length(lead) + 1)
    }
    body ~ /^(```|~~~)/ {
      fence = substr(body, 1, 1); run = body
      sub(fence == "`" ? "[^`].*$" : "[^~].*$", "", run)
      info = substr(body, length(run) + 1); gsub(/^[ \t]+|[ \t]+$/, "", info)
      if (!fenced) {
        endBlock()
        fenced = 1; fenceChar = fence; fenceLength = length(run); openedAt = NR
      } else if (fence == fenceChar && length(run) >= fenceLength && info == "") {
        fenced = 0
      } else if (info != "") {
        refuse(NR, "a fence opens a code block inside the one opened at line " openedAt ": that one lost its closing fence")
      }
      next
    }
    fenced { next }
    body == "" { endBlock(); next }
    {
      if (!rows) first = NR
      row[++rows] = $0
      if (body ~ /^\|/ && !tableAt)
        tableAt = NR
    }
    body ~ /^#/ {
      if (body !~ /^#+ [^ ]/)
        refuse(NR, "a heading lost its space after the #s (" quoted($0) "): \"## Title\"")
      else if (lead != "")
        refuse(NR, "a heading is indented (" quoted($0) "): it starts at the line'"'"'s start")
    }
    END {
      endBlock()
      if (fenced)
        refuse(openedAt, "the code block opened here is never closed: its fences do not pair")
      exit bad
    }
  ' "$page" || rc=1
done
exit $rc
