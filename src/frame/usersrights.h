#pragma once
#include "platform/db/connection.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariant>

namespace qv::ui {
struct RightDef;
} // namespace qv::ui

namespace qv::frame {

using RightDef = ui::RightDef;

// The object name of a right's box: "DBCB" and the column without its
// one-letter prefix ("DBCBALUNOS" for C_ALUNOS); a name two rights would share
// keeps the prefix of the later one.
QString rightBoxName(const RightDef& right);

// "Nível de Acesso do Usuário": one "Sim"/"Não" box per right of the selected
// user, on pages that mirror the two menus, all generated from the rights
// data. "Alterar usuário" opens the boxes; Confirma writes all of them in one
// transaction. Closed only through "Sair".
class TFRMREPARAMETRIZACAODOUSUARIO : public QDialog {
    Q_OBJECT
public:
    explicit TFRMREPARAMETRIZACAODOUSUARIO(db::Connection& db, QWidget* parent = nullptr);

    bool ABRE_TABELAS();
    // True: editing (boxes and Confirma enabled, user grid hidden); false: browsing.
    void DESABILITA(bool flag);
    void SBALTERARClick();
    void BBNCONFIRMAClick();
    void BBNSAIRClick();
    // A menu or page choice, by the object name of its radio button.
    void choose(const QString& radio);
    // "Retorna" of the page shown.
    void returnFromPage();

    int rowCount() const { return int(rows_.size()); }
    int currentRow() const;
    void setCurrentRow(int row);
    QString selectedCode() const;
    bool isEditing() const { return editing_; }
    QComboBox* box(const QString& column) const;
    // The page shown now, or null.
    QFrame* shownPage() const;
    QAbstractButton* returnButton(const QString& page) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Page {
        QString panel;
        QString radio;
        bool front = false;
        bool report = false;
        QFrame* frame = nullptr;
        QToolButton* back = nullptr;
        QRadioButton* button = nullptr;
        QList<int> boxes; // indexes into boxes_, in the rights' order
    };
    struct Box {
        const RightDef* right = nullptr;
        QComboBox* combo = nullptr;
        int page = -1;
    };

    void buildWindow();
    QFrame* buildPage(Page& page, QWidget* container);
    void reload();
    void loadRow(int row);
    void showPage(int page);
    void setSubChoicesShown(bool shown);
    void toggle(int box);
    void enterFrom(int box);
    void closeWindow();

    db::Connection& db_;
    QList<QHash<QString, QVariant>> rows_;
    QString integracaoAvaliacao_;
    bool editing_ = false;
    bool closing_ = false;
    ui::FirstShow firstShow_;
    int shown_ = -1;

    QList<Page> pages_;
    QList<Box> boxes_;
    QHash<const QObject*, int> boxIndex_;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLabel* code_ = nullptr;
    QLabel* name_ = nullptr;
    QToolButton* alterar_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* sair_ = nullptr;
    QRadioButton* principal_ = nullptr;
    QRadioButton* retaguarda_ = nullptr;
    QRadioButton* relatorio_ = nullptr;
    QGroupBox* menuPrincipal_ = nullptr;
    QGroupBox* menuRetaguarda_ = nullptr;
    QWidget* subChoices_ = nullptr;
    QFrame* panel1_ = nullptr; // back-office pages
    QFrame* panel2_ = nullptr; // front-desk pages
};

} // namespace qv::frame
