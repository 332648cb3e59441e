#pragma once
#include "core/money.h"
#include "printing/bematech_fi.h"
#include "printing/naofiscal.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The printing entry routines: the printer type chooses the fiscal printer
// (1), the non-fiscal receipt printer (0) or no printing at all (any other).

namespace qv::printing {

enum class LowPaperWarning {
    Clear, // the document clears AVISO_POUCO_PAPEL before its first fiscal command
    Keep,
};

// The convention of every document routine. Type 1: the fiscal commands
// (which show a failed command's code and return false); type 0: the ticket
// layout, and true whatever the printer did (an error of a printer
// component goes through to the caller); any other type: nothing, true.
bool printDocument(int type, const std::function<bool()>& fiscal, const std::function<void()>& ticket,
                   LowPaperWarning lowPaper = LowPaperWarning::Clear);

// The first fiscal steps of a coupon, supply or withdrawal: read the flags,
// tell the status, and cancel a coupon that an interrupted document left
// open. False (after the message) when the flags cannot be read.
bool cancelCouponLeftOpen();

// The text of a management report: lines of exactly 48 characters one after
// the other.
class ManagementReport {
public:
    // A line as given (the documents' titles are literals of 48 characters).
    ManagementReport& line(const QString& literal);
    ManagementReport& rule();
    ManagementReport& blank();
    // A 21-character label ("Operador           : ") and a 27-character value.
    ManagementReport& field(const QString& label, const QString& value);
    // A 21-character label and "R$ " + the amount right-aligned in 27.
    ManagementReport& money(const QString& label, const qv::Money& value);
    // A text padded to 48; a longer one runs on over the next printed line.
    ManagementReport& freeLine(const QString& text);

    const QString& text() const { return text_; }
    // Starts the next part of a report sent in parts.
    QString takeText();

    static QString label(const QString& name);

private:
    QString text_;
};

// Prints a report given in parts; only the last part closes it. A part that
// fails ends with false and the rest is not sent.
bool sendManagementReport(const QStringList& parts, int type);

} // namespace qv::printing

bool ABRE_PORTA_FISCAL(int port, int type);
// Clears a coupon an interruption left open: paid in cash and cancelled, or
// given an item of 0,01 and cancelled.
bool FECHA_CUPOM_ABERTO(int type, const QString& model, const QString& status);
// The programmed tax rates into the first entries of rates (16 texts).
bool LE_ALIQUOTAS(QStringList& rates, int type);
// Date "ddmmyy" and time "hhmmss" of the last Z reduction.
bool DATA_HORA_REDUCAO(QString& date, QString& time, int type);
// Date "ddmmyy" and time "hhmmss" of the printer (type 0: of this computer).
bool DATA_HORA_IMPRESSORA(QString& date, QString& time, int type);
// The 6-digit number of the last coupon.
bool NUMERO_CUPOM(QString& number, int type);
bool CANCELA_CUPOM(int type);
bool RELATORIO_GERENCIAL(const QString& text, bool close, int type);
// The X reading; false for a type other than 1.
bool LEITURA_X(int type);
// The fiscal-memory reading between two dates ("dd/mm/yy") or, for kind "R",
// two Z-reduction numbers; false for a type other than 1.
bool LEITURA_MEMORIA_FISCAL(const QString& first, const QString& last, const QString& kind, int type);

// The data module of the entry routines: created at start-up, holds nothing.
class TDMDEFINEIMPRESSORA : public QObject {
    Q_OBJECT
public:
    explicit TDMDEFINEIMPRESSORA(QObject* parent = nullptr);
};
