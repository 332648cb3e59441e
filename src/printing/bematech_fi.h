#pragma once
#include <QObject>
#include <QString>
#include <functional>

// The fiscal printer's commands as the printing routines give them, and the
// decoding of its answers into messages. The commands go to the workstation's
// fiscal printer (qv::printer::fiscalPrinter()); see fiscalprinter.h for what
// each passes and answers. Every command returns 1 for success.

int Bematech_FI_AbrePortaSerial();
int Bematech_FI_VerificaEstadoImpressora(int& ack, int& st1, int& st2);
int Bematech_FI_FlagsFiscais(int& flags);
int Bematech_FI_RetornoAliquotas(QString& rates);
int Bematech_FI_DataHoraReducao(QString& date, QString& time);
int Bematech_FI_DataHoraImpressora(QString& date, QString& time);
int Bematech_FI_NumeroCupom(QString& number);
int Bematech_FI_SubTotal(QString& subtotal);
int Bematech_FI_AbreCupom(const QString& customerDocument);
int Bematech_FI_VendeItem(const QString& code, const QString& description, const QString& rate, const QString& quantityKind,
    const QString& quantity, int decimals, const QString& unitPrice, const QString& discountKind, const QString& discount);
int Bematech_FI_VendeItemDepartamento(const QString& code, const QString& description, const QString& rate,
    const QString& unitPrice, const QString& quantity, const QString& increase, const QString& discount,
    const QString& department, const QString& unit);
int Bematech_FI_IniciaFechamentoCupom(const QString& kind, const QString& mode, const QString& value);
int Bematech_FI_EfetuaFormaPagamento(const QString& form, const QString& amount);
int Bematech_FI_TerminaFechamentoCupom(const QString& message);
int Bematech_FI_CancelaCupom();
int Bematech_FI_Suprimento(const QString& amount, const QString& form);
int Bematech_FI_Sangria(const QString& amount);
int Bematech_FI_RelatorioGerencial(const QString& text);
int Bematech_FI_FechaRelatorioGerencial();
int Bematech_FI_LeituraX();
int Bematech_FI_LeituraMemoriaFiscalData(const QString& firstDate, const QString& lastDate);
int Bematech_FI_LeituraMemoriaFiscalReducao(const QString& firstReduction, const QString& lastReduction);

// The low-paper warning has been shown during the document being printed.
extern bool AVISO_POUCO_PAPEL;

// The message box of a return code; codes without a message show nothing.
void MENSAGEM_RETORNO_FISCAL(int code);
// Reads the printer's status and shows at most one message about it. A
// printer that does not acknowledge ends the program.
void MENSAGEM_STATUS_FISCAL();
// The weight of the named fiscal flag when it is set in flags, else 0.
int TESTA_FLAG_FISCAL(int flags, const QString& name);

namespace qv::printing {

// What ends the program after a not-acknowledged status: by default the
// application quits as soon as its event loop runs. Tests install their own;
// an empty handler restores the default.
void setFiscalAbortHandler(std::function<void()> handler);

// A command's return code: true for 1; any other code is shown by
// MENSAGEM_RETORNO_FISCAL and gives false.
bool fiscalCommandOk(int code);

} // namespace qv::printing

// The data module of the fiscal layer: created at start-up, holds nothing.
class TDMBEMATECH_FI : public QObject {
    Q_OBJECT
public:
    explicit TDMBEMATECH_FI(QObject* parent = nullptr);
};
