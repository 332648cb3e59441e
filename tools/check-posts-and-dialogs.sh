#!/usr/bin/env bash
# Two rules of the house that no compiler keeps (docs/ARCHITECTURE.md,
# "Speed" and "The shared pieces and their homes"):
# - nothing of the program runs inside a statement: a call it posts to the
#   event loop goes through progress::later (src/platform/progress), which
#   keeps it for the end of the run that holds the desk; QTimer::singleShot(0),
#   a queued connection and a queued invokeMethod would run in a breath of
#   the statement under way;
# - nothing but the database's connections opens its files: a file dialog or
#   a print dialog is made only in src/platform/files, whose dialogs list a
#   folder without opening a file of it and refuse the database's own files.
#   tools/check-posts-and-dialogs.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

# Where each is at home.
posts_home=src/platform/progress/
dialogs_home=src/platform/files/
# Files that keep a breach, each with why; to be mended, never added to.
post_exceptions=(
  src/frame/testconsole.cpp # its lines are a person's keys and clicks: they reach a run's box (Cancela, its questions) while the run holds the desk, and the console keeps the rest for the run's end itself
)
dialog_exceptions=(
  src/frame/testconsole.cpp # tells what the file dialog in front lists, for the process tests
)

declare -A excused
for f in "${post_exceptions[@]}"; do excused[posts:$f]=1; done
for f in "${dialog_exceptions[@]}"; do excused[dialogs:$f]=1; done

mapfile -t files < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
rc=0
declare -A breaks

# A post that skips progress::later, comments left out: "file<TAB>line<TAB>text".
posts=$(awk -v home="$posts_home" '
  FNR == 1 { skip = index(FILENAME, home) == 1 }
  skip { next }
  { line = $0; sub(/\/\/.*$/, "", line) }
  line ~ /singleShot[[:space:]]*\([[:space:]]*0(ms)?[[:space:]]*[,)]|QueuedConnection/ {
    text = line; sub(/^[[:space:]]+/, "", text); print FILENAME "\t" FNR "\t" text
  }' "${files[@]}")
while IFS=$'\t' read -r f line text; do
  [ -n "$f" ] || continue
  breaks[posts:$f]=1
  [ -n "${excused[posts:$f]:-}" ] && continue
  echo "$f:$line posts a call to the event loop past progress::later ($text): it would run inside the statement a run has under way; post it with progress::later(context, call) (platform/progress/progress.h), from any thread" >&2
  rc=1
done <<<"$posts"

# A file or print dialog made outside the files library.
while IFS=$'\t' read -r f line kind what; do
  [ "$kind" = other ] || continue
  [[ $what =~ ^(QtWidgets/|QtPrintSupport/)?(QFileDialog|QPrintDialog|qfiledialog\.h|qprintdialog\.h)$ ]] || continue
  [[ $f == "$dialogs_home"* ]] && continue
  breaks[dialogs:$f]=1
  [ -n "${excused[dialogs:$f]:-}" ] && continue
  echo "$f:$line includes $what: a file or print dialog is made only in $dialogs_home (files::openFileName, saveFileName, newDialog and openWith, choosePrinter), which opens no file to list a folder and refuses the database's own files" >&2
  rc=1
done < <("$tools/includes.sh" "${files[@]}")

# An exception is kept only while its file still needs it.
for key in "${!excused[@]}"; do
  f=${key#*:}
  if [ ! -f "$f" ]; then
    echo "check-posts-and-dialogs: $f is listed but is gone: take it off the exceptions" >&2; rc=1
  elif [ -z "${breaks[$key]:-}" ]; then
    echo "check-posts-and-dialogs: $f keeps the rule now: take it off the ${key%%:*} exceptions" >&2; rc=1
  fi
done
exit $rc
