/*
 * Shows what this workstation's registers took on their cash day and, on confirmation, ends that
 * day. The constructor lays out labels from two tables of lines and keeps them by name in
 * amounts_; FormShow walks the same tables to fill them from the day's summed row.
 * BBNCONFIRMAClick checks the register again, hands the work to postCashClosing and switches the
 * menus. The flag committed_ carries the outcome to done, which decides whether the menu entry
 * comes back.
 */
#include "cashregister/cashclosingwindow.h"

#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::cashregister {
namespace {

// One amount of the window. The name is both the label's object name and its key in amounts_, so
// it must be unique across both tables. The value is a plain function pointer, so the lambdas in
// the tables can't capture anything.
struct Line {
    const char* caption;
    const char* name;
    Money (*value)(const CashRow&);
};
// The day's amounts in the order of the window, one a line; the last two
// of the list stand beside "Outros Recebimentos" and "Total".
const Line kDay[] = {
    { "Saldo inicial", "SALDO_INICIAL", [](const CashRow& t) { return t.saldoInicial; } },
    { "Suprimento", "SUPRIMENTO", [](const CashRow& t) { return t.suprimento; } },
    { "Sangria", "SANGRIA", [](const CashRow& t) { return t.sangria; } },
    { "Matrícula", "MATRICULA", [](const CashRow& t) { return t.matricula; } },
    { "Avaliação Médica", "MEDICA", [](const CashRow& t) { return t.medica; } },
    { "Avaliação Funcional", "FUNCIONAL", [](const CashRow& t) { return t.funcional; } },
    { "Reavaliação Funcional", "REAVALIACAOFUNCIONAL", [](const CashRow& t) { return t.reavaliacao; } },
    { "Avaliação Nutricional", "NUTRICIONISTA", [](const CashRow& t) { return t.nutricionista; } },
    { "Mensal", "MENSAL", [](const CashRow& t) { return t.mensal; } },
    { "Plano", "PLANO", [](const CashRow& t) { return t.plano; } },
    { "Shop", "SHOP", [](const CashRow& t) { return t.shop; } },
    { "Armário", "ARMARIO", [](const CashRow& t) { return t.armario; } },
    { "Outros Recebimentos", "OUTROS", [](const CashRow& t) { return t.outros; } },
    { "Baixa Pendência", "BAIXA_PENDENCIA", [](const CashRow& t) { return t.baixaPendencia; } },
    { "Total", "LBLTOTAL", [](const CashRow& t) { return t.registerBalance(); } },
    { "Sangria Fechamento", "SANGRIAFECHAMENTO", [](const CashRow& t) { return t.sangriaFechamento; } },
    { "Gaveta", "LBLGAVETA", [](const CashRow& t) { return t.registerBalance() - t.sangriaFechamento; } },
};
// What the operators handed over at their closings, taken from the _OP amounts and not from what
// the registers still hold.
const Line kClosingLines[] = {
    { "Dinheiro", "DINHEIRO_OP", [](const CashRow& t) { return t.dinheiroOp; } },
    { "Cheque", "CHEQUE_OP", [](const CashRow& t) { return t.chequeOp; } },
    { "Cartão", "CARTAO_OP", [](const CashRow& t) { return t.cartaoOp; } },
    { "Recorrente", "Recorrente_OP", [](const CashRow& t) { return t.recorrenteOp; } },
    { "Pendência", "PENDENCIA_OP", [](const CashRow& t) { return t.pendenciaOp; } },
    { "Total", "LBLTOTALMODALIDADES", [](const CashRow& t) { return t.handedOver(); } },
};

} // namespace

TFRMFECHAMENTODECAIXA::TFRMFECHAMENTODECAIXA(ui::WindowContext& context)
    : CashWindow(context, QStringLiteral("TFRMFECHAMENTODECAIXA"), QStringLiteral("Fechamento de Caixa"))
{
    auto* layout = new QVBoxLayout(this);
    auto* day = new QGroupBox(QStringLiteral(" Fechamento de Caixa "), this);
    auto* dg = new QGridLayout(day);
    auto text = [this, dg](int row, int column, const QString& caption, const char* name) {
        dg->addWidget(new QLabel(caption, this), row, column);
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        dg->addWidget(l, row, column + 1);
    };
    text(0, 0, QStringLiteral("Usuário"), "LBLUSUARIO");
    text(0, 2, QStringLiteral(" Abertura "), "DATAABERTURA");
    // kDay has 17 entries, so lines is 15 and entries 0 to 14 take rows 1 to 15. Entry 15 goes to
    // row 13, beside entry 12, and entry 16 to row 15, beside entry 14. A new line must go before
    // the last two, and one added after "Outros Recebimentos" shifts the row that entry 15 should
    // stand beside.
    const int lines = int(std::size(kDay)) - 2;
    for (int i = 0; i < int(std::size(kDay)); ++i) {
        const Line& l = kDay[i];
        // Beside "Outros Recebimentos" (three lines from the end) and "Total" (the last).
        const int row = i < lines ? 1 + i : (i == lines ? lines - 2 : lines);
        amounts_.insert(QString::fromLatin1(l.name),
            amountLabel(dg, row, i < lines ? 0 : 2, QString::fromUtf8(l.caption), QString::fromLatin1(l.name)));
    }
    // Counts the lines of the second group, three to a row and two grid columns apart: the sixth,
    // with i = 5, lands in row 1, column 4.
    int i = 0;
    layout->addWidget(day);
    auto* means = new QGroupBox(QStringLiteral("Total por Modalidades "), this);
    auto* mg = new QGridLayout(means);
    for (const Line& l : kClosingLines) {
        amounts_.insert(QString::fromLatin1(l.name),
            amountLabel(mg, i / 3, (i % 3) * 2, QString::fromUtf8(l.caption), QString::fromLatin1(l.name)));
        ++i;
    }
    layout->addWidget(means);
    auto* reversals = new QGridLayout;
    // Stands outside both tables, so FormShow has to fill it by hand as well.
    amounts_.insert(
        QStringLiteral("ESTORNO"), amountLabel(reversals, 0, 0, QStringLiteral("Estorno"), QStringLiteral("ESTORNO")));
    reversals->setColumnStretch(2, 1);
    layout->addLayout(reversals);

    auto* buttons = new QHBoxLayout;
    const auto [confirm, leave, help] = addActionButtons(buttons);
    layout->addLayout(buttons);
    connect(confirm, &QPushButton::clicked, this, &TFRMFECHAMENTODECAIXA::BBNCONFIRMAClick);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        showHelp(QStringLiteral("TFRMAJUDAFECHACAIXA"), QStringLiteral("Ajuda de Fechamento de Caixa"),
            QStringLiteral("Ajuda de Fechamento de Caixa"),
            { QStringLiteral("Este  formulário mostra o faturamento  DIÁRIO do CAIXA,  detalhando o que foi  recebido"),
                QStringLiteral("em  SUPRIMENTO,   SANGRIA,   MATRÍCULA,   AVALIAÇÃO   MÉDICA,   AVALIAÇÃO"),
                QStringLiteral("FÍSICA, AVALIAÇÃO FUNCIONAL,  NUTRICIONISTA, MENSALIDADE ou PLANO."),
                QStringLiteral("Neste módulo  é exibido quanto foi  recebido em DINHEIRO, CHEQUE ou CARTÃO. "),
                QStringLiteral("Sempre emitindo um cupom relacionando todos os ítens descritos. "), QStringLiteral("IMPORTANTE"),
                QStringLiteral("O FECHAMENTO DO CAIXA SÓ PODE SER FEITO UMA ÚNICA VEZ POR DIA;"),
                QStringLiteral("A ABERTURA DE CAIXA SÓ DEVERÁ SER REALIZADA SOMENTE NO DIA SEGUINTE.") });
    });
    resize(521, 400);
    if (!FormShow())
        closeLater();
}

// Fills the labels and returns true, or returns false with the labels untouched when the tables
// can't be opened; the constructor then has the window closed.
bool TFRMFECHAMENTODECAIXA::FormShow()
{
    LoginGlobals& g = globals();
    if (!openTables({ { cashregister::sequencialTable(g.NUMERO_PDR), QStringLiteral("Sequencial%1").arg(g.NUMERO_PDR) },
            { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
            { QStringLiteral("CaixaControle"), QStringLiteral("CaixaControle") },
            { QStringLiteral("Usuarios"), QStringLiteral("Usuarios") }, { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
            { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") } }))
        return false;
    const std::optional<CashRow> last = currentRegister(db_, g.NUMERO_PDR);
    // Makes the last register's operator the current one. postCashClosing later writes this global
    // into the ledger, so the closing is booked under that operator.
    if (last)
        g.OPERADOR_ATUAL = last->operador;
    // The day is the one the last register was opened on, which need not be today. Without a
    // register the window shows an empty row, and confirming it is refused.
    const CashRow totals = last ? dayTotals(registersOfDay(db_, g.NUMERO_PDR, last->dataAbertura)) : CashRow();
    const QVariant user = db_.scalar(QStringLiteral("SELECT NOME FROM Usuarios WHERE CODIGO = :MCODIGO"),
        { { QStringLiteral(":MCODIGO"), g.USUARIO_ATUAL.str() } });
    findChild<QLabel*>(QStringLiteral("LBLUSUARIO"))->setText(g.USUARIO_ATUAL.str() + QStringLiteral(" ") + user.toString());
    findChild<QLabel*>(QStringLiteral("DATAABERTURA"))->setText(totals.dataAbertura.toString(QStringLiteral("dd/MM/yyyy")));
    // The hash's operator[] would insert a null pointer for an unknown name, so the constructor
    // must have put in a label for each line walked here.
    for (const Line& l : kDay)
        amounts_[QString::fromLatin1(l.name)]->setText(amountText(l.value(totals)));
    for (const Line& l : kClosingLines)
        amounts_[QString::fromLatin1(l.name)]->setText(amountText(l.value(totals)));
    amounts_[QStringLiteral("ESTORNO")]->setText(amountText(totals.estorno));
    return true;
}

void TFRMFECHAMENTODECAIXA::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    // A refusal here leaves the window open, so the person can confirm again.
    if (!receiptPrinterGoesOn(db_))
        return;
    // Read afresh, because the day may have been ended since the window was filled. A register
    // whose termino is set has had its cash closing already.
    const std::optional<CashRow> last = currentRegister(db_, globals().NUMERO_PDR);
    if (!last || last->termino) {
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Caixa"));
        closeLater();
        return;
    }
    if (postCashClosing(db_) != db::PostingResult::Committed) {
        closeLater();
        return;
    }
    // Must come before accept, which runs done: with the flag still false, done would offer the
    // closing again for a day that has ended.
    committed_ = true;
    applyCashDeskMenus(main_, CashDeskState::NoRegister);
    accept();
}

// QDialog sends both accept and reject through here, so leaving without a closing gives the menu
// entry back whichever way it happens. After a closing, the menus stay as applyCashDeskMenus set
// them.
void TFRMFECHAMENTODECAIXA::done(int result)
{
    if (!committed_)
        main_.setItemAvailable(QStringLiteral("MNFECHAMENTODECAIXA"), true);
    CashWindow::done(result);
}

} // namespace qv::cashregister
