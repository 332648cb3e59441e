#include "platform/files/filedialogs.h"

#include "platform/files/databasefiles.h"
#include "platform/files/databasefiles_p.h"
#include "platform/files/filedoor.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QStyle>
#include <memory>

namespace qv::files {
namespace {

// Icons and kinds by the entry alone. Qt's own provider asks the file's
// contents what it is whenever its name does not tell (a file with no
// extension, the database's -wal and -shm).
class EntryIcons final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return standard(QStyle::SP_ComputerIcon);
        case Desktop:
            return standard(QStyle::SP_DesktopIcon);
        case Trashcan:
            return standard(QStyle::SP_TrashIcon);
        case Network:
            return standard(QStyle::SP_DriveNetIcon);
        case Drive:
            return standard(QStyle::SP_DriveHDIcon);
        case Folder:
            return standard(QStyle::SP_DirIcon);
        case File:
            break;
        }
        return standard(QStyle::SP_FileIcon);
    }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Unidade");
        if (info.isDir())
            return QStringLiteral("Pasta");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + suffix.toUpper();
    }

private:
    static QIcon standard(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }
};

QAbstractFileIconProvider* entryIcons()
{
    static EntryIcons icons; // every dialog's, for as long as the program runs
    return &icons;
}

// Made on the root, whose entries are no file of ours: the dialog lists the
// folder asked for only once its icons come from the entries alone.
QFileDialog* made(QWidget* parent, const QString& caption = QString(), const QString& filters = QString())
{
    auto* dialog = new QFileDialog(parent, caption, QDir::rootPath(), filters);
    // The desktop's own dialog reads the files it shows, whatever we ask of it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(entryIcons());
    return dialog;
}

// The file the dialog was accepted with: the very name Qt asked about before
// replacing it (what it lists as selected afterwards may be another entry,
// a folder among them). A folder opens in the dialog.
QString chosen(QFileDialog& dialog)
{
    for (;;) {
        QString file;
        const QMetaObject::Connection heard
            = QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [&file](const QString& f) { file = f; });
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QObject::disconnect(heard);
        if (!accepted || file.isEmpty())
            return QString();
        if (QFileInfo(file).isDir()) {
            dialog.setDirectory(file);
            continue;
        }
        if (!isDatabaseFile(file))
            return file;
        tellRefusal({ Refusal::Database, shownPath(file) });
        return QString();
    }
}

} // namespace

QFileDialog* newDialog(QWidget* parent, const QString& name, const QString& filters)
{
    QFileDialog* dialog = made(parent, QString(), filters);
    dialog->setObjectName(name);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

QString openWith(QFileDialog& dialog, const QString& folder)
{
    dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    return chosen(dialog);
}

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filters)
{
    const std::unique_ptr<QFileDialog> dialog(made(parent, caption, filters));
    dialog->setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return chosen(*dialog);
}

QString saveFileName(
    QWidget* parent, const QString& caption, const QString& suggested, const QString& filters, const QString& suffix)
{
    const std::unique_ptr<QFileDialog> dialog(made(parent, caption, filters));
    // A suggestion is a folder, a file in a folder, or a name alone.
    const QFileInfo given(suggested);
    const bool named = !suggested.isEmpty() && !given.isDir();
    QString folder = QDir::currentPath();
    if (!suggested.isEmpty() && given.isDir())
        folder = given.absoluteFilePath();
    else if (named && (suggested.contains(u'/') || suggested.contains(QDir::separator())))
        folder = given.absolutePath();
    dialog->setDirectory(folder);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added before Qt asks whether to replace: the file asked about is the one written.
    dialog->setDefaultSuffix(suffix);
    if (named)
        dialog->selectFile(given.fileName());
    return chosen(*dialog);
}

} // namespace qv::files
