#pragma once
#include <QString>
#include <memory>

namespace qv::printer {

// The commands the system gives a fiscal printer. Every call returns 1 for
// success or an error code (0 communication error, -1 execution error, -2
// invalid parameter, -3 tax rate not programmed, ...). A text the printer
// answers in is filled from its start, the caller passing it long enough
// (blanks): dates "ddmmyy", times "hhmmss", the 6-digit coupon number, the
// subtotal as 14 digits in cents, the rates as 4-digit groups each followed
// by ",".
//
// Amounts are digit strings with implied decimals: item unit prices with 2 or
// 3 decimals as the call says, quantities "0001" (integer kind "I") or with 3
// decimals, increases and discounts and payments with 2; the supply and
// withdrawal amounts are "1234,56".
class FiscalPrinter {
public:
    virtual ~FiscalPrinter() = default;

    virtual int AbrePortaSerial() = 0;
    virtual int VerificaEstadoImpressora(int& ack, int& st1, int& st2) = 0;
    virtual int FlagsFiscais(int& flags) = 0;
    virtual int RetornoAliquotas(QString& rates) = 0;
    virtual int DataHoraReducao(QString& date, QString& time) = 0;
    virtual int DataHoraImpressora(QString& date, QString& time) = 0;
    virtual int NumeroCupom(QString& number) = 0;
    virtual int SubTotal(QString& subtotal) = 0;
    virtual int AbreCupom(const QString& customerDocument) = 0;
    virtual int VendeItem(const QString& code, const QString& description, const QString& rate, const QString& quantityKind,
        const QString& quantity, int decimals, const QString& unitPrice, const QString& discountKind, const QString& discount)
        = 0;
    virtual int VendeItemDepartamento(const QString& code, const QString& description, const QString& rate,
        const QString& unitPrice, const QString& quantity, const QString& increase, const QString& discount,
        const QString& department, const QString& unit)
        = 0;
    // kind "D" discount or "A" increase; "%" a percentage (4 digits, 2
    // decimals) or "$" an amount (14 digits, 2 decimals).
    virtual int IniciaFechamentoCupom(const QString& kind, const QString& mode, const QString& value) = 0;
    virtual int EfetuaFormaPagamento(const QString& form, const QString& amount) = 0;
    virtual int TerminaFechamentoCupom(const QString& message) = 0;
    virtual int CancelaCupom() = 0;
    virtual int Suprimento(const QString& amount, const QString& form) = 0;
    virtual int Sangria(const QString& amount) = 0;
    virtual int RelatorioGerencial(const QString& text) = 0;
    virtual int FechaRelatorioGerencial() = 0;
    virtual int LeituraX() = 0;
    // Dates "dd/mm/yy" or "dd/mm/yyyy".
    virtual int LeituraMemoriaFiscalData(const QString& firstDate, const QString& lastDate) = 0;
    virtual int LeituraMemoriaFiscalReducao(const QString& firstReduction, const QString& lastReduction) = 0;
};

// The fiscal printer of this workstation: the one installed, else a virtual
// fiscal printer whose journal lies in the SA folder.
FiscalPrinter& fiscalPrinter();
// Installs another printer (null: the virtual one again); returns the previous.
std::unique_ptr<FiscalPrinter> setFiscalPrinter(std::unique_ptr<FiscalPrinter> printer);

// Installs a printer for the life of a test and restores the previous one.
class FiscalPrinterOverride {
public:
    explicit FiscalPrinterOverride(std::unique_ptr<FiscalPrinter> printer);
    ~FiscalPrinterOverride();
    FiscalPrinterOverride(const FiscalPrinterOverride&) = delete;
    FiscalPrinterOverride& operator=(const FiscalPrinterOverride&) = delete;

private:
    std::unique_ptr<FiscalPrinter> previous_;
};

} // namespace qv::printer
