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
    // Labels of 21 characters before values of 27; the cash closing's are 24
    // and 24.
    explicit ManagementReport(int labelWidth = 21)
        : labelWidth_(labelWidth)
    {
    }

    // A line as given (the documents' titles are literals of 48 characters).
    ManagementReport& line(const QString& literal);
    ManagementReport& rule();
    ManagementReport& blank();
    // A label ("Operador           : ") and a value fitted to the rest of the line.
    ManagementReport& field(const QString& label, const QString& value);
    // A label and "R$ " + the amount right-aligned in the rest of the line.
    ManagementReport& money(const QString& label, const qv::Money& value);
    // A text padded to 48; a longer one runs on over the next printed line.
    ManagementReport& freeLine(const QString& text);

    const QString& text() const { return text_; }
    // Starts the next part of a report sent in parts.
    QString takeText();

    // The name padded to width - 2, then ": ".
    static QString label(const QString& name, int width = 21);

private:
    int labelWidth_;
    QString text_;
};

// A management report sent as it is written: a batch goes out, the report
// left open, each time the lines counted reach the batch size, and close()
// sends the rest and closes the report.
class ReportBatches {
public:
    enum class OnFailure {
        Stop, // nothing more is sent and the result is false
        GoOn, // the result is false, the rest is still sent
    };
    ReportBatches(int type, OnFailure onFailure, int labelWidth = 21)
        : type_(type)
        , onFailure_(onFailure)
        , text_(labelWidth)
    {
    }

    ManagementReport& text() { return text_; }
    // Sends what is written, the report left open.
    void send();
    // One more line counted towards the batch; startingAt lets lines already
    // written count for the first batch.
    void counted(int batchLines);
    void startCountAt(int lines) { counted_ = lines; }
    bool close();

private:
    bool sendText(bool close);

    int type_;
    OnFailure onFailure_;
    ManagementReport text_;
    int counted_ = 0;
    bool ok_ = true;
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
