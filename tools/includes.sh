#!/usr/bin/env bash
# Every include of the files given, found as the compiler finds it: a quoted
# name beside its file first, then from src/ (the one folder of ours on the
# include path), an angled one from src/ alone; "..", "." and any spelling
# lead to the same file. For the house's checks, run from the tree's root:
#   tools/includes.sh FILE...    one line an include, tab-separated:
#     file  line  ours   path of the file included (src/core/money.h)
#     file  line  other  the name as written, not a file of the tree (QWidget)
#     file  line  macro  what follows #include, which names no file itself
set -euo pipefail
[ $# -gt 0 ] || exit 0
awk '
# The path with "." and ".." gone; "" when it climbs out of the tree.
function normal(path,    n, part, i, out, depth, stack) {
  n = split(path, part, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (part[i] == "" || part[i] == ".") continue
    if (part[i] == "..") { if (depth == 0) return ""; depth--; continue }
    stack[++depth] = part[i]
  }
  out = ""
  for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
  return out
}
function found(path) { return path != "" && (path in tree) }
FNR == NR { tree[$0] = 1; next }
FNR == 1 { dir = FILENAME; sub(/\/[^\/]*$/, "", dir) }
/^[ \t]*#[ \t]*(include|include_next|import)/ {
  rest = $0
  sub(/^[ \t]*#[ \t]*(include_next|include|import)/, "", rest)
  sub(/^[ \t]*/, "", rest)
  open = substr(rest, 1, 1)
  close_ = open == "\"" ? "\"" : open == "<" ? ">" : ""
  if (close_ == "" || index(substr(rest, 2), close_) == 0) {
    printf "%s\t%d\tmacro\t%s\n", FILENAME, FNR, rest
    next
  }
  name = substr(rest, 2, index(substr(rest, 2), close_) - 1)
  path = ""
  if (open == "\"" && found(normal(dir "/" name))) path = normal(dir "/" name)
  else if (found(normal("src/" name))) path = normal("src/" name)
  if (path != "") printf "%s\t%d\tours\t%s\n", FILENAME, FNR, path
  else printf "%s\t%d\tother\t%s\n", FILENAME, FNR, name
}
' <(for d in src tests tools; do [ ! -d "$d" ] || find "$d" -type f; done) "$@"
