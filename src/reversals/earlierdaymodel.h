#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "reversals/earlierday.h"
#include "reversals/sameday.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>

// What the back-office reversal window holds of one chosen receipt, without
// a widget: the amounts, the kinds ticked for reversal with their panels, the
// plan's months marked for reversal and the plan difference. The window shows
// it and forwards its controls' events; the reversal reads it.

namespace qv::reversals {

// The kinds of a receipt in the order of the window's rows.
enum class ReceiptKind { Matricula, Medica, Funcional, Reavaliacao, Nutricional, MensalPlano, Outros, Armario };
inline constexpr int kReceiptKinds = 8;
// The value panels: one per kind, then the total.
inline constexpr int kTotalPanel = kReceiptKinds;

// One month of a plan receipt: "X" reverses it.
struct PlanMonth {
    QString STATUS;
    QString MES, ANO;
    Money VALOR, DESCONTO, ACRESCIMO;
    int PARCELA = 0; // the gateway instalment, 0 when none
    qint64 cardRow = 0; // the receipt's payment row at its position, 0 when none
    QDate DATA;
    bool marked() const { return STATUS == QLatin1String("X"); }
};

class EarlierDayModel {
public:
    explicit EarlierDayModel(db::Connection& c)
        : c_(c)
    {
    }

    // INICIALIZAR: amounts cleared, the next fill marks every month, the day
    // the newest register's.
    void INICIALIZAR(const QDate& registerDay);
    // PROCURA_RECEBIMENTOS and the loading of the chosen receipt: panels,
    // empty kinds unticked and disabled, a plan's months all marked. False
    // (told) when nothing is left to reverse. Throws db::DbError.
    bool choose(const EarlierReceipt& chosen);

    // A box ticked or unticked, by the user or by code: its handler runs
    // only when the state changes; a disabled box is not ticked by the user.
    void click(ReceiptKind kind, bool ticked);
    void setTicked(ReceiptKind kind, bool ticked);
    // Cancela and the confirmation: every box enabled and ticked.
    void tickAll();

    // BTNPLANOSClick: the month list filled again; an opening fill opens the
    // plan panel, a silent one puts the plan back into the total. False after
    // "Gravando na tabela !" when the receipt's rows cannot be read.
    bool BTNPLANOSClick();
    // DBGDPLANODblClick on a month.
    void toggle(int row);
    // EDTVALORExit: the typed difference; false (told) when it is above the
    // plan total, the difference then 0.
    bool setDifference(const QString& typed);
    // BBRETORNAClick: the plan panel closed, what it leaves added to the total.
    void BBRETORNAClick();
    // ESTONO_MES: the month is marked for reversal.
    bool ESTONO_MES(const QString& mes, const QString& ano) const;
    // VERIFICA_DEPENDENTES over the receipt; false (told) when the member has
    // no payment row on it. Throws db::DbError.
    bool verifyDependants();

    bool planReceipt() const { return r.VALOR_PLANO > Money() || r.VALOR_PLANO_INICIAL > Money(); }
    // What a kind reverses when ticked.
    Money amount(ReceiptKind kind) const;

    EarlierDayReversal r;
    // The window's member list (TBLALUNOS): AlunosInativos while "Inativos"
    // is ticked. The receipt chosen is of a member of that list.
    QString memberList = QStringLiteral("AlunosAtivos");
    ReceiptDependants dependants;
    Money DIFERENCA_PLANO;
    bool MARCAR_MESES_PLANO = true;
    bool silentFill = false; // the Tag of BBNREEMISSAO
    QList<PlanMonth> months; // the month list of the plan panel

    // What the window shows.
    std::array<bool, kReceiptKinds> ticked {};
    std::array<bool, kReceiptKinds> enabled {};
    std::array<QString, kReceiptKinds + 1> panels;
    QString planTotal = QStringLiteral("R$ 0,00"); // LBLVALORPLANO
    bool plansButton = false; // BTNPLANOS
    bool planPanel = false; // GBPLANO open
    bool reissueAllowed = false;
    bool gatewayMonths() const { return !r.IDGALAX_ESTORNO.isEmpty(); } // the PARCELA column shown
    // Called after every change the window shows.
    std::function<void()> changed;

private:
    void handler(ReceiptKind kind);
    void CBXMENSALPLANOClick();
    void showTotal();
    void notify()
    {
        if (changed)
            changed();
    }

    db::Connection& c_;
};

// The amount panels after loading ("###,##0.00") and after a handler ("#####0.00").
QString loadedPanel(const Money& m);
QString handlerPanel(const Money& m);
// Enter in the difference edit: the text as the amount it reads ("########0.00").
QString differenceEntered(const QString& typed);

} // namespace qv::reversals
