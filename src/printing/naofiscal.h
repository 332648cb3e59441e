#pragma once
#include "core/money.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::printer {
class TPrintFast;
class TextPagePrinter;
} // namespace qv::printer

// The non-fiscal receipt printer: the port printer (PrintFast1) or the
// system's printer (VDOPrinter1, port "USBX"), and the frame every ticket is
// printed in.

namespace qv::printing {

// The main window's two receipt printers, made with the settings it gives
// them, and named. The printing routines use the last ones made; before any
// is made (or after it is gone) they use one of their own with the same
// settings.
qv::printer::TPrintFast* createPrintFast1(QObject* owner);
qv::printer::TextPagePrinter* createVDOPrinter1(QObject* owner);
qv::printer::TPrintFast& PrintFast1();
qv::printer::TextPagePrinter& VDOPrinter1();

// One ticket being printed on either receipt printer. Columns count from 0;
// the port printer's line holds 40 columns, the system printer's 47.
class Ticket {
public:
    virtual ~Ticket() = default;
    virtual bool onPort() const = 0;
    int width() const { return onPort() ? 40 : 47; }

    // A text at a column; with endLine the next text starts a new line.
    virtual void text(int column, const QString& text, bool endLine) = 0;
    void line(const QString& t) { text(0, t, true); }
    // "CNPJ: 123" and the like on a line of their own.
    virtual void labelled(const QString& label, const QString& value) = 0;
    // A full line of "-".
    virtual void rule() = 0;
    virtual void blankLine() = 0;
    // A 23-character label and its amount, the line ending at the last column.
    void moneyLine(const QString& label, const qv::Money& value)
    {
        text(0, label, false);
        moneyAmount(value);
    }
    // A 25-character label and its amount; on the port the amount is
    // two columns narrower, so the line still ends at the last column.
    void wideMoneyLine(const QString& label, const qv::Money& value)
    {
        text(0, label, false);
        amount(value, 2);
    }
    // The amount part of a money line, ending the line.
    void moneyAmount(const qv::Money& value) { amount(value, 4); }
    // The amount ending the line; on the port it follows portLead blanks
    // and "R$ ".
    virtual void amount(const qv::Money& value, int portLead) = 0;
    // Today's date at column 0 and the time on the same line.
    virtual void dateTime() = 0;
    // The receipt number line ("PDR: " and the workstation too on the system printer).
    virtual void sequence(const QString& number) = 0;
    // Rule, title at its column, rule.
    void title(const QString& title, int column);
    // Free input that may carry accents: the system printer gets it without
    // them; the port printer converts accented letters itself.
    virtual QString freeText(const QString& text) const = 0;
};

// The common header of the tickets.
struct TicketHeader {
    QString line1, line2, line3; // academy name, address, complement
    QString cnpj; // empty: no line
    QString municipalRegistration; // empty: no line
    QString title; // empty: a single rule in place of rule, title, rule
    int titleColumnPort = 0;
    int titleColumnPage = 0;
    QString sequence;
    // On the port printer the CNPJ and registration lines come between
    // header lines 2 and 3 (the documents that say so).
    bool portIdAfterLine2 = false;
    // The three header lines are cut to their first 40 characters, whichever
    // printer; the few documents that print them whole say so.
    bool cutHeaderLines = true;
};
void writeHeader(Ticket& ticket, const TicketHeader& header);

// How a ticket is printed.
struct TicketJob {
    int copies = 1;
    int spacing = 0; // empty lines fed after each copy
    QString status; // "Sim": a printer found not ready is tested once more
    QString model; // printer model, chooses the port printer's family
    // The body separates its copies itself instead of the spacing after each.
    bool bodyEndsEachCopy = false;
};

// "PDR: " and the workstation number in two digits.
QString workstationText();

// Tests watch each document the system printer finishes.
void setPageDocumentWatcher(std::function<void(const QStringList& lines)> watcher);

// Prints the ticket copies times on the receipt printer the port setting
// names: the system printer for "USBX", else the port printer, which prints
// nothing when it is not ready. The body writes one copy (numbered from 1).
// A printer that fails throws qv::printer::PrinterIoError.
void printTicket(const TicketJob& job, const std::function<void(Ticket&, int copy)>& body);

} // namespace qv::printing

// True when the receipt printer on the parallel port is not ready.
bool IMPRESSORA_NAO_PRONTA(const QString& status);
// Puts PrintFast1 into the family of the model; true for the 9-pin Epson family.
bool DEFINE_MODELO_IMPRESSORA(const QString& model);
// Pads text with blanks to width + 1, in front for side "E", behind otherwise;
// a text longer than width is left alone.
void COMPLETA_ESPACOS(QString& text, int width, const QString& side);

// The data module of the non-fiscal layouts: created at start-up, holds nothing.
class TDMNAOFISCAL : public QObject {
    Q_OBJECT
public:
    explicit TDMNAOFISCAL(QObject* parent = nullptr);
};
