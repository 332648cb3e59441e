#!/usr/bin/env bash
# The house's own checks refuse what they are there for: each is run on a
# copy of the tree as it is (taken), then with one breach added (refused,
# naming the file).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fresh() {
  rm -rf "$tmp/tree" && mkdir "$tmp/tree"
  cp -r "$root/src" "$root/cmake" "$root/tools" "$tmp/tree/"
}
# refused CHECK WHAT TEXT: the check fails and says TEXT.
refused() {
  if "$tmp/tree/tools/$1" "$tmp/tree" 2>"$tmp/said"; then
    echo "FAIL: $1 took $2" >&2
    exit 1
  fi
  grep -qF -- "$3" "$tmp/said" || { echo "FAIL: $1 on $2 said:" >&2; cat "$tmp/said" >&2; exit 1; }
  echo "ok: $1 refuses $2"
}

fresh
"$tmp/tree/tools/check-layers.sh" "$tmp/tree"
"$tmp/tree/tools/check-widget-includes.sh" "$tmp/tree"
echo "ok: the tree as it is passes both"

echo '#include "frame/mainwindow.h"' >>"$tmp/tree/src/core/money.cpp"
refused check-layers.sh "an upward include" "src/core/money.cpp:"
fresh
echo '#include "receipts/posting.h"' >>"$tmp/tree/src/cashregister/cashday.h"
refused check-layers.sh "an include of a later subsystem" "src/cashregister/cashday.h:"

fresh
echo '#include <QWidget>' >>"$tmp/tree/src/cashregister/cashday.cpp"
refused check-widget-includes.sh "logic that includes a widget header" "src/cashregister/cashday.cpp is logic"
fresh
sed -i 's|^windows=($|&\n  src/shop/shopposting.cpp|' "$tmp/tree/tools/check-widget-includes.sh"
refused check-widget-includes.sh "a logic file listed as a window" "src/shop/shopposting.cpp includes no widget header"
