/*
 * Prints a ticket either on the port printer or on the system printer, hiding the difference
 * behind the Ticket interface. printTicket picks the path from the global port setting, the path
 * wraps its printer in a PortTicket or PageTicket, and the body is run once per copy against it.
 * The two printers are shared through function-local statics: the last one created is used while
 * it lives, otherwise a fallback with the same settings. The printer family is also shared state,
 * held in PrintFast1's PrinterName, and it is set before the port printer is started.
 */
#include "printing/naofiscal.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "platform/printer/parallelport.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"

#include <QPointer>

using qv::printer::TextPagePrinter;
using qv::printer::TPrintFast;

namespace qv::printing {
namespace {

// Used for the created printer and the fallback alike, so both print with the same layout.
void configure(TPrintFast& p)
{
    p.setObjectName(QStringLiteral("PrintFast1"));
    p.PageHeader = false;
    p.PrinterName = qv::printer::pfEpson9pinos;
    p.QtLines = 60;
    p.PageWidth = 80;
    p.Preview = false;
}

void configure(TextPagePrinter& p)
{
    p.setObjectName(QStringLiteral("VDOPrinter1"));
    p.FontName = QStringLiteral("Courier New");
    p.FontBold = true;
    p.LineSpacing = 10;
    p.Columns = 119;
    p.Lines = 72;
    p.Margins = QMarginsF(0, 0, 0, 0);
    p.Orientation = QPageLayout::Portrait;
}

// QPointer turns null when the printer is deleted with its owner, which is how PrintFast1 knows to
// use its fallback.
QPointer<TPrintFast>& mainPrintFast()
{
    static QPointer<TPrintFast> p;
    return p;
}

QPointer<TextPagePrinter>& mainPagePrinter()
{
    static QPointer<TextPagePrinter> p;
    return p;
}

QString shortDate()
{
    return qv::Clock::now().toString(QStringLiteral("dd/MM/yyyy"));
}
// Without an AM/PM part in the format, "hh" counts 24 hours: three in the afternoon is 15.
QString longTime()
{
    return qv::Clock::now().toString(QStringLiteral("hh:mm:ss"));
}

// Holds the printer by reference, so it must not outlive it. Positions are chosen for 40 columns.
class PortTicket final : public Ticket {
public:
    explicit PortTicket(TPrintFast& p)
        : p_(p)
    {
    }
    bool onPort() const override { return true; }
    void text(int column, const QString& t, bool endLine) override { p_.ImprString(QString(), t, column, endLine); }
    void labelled(const QString& label, const QString& value) override { p_.ImprString(label, value, 0, true); }
    void rule() override { p_.ImprString(QString(), TPrintFast::Repete(u'-', 40), 0, true); }
    void blankLine() override { p_.ImprString(QString(), QString(), 0, true); }
    void amount(const qv::Money& value, int portLead) override
    {
        // A label of 23 with 4 blanks, or of 25 with 2, comes to 27 columns; "R$ " and a figure of
        // 10 then fill the 40.
        p_.ImprString(QString(),
            QString(portLead, u' ') + QStringLiteral("R$ ") + TPrintFast::MascaraVlr(QStringLiteral("###,##0.00"), value), 18,
            true);
    }
    void dateTime() override
    {
        p_.ImprString(QString(), shortDate(), 0, false);
        // The date leaves its line open so that the time joins it: 32 + 8 characters = 40.
        p_.ImprString(QString(), longTime(), 32, true);
    }
    void sequence(const QString& number) override { p_.ImprString(QString(), QStringLiteral("Seq.: ") + number, 28, true); }
    QString freeText(const QString& t) const override { return t; }

private:
    TPrintFast& p_;
};

// The same lines laid out for 47 columns, again on a borrowed printer. The time stands at 39 here,
// since 39 + 8 = 47.
class PageTicket final : public Ticket {
public:
    explicit PageTicket(TextPagePrinter& p)
        : p_(p)
    {
    }
    bool onPort() const override { return false; }
    void text(int column, const QString& t, bool endLine) override { p_.Print(column, t, endLine); }
    void labelled(const QString& label, const QString& value) override { p_.Print(0, label + value, true); }
    void rule() override { p_.Replicate(0, 47, true, u'-'); }
    void blankLine() override { p_.Print(0, QStringLiteral(" "), true); }
    void amount(const qv::Money& value, int /*portLead*/) override
    {
        // Right-aligned before printing from a fixed column, so amounts line up whatever the
        // label's length; portLead has no effect here.
        QString shown = QStringLiteral("R$ ") + qv::formatFloat(QStringLiteral("###,##0.00"), value.toDecimal());
        ALINHA_DIREITA(shown, 14);
        p_.Print(32, shown, true);
    }
    void dateTime() override
    {
        p_.Print(0, shortDate(), false);
        p_.Print(39, longTime(), true);
    }
    void sequence(const QString& number) override
    {
        p_.Print(0, workstationText(), false);
        p_.Print(35, QStringLiteral("Seq.: ") + number, true);
    }
    QString freeText(const QString& t) const override { return RETIRA_ACENTOS(t); }

private:
    TextPagePrinter& p_;
};

void printOnPort(const TicketJob& job, const std::function<void(Ticket&, int)>& body)
{
    // Returns without an exception or a result, so the caller is not told that nothing was
    // printed.
    if (IMPRESSORA_NAO_PRONTA(job.status))
        return;
    // Sets the printer's family as well as returning it, so it comes before the printer is started
    // and before effect() is asked for.
    const bool ninePin = DEFINE_MODELO_IMPRESSORA(job.model);
    TPrintFast& p = PrintFast1();
    p.IniciaImpr(); // a port that cannot be opened has warned; the first write throws
    PortTicket ticket(p);
    for (int copy = 1; copy <= job.copies; ++copy) {
        if (!ninePin)
            p.ImprComo(p.effect(1));
        body(ticket, copy);
        if (!job.bodyEndsEachCopy) {
            // Counts from 0 up to and including spacing, so even a spacing of 0 feeds one line.
            for (int i = 0; i <= job.spacing; ++i)
                ticket.blankLine();
        }
    }
    // One eject after the last copy, not one per copy; the 9-pin family gets neither the eject nor
    // the effects.
    if (!ninePin) {
        p.Ejeta();
        p.ImprComo(p.effect(2));
    }
    p.FimImpr();
}

std::function<void(const QStringList&)>& pageWatcher()
{
    static std::function<void(const QStringList&)> w;
    return w;
}

// Each copy is a document of its own here, and the printer is not tested first, so status and
// model play no part.
void printOnPage(const TicketJob& job, const std::function<void(Ticket&, int)>& body)
{
    TextPagePrinter& p = VDOPrinter1();
    PageTicket ticket(p);
    for (int copy = 1; copy <= job.copies; ++copy) {
        p.BeginDoc();
        body(ticket, copy);
        if (!job.bodyEndsEachCopy) {
            for (int i = 0; i <= job.spacing; ++i)
                ticket.blankLine();
        }
        p.EndDoc();
        // Called after EndDoc, so the watcher sees the finished copy, once for each copy.
        if (pageWatcher())
            pageWatcher()(p.documentLines());
    }
}

} // namespace

// The owner deletes the printer; this code keeps a weak pointer to it. A second call replaces the
// printer used by later tickets.
TPrintFast* createPrintFast1(QObject* owner)
{
    auto* p = new TPrintFast(owner);
    configure(*p);
    mainPrintFast() = p;
    return p;
}

TextPagePrinter* createVDOPrinter1(QObject* owner)
{
    auto* p = new TextPagePrinter(owner);
    configure(*p);
    mainPagePrinter() = p;
    return p;
}

TPrintFast& PrintFast1()
{
    if (mainPrintFast())
        return *mainPrintFast();
    // Made on first need and kept to the end of the program. Callers should ask again for each
    // job, as a printer created later takes its place.
    static TPrintFast* own = [] {
        auto* p = new TPrintFast;
        configure(*p);
        return p;
    }();
    return *own;
}

TextPagePrinter& VDOPrinter1()
{
    if (mainPagePrinter())
        return *mainPagePrinter();
    static TextPagePrinter* own = [] {
        auto* p = new TextPagePrinter;
        configure(*p);
        return p;
    }();
    return *own;
}

QString workstationText()
{
    // Pads with zeros but does not cut: 7 gives "PDR: 07", 123 gives "PDR: 123".
    return QStringLiteral("PDR: %1").arg(qv::globals().NUMERO_PDR, 2, 10, QLatin1Char('0'));
}

// Replaces the watcher set before; an empty function turns watching off.
void setPageDocumentWatcher(std::function<void(const QStringList&)> watcher)
{
    pageWatcher() = std::move(watcher);
}

void Ticket::title(const QString& t, int column)
{
    rule();
    text(column, t, true);
    rule();
}

void writeHeader(Ticket& ticket, const TicketHeader& h)
{
    auto idLines = [&] {
        if (!h.cnpj.isEmpty())
            ticket.labelled(QStringLiteral("CNPJ: "), h.cnpj);
        if (!h.municipalRegistration.isEmpty())
            ticket.labelled(QStringLiteral("INSCRICAO MUNICIPAL: "), h.municipalRegistration);
    };
    const auto headerLine = [&](const QString& text) { ticket.line(h.cutHeaderLines ? text.left(40) : text); };
    const bool idInside = h.portIdAfterLine2 && ticket.onPort();
    if (!idInside)
        idLines();
    headerLine(h.line1);
    headerLine(h.line2);
    if (idInside)
        idLines();
    headerLine(h.line3);
    ticket.blankLine();
    ticket.dateTime();
    if (h.title.isEmpty())
        ticket.rule();
    else
        ticket.title(h.title, ticket.onPort() ? h.titleColumnPort : h.titleColumnPage);
    ticket.sequence(h.sequence);
}

void printTicket(const TicketJob& job, const std::function<void(Ticket&, int)>& body)
{
    // The match is exact, so "usbx" or an empty setting goes to the port printer.
    if (qv::globals().PORTA_IMPRESSORA == QLatin1String("USBX"))
        printOnPage(job, body);
    else
        printOnPort(job, body);
}

} // namespace qv::printing

bool IMPRESSORA_NAO_PRONTA(const QString& status)
{
    const auto& g = qv::globals();
    // With this address no test is made and the printer counts as ready.
    if (g.ENDERECO_PORTA_IMPRESSORA == QLatin1String("0000"))
        return false;
    if (IMPRESSORA_PRONTA(g.ENDERECO_PORTA_IMPRESSORA, g.PORTA_IMPRESSORA))
        return false;
    // A status of "Sim" gives a printer that has just failed the test a second chance; any other
    // status reports it as not ready at once.
    if (qv::isSim(status))
        return !IMPRESSORA_PRONTA(g.ENDERECO_PORTA_IMPRESSORA, g.PORTA_IMPRESSORA);
    return true;
}

bool DEFINE_MODELO_IMPRESSORA(const QString& model)
{
    // Any other name, an empty one included, means the 9-pin family. The choice stays in
    // PrintFast1 until the next call.
    const bool deskjet = model == QLatin1String("Deskjet 600");
    qv::printing::PrintFast1().PrinterName = deskjet ? qv::printer::pfDeskjet600 : qv::printer::pfEpson9pinos;
    return !deskjet;
}

void COMPLETA_ESPACOS(QString& text, int width, const QString& side)
{
    ALINHA_TEXTO(text, width, side);
}

TDMNAOFISCAL::TDMNAOFISCAL(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DMNAOFISCAL"));
}
