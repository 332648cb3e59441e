#pragma once
#include "members/cards.h"
#include "members/memberpick.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::members {

class MemberListGrid;

// The card selection window shared by members and employees: up to five
// numbers (or a range for key-ring tags) chosen by typing or from the list,
// then a preview or a print of the installation's card type.
class CardSelectionWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Members, Employees };
    CardSelectionWindow(db::Connection& c, Kind kind, QWidget* parent = nullptr);

    // Opens the tables and reads the card type; false (told) when one fails.
    bool ABRE_TABELAS();
    void EDTMATRICULAEnter(int index); // 0 to 4
    void gridDoubleClick();
    void EDTCODIGOINICIALEnter();
    void EDTCODIGOFINALEnter();
    // "V" previews, anything else prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNOBSERVACAOClick();
    void BBNGRAVAClick();
    void BBNCANCELAClick();

    CardType type() const { return type_; }
    MemberListGrid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    CardOptions options() const;
    // A member (employee) of the table by his number; empty name: none.
    QString nameOf(const QString& matricula);
    void fillNumber(int index, const QString& matricula, const QString& name);
    void reset(bool opening);

    db::Connection& db_;
    Kind kind_;
    CardType type_ = CardType::KeyRing;
    bool opened_ = false;
    QGroupBox* group_;
    QLineEdit* edits_[5];
    QLabel* names_[5];
    QFrame* keyRing_;
    MemberRangeFields ends_ {};
    std::unique_ptr<MemberRangePick> range_;
    QCheckBox* nomeReduzido_ = nullptr;
    QCheckBox* modalidade_ = nullptr;
    QCheckBox* limpaVencimento_ = nullptr;
    QCheckBox* quadro_ = nullptr;
    QCheckBox* quadroAtividades_ = nullptr;
    QComboBox* obs_ = nullptr;
    QToolButton* observacao_ = nullptr;
    QFrame* observacaoPanel_ = nullptr;
    QPlainTextEdit* observacaoMemo_ = nullptr;
    MemberListGrid* grid_;
    QToolButton* video_;
    QToolButton* imprime_;
    QToolButton* retorna_;
};

// "Carteira(s) do(s) Aluno(s)", from the member window.
class TFRMALUNOCARTEIRA final : public CardSelectionWindow {
    Q_OBJECT
public:
    explicit TFRMALUNOCARTEIRA(db::Connection& c, QWidget* parent = nullptr)
        : CardSelectionWindow(c, Kind::Members, parent)
    {
    }
};

// "Carteira(s) do(s) Funcionário(s)", from the employee window.
class TFRMFUNCCARTEIRA final : public CardSelectionWindow {
    Q_OBJECT
public:
    explicit TFRMFUNCCARTEIRA(db::Connection& c, QWidget* parent = nullptr)
        : CardSelectionWindow(c, Kind::Employees, parent)
    {
    }
};

// Plugs the card, contract and courtesy windows into the registry.
void registerCardWindows(ui::FunctionWindows& windows);

} // namespace qv::members
