#pragma once
#include <QDialog>

namespace qv::shell {

// "Novidades": the release notes, newest first.
class TFRMNOVIDADES : public QDialog {
    Q_OBJECT
public:
    explicit TFRMNOVIDADES(QWidget* parent = nullptr);
    // The notes as the memo shows them.
    static QString releaseNotes();
};

} // namespace qv::shell
