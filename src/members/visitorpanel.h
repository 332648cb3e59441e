#pragma once
#include "platform/db/connection.h"
#include "platform/ui/forward.h"

#include <QFrame>

namespace qv::members {

class MemberListGrid;
class MemberSearchPanel;

// "Importação de Visitantes": the visitors searched by number or name as
// members are, each with his photo; Enter, a double click or Confirma
// chooses one for the member window to import.
class VisitorImportPanel : public QFrame {
    Q_OBJECT
public:
    VisitorImportPanel(db::Connection& c, QWidget* parent = nullptr);

    // Shows the panel on the first visitor; false (told) when there is none
    // or the table cannot be read.
    bool open(bool numberMode);
    // The visitor chosen; empty while none.
    const QString& VISITANTE_IMPORTADO() const { return chosen_; }
    QString chosenName() const;
    void clear() { chosen_.clear(); }
    QLabel* picture() const { return picture_; }
    MemberSearchPanel* search() const { return search_; }
    MemberListGrid* grid() const { return grid_; }

    void BBNCONFIRMAVISClick();
    void BBNCANCELAVISClick();

signals:
    void confirmed(const QString& matricula);
    void cancelled();

private:
    void standOn(const QString& matricula);
    void choose(const QString& matricula);

    db::Connection& db_;
    QString chosen_;
    MemberSearchPanel* search_;
    MemberListGrid* grid_;
    QLabel* picture_;
    QToolButton* confirma_;
    QToolButton* cancela_;
};

} // namespace qv::members
