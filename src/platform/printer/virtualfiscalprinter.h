#pragma once
#include "platform/printer/fiscalprinter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <array>
#include <optional>

namespace qv::printer {

// A fiscal printer kept in a journal file: each document it prints is written
// there as text, and after each command the printer's state (coupon counter,
// open coupon, open management report, tax rates, day totals, Z reductions,
// paper) is written as a state line, so that the printer is found as it was
// left when the program starts again. A command that cannot write the journal
// changes nothing and answers 0.
//
// Journal lines: "| " a printed line, "@S " the state, "@Z " a Z reduction
// (both JSON).
class VirtualFiscalPrinter final : public FiscalPrinter {
public:
    enum class Call {
        AbrePortaSerial,
        VerificaEstadoImpressora,
        FlagsFiscais,
        RetornoAliquotas,
        DataHoraReducao,
        DataHoraImpressora,
        NumeroCupom,
        SubTotal,
        AbreCupom,
        VendeItem,
        VendeItemDepartamento,
        IniciaFechamentoCupom,
        EfetuaFormaPagamento,
        TerminaFechamentoCupom,
        CancelaCupom,
        Suprimento,
        Sangria,
        RelatorioGerencial,
        FechaRelatorioGerencial,
        LeituraX,
        LeituraMemoriaFiscalData,
        LeituraMemoriaFiscalReducao,
        ReducaoZ
    };
    enum class Paper { Normal, Low, End };

    struct Item {
        QString code, description, rate;
        qint64 quantityMilli = 0;
        qint64 unitPriceMilli = 0;
        qint64 increaseCents = 0;
        qint64 discountCents = 0;
        qint64 totalCents = 0;
    };
    struct Payment {
        QString form;
        qint64 cents = 0;
    };
    struct Coupon {
        int number = 0;
        QList<Item> items;
        bool closing = false; // payment begun
        qint64 adjustmentCents = 0; // increase (+) or discount (-) on the subtotal
        QList<Payment> payments;
        qint64 subtotalCents() const;
        qint64 totalCents() const { return subtotalCents() + adjustmentCents; }
        qint64 paidCents() const;
    };
    struct DayTotals {
        int coupons = 0;
        int cancellations = 0;
        qint64 grossCents = 0;
        qint64 cancelledCents = 0;
        qint64 discountCents = 0;
        qint64 increaseCents = 0;
        qint64 supplyCents = 0;
        qint64 withdrawalCents = 0;
        QMap<QString, qint64> byForm;
    };
    struct State {
        int documentNumber = 0; // COO of the last document
        int reductions = 0; // CRZ
        QDateTime lastReduction;
        qint64 grandTotalCents = 0;
        QStringList rates = { QStringLiteral("1800"), QStringLiteral("1200"), QStringLiteral("0700"), QStringLiteral("0500"),
            QStringLiteral("0300"), QStringLiteral("0200") };
        Paper paper = Paper::Normal;
        std::optional<Coupon> coupon;
        bool reportOpen = false;
        int lastCouponNumber = 0;
        qint64 lastCouponCents = 0;
        bool lastCouponCancellable = false;
        DayTotals day;
    };
    struct Reduction {
        int number = 0;
        QDateTime at;
        int documentNumber = 0;
        qint64 grandTotalCents = 0;
        qint64 grossCents = 0;
        qint64 cancelledCents = 0;
    };

    // The journal; empty: ImpressoraFiscal.txt in the SA folder. Nothing
    // is read until the first command.
    explicit VirtualFiscalPrinter(QString journalPath = QString());

    int AbrePortaSerial() override;
    int VerificaEstadoImpressora(int& ack, int& st1, int& st2) override;
    int FlagsFiscais(int& flags) override;
    int RetornoAliquotas(QString& rates) override;
    int DataHoraReducao(QString& date, QString& time) override;
    int DataHoraImpressora(QString& date, QString& time) override;
    int NumeroCupom(QString& number) override;
    int SubTotal(QString& subtotal) override;
    int AbreCupom(const QString& customerDocument) override;
    int VendeItem(const QString& code, const QString& description, const QString& rate, const QString& quantityKind,
        const QString& quantity, int decimals, const QString& unitPrice, const QString& discountKind,
        const QString& discount) override;
    int VendeItemDepartamento(const QString& code, const QString& description, const QString& rate, const QString& unitPrice,
        const QString& quantity, const QString& increase, const QString& discount, const QString& department,
        const QString& unit) override;
    int IniciaFechamentoCupom(const QString& kind, const QString& mode, const QString& value) override;
    int EfetuaFormaPagamento(const QString& form, const QString& amount) override;
    int TerminaFechamentoCupom(const QString& message) override;
    int CancelaCupom() override;
    int Suprimento(const QString& amount, const QString& form) override;
    int Sangria(const QString& amount) override;
    int RelatorioGerencial(const QString& text) override;
    int FechaRelatorioGerencial() override;
    int LeituraX() override;
    int LeituraMemoriaFiscalData(const QString& firstDate, const QString& lastDate) override;
    int LeituraMemoriaFiscalReducao(const QString& firstReduction, const QString& lastReduction) override;

    // The operator's end of day: closes the fiscal day; no more coupons,
    // supplies, withdrawals or reports until the next day.
    int ReducaoZ();

    // Controls of the printer itself, kept in the journal.
    bool programRates(const QStringList& rates);
    bool setPaper(Paper paper);

    // For tests: a call that answers with code (times calls, or until cleared
    // when times is -1) and does nothing; a status answered whatever the state.
    void failCall(Call call, int code, int times = -1);
    void clearFailures();
    void forceStatus(int ack, int st1, int st2);
    void clearForcedStatus();

    // Every call made to this object, "Name(arg|arg|...)".
    const QStringList& calls() const { return calls_; }
    const State& state();
    QList<Reduction> reductionsInJournal() const;
    const QString& journalPath() const { return path_; }
    static QString callName(Call call);

private:
    struct Failure {
        int code = 0;
        int times = -1;
    };
    void load();
    // Logs the call and answers the code of an injected failure, if any.
    std::optional<int> enter(Call call, const QStringList& args);
    // Writes the printed lines and the new state; false when the journal
    // cannot be written (the state is then left as it was).
    bool commit(const State& next, const QStringList& printed, const QString& extraRecord = QString());
    QStringList documentHeader(State& next, const QString& title) const;
    void closeReportInto(State& next, QStringList& printed) const;
    bool rateProgrammed(const QString& rate) const;
    bool blockedForTheDay() const;

    QString path_;
    bool loaded_ = false;
    State state_;
    QHash<int, Failure> failures_;
    std::optional<std::array<int, 3>> forcedStatus_;
    QStringList calls_;
};

} // namespace qv::printer
