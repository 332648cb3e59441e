#pragma once
#include <QString>

namespace qv {

// A text that holds at most N characters: a longer value is cut when assigned,
// as the fixed-width variables of the login state always did.
template <int N> class BoundedText {
public:
    BoundedText() = default;
    BoundedText(const QString& v)
        : v_(v.left(N))
    {
    }
    BoundedText(const char* v)
        : v_(QString::fromUtf8(v).left(N))
    {
    }
    BoundedText& operator=(const QString& v)
    {
        v_ = v.left(N);
        return *this;
    }
    BoundedText& operator=(const char* v) { return *this = QString::fromUtf8(v); }
    operator const QString&() const { return v_; }
    const QString& str() const { return v_; }
    bool isEmpty() const { return v_.isEmpty(); }
    void clear() { v_.clear(); }
    bool operator==(const QString& o) const { return v_ == o; }
    bool operator==(const char* o) const { return v_ == QString::fromUtf8(o); }

private:
    QString v_;
};

// A setting or right is on only when it holds exactly "Sim"; anything else,
// NULL and empty included, is off.
inline bool isSim(const QString& value)
{
    return value == QStringLiteral("Sim");
}
inline bool isNao(const QString& value)
{
    return value == QStringLiteral("Não");
}

// The state of a program run that every window reads: who is logged in, which
// workstation and branch this is, the academy's header lines, the receipt
// printer, the main window's counters and flags, and copies of single
// settings of Sacvar and Sacvar2. Names are the ones the whole system uses.
struct LoginGlobals {
    // User and login state
    BoundedText<2> USUARIO_ATUAL;
    QString NOME_USUARIO_ATUAL;
    BoundedText<2> USUARIO_ANTERIOR;
    BoundedText<35> NOME_USUARIO_ANTERIOR;
    BoundedText<2> OPERADOR_ATUAL;
    qint32 JANELAS_ABERTAS = 0;
    qint16 JANELAS_RETAGUARDA = 0;
    bool TROCA_USUARIO = false;
    bool PRIMEIRO_ACESSO = false;
    qint32 ACAO_POS_ACESSO = 0;

    // Workstation and installation
    qint32 NUMERO_PDR = 0;
    QString FILIAL_ATUAL;
    long double NUMERO_CLIENTE = 0;
    QString TITULO_APLICACAO;
    QString LARGURA_TELA;

    // Copies of Sacvar
    BoundedText<35> NOME_ACADEMIA;
    QString CONTROLE_ENDERACADEMIA;
    QString CONTROLE_COMPLEMENTO1;
    QString CONTROLE_COMPLEMENTO2;
    QString CONTROLE_CNPJCPF;
    qint16 CONTROLE_PORTA = 0;
    qint16 CONTROLE_TIPO_IMPRESSORA = 0;
    qint16 CONTROLE_ESPACOEMVIAS = 0;
    qint16 CONTROLE_NUMEROVIAS = 0;
    QString CONTROLE_STATUS_IMPRESSORA;
    QString CONTROLE_IMPRIMESUPRIM;
    BoundedText<3> CONTROLE_MODALIDADE_DINAMICA;
    BoundedText<3> CONTROLE_INTEGRACAO_AVALIACAO;

    // Copies of Sacvar2
    QString CONTROLE2_GALAXINTAUTO;
    QString CONTROLE2_MARKETING_AUTOMATICO;
    QString CONTROLE2_AGENDAMENTOAULAPORTAL;
    BoundedText<3> CONTROLE2_INTEGRACAO_EXERCICIO;
    qint16 CONTROLE2_COMUNICADO_HORAS = 0;
    QString CONTROLE2_INSC_MUNICIPAL;

    // Receipt printer and coupon
    QString PORTA_IMPRESSORA;
    QString NOME_IMPRESSORA;
    QString ENDERECO_PORTA_IMPRESSORA;
    QString NUMERO_CUPOM_ATUAL;

    // Run flags
    bool CONTROLE_ABERTO = false;
    bool BACKUP_REALIZADO = false;
    bool INATIVACAO_PENDENTE = false;

    // Hand-over values of the member windows (postal-code picker, fingerprints)
    QString ORIGEM_CEP;
    QString CODIGO_DIGITAL;
    QString MODO_CAPTURA_DIGITAL;
    QString TEMPLATE_DIGITAL;

    // When the main window is created.
    void resetOnCreate();
    // When the main window is shown, before the parameter copies are loaded.
    void resetOnShow(const QString& applicationTitle, int screenWidth);
};

// The run's login state, the same object for every window.
LoginGlobals& globals();

// Gives a test a fresh login state and puts the previous one back afterwards.
class GlobalsOverride {
public:
    GlobalsOverride();
    ~GlobalsOverride();
    GlobalsOverride(const GlobalsOverride&) = delete;
    GlobalsOverride& operator=(const GlobalsOverride&) = delete;

private:
    LoginGlobals* previous_;
    LoginGlobals own_;
};

} // namespace qv
