/*
 * Describes the windows for account types and for entries as configurations of the common register
 * and query windows, and registers the finance windows. chartRegister and entriesRegister each
 * serve both sides: the chart or side gives table and columns, a struct of texts gives the
 * captions and control names. The configurations carry lambdas that the register window calls
 * while fields are entered, on confirming and for the write, where writeEntry turns the fields
 * into an Entry for saveEntry or deleteEntry. These lambdas outlive the function that makes them,
 * so they copy the texts and keep only pointers to the lasting chart or side.
 */
#include "finance/entrywindows.h"

#include "finance/chequewindows.h"
#include "finance/entrieswindow.h"
#include "finance/monthclosingwindow.h"
#include "finance/receiptreportwindows.h"
#include "finance/rpswindow.h"
#include "finance/statementwindow.h"

#include "finance/depositreportwindow.h"
#include "finance/depositwindows.h"
#include "finance/settlements.h"
#include "finance/settlementwindows.h"

#include "core/dates.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qv::finance {
namespace {

using Kind = ui::RegisterField::Kind;
using Mode = ui::RegisterWindow::Mode;

// ---------------------------------------------------------------- charts

struct ChartTexts {
    // Must be the object that payableChart() or receivableChart() returns, not a temporary:
    // chartRegister keeps its address in a lambda.
    const Chart& chart;
    QString windowClass; // "TFRMRETIPOCONTASAPAGAR"
    // Completes the entity and control names: "APAGAR" gives DTIPOAPAGAR, PNLTIPOAPAGAR and
    // DBEDTTIPOAPAGAR.
    QString suffix; // "APAGAR"
    QString caption; // "Plano de Contas a Pagar"
};

ui::RegisterConfig chartRegister(const ChartTexts& t)
{
    ui::RegisterConfig c;
    c.windowClass = t.windowClass;
    c.entity = QStringLiteral("DTIPO") + t.suffix;
    c.toolbar = QStringLiteral("PNLTIPO") + t.suffix;
    c.table = t.chart.table;
    c.title = t.chart.table;
    // The caption stays as it is whatever the mode.
    c.caption = c.captionInsert = c.captionEdit = c.captionDelete = t.caption;
    c.captionAfterConfirm = c.captionAfterCancel = t.caption;
    c.hasHelp = false;
    c.hasQuery = false;
    c.gridEnabledOnDelete = true;
    c.codeColumn = QStringLiteral("TIPO");
    c.codeLabel = QStringLiteral("Plano");
    c.codeName = QStringLiteral("DBEDTTIPO") + t.suffix;
    // The type field of the entries pads to the same two characters, and the report by type
    // compares the codes as texts, so the three widths belong together.
    c.codeWidth = 2;
    c.zeroCodeRefused = false;
    c.emptyCodeOnEnter = { 12, QStringLiteral("Código") };
    c.emptyCodeOnConfirm = { 12, QStringLiteral("Código") };
    // The address of the chart and not of t, which is gone once the configuration has been
    // returned.
    const Chart* chart = &t.chart;
    // The codes are compared as numbers, so "7" is taken when "07" exists, and one type cannot be
    // entered under two spellings.
    c.codeTaken = [chart](ui::RegisterWindow& w, const QString& code) { return chartHasCode(w.db(), *chart, code); };

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO") + t.suffix,
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 20);
    // The next control is given by its object name. The description leads straight to the confirm
    // button, past the investment box where there is one.
    descricao.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    c.fields = { descricao };
    // Only a chart with the mark gets the box; for the other one the configuration ends with the
    // description.
    if (t.chart.investment) {
        // A new type is an ordinary expense unless ticked.
        c.fields << ui::RegisterField::make(Kind::Check, QStringLiteral("Investimento"), QStringLiteral("DBCBINVESTIMENTO"),
            QStringLiteral("Investimento"), QString(), 0, false);
    }
    c.grid
        = { { QStringLiteral("Plano"), QStringLiteral("TIPO") }, { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    return c;
}

// ---------------------------------------------------------------- entries

struct EntryTexts {
    // Must be what payables() or receivables() returns, as the lambdas of entriesRegister keep its
    // address after this struct is gone.
    const EntrySide& side;
    QString windowClass; // "TFRMRECONTASAPAGAR"
    QString suffix; // "APAGAR"
    QString what; // "CONTAS A PAGAR"
    QString title; // "Contas a Pagar"
    QString dateLabel; // "Data a Pagar"
    QString typeLabel; // "Plano de Contas a Pagar"
    QString typeCaption; // the type grid's code column: "Plano"
    QString valueLabel; // "Valor a Pagar"
    QString paidLabel; // "Pago"
    QString paidBox; // "CBPAGO"
    QString browse; // "Lançamentos Contas a Pagar"
    // Also the caption the window starts with.
    QString afterCancel; // "Lançamentos de Contas a Pagar"
    bool pointAsTyped; // the amount keeps a typed "."
    QString enterMark; // what the details of Enter end with ("!" on the receivable side)
};

// The name under which entriesRegister makes the check box and writeEntry finds it again. It is
// the same on both sides, also where the box reads "Recebido".
const QString kPaid = QStringLiteral("PAGO");

// Confirma's write: the entry deleted, or kept with the number it took.
ui::RegisterConfig::Written writeEntry(ui::RegisterWindow& w, const EntrySide& side)
{
    db::PostingResult r;
    // A deletion needs only the row's ID. The fields are not read, which is why the checks on
    // confirming let this mode through.
    if (w.mode() == Mode::Delete) {
        r = deleteEntry(w.db(), side, w.rowValue(QStringLiteral("ID")));
    } else {
        Entry e;
        // A new entry keeps an empty id, and that is what marks it as new for saveEntry. The
        // number on the screen is not passed on, because it was only proposed.
        if (w.mode() == Mode::Edit) {
            e.id = w.rowValue(QStringLiteral("ID"));
            e.lancamento = w.rowValue(QStringLiteral("LANCAMENTO")).toString();
        }
        // The checks on confirming have already put a full date and a padded type into the fields;
        // they are read back here as text.
        e.data = parseDate(w.fieldText(QStringLiteral("DATA")));
        e.tipo = w.fieldText(QStringLiteral("TIPO")).trimmed();
        // The history is kept in capitals without outer blanks: " luz de junho " is saved as "LUZ
        // DE JUNHO".
        e.historico = w.fieldText(QStringLiteral("HISTORICO")).trimmed().toUpper();
        e.valor = typedValue(w.fieldText(QStringLiteral("VALOR")));
        e.paid = w.check(kPaid)->isChecked();
        r = saveEntry(w.db(), side, e);
        // saveEntry puts the number it gave into e. It can differ from the one shown: with 00042
        // proposed at two desks, the second to save gets 00043. It is shown only after a commit,
        // since a posting that failed has kept no number.
        if (r == db::PostingResult::Committed)
            w.codeEdit()->setText(e.lancamento);
    }
    return ui::writtenOf(r);
}

ui::RegisterConfig entriesRegister(const EntryTexts& t)
{
    ui::RegisterConfig c;
    // The lambdas below copy this pointer; t itself does not last beyond this call.
    const EntrySide* side = &t.side;
    c.windowClass = t.windowClass;
    c.entity = t.suffix;
    c.table = t.side.table;
    c.title = t.side.table;
    c.caption = t.afterCancel;
    c.captionInsert = QStringLiteral("INCLUSÃO DE LANÇAMENTOS DE ") + t.what;
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE LANÇAMENTOS DE ") + t.what;
    c.captionDelete = QStringLiteral("EXCLUSÃO DE LANÇAMENTOS DE ") + t.what;
    c.captionQuery = QStringLiteral("Consulta de Lançamentos de ") + t.title;
    c.captionAfterConfirm = t.browse;
    c.captionAfterCancel = t.afterCancel;
    c.helpButton = QStringLiteral("SBAJUDA") + t.suffix;
    c.codeColumn = QStringLiteral("LANCAMENTO");
    c.codeLabel = QStringLiteral("Nº do Lançamento ");
    c.codeName = QStringLiteral("DBEDTLANCAMENTO");
    c.codeWidth = 5;
    c.zeroCodeRefused = false;
    // Rows are found by ID, which is also what deleteEntry and entrySettled take. The entry number
    // starts again at 00001 after 99999, so it is no lasting key.
    c.rowKey = QStringLiteral("ID");
    c.paged = true;
    c.hasBranch = false; // the write stamps it
    // Reserves nothing: the number is there for the user to see until the save gives the final
    // one.
    c.assignCode = [side](ui::RegisterWindow& w) { return proposedEntryNumber(w.db(), side->table); };

    const QString mark = t.enterMark;
    auto data = ui::RegisterField::make(
        Kind::Date, QStringLiteral("DATA"), QStringLiteral("DBEDTDATA") + t.suffix, t.dateLabel, t.dateLabel);
    // Only the receivable side has a mark, so only there are the date, the history and the amount
    // checked on Enter. On the payable side a wrong date is first refused on confirming.
    if (!mark.isEmpty())
        data.onEnter = [detail = t.dateLabel + mark](ui::RegisterWindow&, QLineEdit& e) {
            const QDate d = parseDate(e.text());
            if (!d.isValid()) {
                MENSAGEM(kInfo, MENSAGENS(12), detail);
                return false;
            }
            // Written back as it was understood, so the user sees the day that will be saved.
            e.setText(formatDate(d));
            return true;
        };
    auto tipo
        = ui::RegisterField::make(Kind::Lookup, QStringLiteral("TIPO"), QStringLiteral("DBEDTTIPO"), t.typeLabel, t.typeLabel, 2);
    tipo.lookup.table = t.side.chart;
    tipo.lookup.key = QStringLiteral("TIPO");
    tipo.lookup.name = QStringLiteral("DESCRICAO");
    tipo.lookup.nameLabel = QStringLiteral("LBLDESCRICAOTIPO");
    tipo.lookup.button = QStringLiteral("SBTIPO");
    tipo.lookup.buttonHint = t.typeLabel;
    tipo.lookup.grid = QStringLiteral("DBGTIPO") + t.suffix; // DBGTIPOAPAGAR, DBGTIPOARECEBER
    tipo.lookup.gridCaptions = { t.typeCaption, QStringLiteral("Descrição") };
    // An entry whose type has left the chart shows without it, untold.
    tipo.lookup.missingMessage = -1;
    // This check does not depend on the mark: the type is looked up on Enter on both sides.
    tipo.onEnter = [detail = t.typeLabel](ui::RegisterWindow& w, QLineEdit& e) {
        if (e.text().trimmed().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), detail);
            return false;
        }
        // Brought to the width of the chart's codes before the lookup, which then works on the
        // text in the field.
        e.setText(ui::padLeft(e.text().trimmed(), 2));
        // The lookup is set to report nothing itself (missingMessage is -1), so the message for an
        // unknown type has to be given here.
        if (!w.showLookup(QStringLiteral("TIPO"), false)) {
            MENSAGEM(kInfo, MENSAGENS(12), detail);
            e.clear();
            return false;
        }
        return true;
    };
    auto historico = ui::RegisterField::make(Kind::Text, QStringLiteral("HISTORICO"), QStringLiteral("DBEDTHISTORICO"),
        QStringLiteral("Histórico"), QStringLiteral("Histórico"), 35);
    if (!mark.isEmpty())
        historico.onEnter = [detail = QStringLiteral("Histórico") + mark](ui::RegisterWindow&, QLineEdit& e) {
            if (!e.text().trimmed().isEmpty())
                return true;
            MENSAGEM(kInfo, MENSAGENS(12), detail);
            // Reached only when the field is empty or holds nothing but blanks; clearing removes
            // the blanks.
            e.clear();
            return false;
        };
    auto valor = ui::RegisterField::make(
        Kind::Money, QStringLiteral("VALOR"), QStringLiteral("DBEDTVALOR"), t.valueLabel, QStringLiteral("Valor"), 13);
    // Lets the point through beside the comma, so that "12.5" reaches typedValue as it was typed.
    if (t.pointAsTyped)
        valor.keys = QStringLiteral("0123456789,.");
    if (!mark.isEmpty())
        valor.onEnter
            = [detail = QStringLiteral("Valor") + mark](ui::RegisterWindow&, QLineEdit& e) { return ui::moneyEnter(e, detail); };
    // Goes to the confirm button past the paid box, which comes later in the list: an entry
    // becomes paid only if the user goes to the box and ticks it.
    valor.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    auto pago = ui::RegisterField::make(Kind::Check, kPaid, t.paidBox, t.paidLabel, QString(), 0, false);
    // The checks on confirming are attached below by position: 0 is the date, 1 the type, 3 the
    // amount. A field put in between would move them to the wrong one.
    c.fields = { data, tipo, historico, valor, pago };
    const QString dd = QStringLiteral("dd/mm/yyyy");
    c.grid = { { QStringLiteral("Lanç."), QStringLiteral("LANCAMENTO") }, { QStringLiteral(" Data"), QStringLiteral("DATA"), dd },
        { QStringLiteral("Histórico"), QStringLiteral("HISTORICO") },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00") }, { t.paidLabel, t.side.paidDate, dd } };

    // An entry needs a type, so none can be started while the chart is empty. One row is enough to
    // know, hence the limit of 1.
    c.canInsert = [side](ui::RegisterWindow& w) {
        if (w.db().scalar(QStringLiteral("SELECT TIPO FROM %1").arg(side->chart) + w.db().dialect().limit(1)).isValid())
            return true;
        MENSAGEM(kInfo, MENSAGENS(10), side->chart);
        return false;
    };
    // Read as the entry stands now, not as the grid read it.
    auto open = [side](int refusal) {
        // Makes one check for each message number. side and refusal are copied into it because it
        // is called long after this function has ended.
        return [side, refusal](ui::RegisterWindow& w) {
            // Spares the user from editing in vain, but does not replace the test in saveEntry and
            // deleteEntry: another desk can settle the entry between this moment and the write.
            if (!entrySettled(w.db(), *side, w.rowValue(QStringLiteral("ID"))))
                return true;
            MENSAGEM(kInfo, MENSAGENS(refusal), QStringLiteral("Lançamento com Baixa Realizada"));
            return false;
        };
    };
    c.canAlter = open(26);
    c.canDelete = open(63);
    // Confirma's checks in their order: the date with its year, the type,
    // the history, the amount.
    c.fields[0].onConfirm = [dateLabel = t.dateLabel](ui::RegisterWindow& w) {
        return w.mode() == Mode::Delete || dayChecked(w, QStringLiteral("DATA"), dateLabel);
    };
    c.fields[1].onConfirm = [typeLabel = t.typeLabel](ui::RegisterWindow& w) {
        if (w.mode() == Mode::Delete)
            return true;
        // Padded here as well, because the confirm button can be reached without Enter in the type
        // field. The lookup is repeated for the same reason.
        w.setFieldText(QStringLiteral("TIPO"), ui::padLeft(w.fieldText(QStringLiteral("TIPO")).trimmed(), 2));
        if (!w.showLookup(QStringLiteral("TIPO"), false))
            return w.refuseField(QStringLiteral("TIPO"), typeLabel);
        return true;
    };
    // Position 3 is the amount. An empty one is refused except when deleting, where the fields are
    // not written.
    c.fields[3].onConfirm = [](ui::RegisterWindow& w) {
        return w.mode() == Mode::Delete || valueGiven(w, QStringLiteral("VALOR"), QStringLiteral("Valor"));
    };
    // Runs after the checks above and relies on them for the date, the type and the amount.
    c.write = [side](ui::RegisterWindow& w) { return writeEntry(w, *side); };
    return c;
}

} // namespace

bool dayChecked(ui::RegisterWindow& w, const QString& column, const QString& detail)
{
    // An invalid date and a year before 1900 are refused alike: 10/05/0202 is a valid day for
    // QDate, but surely a slip of the keys. A date that passes is written back in the common
    // format, so later readers of the field parse the same day.
    const QDate d = parseDate(w.fieldText(column));
    if (!d.isValid() || d.year() < 1900)
        return w.refuseField(column, detail);
    w.setFieldText(column, formatDate(d));
    return true;
}

bool accountChecked(ui::RegisterWindow& w, const QString& column, const QString& detail)
{
    // The blanks are cut for the search only. The field keeps what was typed, so a caller that
    // saves the account must trim it as well.
    if (findAccount(w.db(), w.fieldText(column).trimmed()))
        return true;
    return w.refuseField(column, detail, true);
}

bool valueGiven(ui::RegisterWindow& w, const QString& column, const QString& detail)
{
    // Only an empty field is refused; a typed 0 passes. refuseField runs just in the empty case,
    // and its result is then the answer, so it has to be false.
    return !w.fieldText(column).trimmed().isEmpty() || w.refuseField(column, detail);
}

// The common part of the queries over a range of entry numbers. The caller adds its own SQL and
// print columns to the result, and may replace what is set here.
ui::QueryConfig numberedQuery(const QString& windowClass, const QString& caption, const QString& entity, const QString& table,
    const QString& detail, const QString& numberCaption, const QString& dateCaption, const QString& browseCaption)
{
    ui::QueryConfig q;
    q.windowClass = windowClass;
    q.caption = caption;
    q.entity = entity;
    q.table = table;
    q.detail = detail;
    q.groupTitle = QStringLiteral(" Intervalo por Lançamento ");
    q.rangeColumn = QStringLiteral("LANCAMENTO");
    q.nameColumn = QStringLiteral("HISTORICO");
    // All five digits are needed because the bounds are compared with the column as it is stored:
    // as texts "00099" comes before "00100", while "99" would come after it.
    q.rangeWidth = 5;
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.grid = { { numberCaption, QStringLiteral("LANCAMENTO") },
        { dateCaption, QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy") },
        { QStringLiteral("Histórico"), QStringLiteral("HISTORICO") } };
    // Only a starting value: receivablesQuery sets a different one afterwards.
    q.reportTitle = caption;
    q.browseCaption = browseCaption;
    return q;
}

ui::RegisterConfig payableChartRegister()
{
    return chartRegister({ payableChart(), QStringLiteral("TFRMRETIPOCONTASAPAGAR"), QStringLiteral("APAGAR"),
        QStringLiteral("Plano de Contas a Pagar") });
}

ui::RegisterConfig receivableChartRegister()
{
    return chartRegister({ receivableChart(), QStringLiteral("TFRMRETIPOCONTASARECEBER"), QStringLiteral("ARECEBER"),
        QStringLiteral("Plano de Contas a Receber") });
}

ui::RegisterConfig payablesRegister()
{
    // The texts go in by position, in the order of EntryTexts, so a new member there has to be
    // added in both calls. The last two let the point through in the amount and, with an empty
    // mark, leave out the checks on Enter.
    ui::RegisterConfig c = entriesRegister(
        { payables(), QStringLiteral("TFRMRECONTASAPAGAR"), QStringLiteral("APAGAR"), QStringLiteral("CONTAS A PAGAR"),
            QStringLiteral("Contas a Pagar"), QStringLiteral("Data a Pagar"), QStringLiteral("Plano de Contas a Pagar"),
            QStringLiteral("Plano"), QStringLiteral("Valor a Pagar"), QStringLiteral("Pago"), QStringLiteral("CBPAGO"),
            QStringLiteral("Lançamentos Contas a Pagar"), QStringLiteral("Lançamentos de Contas a Pagar"), true, QString() });
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAAPAGAR"), QStringLiteral("Ajuda - CONTAS A PAGAR"),
            QStringLiteral("Ajuda de Contas a Pagar"),
            { QStringLiteral("Neste formulário são feitos todos lançamentos de CONTAS A PAGAR"),
                QStringLiteral("Data a Pagar  - Determina a data do Pagamento."),
                QStringLiteral("Plano de Contas - Determina o tipo de conta.   Ex.: LUZ, ÁGUA, ALUGUEL"),
                QStringLiteral("Histórico  - Determina um título ao LANÇAMENTO.   Ex.: LUZ REFERENTE AO MÊS DE JUNHO"),
                QStringLiteral("Valor a Pagar  - Determina o valor a ser pago.") },
            &w);
    };
    return c;
}

ui::RegisterConfig receivablesRegister()
{
    // Here the amount keeps the usual keys of a money field, and the "!" turns on the checks on
    // Enter besides ending their messages.
    ui::RegisterConfig c = entriesRegister({ receivables(), QStringLiteral("TFRMRECONTASARECEBER"), QStringLiteral("ARECEBER"),
        QStringLiteral("CONTAS A RECEBER"), QStringLiteral("Contas a Receber"), QStringLiteral("Data a Receber"),
        QStringLiteral("Plano de Contas a Receber"), QStringLiteral("Tipo"), QStringLiteral("Valor a Receber"),
        QStringLiteral("Recebido"), QStringLiteral("CBRECEBIDO"), QStringLiteral("Lançamentos Contas a Receber"),
        QStringLiteral("Lançamentos Contas a Receber"), false, QStringLiteral("!") });
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAARECEBER"), QStringLiteral("Ajuda - CONTAS A RECEBER"),
            QStringLiteral("Ajuda de Contas a Receber"),
            { QStringLiteral("Neste formulário são feitos todos lançamentos de CONTAS A RECEBER"),
                QStringLiteral("Data a Receber  - Determina a data do Recebimento."),
                QStringLiteral("Histórico  - Determina um título ao LANÇAMENTO.   Ex.: ERRO DE DIGITAÇÃO, ESTORNO DIVERSOS"),
                QStringLiteral("Valor a Receber  - Determina o valor a ser pago.") },
            &w);
    };
    return c;
}

ui::QueryConfig payablesQuery()
{
    ui::QueryConfig q = numberedQuery(QStringLiteral("TFRMCONSULTAAPAGAR"),
        QStringLiteral("Consulta de Lançamentos de Contas a Pagar"), QStringLiteral("APAGAR"), QStringLiteral("Apagar"),
        QStringLiteral("Apagar"), QStringLiteral("Lanç."), QStringLiteral(" Data a Pagar"), QStringLiteral("Contas a Pagar"));
    q.landscape = true;
    q.paged = true; // entry numbers are unique until they wrap at 99999
    // Only the entries whose type is still in the chart.
    q.sql = QStringLiteral("SELECT A.*, B.DESCRICAO FROM APAGAR A, TIPOAPAGAR B "
                           "WHERE (LANCAMENTO >= :MINICIAL) AND (LANCAMENTO <= :MFINAL) AND (A.TIPO = B.TIPO)");
    // The print layout (TFRMIMPRIMEAPAGAR).
    q.printColumns = [] {
        // TIPO and DESCRICAO have no heading of their own because extendReport writes one over
        // both. It works out the place from the widths given here, so a change to the first four
        // columns must be made there too.
        return QList<report::Column> { { QStringLiteral("Nº "), QStringLiteral("LANCAMENTO"), 14 },
            report::dayColumn(QStringLiteral("a Pagar"), QStringLiteral("DATA"), 20), { QString(), QStringLiteral("TIPO"), 6 },
            { QString(), QStringLiteral("DESCRICAO"), 36 }, { QStringLiteral("Histórico"), QStringLiteral("HISTORICO"), 62 },
            report::moneyColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 24),
            report::dayColumn(QStringLiteral("Pago"), QStringLiteral("DATA_PAGO"), 20),
            { QStringLiteral("C/C"), QStringLiteral("NCONTA"), 28 }, { QStringLiteral("Cheque"), QStringLiteral("NCHEQUE"), 20 },
            report::moneyColumn(QStringLiteral("Valor Pago"), QStringLiteral("VALOR_PAGO"), 24) };
    };
    // "Plano de Contas" over the code and its description.
    q.extendReport = [](report::Report& r) {
        // The left edge is past the number and the date, each with its gap of 2: 14 + 2 + 20 + 2 =
        // 38. The width spans code, gap and description: 6 + 2 + 36 = 44.
        r.columnHeader(7).label(14 + 2 + 20 + 2, 1, 6 + 2 + 36, 5, QStringLiteral("Plano de Contas")).bold();
    };
    return q;
}

ui::QueryConfig receivablesQuery()
{
    ui::QueryConfig q
        = numberedQuery(QStringLiteral("TFRMCONSULTAARECEBER"), QStringLiteral("Consulta de Lançamentos de Contas a Receber"),
            QStringLiteral("ARECEBER"), QStringLiteral("Areceber"), QStringLiteral("Areceber"), QStringLiteral("Lanç."),
            QStringLiteral(" Data a Receber"), QStringLiteral("Contas a Receber"));
    q.landscape = true;
    q.paged = true; // entry numbers are unique until they wrap at 99999
    // Every entry, whether or not its type is still in the chart.
    q.sql = QStringLiteral("SELECT * FROM ARECEBER WHERE (LANCAMENTO >= :MINICIAL) AND (LANCAMENTO <= :MFINAL)");
    // The print job's title is not the one at the head of its pages.
    q.reportTitle = QStringLiteral("Consulta de Contas a Receber");
    q.pageTitle = QStringLiteral("Consulta de Lançamentos de Contas a Receber");
    // The print layout (TFRMIMPRIMEARECEBER).
    q.printColumns = [] {
        // No type or description among the columns, since the SQL above reads ARECEBER alone.
        return QList<report::Column> { { QStringLiteral("Nº"), QStringLiteral("LANCAMENTO"), 14 },
            report::dayColumn(QStringLiteral("a Receer"), QStringLiteral("DATA"), 22),
            { QStringLiteral("Histórico"), QStringLiteral("HISTORICO"), 80 },
            report::moneyColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 28),
            report::dayColumn(QStringLiteral("Recebido"), QStringLiteral("DATA_RECEBIDO"), 22),
            report::moneyColumn(QStringLiteral("Valor Recebido"), QStringLiteral("VALOR_RECEBIDO"), 30) };
    };
    return q;
}

void registerWindows(ui::FunctionWindows& windows)
{
    // The function is called once here for the class name and again for each window opened, so
    // every window gets a configuration of its own. The charts have no query window, which is why
    // they are not added like the entries below.
    for (auto chart : { payableChartRegister, receivableChartRegister })
        windows.add(chart().windowClass, [chart](ui::WindowContext& c) { return new ui::RegisterWindow(c.db, chart()); });
    // Takes the functions and not their results, and pairs each register with the query over the
    // same table.
    ui::addRegisterWindow(windows, payablesRegister, payablesQuery);
    ui::addRegisterWindow(windows, receivablesRegister, receivablesQuery);
    registerSettlementWindows(windows);
    registerDepositWindows(windows);
    registerChequeWindows(windows);
    registerMonthClosingWindow(windows);
    registerReceiptReportWindows(windows);
    registerStatementWindows(windows);
    registerEntriesReportWindow(windows);
    registerRpsWindow(windows);
    windows.add(
        QStringLiteral("TFRMRESUBDEPOSITOBANCARIO"), [](ui::WindowContext& c) { return new TFRMRESUBDEPOSITOBANCARIO(c.db); });
}

} // namespace qv::finance
