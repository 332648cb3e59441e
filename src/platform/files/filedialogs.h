#pragma once
#include <QString>

class QFileDialog;
class QPrinter;
class QWidget;

// The program's file dialogs. A dialog lists a folder without opening a
// single file of it: it tells a folder from a file by the folder's entry
// alone, never by reading what a file holds. Closing any descriptor of a
// file gives up every lock the process holds on it, and the embedded
// database's locks are what keep another workstation from taking its log
// for its own: a dialog that looked into Quorvale.db, its -wal or its -shm
// to draw an icon would hand them away. What a dialog gives back is never
// the database's own file (databasefiles.h): such a choice is told, and
// comes back empty as if none was made.

namespace qv::files {

// A file to read: its path, or empty when the user gave none. filters as
// Qt's dialogs take them ("Imagens (*.jpg *.jpeg);;Todos (*)"); no folder:
// the current one.
QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filters);
// A file to write: its path, or empty. suggested: a folder, a file in a
// folder, or a name alone; suffix: added to a name typed without one.
QString saveFileName(
    QWidget* parent, const QString& caption, const QString& suggested, const QString& filters, const QString& suffix = QString());
// A dialog a window keeps between uses, listing as these do, for an
// existing file: name its object name, filters as above.
QFileDialog* newDialog(QWidget* parent, const QString& name, const QString& filters);
// The file chosen in such a dialog, opened on folder; empty when none.
QString openWith(QFileDialog& dialog, const QString& folder);
// Qt's print dialog on the printer: true when the person chose to print.
// Its printing to a file, chosen in a dialog of Qt's own, is left out (a
// PDF is the preview's export).
bool choosePrinter(QPrinter& printer, QWidget* parent);

} // namespace qv::files
