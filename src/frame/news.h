#pragma once
#include <QDialog>
#include <QList>
#include <QStringList>

namespace qv::frame {

// One release of the program as the news window tells it.
struct Release {
    QString version; // "1.2.0"
    QString date; // written out in Portuguese, "10 de junho de 2020."
    QStringList functions; // what it brought, one line each
};

// "Novidades": the release notes, newest first.
class TFRMNOVIDADES : public QDialog {
    Q_OBJECT
public:
    explicit TFRMNOVIDADES(QWidget* parent = nullptr);
    // The notes as the memo shows them.
    static QString releaseNotes();
    // The same for any releases: the highest version first, whatever order
    // they are listed in.
    static QString releaseNotes(QList<Release> releases);
};

} // namespace qv::frame
