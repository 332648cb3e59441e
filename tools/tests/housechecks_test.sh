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
# refused CHECK WHAT TEXT...: the check fails and says each TEXT.
refused() {
  if "$tmp/tree/tools/$1" "$tmp/tree" 2>"$tmp/said"; then
    echo "FAIL: $1 took $2" >&2
    exit 1
  fi
  for text in "${@:3}"; do
    grep -qF -- "$text" "$tmp/said" || { echo "FAIL: $1 on $2 said:" >&2; cat "$tmp/said" >&2; exit 1; }
  done
  echo "ok: $1 refuses $2"
}

fresh
"$tmp/tree/tools/check-layers.sh" "$tmp/tree"
"$tmp/tree/tools/check-widget-includes.sh" "$tmp/tree"
"$tmp/tree/tools/check-posts-and-dialogs.sh" "$tmp/tree"
echo "ok: the tree as it is passes all three"

echo '#include "frame/mainwindow.h"' >>"$tmp/tree/src/core/money.cpp"
refused check-layers.sh "an upward include" "src/core/money.cpp:"
fresh
echo '#include "receipts/posting.h"' >>"$tmp/tree/src/cashregister/cashday.h"
refused check-layers.sh "an include of a later subsystem" "src/cashregister/cashday.h:"

# Each way round the layers, refused with the way to take instead.
way() { # WHAT FILE LINE SAID
  fresh
  echo "$3" >>"$tmp/tree/$2"
  refused check-layers.sh "$1" "$2:" "$4"
}
way "an include in angle brackets" src/cashregister/cashday.cpp '#include <gateway/chargereversal.h>' \
  "includes gateway/chargereversal.h, of gateway, which stands above cashregister: move what both need"
way "an include through .." src/core/money.cpp '#include "../frame/mainwindow.h"' \
  "includes frame/mainwindow.h, of frame, which stands above core: no folder reaches the frame but through ui::FrameServices"
fresh
sed -i 's/^qv_library(qv_members DEPS /&qv_gateway /' "$tmp/tree/src/members/CMakeLists.txt"
echo '#include "gateway/chargereversal.h"' >>"$tmp/tree/src/members/membersschema.cpp"
refused check-layers.sh "a higher library declared in a lower folder" \
  "src/members/CMakeLists.txt:1 uses qv_gateway, the library of gateway, which stands above members: move what both need" \
  "src/members/membersschema.cpp:"

fresh
echo '#include <QWidget>' >>"$tmp/tree/src/cashregister/cashday.cpp"
refused check-widget-includes.sh "logic that includes a widget header" "src/cashregister/cashday.cpp is logic"
fresh
echo '#include <qwidget.h>' >>"$tmp/tree/src/cashregister/cashday.cpp"
refused check-widget-includes.sh "a widget header by its file's name" \
  "src/cashregister/cashday.cpp is logic and includes a widget header: what it shows goes into a window"
fresh
sed -i 's|^windows=($|&\n  src/shop/shopposting.cpp|' "$tmp/tree/tools/check-widget-includes.sh"
refused check-widget-includes.sh "a logic file listed as a window" "src/shop/shopposting.cpp includes no widget header"

# A call posted past progress::later, each way it is written, and a file or
# print dialog made outside the files library: refused, naming the file.
post() { # WHAT FILE TEXT SAID
  fresh
  printf '%s\n' "$3" >>"$tmp/tree/$2"
  refused check-posts-and-dialogs.sh "$1" "$2:" "$4"
}
post "a zero-delay single shot" src/members/photoarea.cpp 'void f() { QTimer::singleShot(0, qApp, [] {}); }' \
  "posts a call to the event loop past progress::later (void f() { QTimer::singleShot(0,"
post "a queued connection" src/members/photocapture.cpp 'auto c = Qt::QueuedConnection;' \
  "post it with progress::later(context, call)"
post "a queued invokeMethod over two lines" src/frame/maindatabase.cpp $'void g() { QMetaObject::invokeMethod(\n    qApp, [] {}, Qt::QueuedConnection); }' \
  "src/frame/maindatabase.cpp:"
post "a single shot of 0s" src/members/photoarea.cpp 'void f() { QTimer::singleShot(0s, qApp, [] {}); }' \
  "src/members/photoarea.cpp:"
post "a single shot whose zero has a name" src/members/photoarea.cpp 'void f() { QTimer::singleShot(kNow, qApp, [] {}); }' \
  "src/members/photoarea.cpp:"
post "a single shot of a second" src/members/photoarea.cpp 'void f() { QTimer::singleShot(1000, qApp, [] {}); }' \
  "src/members/photoarea.cpp:"
post "a single shot broken across lines" src/members/photoarea.cpp $'void f() { QTimer::\n    singleShot\n    (0, qApp, [] {}); }' \
  "src/members/photoarea.cpp:"
post "an invokeMethod whose connection type is in a variable" src/frame/maindatabase.cpp 'void g(Qt::ConnectionType how) { QMetaObject::invokeMethod(qApp, [] {}, how); }' \
  "src/frame/maindatabase.cpp:"
post "a postEvent" src/members/photoarea.cpp 'void f(QObject* o) { QCoreApplication::postEvent(o, new QEvent(QEvent::User)); }' \
  "src/members/photoarea.cpp:"
post "a thread's finished to a lambda" src/platform/db/alongside.cpp 'void g(QThread& t, QObject* o) { QObject::connect(&t, &QThread::finished, o, [] {}); }' \
  "src/platform/db/alongside.cpp:" "connects to a signal emitted on another thread"
post "an automatic connection across threads" src/platform/media/camera.cpp $'void g(QObject* worker, QThread* t) {\n  worker->moveToThread(t); }' \
  "src/platform/media/camera.cpp:" "a queued call whatever connect says"
post "a watcher of a future" src/reports/dynamicreport.cpp 'QFutureWatcher<int> watcher;' \
  "src/reports/dynamicreport.cpp:" "connects to a signal emitted on another thread"
post "a new post in a file that keeps an excused one" src/frame/login.cpp 'void f() { QTimer::singleShot(0, qApp, [] {}); }' \
  "src/frame/login.cpp:"
post "a second line of an excused line's text" src/frame/login.cpp \
  $'void f(QObject* target, int key, const QString& text) {\n    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));\n}' \
  "src/frame/login.cpp:"
post "a line that holds an excused line's text and more" src/members/inactivationwindows.cpp \
  'void f() { QTimer::singleShot(1000, this, &ExitPassWindow::BBNCONFIRMAClick); QTimer::singleShot(0, qApp, [] {}); }' \
  "src/members/inactivationwindows.cpp:"
post "a signal emitted in what a std::thread runs" src/platform/db/alongside.cpp \
  $'void g(QObject* o) {\n  std::thread([o] {\n    if (o) {\n      work();\n    }\n    emit o->destroyed();\n  }).detach();\n}' \
  "src/platform/db/alongside.cpp:" "emits a signal on another thread (emit o->destroyed();)"
post "a signal emitted in what std::async runs" src/platform/db/alongside.cpp \
  'void g() { auto f = std::async(std::launch::async, [this] { Q_EMIT(ended()); }); }' \
  "src/platform/db/alongside.cpp:" "emits a signal on another thread"
post "a future's continuation" src/reports/dynamicreport.cpp 'void g(QFuture<int> f) { f.then(qApp, [](int) {}); }' \
  "src/reports/dynamicreport.cpp:" "post it with progress::later(context, call)"
post "a meta method invoked with a connection type in a variable" src/frame/maindatabase.cpp \
  'void g(const QMetaMethod& m, QObject* o, Qt::ConnectionType how) { m.invoke(o, how); }' \
  "src/frame/maindatabase.cpp:"
post "a queued connection by number" src/members/photocapture.cpp \
  'void g(QObject* a, QObject* b) { QObject::connect(a, &QObject::destroyed, b, [] {}, Qt::ConnectionType(2)); }' \
  "src/members/photocapture.cpp:" "post it with progress::later(context, call)"
post "a connection type cast from a number" src/members/photocapture.cpp 'auto how = static_cast<Qt::ConnectionType>(2);' \
  "src/members/photocapture.cpp:"
post "the widgets' umbrella header and Qt's own file dialog" src/members/photoarea.cpp $'#include <QtWidgets>\nQString f() { return QFileDialog::getOpenFileName(); }' \
  "src/members/photoarea.cpp:" "includes QtWidgets:" "makes or calls a dialog of Qt's own"
post "the printing umbrella header and Qt's own print dialog" src/platform/report/output.cpp $'#include <QtPrintSupport>\nvoid f(QPrinter* p) { QPrintDialog d(p); }' \
  "src/platform/report/output.cpp:" "includes QtPrintSupport:" "makes or calls a dialog of Qt's own"
post "a file dialog in a window" src/members/photoarea.cpp '#include <QFileDialog>' \
  "includes QFileDialog: a file or print dialog is made only in src/platform/files/"
post "a print dialog in the report engine" src/platform/report/output.cpp '#include <QtPrintSupport/QPrintDialog>' \
  "src/platform/report/output.cpp:"
fresh
printf '%s\n' '// QTimer::singleShot(0, ...) named in a comment' '/* QMetaObject::invokeMethod(' '   and postEvent */' \
  'const char* said = "QTimer::singleShot(0)";' >>"$tmp/tree/src/members/photoarea.cpp"
"$tmp/tree/tools/check-posts-and-dialogs.sh" "$tmp/tree"
echo "ok: check-posts-and-dialogs.sh takes a post named in a comment or a string"
fresh
printf '%s\n' 'void g(QObject* app) {' '  std::thread([app] {' '    progress::later(app, [app] { emit app->destroyed(); });' '  }).detach();' '  emit app->destroyed();' '}' \
  >>"$tmp/tree/src/platform/db/alongside.cpp"
"$tmp/tree/tools/check-posts-and-dialogs.sh" "$tmp/tree"
echo "ok: check-posts-and-dialogs.sh takes an emit a thread posts through progress::later, and one on the thread that made it"
fresh
echo 'void h() { QTimer::singleShot(0, qApp, [] {}); }' >>"$tmp/tree/src/platform/progress/progress.cpp"
"$tmp/tree/tools/check-posts-and-dialogs.sh" "$tmp/tree"
echo "ok: check-posts-and-dialogs.sh takes a post in progress, its home"
fresh
sed -i '/QueuedConnection/d' "$tmp/tree/src/frame/testconsole.cpp"
refused check-posts-and-dialogs.sh "an exception no longer needed" \
  "src/frame/testconsole.cpp keeps the rule now: take it off the posts exceptions"

# The file door: every other way of writing a file is refused where it is written.
fresh
"$tmp/tree/tools/check-file-writes.sh" "$tmp/tree"
echo "ok: the tree as it is passes check-file-writes.sh"
writes() { # WHAT FILE TEXT
  fresh
  printf '%s\n' "$3" >>"$tmp/tree/$2"
  refused check-file-writes.sh "$1" "$2:" "opens a file for writing outside the file door" "files::FileWriter"
}
writes "a QFile opened to write" src/finance/rps.cpp 'void f(QFile& o) { o.open(QIODevice::WriteOnly); }'
writes "a QFile opened to append" src/shell/mailing.cpp 'void f(QFile& o) { o.open(QFile::Append); }'
writes "a QFile opened to read and write" src/members/photostore.cpp 'auto m = QIODeviceBase::ReadWrite;'
writes "a QSaveFile" src/settings/printersetup.cpp 'void f() { QSaveFile s(QStringLiteral("config.txt")); }'
writes "a temporary file" src/followup/labelwindows.cpp 'void f() { QTemporaryFile t; }'
writes "an ofstream" src/finance/rps.cpp 'void f() { std::ofstream out("RPS.TXT"); }'
writes "an fstream" src/finance/rps.cpp 'void f() { std::fstream out("RPS.TXT"); }'
writes "fopen" src/shell/mailing.cpp 'void f() { std::fopen("email.doc", "w"); }'
writes "open with a write flag" src/platform/printer/printfast.cpp 'int f() { return ::open("/dev/lp0", O_WRONLY); }'
writes "openat that makes a file" src/platform/printer/printfast.cpp 'int f(int d) { return openat(d, "x", O_CREAT | O_EXCL); }'
writes "a rename" src/platform/report/render.cpp 'void f() { std::rename("a", "b"); }'
writes "a QFile renamed" src/platform/report/render.cpp 'void f(QFile& a) { a.rename(QStringLiteral("b")); }'
writes "a truncate" src/platform/report/render.cpp 'void f() { ::truncate("a", 0); }'
writes "a copy" src/shell/mailing.cpp 'void f() { QFile::copy(QStringLiteral("a"), QStringLiteral("b")); }'
writes "a hard link" src/shell/mailing.cpp 'void f() { ::link("a", "b"); }'
writes "a printer's file" src/platform/report/output.cpp 'void f(QPrinter& p) { p.setOutputFileName(QStringLiteral("x.pdf")); }'
writes "a PDF writer handed a path" src/platform/report/render.cpp 'void f() { QPdfWriter w(QStringLiteral("x.pdf")); }'
writes "an image writer handed a path" src/platform/media/camera.cpp 'void f() { QImageWriter w(QStringLiteral("x.jpg")); }'
writes "an image saved by its path" src/members/photocapture.cpp 'void f(const QImage& i) { i.save(QStringLiteral("x.jpg")); }'
writes "settings written to a file" src/settings/printersetup.cpp 'void f() { QSettings s(QStringLiteral("x.ini"), QSettings::IniFormat); }'
writes "a second write in a file with an exception" src/members/cardsbarcode.cpp 'void f(QFile& o) { o.open(QIODevice::Truncate); }'
writes "a QFile copied by a member" src/shell/mailing.cpp 'void f(QFile& a) { a.copy(QStringLiteral("b")); }'
writes "creat" src/shell/mailing.cpp 'int f() { return ::creat("email.doc", 0644); }'
writes "an image saved through a pointer" src/members/photocapture.cpp 'void f(const QImage* i) { i->save(QStringLiteral("x.jpg")); }'
writes "a mode made of a number" src/finance/rps.cpp 'void f(QFile& o) { o.open(QIODevice::OpenMode(2)); }'
writes "a mode cast from a number" src/finance/rps.cpp 'void f(QFile& o) { o.open(static_cast<QIODevice::OpenModeFlag>(2)); }'
writes "open flags given as a number" src/platform/printer/printfast.cpp 'int f(const char* p) { return ::open(p, 1); }'
writes "openat flags given as a number" src/platform/printer/printfast.cpp 'int f(int d) { return ::openat(d, "x", 0101, 0644); }'
writes "a mode on the next line" src/finance/rps.cpp $'void f(QFile& o)\n{\n    o.open(QIODevice::\n        WriteOnly);\n}'
writes "a rename broken across lines" src/platform/report/render.cpp $'void f() {\n    std::\n        rename("a", "b"); }'
writes "another program's output to a file by its name" src/shell/mailing.cpp \
  'void f(QProcess& p) { p.setStandardOutputFile(QStringLiteral("saida.txt")); }'
# SQL that has SQLite write a file by its name, outside the database library and the door.
sql() { # WHAT FILE TEXT
  fresh
  printf '%s\n' "$3" >>"$tmp/tree/$2"
  refused check-file-writes.sh "$1" "$2:" "has SQLite open or write a file by its name"
}
sql "a VACUUM INTO" src/settings/backuppurge.cpp 'void f(db::Connection& c) { c.exec(QStringLiteral("VACUUM INTO '\''/tmp/copia.db'\''")); }'
sql "an ATTACH of a new file" src/reports/dynamicreport.cpp 'const char* q = "attach database '\''novo.db'\'' as b";'
sql "a VACUUM INTO over two lines" src/settings/backuppurge.cpp $'void f(db::Connection& c) {\n    c.exec(QStringLiteral("VACUUM ")\n        + QStringLiteral("INTO :F"));\n}'
sql "SQLite opened by a name" src/members/photostore.cpp 'void f(sqlite3** h) { sqlite3_open("x.db", h); }'
fresh
printf '%s\n' 'const char* q = "ATTACH DATABASE :F AS lado";' >>"$tmp/tree/src/platform/db/sidedatabase.cpp"
printf '%s\n' '// VACUUM INTO a comment' 'const char* w = "o VACUUMIZADOR";' 'void g(QProcess& p) { p.setStandardOutputFile(QProcess::nullDevice()); }' \
  >>"$tmp/tree/src/settings/backuppurge.cpp"
"$tmp/tree/tools/check-file-writes.sh" "$tmp/tree"
echo "ok: check-file-writes.sh takes SQL naming a file in the database library, one named in a comment, and output sent nowhere"
writes "a second line of an excused line's text" src/platform/media/camera.cpp $'void f(QBuffer& buffer) {\n    buffer.open(QIODevice::WriteOnly);\n}'
writes "a line that holds an excused line's text and more" src/platform/media/camera.cpp \
  'void f(QBuffer& buffer, QFile& o) { buffer.open(QIODevice::WriteOnly); o.open(QIODevice::WriteOnly); }'
fresh
printf '%s\n' '// QSaveFile and fopen named in a comment' '/* std::ofstream out;' '   O_WRONLY */' \
  'const char* said = "QIODevice::WriteOnly QSaveFile rename(";' 'void g(QPainter& p, QString& s) { p.save(); s.truncate(1); }' \
  'void h(QImage& i, QBuffer& b) { i.save(&b, "PNG"); }' >>"$tmp/tree/src/members/photoarea.cpp"
"$tmp/tree/tools/check-file-writes.sh" "$tmp/tree"
echo "ok: check-file-writes.sh takes a writer named in a comment or a string, a painter's save and a buffer"
fresh
echo 'int h(int d) { return openat(d, "x", O_RDWR | O_CREAT); }' >>"$tmp/tree/src/platform/files/filedoor.cpp"
"$tmp/tree/tools/check-file-writes.sh" "$tmp/tree"
echo "ok: check-file-writes.sh takes a write in the files library, the door's home"
fresh
sed -i '/QTemporaryFile probe(/d' "$tmp/tree/src/frame/maindatabase.cpp"
refused check-file-writes.sh "an exception no longer needed" \
  "src/frame/maindatabase.cpp keeps the rule now: take it off the exceptions"

# The pages keep their form, which the C++ formatter once broke without a
# word: each breach refused, naming the page and the line. Their check reads
# the pages alone.
fresh() {
  rm -rf "$tmp/tree" && mkdir "$tmp/tree"
  cp -r "$root/tools" "$root/docs" "$root/README.md" "$tmp/tree/"
}
fresh
"$tmp/tree/tools/check-design-pages.sh" "$tmp/tree"
echo "ok: the pages as they are pass check-design-pages.sh"
page() { # WHAT FILE SED-SCRIPT SAID...
  fresh
  sed -i "$3" "$tmp/tree/$2"
  refused check-design-pages.sh "$1" "${@:4}"
}
page "a first line that lost its title's space" docs/ARCHITECTURE.md '1s/^# Quorvale: /#Quorvale : /' \
  "docs/ARCHITECTURE.md:1: the first line is no title"
page "a first line that is no title" docs/benchmark.md '1s/^# /## /' "docs/benchmark.md:1: the first line is no title"
page "a heading that lost its space" docs/ARCHITECTURE.md 's/^## Stack$/##Stack/' \
  "docs/ARCHITECTURE.md:" "a heading lost its space after the #s (\"##Stack\")"
page "an indented heading" docs/ARCHITECTURE.md 's/^## The layers$/        ## The layers/' \
  "docs/ARCHITECTURE.md:" "a heading is indented"
page "a row that lost its last |" docs/ARCHITECTURE.md 's/^\(| charts | Qt Charts.*\) |$/\1/' \
  "docs/ARCHITECTURE.md:" "is no row: a row begins and ends with | (\"| charts | Qt Charts"
page "a row broken across two lines" docs/ARCHITECTURE.md 's/^| language, build | /| language,\n    build | /' \
  "docs/ARCHITECTURE.md:" "is no row: a row begins and ends with | (\"| language,\")" "(\"    build | C++20"
page "a table without its row of dashes" docs/ARCHITECTURE.md '0,/^|---|---|$/{//d}' \
  "docs/ARCHITECTURE.md:" "the table has no row of dashes under its head"
page "a code block that lost its closing fence" docs/ARCHITECTURE.md '0,/^```$/{//d}' \
  "docs/ARCHITECTURE.md:" "a fence opens a code block inside the one opened at line"
fresh
sed -i "$(grep -n '^```$' "$tmp/tree/docs/ARCHITECTURE.md" | tail -n 1 | cut -d: -f1)d" "$tmp/tree/docs/ARCHITECTURE.md"
refused check-design-pages.sh "the last code block left open" "docs/ARCHITECTURE.md:" "the code block opened here is never closed"
fresh
printf '%s\n' '' '```sh' '# a comment in a sample' '| a line of it' '#include <QWidget>' '```' >>"$tmp/tree/docs/ARCHITECTURE.md"
"$tmp/tree/tools/check-design-pages.sh" "$tmp/tree"
echo "ok: check-design-pages.sh takes a # or | that begins a line of a fenced sample"
# The formatter run over the pages, as a person may run it: the pages' own
# .clang-format keeps it off them. Made to lay them out as code, as it once
# did, it breaks them, and the check says so.
if command -v clang-format-14 >/dev/null; then
  fresh
  cp "$root/.clang-format" "$tmp/tree/"
  clang-format-14 -i "$tmp/tree"/docs/*.md
  "$tmp/tree/tools/check-design-pages.sh" "$tmp/tree"
  echo "ok: clang-format-14 -i over docs leaves the pages as they are"
  clang-format-14 --style=file:"$tmp/tree/.clang-format" -i "$tmp/tree/docs/ARCHITECTURE.md"
  refused check-design-pages.sh "the page as the C++ formatter lays it out" \
    "docs/ARCHITECTURE.md:1: the first line is no title" "a heading lost its space" "is no row"
else
  echo "SKIPPED: no clang-format-14 here: the formatter's run over the pages is not tried"
fi
