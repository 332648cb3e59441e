#!/usr/bin/env bash
# A rule of the house that no compiler keeps (docs/ARCHITECTURE.md, "The
# shared pieces and their homes"): every file the program writes or
# truncates goes through the file door, files::FileWriter and
# files::writeFile (src/platform/files/filedoor.h). It opens the file once,
# without following a link at its name, checks what it opened (no database's
# file nor companion, ours or another academy's) and only then writes through
# that descriptor; a replacement renames only over a file of its kind.
# Every other way of opening a file for writing is refused outside
# src/platform/files, across comments and strings left out: a QFile (or any
# device) opened in a write mode, QSaveFile, QTemporaryFile, QLockFile,
# std::ofstream and fstream, fopen, an open flag that writes (O_WRONLY,
# O_RDWR, O_CREAT, O_TRUNC, O_APPEND), a rename, link or truncate, a copy by
# QFile or std::filesystem, and Qt's own writers handed a path
# (setOutputFileName, QPdfWriter, QImageWriter, an image's save, QSettings).
#   tools/check-file-writes.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

door_home=src/platform/files/
# Writers kept outside the door, each "file|the whole text of its line" (leading
# blanks and a trailing comment left out) with why. Each excuses that one line:
# another line in the file, even one of the same text, is refused all the same.
exceptions=(
  # The error log is the core's, beneath the files library: it only appends, a line at a time, and is never cut.
  'src/core/exceptionlog.cpp|if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size() && f.flush())'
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
  # A backup and its drive copy: SQLite or the copy writes a scratch of the backup's own kind, made exclusively
  # beside the name and held while written; it is named only once whole, and only over nothing or an earlier
  # backup of its name, what is at the name checked on its own descriptor first.
  'src/platform/db/backup.cpp|rc = std::rename(from.constData(), to.constData());'
  'src/platform/db/backup.cpp|rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);'
  'src/platform/db/backup.cpp|rc = std::rename(from.constData(), to.constData());'
  'src/platform/db/backup.cpp|QTemporaryFile file_;'
)

mapfile -t files < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
rc=0

# Each line of code that writes a file, comments and strings left out, not
# counting includes: "file<TAB>line<TAB>text".
breaches=$(awk -v home="$door_home" '
  FNR == 1 { outside = index(FILENAME, home) != 1; block = 0 }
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
    if (!outside || code ~ /^[[:space:]]*#[[:space:]]*include/)
      next
    text = $0; sub(/^[[:space:]]+/, "", text); sub(/[[:space:]]*\/\/.*$/, "", text)
    if (code ~ /(QIODevice|QIODeviceBase|QFileDevice|QFile|QSaveFile|QBuffer|OpenModeFlag)[[:space:]]*::[[:space:]]*(WriteOnly|ReadWrite|Append|Truncate|NewOnly)([^A-Za-z0-9_]|$)/ \
        || code ~ /(^|[^A-Za-z0-9_])(QSaveFile|QTemporaryFile|QLockFile|ofstream|fstream|fopen|freopen|QTextDocumentWriter|QSettings)([^A-Za-z0-9_]|$)/ \
        || code ~ /(^|[^A-Za-z0-9_])O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)([^A-Za-z0-9_]|$)/ \
        || code ~ /(^|[^A-Za-z0-9_])(rename|renameat|renameat2|linkat|symlink|symlinkat|copy_file|create_symlink|create_hard_link|resize_file)[[:space:]]*\(/ \
        || code ~ /(^|[^A-Za-z0-9_.>])(truncate|ftruncate)[[:space:]]*\(|QFile[[:space:]]*::[[:space:]]*resize/ \
        || code ~ /(::|\.)link[[:space:]]*\(|QFile[[:space:]]*::[[:space:]]*copy[[:space:]]*\(|filesystem[[:space:]]*::[[:space:]]*copy[[:space:]]*\(/ \
        || code ~ /setOutputFileName|(QPdfWriter|QImageWriter)[[:space:]]*[A-Za-z_0-9]*[[:space:]]*[({][[:space:]]*[^&)}[:space:]]/ \
        || code ~ /\.save[[:space:]]*\([[:space:]]*[^&)[:space:]]/)
      print FILENAME "\t" FNR "\t" text
  }' "${files[@]}")

declare -A used
excused() { # FILE TEXT: whether an exception not yet used keeps it, noting its use
  local i
  for i in "${!exceptions[@]}"; do
    if [ -z "${used[$i]:-}" ] && [ "${exceptions[$i]}" = "$1|$2" ]; then used[$i]=1; return 0; fi
  done
  return 1
}

while IFS=$'\t' read -r f line text; do
  [ -n "$f" ] || continue
  excused "$f" "$text" && continue
  echo "$f:$line opens a file for writing outside the file door ($text): it could replace or truncate a database's file or its log, ours or another academy's; write through files::FileWriter or files::writeFile (platform/files/filedoor.h), which checks the descriptor it writes through" >&2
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
