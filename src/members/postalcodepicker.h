#pragma once
#include "members/memberlookups.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <functional>

namespace qv::members {

// "Procura CEP": the street directory searched by part of a street name,
// accents and case aside; a confirmed double click hands the address to the
// window the global ORIGEM_CEP names (1 member, 2 visitor, 3 employee),
// through the writer that window gave. Any other origin writes nothing.
class TFRMALUNOSCEP : public QDialog {
    Q_OBJECT
public:
    using Writer = std::function<void(const PostalAddress&)>;
    TFRMALUNOSCEP(db::Connection& c, Writer write, QWidget* parent = nullptr);

    // Opens the directory; false (told) when it cannot be read.
    bool ABRE_TABELAS();
    void BbnProcuraClick();
    void DbgCepDblClick(int row);
    QTableView* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QList<MemberRow>& rows);

    db::Connection& c_;
    Writer write_;
    QLineEdit* edit_;
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    QList<MemberRow> rows_;
};

} // namespace qv::members
