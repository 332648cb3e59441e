#pragma once
#include <QString>

namespace qv {

// The SA folder holds the data-link files and the files shared with the
// companion programs. On Windows it is C:\SA\; elsewhere
// ~/.local/share/Quorvale/SA/. QUORVALE_SA names another one, so that tests and
// several workstations on one machine each have their own.
QString saFolder();
// A file of the SA folder.
QString saPath(const QString& fileName);

} // namespace qv

namespace qv {

// The folder of the program's executable, where the companion programs are
// looked for. Tests point it elsewhere.
QString programFolder();
void setProgramFolder(const QString& folder); // empty: the executable's folder again

} // namespace qv
