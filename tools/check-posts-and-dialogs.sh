#!/usr/bin/env bash
# Two rules of the house that no compiler keeps (docs/ARCHITECTURE.md,
# "Speed" and "The shared pieces and their homes"):
# - nothing of the program runs inside a statement: a call it posts to the
#   event loop goes through progress::later (src/platform/progress), which
#   keeps it for the end of the run that holds the desk. A QTimer::singleShot
#   (its delay may be zero by any name), an invokeMethod or a QMetaMethod's
#   invoke (its connection type may sit in a variable), a postEvent, a queued
#   connection (by name, or a Qt::ConnectionType made of a number or kept in a
#   variable) and a future's continuation (then, onFailed, onCanceled) would
#   run in a breath of the statement under way; so would a signal emitted on
#   another thread, which is a queued call whatever connect says (a QThread's
#   finished or started, an object moved to another thread, a future's
#   watcher, an emit in what a std::thread or std::async runs). Each is
#   refused wherever it is written, across lines, comments and strings left
#   out;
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
# Breaches kept, each "file|the whole text of its line" (leading blanks and a
# trailing comment left out) with why; to be mended, never added to. Each
# excuses that one line: another line in the file, even one of the same text,
# is refused all the same.
post_exceptions=(
  # The console's lines are a person's keys and clicks: they reach a run's box (Cancela, its questions) while the run holds the desk, and the console keeps the rest for the run's end itself.
  'src/frame/testconsole.cpp|QMetaObject::invokeMethod('
  'src/frame/testconsole.cpp|Qt::QueuedConnection);'
  # The login's scripted keys are posted as the platform posts a person's: the gate judges each as it judges a key typed.
  'src/frame/login.cpp|QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));'
  'src/frame/login.cpp|QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));'
  # A timer of a second or more, never zero: its event is a timer's, which waits for its next interval while a run holds the desk.
  'src/frame/login.cpp|QTimer::singleShot(fiscalPauseMs, &loop, &QEventLoop::quit);'
  'src/members/inactivationwindows.cpp|QTimer::singleShot(1000, this, &ExitPassWindow::BBNCONFIRMAClick);'
  # A direct call, on the interface thread, of the grid's protected slot: nothing is posted.
  'src/finance/chequewindows.cpp|QMetaObject::invokeMethod(grid_, "commitData", Q_ARG(QWidget*, editor));'
)
dialog_exceptions=(
  src/frame/testconsole.cpp # tells what the file dialog in front lists, for the process tests
)

mapfile -t files < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
rc=0

# Each line of code that posts or connects across threads, comments and
# strings left out (tools/codetext.awk): "kind<TAB>file<TAB>line<TAB>text"
# (kind: post, thread, emit, dialog).
# What a std::thread or std::async is given to run is followed by its
# brackets across lines: an emit in it is a signal emitted on that thread,
# unless it sits in a call handed to progress::later there.
program='
  function scan(code,    i, ch, rest, m, emits) {
    emits = 0
    for (i = 1; i <= length(code); i++) {
      ch = substr(code, i, 1)
      if (ch ~ /[A-Za-z_:]/ && (i == 1 || substr(code, i - 1, 1) !~ /[A-Za-z0-9_:]/)) {
        rest = substr(code, i)
        if (match(rest, /^std[[:space:]]*::[[:space:]]*(thread|jthread|async)[[:space:]]*([A-Za-z_][A-Za-z0-9_]*[[:space:]]*)?[({]/)) {
          opening = "thread"; i += RLENGTH - 2; continue
        }
        if (match(rest, /^(progress[[:space:]]*::[[:space:]]*)?later[[:space:]]*\(/)) {
          if (threads) opening = "later"
          i += RLENGTH - 2; continue
        }
        match(rest, /^[A-Za-z0-9_:]+/)
        if (RLENGTH == 4 && rest ~ /^emit/ || RLENGTH == 6 && rest ~ /^Q_EMIT/)
          if (threads && (!laters || later[laters] < thread[threads])) emits = 1
        i += RLENGTH - 1; continue
      }
      if (ch == "(" || ch == "{") {
        depth++
        if (opening == "thread") thread[++threads] = depth
        else if (opening == "later") later[++laters] = depth
        opening = ""
      } else if (ch == ")" || ch == "}") {
        if (laters && later[laters] == depth) laters--
        if (threads && thread[threads] == depth) threads--
        depth--
      }
    }
    return emits
  }
  FNR == 1 {
    posts = index(FILENAME, posts_home) != 1; dialogs = index(FILENAME, dialogs_home) != 1
    depth = 0; threads = 0; laters = 0; opening = ""
  }
  {
    text = $0; sub(/^[[:space:]]+/, "", text); sub(/[[:space:]]*\/\/.*$/, "", text); sub(/[[:space:]]+$/, "", text)
    emitted = posts && scan(code)
    if (posts && code ~ /(^|[^A-Za-z0-9_])(singleShot|invokeMethod|postEvent|ConnectionType)([^A-Za-z0-9_]|$)|QueuedConnection|(\.|->)[[:space:]]*(invoke|invokeOnGadget|then|onFailed|onCanceled)[[:space:]]*(\(|$)/)
      print "post\t" FILENAME "\t" FNR "\t" text
    else if (emitted)
      print "emit\t" FILENAME "\t" FNR "\t" text
    else if (posts && (code ~ /QThread[[:space:]]*::[[:space:]]*(finished|started)|moveToThread|public[[:space:]]+QThread([^A-Za-z0-9_]|$)|QFutureWatcher|QtConcurrent/))
      print "thread\t" FILENAME "\t" FNR "\t" text
    if (dialogs && code ~ /QFileDialog[[:space:]]*::[[:space:]]*get|new[[:space:]]+QFileDialog|QFileDialog[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({]|QPrintDialog|QPrintPreviewDialog|QPageSetupDialog/)
      print "dialog\t" FILENAME "\t" FNR "\t" text
  }'
breaches=$(awk -v posts_home="$posts_home" -v dialogs_home="$dialogs_home" -f "$tools/codetext.awk" -f <(printf '%s\n' "$program") \
  "${files[@]}")

declare -A used
excused() { # KIND FILE TEXT: whether an exception keeps it, noting its use
  local e
  if [ "$1" = dialog ]; then
    for e in "${dialog_exceptions[@]}"; do [ "$e" = "$2" ] && { used[dialogs:$e]=1; return 0; }; done
    return 1
  fi
  for e in "${post_exceptions[@]}"; do
    if [ -z "${used[posts:$e]:-}" ] && [ "$e" = "$2|$3" ]; then used[posts:$e]=1; return 0; fi
  done
  return 1
}

while IFS=$'\t' read -r kind f line text; do
  [ -n "$kind" ] || continue
  excused "$kind" "$f" "$text" && continue
  case $kind in
  post) echo "$f:$line posts a call to the event loop past progress::later ($text): it would run inside the statement a run has under way; post it with progress::later(context, call) (platform/progress/progress.h), from any thread" >&2 ;;
  thread) echo "$f:$line connects to a signal emitted on another thread ($text): such a signal is a queued call whatever connect says, and would run inside the statement a run has under way; let the thread post its news with progress::later(context, call) (platform/progress/progress.h)" >&2 ;;
  emit) echo "$f:$line emits a signal on another thread ($text): it reaches its receivers as a queued call, which would run inside the statement a run has under way; let the thread post its news with progress::later(context, call) (platform/progress/progress.h)" >&2 ;;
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
