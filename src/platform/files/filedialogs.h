#pragma once
#include <QString>

class QPrintDialog;
class QFileDialog;
class QWidget;

// The program's file dialogs. A dialog lists a folder without opening a
// single file of it: it tells a folder from a file by the folder's entry
// alone, never by reading what a file holds. Closing any descriptor of a
// file gives up every lock the process holds on it, and the embedded
// database's locks are what keep another workstation from taking its log
// for its own: a dialog that looked into Quorvale.db, its -wal or its -shm
// to draw an icon would hand them away.

namespace qv::files {

// A file to read: its path, or empty when the user gave none. filters as
// Qt's dialogs take them ("Imagens (*.jpg *.jpeg);;Todos (*)"); no folder:
// the current one.
QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filters);
// A file to write: its path, or empty. suggested: a folder, a file in a
// folder, or a name alone.
QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters);
// A dialog a window keeps between uses, listing as these do: its folder is
// set with setDirectory.
QFileDialog* newDialog(QWidget* parent);
// Qt's print dialog offers printing to a file, chosen in a dialog of Qt's
// own: that choice is left out (a PDF is the preview's export).
void withoutPrintToFile(QPrintDialog& dialog);

} // namespace qv::files
