/*
 * Forwards every Bematech_FI_ call to the object that fiscalPrinter() returns, handing back its
 * integer code unchanged, and turns codes and status bytes into message boxes. A caller passes a
 * command's code to fiscalCommandOk, which accepts 1 alone and leaves the telling of other codes
 * to MENSAGEM_RETORNO_FISCAL. MENSAGEM_STATUS_FISCAL asks the printer for its state itself and
 * shows at most one box per call. Two pieces of state outlive a call: the low-paper flag and the
 * abort handler, which should be installed before a status check may need it.
 */
#include "printing/bematech_fi.h"

#include "core/messages.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/printerbox.h"
#include "platform/progress/progress.h"

#include <QCoreApplication>
#include <QMetaObject>

using qv::printer::BoxIcon;
using qv::printer::fiscalPrinter;

int Bematech_FI_AbrePortaSerial()
{
    return fiscalPrinter().AbrePortaSerial();
}
// The results come back through the three references; the return value is the call's own code,
// separate from them.
int Bematech_FI_VerificaEstadoImpressora(int& ack, int& st1, int& st2)
{
    return fiscalPrinter().VerificaEstadoImpressora(ack, st1, st2);
}
int Bematech_FI_FlagsFiscais(int& flags)
{
    return fiscalPrinter().FlagsFiscais(flags);
}
int Bematech_FI_RetornoAliquotas(QString& rates)
{
    return fiscalPrinter().RetornoAliquotas(rates);
}
int Bematech_FI_DataHoraReducao(QString& date, QString& time)
{
    return fiscalPrinter().DataHoraReducao(date, time);
}
int Bematech_FI_DataHoraImpressora(QString& date, QString& time)
{
    return fiscalPrinter().DataHoraImpressora(date, time);
}
int Bematech_FI_NumeroCupom(QString& number)
{
    return fiscalPrinter().NumeroCupom(number);
}
int Bematech_FI_SubTotal(QString& subtotal)
{
    return fiscalPrinter().SubTotal(subtotal);
}
int Bematech_FI_AbreCupom(const QString& customerDocument)
{
    return fiscalPrinter().AbreCupom(customerDocument);
}
int Bematech_FI_VendeItem(const QString& code, const QString& description, const QString& rate, const QString& quantityKind,
    const QString& quantity, int decimals, const QString& unitPrice, const QString& discountKind, const QString& discount)
{
    return fiscalPrinter().VendeItem(
        code, description, rate, quantityKind, quantity, decimals, unitPrice, discountKind, discount);
}
// Unit price comes before quantity here, while VendeItem takes quantity first. Both are strings,
// so swapped arguments would compile without complaint.
int Bematech_FI_VendeItemDepartamento(const QString& code, const QString& description, const QString& rate,
    const QString& unitPrice, const QString& quantity, const QString& increase, const QString& discount,
    const QString& department, const QString& unit)
{
    return fiscalPrinter().VendeItemDepartamento(
        code, description, rate, unitPrice, quantity, increase, discount, department, unit);
}
int Bematech_FI_IniciaFechamentoCupom(const QString& kind, const QString& mode, const QString& value)
{
    return fiscalPrinter().IniciaFechamentoCupom(kind, mode, value);
}
int Bematech_FI_EfetuaFormaPagamento(const QString& form, const QString& amount)
{
    return fiscalPrinter().EfetuaFormaPagamento(form, amount);
}
int Bematech_FI_TerminaFechamentoCupom(const QString& message)
{
    return fiscalPrinter().TerminaFechamentoCupom(message);
}
int Bematech_FI_CancelaCupom()
{
    return fiscalPrinter().CancelaCupom();
}
int Bematech_FI_Suprimento(const QString& amount, const QString& form)
{
    return fiscalPrinter().Suprimento(amount, form);
}
int Bematech_FI_Sangria(const QString& amount)
{
    return fiscalPrinter().Sangria(amount);
}
int Bematech_FI_RelatorioGerencial(const QString& text)
{
    return fiscalPrinter().RelatorioGerencial(text);
}
int Bematech_FI_FechaRelatorioGerencial()
{
    return fiscalPrinter().FechaRelatorioGerencial();
}
int Bematech_FI_LeituraX()
{
    return fiscalPrinter().LeituraX();
}
// The limits are passed on as text with no check here, and the reading by reduction has the same
// signature, so the compiler can't tell dates from reduction numbers.
int Bematech_FI_LeituraMemoriaFiscalData(const QString& firstDate, const QString& lastDate)
{
    return fiscalPrinter().LeituraMemoriaFiscalData(firstDate, lastDate);
}
int Bematech_FI_LeituraMemoriaFiscalReducao(const QString& firstReduction, const QString& lastReduction)
{
    return fiscalPrinter().LeituraMemoriaFiscalReducao(firstReduction, lastReduction);
}

// Set once low paper has been told, so that the box isn't repeated at each status check. While
// true it also narrows which ST1 values MENSAGEM_STATUS_FISCAL reports.
bool AVISO_POUCO_PAPEL = false;

namespace {

QString productCaption()
{
    return QString::fromLatin1(PRODUCT_NAME) + u' ';
}

// Returns a reference to one shared function object, so what setFiscalAbortHandler stores is what
// MENSAGEM_STATUS_FISCAL calls. As a local static it is built on first use, whatever the order in
// which other globals start.
std::function<void()>& abortHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

// Looks the code up in the table and shows its text. A code without an entry, such as 1 or -27,
// shows nothing.
void MENSAGEM_RETORNO_FISCAL(int code)
{
    struct Entry {
        int code;
        const char* text;
        bool warning; // warning box captioned with the product, else information captioned "Atenção"
    };
    static const Entry table[] = {
        { 0, "Erro de Comunicação !", true },
        { -1, "Erro de Execução na Função. Verifique!", true },
        { -2, "Parâmetro Inválido !", true },
        { -3, "Alíquota não programada !", false },
        { -4, "Arquivo BemaFI32.INI não encontrado. Verifique!", false },
        { -5, "Erro ao Abrir a Porta de Comunicação", true },
        { -6, "Impressora Desligada ou Desconectada", false },
        { -7, "Banco Não Cadastrado no Arquivo BemaFI32.ini", false },
        { -8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt", true },
        { -18, "Não foi possível abrir arquivo INTPOS.001 !", false },
        { -19, "Parâmetro diferentes !", false },
        { -20, "Transação cancelada pelo Operador !", false },
        { -21, "A Transação não foi aprovada !", false },
        { -22, "Não foi possível terminal a Impressão !", false },
        { -23, "Não foi possível terminal a Operação !", false },
        { -24, "Forma de pagamento não programada.", false },
        { -25, "Totalizador não fiscal não programado.", false },
        { -26, "Transação já Efetuada !", false },
        { -28, "Não há Informações para serem Impressas !", false },
    };
    for (const Entry& e : table) {
        if (e.code != code)
            continue;
        if (e.warning)
            qv::printer::showPrinterBox(QString::fromUtf8(e.text), productCaption(), BoxIcon::Warning);
        else
            qv::printer::showPrinterBox(QString::fromUtf8(e.text), QStringLiteral("Atenção"), BoxIcon::Information);
        return;
    }
}

void MENSAGEM_STATUS_FISCAL()
{
    // The zeros matter because the call's return code is not looked at: an ack still 0 ends at the
    // test for 6 below, without a box.
    int ack = 0, st1 = 0, st2 = 0;
    Bematech_FI_VerificaEstadoImpressora(ack, st1, st2);
    auto show
        = [](const char* text) { qv::printer::showPrinterBox(QString::fromUtf8(text), productCaption(), BoxIcon::Warning); };
    // 21 is the ASCII NAK and 6, tested below, the ASCII ACK. Only after an ACK are ST1 and ST2
    // interpreted.
    if (ack == 21) {
        qv::printer::showPrinterBox(QStringLiteral("Atenção!!!\r\nA Impressora retornou NAK. O programa será abortado."),
            productCaption(), BoxIcon::None);
        // An installed handler replaces the default quit. It is tested first because calling an
        // empty std::function throws.
        if (abortHandler())
            abortHandler()();
        else if (QCoreApplication::instance())
            qv::progress::later(QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        return;
    }
    if (ack != 6)
        return;
    // Paper out is the highest bit, so it hides all else in both bytes, and it is told at every
    // check, whatever the low-paper flag says.
    if (st1 >= 128) {
        show("Fim de Papel!!!");
        return;
    }
    // With st1 = 66 (64 + 2) the first check tells low paper and returns; the next finds the flag
    // set, skips ST1 because 66 is under 96, and goes on to ST2.
    if (st1 >= 64 && !AVISO_POUCO_PAPEL) {
        show("Pouco Papel!!!");
        AVISO_POUCO_PAPEL = true;
        return;
    }
    // After the low-paper warning only the clock error (32) is still told of ST1.
    if (!(AVISO_POUCO_PAPEL && st1 < 96)) {
        static const std::pair<int, const char*> st1Messages[]
            = { { 32, "Erro no Relógio!!!" }, { 16, "Impressora em Erro!!!" }, { 8, "CMD não iniciado com ESC!!!" },
                  { 4, "Comando Inexistente!!!" }, { 2, "Cupom Aberto!!!" }, { 1, "Nº de Parâmetros Inválidos!!!" } };
        // The weights must stay in descending order: the first one reached is the highest bit set,
        // and only that is told. An st1 of 18 (16 + 2) shows the text for 16 and not the one for
        // 2.
        for (const auto& [weight, text] : st1Messages) {
            if (st1 >= weight) {
                show(text);
                return;
            }
        }
    }
    static const std::pair<int, const char*> st2Messages[]
        = { { 128, "Tipo Parametro. Inválido!!!" }, { 64, "Memória Fiscal Lotada!!!" }, { 32, "CMOS não Volátil!!!" },
              { 16, "Alíquota não Programada!!!" }, { 8, "Alíquota Lotada!!!" }, { 4, "Cancelamento não Permitido!!!" },
              { 2, "CGC/IE não Programados!!!" }, { 1, "Comando não Executado!!!" } };
    // Reached only when ST1 gave no message. The highest bit again wins: 129 shows the text for
    // 128 alone.
    for (const auto& [weight, text] : st2Messages) {
        if (st2 >= weight) {
            show(text);
            return;
        }
    }
}

// Returns the weight of the named flag if it is found in flags, else 0, so the result serves as a
// condition but is not always 1. The name must match a table text exactly, capitals included; an
// unknown name gives 0.
int TESTA_FLAG_FISCAL(int flags, const QString& name)
{
    // Taken apart from the highest weight down; 64 and 16 have no name and
    // count towards the next lower named weight.
    static const std::pair<int, const char*> named[] = { { 128, "MEMORIA FISCAL SEM ESPACO" },
        { 32, "PERMITE CANCELAR CUPOM FISCAL" }, { 8, "JA HOUVE REDUCAO Z NO DIA" }, { 4, "HORARIO DE VERAO SELECIONADO" },
        { 2, "FECHAMENTO DE FORMAS DE PAGAMENTO INICIADO" }, { 1, "CUPOM FISCAL ABERTO" } };
    int rest = flags;
    int result = 0;
    for (const auto& [weight, flagName] : named) {
        if (rest >= weight) {
            // Taking the weight away lets the next comparison see only what is left. For 37, 32
            // leaves 5, 8 is passed over, 4 leaves 1, 2 is passed over and 1 matches.
            rest -= weight;
            if (name == QLatin1String(flagName))
                result = weight;
        }
    }
    return result;
}

namespace qv::printing {

// Replaces any earlier handler; an empty function brings back the default quit.
void setFiscalAbortHandler(std::function<void()> handler)
{
    abortHandler() = std::move(handler);
}

// Any code but 1 counts as failure, even one for which no message exists, so false doesn't mean
// that the user saw a box.
bool fiscalCommandOk(int code)
{
    if (code == 1)
        return true;
    MENSAGEM_RETORNO_FISCAL(code);
    return false;
}

} // namespace qv::printing

TDMBEMATECH_FI::TDMBEMATECH_FI(QObject* parent)
    : QObject(parent)
{
    // The object name has no leading T, unlike the class, so a lookup by name must use this
    // spelling.
    setObjectName(QStringLiteral("DMBEMATECH_FI"));
}
