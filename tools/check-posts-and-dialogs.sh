#!/usr/bin/env bash
# Two rules of the house that no compiler keeps (docs/ARCHITECTURE.md,
# "Speed" and "The shared pieces and their homes"):
# - nothing of the program runs inside a statement: a call it posts to the
#   event loop goes through progress::later (src/platform/progress), which
#   keeps it for the end of the run that holds the desk. A QTimer::singleShot
#   (its delay may be zero by any name), an invokeMethod (its connection type
#   may sit in a variable), a postEvent and a queued connection would run in a
#   breath of the statement under way; so would a signal emitted on another
#   thread, which is a queued call whatever connect says (a QThread's
#   finished or started, an object moved to another thread, a future's
#   watcher). Each is refused wherever it is written, across lines,
#   comments and strings left out;
# - nothing but the database's connections opens its files: a file dialog or
#   a print dialog is made only in src/platform/files, whose dialogs list a
#   folder without opening a file of it and refuse the database's own files;
#   Qt's umbrella headers (<QtWidgets>, <QtPrintSupport>) would bring its
#   dialogs in unseen, and a dialog of Qt's own made or called is refused too.
#   tools/check-posts-and-dialogs.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

# Where each is at home.
posts_home=src/platform/progress/
dialogs_home=src/platform/files/
# Breaches kept, each "file|text of its line" with why; to be mended, never
# added to. Another breach in the same file is refused all the same.
post_exceptions=(
  # The console's lines are a person's keys and clicks: they reach a run's box (Cancela, its questions) while the run holds the desk, and the console keeps the rest for the run's end itself.
  'src/frame/testconsole.cpp|QMetaObject::invokeMethod('
  'src/frame/testconsole.cpp|Qt::QueuedConnection'
  # The login's scripted keys are posted as the platform posts a person's: the gate judges each as it judges a key typed.
  'src/frame/login.cpp|QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress'
  'src/frame/login.cpp|QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease'
  # A timer of a second or more, never zero: its event is a timer's, which waits for its next interval while a run holds the desk.
  'src/frame/login.cpp|QTimer::singleShot(fiscalPauseMs, &loop, &QEventLoop::quit)'
  'src/members/inactivationwindows.cpp|QTimer::singleShot(1000, this, &ExitPassWindow::BBNCONFIRMAClick)'
  # A direct call, on the interface thread, of the grid's protected slot: nothing is posted.
  'src/finance/chequewindows.cpp|QMetaObject::invokeMethod(grid_, "commitData"'
)
dialog_exceptions=(
  src/frame/testconsole.cpp # tells what the file dialog in front lists, for the process tests
)

mapfile -t files < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
rc=0

# Each line of code that posts or connects across threads, comments and
# strings left out: "kind<TAB>file<TAB>line<TAB>text" (kind: post, thread, dialog).
breaches=$(awk -v posts_home="$posts_home" -v dialogs_home="$dialogs_home" '
  FNR == 1 { posts = index(FILENAME, posts_home) != 1; dialogs = index(FILENAME, dialogs_home) != 1; block = 0 }
  {
    rest = $0; code = ""
    gsub(/"([^"\\]|\\.)*"/, "\"\"", rest)
    gsub(/'\''([^'\''\\]|\\.)*'\''/, "0", rest)
    while (rest != "") {
      if (block) {
        e = index(rest, "*/")
        if (e == 0) { rest = ""; break }
        rest = substr(rest, e + 2); block = 0; continue
      }
      b = index(rest, "/*"); c = index(rest, "//")
      if (c > 0 && (b == 0 || c < b)) { code = code substr(rest, 1, c - 1); break }
      if (b > 0) { code = code substr(rest, 1, b - 1) " "; rest = substr(rest, b + 2); block = 1; continue }
      code = code rest; rest = ""
    }
    text = $0; sub(/^[[:space:]]+/, "", text); sub(/[[:space:]]*\/\/.*$/, "", text)
    if (posts && code ~ /(^|[^A-Za-z0-9_])(singleShot|invokeMethod|postEvent)([^A-Za-z0-9_]|$)|QueuedConnection/)
      print "post\t" FILENAME "\t" FNR "\t" text
    else if (posts && code ~ /QThread[[:space:]]*::[[:space:]]*(finished|started)|moveToThread|public[[:space:]]+QThread([^A-Za-z0-9_]|$)|QFutureWatcher|QtConcurrent/)
      print "thread\t" FILENAME "\t" FNR "\t" text
    if (dialogs && code ~ /QFileDialog[[:space:]]*::[[:space:]]*get|new[[:space:]]+QFileDialog|QFileDialog[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({]|QPrintDialog|QPrintPreviewDialog|QPageSetupDialog/)
      print "dialog\t" FILENAME "\t" FNR "\t" text
  }' "${files[@]}")

declare -A used
excused() { # KIND FILE TEXT: whether an exception keeps it, noting its use
  local e
  if [ "$1" = dialog ]; then
    for e in "${dialog_exceptions[@]}"; do [ "$e" = "$2" ] && { used[dialogs:$e]=1; return 0; }; done
    return 1
  fi
  for e in "${post_exceptions[@]}"; do
    if [ "${e%%|*}" = "$2" ] && [[ $3 == *"${e#*|}"* ]]; then used[posts:$e]=1; return 0; fi
  done
  return 1
}

while IFS=$'\t' read -r kind f line text; do
  [ -n "$kind" ] || continue
  excused "$kind" "$f" "$text" && continue
  case $kind in
  post) echo "$f:$line posts a call to the event loop past progress::later ($text): it would run inside the statement a run has under way; post it with progress::later(context, call) (platform/progress/progress.h), from any thread" >&2 ;;
  thread) echo "$f:$line connects to a signal emitted on another thread ($text): such a signal is a queued call whatever connect says, and would run inside the statement a run has under way; let the thread post its news with progress::later(context, call) (platform/progress/progress.h)" >&2 ;;
  dialog) echo "$f:$line makes or calls a dialog of Qt's own ($text): a file or print dialog is made only in $dialogs_home (files::openFileName, saveFileName, newDialog and openWith, choosePrinter), which opens no file to list a folder and refuses the database's own files" >&2 ;;
  esac
  rc=1
done <<<"$breaches"

# A file or print dialog, or an umbrella header that brings them, included
# outside the files library.
while IFS=$'\t' read -r f line kind what; do
  [ "$kind" = other ] || continue
  [[ $what =~ ^(QtWidgets/|QtPrintSupport/)?(QFileDialog|QPrintDialog|QPrintPreviewDialog|QPageSetupDialog|qfiledialog\.h|qprintdialog\.h|qprintpreviewdialog\.h|qpagesetupdialog\.h|QtWidgets|QtPrintSupport)$ ]] || continue
  [[ $f == "$dialogs_home"* ]] && continue
  excused dialog "$f" "" && continue
  echo "$f:$line includes $what: a file or print dialog is made only in $dialogs_home (files::openFileName, saveFileName, newDialog and openWith, choosePrinter), which opens no file to list a folder and refuses the database's own files; include the classes you use one by one" >&2
  rc=1
done < <("$tools/includes.sh" "${files[@]}")

# An exception is kept only while its line still needs it.
for e in "${post_exceptions[@]}"; do
  f=${e%%|*}
  if [ ! -f "$f" ]; then
    echo "check-posts-and-dialogs: $f is listed but is gone: take it off the exceptions" >&2; rc=1
  elif [ -z "${used[posts:$e]:-}" ]; then
    echo "check-posts-and-dialogs: $f keeps the rule now: take it off the posts exceptions (${e#*|})" >&2; rc=1
  fi
done
for f in "${dialog_exceptions[@]}"; do
  if [ ! -f "$f" ]; then
    echo "check-posts-and-dialogs: $f is listed but is gone: take it off the exceptions" >&2; rc=1
  elif [ -z "${used[dialogs:$f]:-}" ]; then
    echo "check-posts-and-dialogs: $f keeps the rule now: take it off the dialogs exceptions" >&2; rc=1
  fi
done
exit $rc
