#!/usr/bin/env bash
# No include runs back up a layer: a file of src/<folder> includes only its
# own folder or a folder below it in the build's order (QV_FOLDERS in
# cmake/Quorvale.cmake, which docs/ARCHITECTURE.md states), however the
# include is written, and a folder's CMakeLists.txt uses only the libraries
# of the folders below it. The program (src/app) takes all.
#   tools/check-layers.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

# The folders, lowest first.
folders=$(sed -n '/^set(QV_FOLDERS/,/)/p' cmake/Quorvale.cmake | sed -e 's/^set(QV_FOLDERS//' -e 's/)//' | tr -s ' \t\n' ' ')
[ -n "${folders// /}" ] || { echo "check-layers: no QV_FOLDERS in cmake/Quorvale.cmake" >&2; exit 2; }

# Each library of the tree and where it is made: "folder lib" for the folders
# of src/, "- lib" for those of the tests and tools, "cmake lib" for Qt's sets.
libraries=$({
  for f in $folders app; do
    [ -f "src/$f/CMakeLists.txt" ] || continue
    sed 's/#.*//' "src/$f/CMakeLists.txt" | grep -oE '(qv_library|add_library)\([[:space:]]*qv_[A-Za-z0-9_]+' \
      | sed -e 's/.*(//' -e 's/^[[:space:]]*//' -e "s|^|$f |"
  done
  for d in tests tools; do
    [ ! -d "$d" ] || grep -rhoE --include=CMakeLists.txt --include='*.cmake' '(qv_library|add_library)\([[:space:]]*qv_[A-Za-z0-9_]+' "$d" \
      | sed -e 's/.*(//' -e 's/^/- /' || true
  done
  grep -hoE 'add_library\(qv_[A-Za-z0-9_]+' cmake/*.cmake | sed -e 's/.*(//' -e 's/^/cmake /'
} | sort -u)

# What each folder's CMakeLists.txt names, comments left out: "folder:line:text".
builds=$(for f in $folders; do
  [ -f "src/$f/CMakeLists.txt" ] && sed 's/#.*//' "src/$f/CMakeLists.txt" | grep -n . | sed "s|^|$f:|"
done || true)

# Every include of every file of src/ but the program's.
mapfile -t files < <(find src -type f ! -name CMakeLists.txt ! -name '*.json' ! -path 'src/app/*' | sort)
includes=$("$tools/includes.sh" "${files[@]}")

files="${files[*]}" builds=$builds libraries=$libraries folders=$folders awk -F '\t' '
BEGIN {
  n = split(ENVIRON["folders"], order, " ")
  for (i = 1; i <= n; i++) rank[order[i]] = i
  m = split(ENVIRON["libraries"], lines, "\n")
  for (i = 1; i <= m; i++) { split(lines[i], w, " "); if (!(w[2] in libfolder) || w[1] != "-") libfolder[w[2]] = w[1] }
  seams = "the lower folder declares a seam that the higher one fills at start-up (ui::FrameServices, ui::LoginHooks, ui::FunctionWindows, ui::MemberDesk: docs/ARCHITECTURE.md, \"The layers\")"
  rc = 0
  # A file in no folder is in no library: nothing checks what it includes.
  k = split(ENVIRON["files"], f, " ")
  for (i = 1; i <= k; i++) {
    if (folderOf(f[i]) != "") continue
    printf "%s belongs to no folder of QV_FOLDERS: put it in the folder whose library it is part of\n", f[i] > "/dev/stderr"
    rc = 1
  }
  # A library named in a folder build: its own and those below, Qt sets made in cmake/.
  k = split(ENVIRON["builds"], b, "\n")
  for (i = 1; i <= k; i++) {
    from = b[i]; sub(/:.*/, "", from)
    line = substr(b[i], length(from) + 2); text = line; sub(/^[0-9]+:/, "", text); sub(/:.*/, "", line)
    where = "src/" from "/CMakeLists.txt:" line
    if (text ~ /\.\.|(PROJECT|CMAKE)_SOURCE_DIR|QV_LIBRARIES/) {
      printf "%s reaches outside its folder (%s): a folder builds only its own files and names the libraries it uses, each of a folder below it\n", where, text > "/dev/stderr"
      rc = 1
    }
    rest = text
    while (match(rest, /qv_[A-Za-z0-9_]+/)) {
      lib = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH)
      if (!(lib in libfolder)) continue
      to = libfolder[lib]
      if (to == from || to == "cmake" || (to in rank && rank[to] < rank[from])) continue
      if (to == "-")
        printf "%s uses %s, a library of the tests or tools: the program never links them; what the folder needs of it goes into the folder or one below it\n", where, lib > "/dev/stderr"
      else
        printf "%s uses %s, the library of %s, which stands above %s: %s\n", where, lib, to, from, advice(from, to) > "/dev/stderr"
      rc = 1
    }
  }
}
# The longest folder that holds a path of the tree; "app" for the program.
function folderOf(path,    dir, best, i) {
  dir = path; sub(/\/[^\/]*$/, "", dir)
  if (index(dir, "src/") != 1) return ""
  dir = substr(dir, 5)
  if (dir == "app" || index(dir, "app/") == 1) return "app"
  best = ""
  for (i = 1; i <= n; i++)
    if ((dir == order[i] || index(dir, order[i] "/") == 1) && length(order[i]) > length(best)) best = order[i]
  return best
}
function advice(from, to) {
  if (to == "app")
    return "nothing includes or links the program; what " from " must register goes into its own registration function, which src/app/bootstrap.cpp calls"
  if (to == "frame")
    return "no folder reaches the frame but through ui::FrameServices (platform/ui/frameservices.h); or move what both need into " from " or a folder below it"
  return "move what both need into " from " or a folder below it, or " seams
}
{
  file = $1; line = $2; kind = $3; what = $4
  from = folderOf(file)
  if (from == "") next
  if (kind == "macro") {
    printf "%s:%s includes through a macro (%s), which this check cannot follow: write the header in quotes, from src/ (#include \"%s/file.h\")\n", file, line, what, from > "/dev/stderr"
    rc = 1
    next
  }
  if (kind != "ours") next
  if (index(what, "src/") != 1) {
    printf "%s:%s includes %s, which is no part of the program: the program includes only src/; what it needs goes into %s or a folder below it\n", file, line, what, from > "/dev/stderr"
    rc = 1
    next
  }
  to = folderOf(what)
  if (to == "" || to == from || (to != "app" && rank[to] < rank[from])) next
  printf "%s:%s includes %s, of %s, which stands above %s: %s\n", file, line, substr(what, 5), to, from, advice(from, to) > "/dev/stderr"
  rc = 1
}
END { exit rc }
' <<<"$includes"
