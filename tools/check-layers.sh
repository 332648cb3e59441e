#!/usr/bin/env bash
# No include runs back up a layer: a file of src/<folder> includes only its
# own folder, a folder below it in the build's order (QV_FOLDERS in
# cmake/Quorvale.cmake, which docs/ARCHITECTURE.md states), or a library its
# folder's CMakeLists.txt declares it uses. The program (src/app) takes all.
#   tools/check-layers.sh [root]    prints each breach, fails on any
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders, lowest first.
folders=$(sed -n '/^set(QV_FOLDERS/,/)/p' cmake/Quorvale.cmake | sed -e 's/^set(QV_FOLDERS//' -e 's/)//' | tr -s ' \t' ' ')
[ -n "${folders// /}" ] || { echo "check-layers: no QV_FOLDERS in cmake/Quorvale.cmake" >&2; exit 2; }

# Each folder's library and the libraries it declares it uses: "folder lib dep dep ...".
declared=$(for f in $folders; do
  [ -f "src/$f/CMakeLists.txt" ] || continue
  echo "$f $(sed -n '/qv_library(/,/)/p' "src/$f/CMakeLists.txt" | grep -oE 'qv_[A-Za-z0-9_]+' | grep -v '^qv_library$' | tr '\n' ' ')"
done)

# Every quoted include of every folder's own files: "file:line:text".
includes=$(for f in $folders; do
  [ -d "src/$f" ] || continue
  find "src/$f" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -print0
done | sort -z | xargs -0 -r grep -nE '^\s*#\s*include\s*"' || true)

awk -v folders="$folders" -v declared="$declared" '
BEGIN {
  n = split(folders, order, " ")
  for (i = 1; i <= n; i++) rank[order[i]] = i
  m = split(declared, lines, "\n")
  for (i = 1; i <= m; i++) {
    k = split(lines[i], w, " ")
    libfolder[w[2]] = w[1]
    deps[w[1]] = lines[i]
  }
  rc = 0
}
# The longest folder that holds a path.
function folderOf(path,    dir, best, i) {
  dir = path; sub(/\/[^\/]*$/, "", dir)
  if (dir == path) return ""
  best = ""
  for (i = 1; i <= n; i++)
    if ((dir == order[i] || index(dir, order[i] "/") == 1) && length(order[i]) > length(best)) best = order[i]
  if (dir == "app" || index(dir, "app/") == 1) best = "app"
  return best
}
function uses(from, to,    k, w, i) {
  k = split(deps[from], w, " ")
  for (i = 3; i <= k; i++) if (libfolder[w[i]] == to) return 1
  return 0
}
{
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
  from = file; sub(/^src\//, "", from); sub(/\/[^\/]*$/, "", from)
  path = $0; sub(/^[^"]*"/, "", path); sub(/".*/, "", path)
  to = folderOf(path)
  if (to == "" || to == from) next
  if (to == "app" || rank[to] > rank[from]) {
    if (to != "app" && uses(from, to)) next
    printf "%s:%s includes %s, of %s, which stands above %s\n", file, line, path, to, from > "/dev/stderr"
    rc = 1
  }
}
END { exit rc }
' <<<"$includes"
