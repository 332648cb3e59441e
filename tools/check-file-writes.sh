#!/usr/bin/env bash
# A rule of the house that no compiler keeps (docs/ARCHITECTURE.md, "The
# shared pieces and their homes"): the program writes a file only through a
# descriptor it opened itself and checked, reached from a folder descriptor
# it holds: the file door, files::FileWriter and files::writeFile
# (src/platform/files/filedoor.h). It never hands a name to a library,
# another program or the kernel to open for writing after the check.
# Every other way of opening a file for writing is refused outside
# src/platform/files, across lines, comments and strings left out
# (tools/codetext.awk): a QFile (or any device) opened in a write mode, or in
# a mode made of a number or a variable, QSaveFile, QTemporaryFile,
# QLockFile, std::ofstream and fstream, fopen, creat, an open flag that
# writes (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND) or flags given as a
# number, a rename, link or truncate, a copy by QFile (its static or a
# member) or std::filesystem, Qt's own writers handed a path
# (setOutputFileName, QPdfWriter, QImageWriter, an image's save by a value or
# a pointer, QSettings), another program's output sent to a file by its name;
# and, outside the homes below, SQL that makes SQLite write a file by its name
# (VACUUM INTO, ATTACH) and SQLite opened by a name.
#   tools/check-file-writes.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

door_home=src/platform/files/
# Where SQL may name a file, each with why.
sql_homes=(
  # The database library: its connections alone open SQLite's files, each guarded as it is opened, and a
  # backup's pages go through the descriptor the door holds.
  src/platform/db/
  # The door's home: what it names it has reached by a descriptor and checked.
  src/platform/files/
)
# Writers kept outside the door, each "file|the whole text of its line" (leading
# blanks and a trailing comment left out) with why. Each excuses that one line:
# another line in the file, even one of the same text, is refused all the same.
exceptions=(
  # A buffer in memory: no file.
  'src/platform/media/camera.cpp|buffer.open(QIODevice::WriteOnly);'
  'src/members/cardsbarcode.cpp|buffer.open(QIODevice::WriteOnly);'
  # The parallel port's own device, claimed by an ioctl to read its lines; never a plain file.
  'src/platform/printer/parallelport.cpp|fd_ = ::open(dev.constData(), O_RDWR);'
  # A text page as a PDF instead of the printer: only the tests and their screens set OutputFileName.
  'src/platform/printer/textpageprinter.cpp|printer.setOutputFileName(OutputFileName);'
  # A probe of the folder: a new file of a name of its own, made exclusively and removed at once.
  'src/frame/maindatabase.cpp|QTemporaryFile probe(folder + QStringLiteral("gravacao_XXXXXX"));'
  # The single instance's lock in the temporary folder: made exclusively, never written over.
  'src/frame/singleinstance.h|std::unique_ptr<QLockFile> lock_;'
  'src/frame/singleinstance.cpp|lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + QStringLiteral(".lock")));'
)

mapfile -t files < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
rc=0

# Each line of code that writes a file, not counting includes:
# "file<TAB>line<TAB>text". A statement is read whole, over its lines: a
# breach is told at the line that completes it.
program='
  function writes(t) {
    return t ~ /(QIODevice|QIODeviceBase|QFileDevice|QFile|QSaveFile|QBuffer|OpenModeFlag)[[:space:]]*::[[:space:]]*(WriteOnly|ReadWrite|Append|Truncate|NewOnly)([^A-Za-z0-9_]|$)/ \
      || t ~ /OpenMode(Flag)?[[:space:]]*(>[[:space:]]*)?[({][[:space:]]*[^)}[:space:]]|OpenMode(Flag)?[[:space:]]*::[[:space:]]*fromInt/ \
      || t ~ /(^|[^A-Za-z0-9_])(QSaveFile|QTemporaryFile|QLockFile|ofstream|fstream|fopen|freopen|QTextDocumentWriter|QSettings)([^A-Za-z0-9_]|$)/ \
      || t ~ /(^|[^A-Za-z0-9_])O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)([^A-Za-z0-9_]|$)/ \
      || t ~ /(^|[^A-Za-z0-9_.>])(open|open64)[[:space:]]*\([^,;]*,[[:space:]]*\(?[[:space:]]*[0-9]/ \
      || t ~ /(^|[^A-Za-z0-9_.>])openat[[:space:]]*\([^,;]*,[^,;]*,[[:space:]]*\(?[[:space:]]*[0-9]/ \
      || t ~ /(^|[^A-Za-z0-9_])(creat|creat64)[[:space:]]*\(/ \
      || t ~ /(^|[^A-Za-z0-9_])(rename|renameat|renameat2|linkat|symlink|symlinkat|copy_file|create_symlink|create_hard_link|resize_file)[[:space:]]*\(/ \
      || t ~ /(^|[^A-Za-z0-9_.>])(truncate|ftruncate)[[:space:]]*\(|QFile[[:space:]]*::[[:space:]]*resize/ \
      || t ~ /(::|\.)link[[:space:]]*\(|QFile[[:space:]]*::[[:space:]]*copy[[:space:]]*\(|filesystem[[:space:]]*::[[:space:]]*copy[[:space:]]*\(/ \
      || t ~ /(\.|->)[[:space:]]*copy[[:space:]]*\([[:space:]]*[^)[:space:]]/ \
      || t ~ /setOutputFileName|(QPdfWriter|QImageWriter)[[:space:]]*[A-Za-z_0-9]*[[:space:]]*[({][[:space:]]*[^&)}[:space:]]/ \
      || t ~ /(\.|->)[[:space:]]*save[[:space:]]*\([[:space:]]*[^&)[:space:]]/ \
      || (t ~ /setStandard(Output|Error)File[[:space:]]*\(/ \
          && t !~ /setStandard(Output|Error)File[[:space:]]*\([[:space:]]*QProcess[[:space:]]*::[[:space:]]*nullDevice/)
  }
  function namesFile(sql, t) {
    return toupper(sql) ~ /VACUUM[[:space:]]+INTO|(^|[^A-Z0-9_])ATTACH([^A-Z0-9_]|$)/ || t ~ /sqlite3_open/
  }
  FNR == 1 {
    outside = index(FILENAME, home) != 1; stmt = ""; sql = ""; flagged = 0
    sqlHome = 0
    for (i = 1; i <= nhomes; i++) if (index(FILENAME, homes[i]) == 1) sqlHome = 1
  }
  BEGIN { nhomes = split(sqlhomes, homes, " ") }
  {
    if (code ~ /^[[:space:]]*#[[:space:]]*include/)
      next
    stmt = stmt " " code; sql = sql " " strings
    text = $0; sub(/^[[:space:]]+/, "", text); sub(/[[:space:]]*\/\/.*$/, "", text)
    if (outside && (writes(code) || (!flagged && writes(stmt)))) { print "write\t" FILENAME "\t" FNR "\t" text; flagged = 1 }
    else if (!sqlHome && (namesFile(strings, code) || (!flagged && namesFile(sql, stmt)))) { print "sql\t" FILENAME "\t" FNR "\t" text; flagged = 1 }
    if (match(code, /[;{}][^;{}]*$/)) { stmt = substr(code, RSTART + 1); sql = ""; flagged = 0 }
  }'
breaches=$(awk -v home="$door_home" -v sqlhomes="${sql_homes[*]}" -f "$tools/codetext.awk" -f <(printf '%s\n' "$program") \
  "${files[@]}")

declare -A used
excused() { # FILE TEXT: whether an exception not yet used keeps it, noting its use
  local i
  for i in "${!exceptions[@]}"; do
    if [ -z "${used[$i]:-}" ] && [ "${exceptions[$i]}" = "$1|$2" ]; then used[$i]=1; return 0; fi
  done
  return 1
}

while IFS=$'\t' read -r kind f line text; do
  [ -n "$kind" ] || continue
  excused "$f" "$text" && continue
  case $kind in
  write) echo "$f:$line opens a file for writing outside the file door ($text): it could replace or truncate a database's file or its log, ours or another academy's, or write through a name swapped after it was checked; write through files::FileWriter or files::writeFile (platform/files/filedoor.h), which checks the descriptor it writes through" >&2 ;;
  sql) echo "$f:$line has SQLite open or write a file by its name ($text): the name is followed wherever it leads then, a database's file among them; only the database library (src/platform/db) names a file to SQLite, through the descriptors the door holds" >&2 ;;
  esac
  rc=1
done <<<"$breaches"

# An exception is kept only while its line still needs it.
for i in "${!exceptions[@]}"; do
  e=${exceptions[$i]} f=${exceptions[$i]%%|*}
  if [ ! -f "$f" ]; then
    echo "check-file-writes: $f is listed but is gone: take it off the exceptions" >&2; rc=1
  elif [ -z "${used[$i]:-}" ]; then
    echo "check-file-writes: $f keeps the rule now: take it off the exceptions (${e#*|})" >&2; rc=1
  fi
done
exit $rc
