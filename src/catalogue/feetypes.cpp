/*
 * Configures the register and query windows for fee types, stored in MENSALIDADES. What the user
 * sees depends on two sources: dynamicPricing(), which swaps the price for a discount, and a
 * settings row in Sacvar2, which adds a second price and decides whether the discount is a
 * percentage or an amount. On opening, onOpen shows or hides fields and attaches the typing
 * limits; the next and onEnter callbacks then steer the move from field to field, and checks tests
 * the whole record again. The discount rule is shared by the Enter key callback and checks, so
 * both apply the same limits.
 */
#include "catalogue/registers.h"

#include "core/globals.h"
#include "core/messages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace qv::catalogue {
namespace {

// The two settings the window reads itself.
struct FeeSettings {
    bool pilates = false; // a second price "Valor Pilates"
    bool percentage = false; // the dynamic discount is a percentage
};

// Runs the SELECT again on each call and keeps nothing between calls, so callers see the values
// stored at that moment. Each call costs one query.
FeeSettings settings(ui::RegisterWindow& w)
{
    FeeSettings s;
    db::Query q(w.db(), QStringLiteral("SELECT VALOR_PILATES, Dinamica_Perc_Valor FROM Sacvar2"));
    // Only the first row is read. With no row both flags keep their false defaults: no second
    // price, and the discount is taken as an amount.
    if (q.first()) {
        s.pilates = isSim(q.text(QStringLiteral("VALOR_PILATES")));
        s.percentage = isSim(q.text(QStringLiteral("Dinamica_Perc_Valor")));
    }
    return s;
}

// The discount's limits: a percentage up to 99,999 or an amount up to 999,999.
bool discountWithinLimits(ui::RegisterWindow& w, QLineEdit& e)
{
    // A blank field is reported, set to "0" and given the focus again, so the next attempt starts
    // from a valid value. When checks calls this function it has already replaced blanks by "0",
    // so this branch matters when the field is left with Enter.
    if (e.text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(16));
        e.setText(QStringLiteral("0"));
        e.setFocus();
        return false;
    }
    const bool percentage = settings(w).percentage;
    // Text that is not a number becomes -1, so the single test v < 0 refuses it together with
    // negative input. For example, 150 is refused as a percentage, being above 99.999, but
    // accepted as an amount, being below 999.999.
    const double v = ui::RegisterWindow::numberOf(e.text()).value_or(-1);
    if (v < 0 || v > (percentage ? 99.999 : 999.999)) {
        MENSAGEM(kInfo, MENSAGENS(percentage ? 16 : 91));
        e.setText(QStringLiteral("0"));
        e.setFocus();
        return false;
    }
    return true;
}

} // namespace

ui::RegisterConfig feeTypesRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMMODALIDADES");
    c.entity = QStringLiteral("MODALIDADES");
    c.table = QStringLiteral("Mensalidades");
    c.title = QStringLiteral("Mensalidades");
    c.caption = QStringLiteral("Mensalidade");
    c.captionInsert = QStringLiteral("INCLUSÃO DE MENSALIDADE");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE MENSALIDADE");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE MENSALIDADE");
    c.captionQuery = QStringLiteral("CONSULTA DE MENSALIDADES");
    c.captionAfterConfirm = QStringLiteral("Mensalidade");
    c.codeWidth = 3;
    c.completeCode = threeDigits;
    c.refreshAfterPost = false;

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 40);
    auto numero = ui::RegisterField::make(Kind::Number, QStringLiteral("NUMERO"), QStringLiteral("DBEDTNUMERO"),
        QStringLiteral("Nº Ativ."), QStringLiteral("Número de atividades"));
    // Refuses a blank number on Enter. The upper limit of 99 is handled while typing, in onOpen,
    // and the comparison with the registered activities waits until checks.
    numero.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (e.text().trimmed().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Número de atividades"));
            e.clear();
            return false;
        }
        return true;
    };
    // VALOR and DESCONTO stand in for each other: onOpen hides one of them according to the same
    // dynamicPricing() test, so the next stop must be the one that is visible.
    numero.next = [](ui::RegisterWindow&) { return dynamicPricing() ? QStringLiteral("DESCONTO") : QStringLiteral("VALOR"); };
    auto valor = ui::RegisterField::make(
        Kind::Money, QStringLiteral("VALOR"), QStringLiteral("DBEDTVALOR"), QStringLiteral("Valor "), QStringLiteral("Valor"));
    // The second price is visited only when the setting is on; otherwise the entry goes straight
    // to the confirm button, skipping DESCONTO, which is hidden under fixed pricing.
    valor.next = [](ui::RegisterWindow& w) {
        return settings(w).pilates ? QStringLiteral("VALOR_PILATES") : QStringLiteral("BBNCONFIRMA");
    };
    auto desconto = ui::RegisterField::make(Kind::Decimal, QStringLiteral("DESCONTO"), QStringLiteral("DBEDTDESCONTO"),
        QStringLiteral("Desconto (%)"), QStringLiteral("Desconto"), 7, false);
    desconto.onEnter = discountWithinLimits;
    desconto.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    auto acesso = ui::RegisterField::make(Kind::Check, QStringLiteral("ACESSOLIVRE"), QStringLiteral("DBCBACESSOLIVRE"),
        QStringLiteral("Acesso Livre"), QString(), 0, false);
    auto pilates = ui::RegisterField::make(Kind::Money, QStringLiteral("VALOR_PILATES"), QStringLiteral("DBEDTVALOR_PILATES"),
        QStringLiteral("Valor Pilates"), QStringLiteral("Valor Pilates"), 0, false);
    pilates.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    c.fields = { descricao, numero, valor, desconto, acesso, pilates };
    // The empty QString() fills the format position so that the alignment can follow it. VALOR and
    // DESCONTO are both declared here, and onOpen hides the one that does not apply.
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("Nº de Ativ."), QStringLiteral("NUMERO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), Qt::AlignRight },
        { QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), QStringLiteral("##0.000"), Qt::AlignRight } };

    c.onOpen = [](ui::RegisterWindow& w) {
        const FeeSettings s = settings(w);
        // Hidden first for both modes. Only the fixed-price branch below can show it again, so
        // under dynamic pricing it stays hidden even when the Pilates setting is on.
        w.setFieldVisible(QStringLiteral("VALOR_PILATES"), false);
        if (dynamicPricing()) {
            // The label carries the unit, and it follows the same flag that selects the limit in
            // discountWithinLimits: % goes with 99.999 and R$ with 999.999.
            w.label(QStringLiteral("DESCONTO"))
                ->setText(s.percentage ? QStringLiteral("Desconto (%)") : QStringLiteral("Desconto (R$)"));
            w.setFieldVisible(QStringLiteral("VALOR"), false);
            w.setFieldVisible(QStringLiteral("DESCONTO"), true);
            w.setGridColumnVisible(QStringLiteral("VALOR"), false);
        } else {
            w.setFieldVisible(QStringLiteral("DESCONTO"), false);
            w.setFieldVisible(QStringLiteral("VALOR_PILATES"), s.pilates);
            w.setGridColumnVisible(QStringLiteral("DESCONTO"), false);
        }
        // More than 99 activities is refused as it is typed.
        QLineEdit* n = w.edit(QStringLiteral("NUMERO"));
        // textChanged also fires when the program sets the text, not just on typing. The clear()
        // below therefore calls this lambda again, but empty text converts to 0 and the recursion
        // ends there. Typing 1, 0, 0 is accepted up to 10 and cleared at 100. Passing n as context
        // ends the connection when the field is destroyed.
        QObject::connect(n, &QLineEdit::textChanged, n, [n](const QString& t) {
            if (t.trimmed().toInt() > 99) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Número de atividades"));
                n->clear();
            }
        });
        QLineEdit* v = w.edit(QStringLiteral("VALOR"));
        // textEdited fires only for the user's edits, so a stored value loaded into the field is
        // not tested and clear() does not call this again. Twelve characters are accepted; the
        // thirteenth empties the field.
        QObject::connect(v, &QLineEdit::textEdited, v, [v](const QString& t) {
            if (t.size() > 12) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor"));
                v->clear();
            }
        });
    };
    c.checks = [](ui::RegisterWindow& w) {
        if (w.fieldText(QStringLiteral("NUMERO")).trimmed().isEmpty())
            return w.refuseField(QStringLiteral("NUMERO"), QStringLiteral("Número"));
        // Hidden fields are filled as well. This must come before the tests below: a blank
        // discount would otherwise be refused by discountWithinLimits, even when fixed pricing
        // hides that field.
        for (const char* column : { "DESCONTO", "VALOR", "VALOR_PILATES" })
            if (w.fieldText(QString::fromLatin1(column)).trimmed().isEmpty())
                w.setFieldText(QString::fromLatin1(column), QStringLiteral("0"));
        // A non-zero price is required only while this setting is "Não". A blank VALOR has just
        // become "0" above and is refused here, as is text that numberOf cannot read. With another
        // setting the zero passes, which lets a record without a price be saved.
        if (globals().CONTROLE_MODALIDADE_DINAMICA == "Não"
            && ui::RegisterWindow::numberOf(w.fieldText(QStringLiteral("VALOR"))).value_or(0) == 0)
            return w.refuseField(QStringLiteral("VALOR"), QStringLiteral("Valor"));
        if (!discountWithinLimits(w, *w.edit(QStringLiteral("DESCONTO"))))
            return false;
        // Counted at each confirmation, so activities added meanwhile are taken into account. With
        // none registered there is nothing a fee type could cover, and the user gets a separate
        // message instead of a complaint about NUMERO.
        const int activities = w.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Atividades")).toInt();
        if (activities == 0) {
            MENSAGEM(kInfo, MENSAGENS(8));
            return false;
        }
        // The number may equal the count but not exceed it: with 5 activities registered, 5 is
        // accepted and 6 is refused.
        if (w.fieldText(QStringLiteral("NUMERO")).trimmed().toInt() > activities)
            return w.refuseField(QStringLiteral("NUMERO"), QStringLiteral("Número maior que existente"));
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAMODAL"), QStringLiteral("Ajuda - MENSALIDADES"),
            QStringLiteral("Ajuda de Mensalidades"),
            { QStringLiteral("Neste formulário são cadastradas todas as MENSALIDADES de sua academia:"),
                QStringLiteral("Código  - Determina um código para cada MENSALIDADE.   Ex.:  1 .. 999"),
                QStringLiteral("Descrição  - Determina um nome para cada MENSALIDADE.   Ex.: MUSCULAÇÃO 3X SEMANA"),
                QStringLiteral("Nº Ativ.  - Quantas ATIVIDADES a MENSALIDADE dá direito."),
                QStringLiteral("Valor  - Determina o valor da MENSALIDADE."),
                QStringLiteral("* MENSALIDADES -  Conjunto de  uma  ou mais  ATIVIDADES.") },
            &w);
    };
    return c;
}

ui::QueryConfig feeTypesQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAMODALIDADES");
    q.caption = QStringLiteral("Consulta de Mensalidades");
    q.entity = QStringLiteral("MODALIDADES");
    q.table = QStringLiteral("Mensalidades");
    q.detail = QStringLiteral("Mensalidades");
    q.groupTitle = QStringLiteral(" Intervalo de Mensalidades ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    // Three characters: codes up to 999 can be typed.
    q.rangeWidth = 3;
    // The same completion function as in the register, so a code typed as a range limit is treated
    // like one typed when the record is created.
    q.completeCode = threeDigits;
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // NUMERO and VALOR are absent from the grid but feed the printed columns, so they must stay
    // selected. DESCONTO is not selected, hence it cannot be added to the report without changing
    // this text.
    q.sql = QStringLiteral(
        "SELECT CODIGO, DESCRICAO, NUMERO, VALOR FROM MENSALIDADES WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) "
        "ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Mensalidades");
    q.printColumns = [] {
        QList<report::Column> columns { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Mensalidade"), QStringLiteral("DESCRICAO"), 80 },
            { QStringLiteral("Nº de Atividades"), QStringLiteral("NUMERO"), 30, Qt::AlignRight } };
        // The pricing mode is tested when the columns are requested, not when the config is built.
        // Under dynamic pricing the report has three columns, and with fixed prices VALOR is added
        // as the fourth.
        if (!dynamicPricing())
            columns.append({ QStringLiteral("Valor"), QStringLiteral("VALOR"), 30, Qt::AlignRight, QStringLiteral("#,##0.00") });
        return columns;
    };
    q.browseCaption = QStringLiteral("Mensalidades");
    return q;
}

} // namespace qv::catalogue
