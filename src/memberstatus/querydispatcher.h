#pragma once
#include "memberstatus/memberqueries.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::memberstatus {

// "Consulta a Alunos": which member query, and the options they share.
class TFRMCONSULTAALUNOS : public QDialog {
    Q_OBJECT
public:
    // The window class each entry opens; entry 12 ("Adimplente") runs here.
    static const QStringList& entryWindows();

    explicit TFRMCONSULTAALUNOS(ui::WindowContext& context, QWidget* parent = nullptr);
    MemberQueryOptions options() const;
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    // The enabled state of the groups after a change of entry, situation or registration option.
    void applyRules();

private:
    void registeredChanged();
    void goodStanding();

    ui::WindowContext& context_;
    ui::RadioGroup* filtro_;
    ui::RadioGroup* ordenado_;
    ui::RadioGroup* situacao_;
    ui::RadioGroup* sexo_;
    ui::RadioGroup* vencimento_;
    ui::RadioGroup* dataCadastro_;
    ui::RadioGroup* tipoAlunos_;
    QWidget* confirma_;
};

void registerQueryWindows(ui::FunctionWindows& windows);

} // namespace qv::memberstatus
