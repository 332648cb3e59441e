#pragma once
#include "cashregister/cashwindow.h"
#include "followup/visitors.h"
#include "members/addressblock.h"
#include "members/forward.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/formmodes.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"
#include "settingsdata/parameterrow.h"

#include <QHash>
#include <QWidget>
#include <functional>

namespace qv::followup {

// "Visitantes": the front-desk register of visitors, one at a time, with the
// modes told by the caption; the search by number, name or CPF, the query,
// the labels and, on the main workstation, the turnstile release.
class TFRMALUNOSVIS : public QWidget {
    Q_OBJECT
public:
    explicit TFRMALUNOSVIS(ui::WindowContext& context, QWidget* parent = nullptr);
    ~TFRMALUNOSVIS() override;

    // Opening: settings, the cash flags and the first visitor; false (told)
    // when the window closes.
    bool ABRE_TABELAS();
    void ATIVA_BOTOES();
    void DESATIVA_BOTOES();
    void SBINCLUIRClick();
    void SBALTERARClick();
    void SBEXCLUIRClick();
    void SBPROCURAClick();
    void SBCONSULTARClick();
    void SBETIQUETAClick();
    void SBCATRACAClick();
    void SBAJUDAATIVClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    void BBNFOTOClick();
    void PNLLIMPAClick();
    void PNLCEPClick();
    void MOSTRA_FOTO();

    // The visitor the window stands on.
    QString currentNumber() const;
    const ReleaseCash& cash() const { return cash_; }
    members::MemberSearchPanel* searchPanel() const { return search_; }
    members::MemberListGrid* grid() const { return grid_; }
    QLabel* picture() const { return picture_; }
    // The visitor as the edits hold him.
    members::MemberRow record() const;

    // Tests answer the picture dialog.
    static void setFileChooser(std::function<QString(QWidget*)> chooser);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QToolButton* toolButton(
        const QString& name, const QString& hint, QStyle::StandardPixmap glyph, void (TFRMALUNOSVIS::*click)());
    QLineEdit* addEdit(const QString& name, const QString& column, int maxLength);
    QComboBox* addChoice(const QString& name, const QString& column, const QStringList& items);
    void setEditing(bool on, bool registrationDate);
    void showVisitor(const QString& matricula);
    void clearFields();
    void standOn(const QString& matricula);
    void backToBrowse();
    void closeWindow();
    void chainFields();
    // A key typed into a field: true when the field takes no such key.
    bool fieldKey(QWidget* field, QKeyEvent& key);
    void focusField(QWidget* field);
    void postalCodeEnter();
    members::AddressBlock::Boxes addressBoxes() const;
    members::AddressBlock address();
    bool refuse(const QString& detail, QWidget* field, bool clear = false);
    void openModal(const QString& windowClass, const QString& caption);

    ui::WindowContext context_;
    db::Connection& db_;
    settingsdata::ParameterRow controle_;
    cashregister::ReceptionistEntry receptionist_;
    ReleaseCash cash_;
    using Mode = ui::FormModes::Mode;
    ui::FormModes modes_ { *this };
    ui::FieldChain chain_ { *this };
    QString VISITANTE_ATUAL; // the current visitor number
    QString storedCep_; // the postal code as stored, not looked up again
    std::optional<QByteArray> photo_; // a new picture (empty: removed) for the save
    bool toolbarActive_ = false;
    bool opened_ = false;
    bool closing_ = false;

    QWidget* toolbar_ = nullptr;
    // The controls, by their object names.
    QToolButton* SBPROCURA = nullptr;
    QToolButton* SBINCLUIR = nullptr;
    QToolButton* SBALTERAR = nullptr;
    QToolButton* SBEXCLUIR = nullptr;
    QToolButton* SBCONSULTAR = nullptr;
    QToolButton* SBETIQUETA = nullptr;
    QToolButton* SBCATRACA = nullptr;
    QToolButton* SBAJUDAATIV = nullptr;
    QToolButton* SBSAIR = nullptr;
    QLineEdit* DBEDTMATRICULA = nullptr;
    QLineEdit* DBEDTCADASTRO = nullptr;
    QLineEdit* DBEDTNOME = nullptr;
    QLineEdit* DBEDTSEXO = nullptr;
    QLineEdit* DBEDTCEP = nullptr;
    QLineEdit* DBEDTBAIRRO = nullptr;
    QLineEdit* DBEDTCIDADE = nullptr;
    QComboBox* DBCBESTADO = nullptr;
    QLineEdit* DBEDTENDERECO = nullptr;
    QLineEdit* DBEDTTELEFONE = nullptr;
    QLineEdit* DBEDTDATA_NASCIMENTO = nullptr;
    QLineEdit* DBEDTPUBLICIDADE = nullptr;
    QComboBox* DBCBFILHOS = nullptr;
    QComboBox* DBCBCADASO = nullptr;
    QComboBox* DBCBPERTO_ACADEMIA = nullptr;
    QLineEdit* DBEDTEMAIL = nullptr;
    QComboBox* DBCBRECEBE_EMAIL = nullptr;
    QLineEdit* DBEDTAREA = nullptr;
    QLineEdit* DBEDTIDENTIDADE = nullptr;
    QLineEdit* DBEDTCPF = nullptr;
    // Each data control with its column, in the order Enter walks them.
    struct Bound {
        QWidget* control;
        QString column;
    };
    QList<Bound> bound_;
    members::MemberSearchPanel* search_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
    QLabel* picture_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* cancela_ = nullptr;
    QToolButton* foto_ = nullptr;
    QToolButton* limpa_ = nullptr;
    QToolButton* cep_ = nullptr;
};

// Plugs the visitor register into its menu entry.
void registerVisitorWindows(ui::FunctionWindows& windows);

} // namespace qv::followup
