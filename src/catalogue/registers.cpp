#include "catalogue/registers.h"

#include "core/globals.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"

namespace qv::catalogue {

QString threeDigits(const QString& code)
{
    return QStringLiteral("%1").arg(code.trimmed().toInt(), 3, 10, QLatin1Char('0'));
}

bool wholeNumberWithin(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= low && n <= high;
}

bool dynamicPricing()
{
    return isSim(globals().CONTROLE_MODALIDADE_DINAMICA);
}

namespace {

// The register and its companions, wired together.
void addRegister(ui::FunctionWindows& windows, ui::RegisterConfig (*registerConfig)(), ui::QueryConfig (*queryConfig)())
{
    const ui::RegisterConfig probe = registerConfig();
    windows.add(probe.windowClass, [registerConfig, queryConfig](ui::WindowContext& c) {
        ui::RegisterConfig config = registerConfig();
        db::Connection* db = &c.db;
        QWidget* owner = c.main.frameWidget();
        config.queryWindow
            = [db, queryConfig, owner](ui::RegisterWindow&) { return new ui::QueryWindow(*db, queryConfig(), owner); };
        return new ui::RegisterWindow(c.db, config);
    });
}

} // namespace

void registerWindows(ui::FunctionWindows& windows)
{
    // Where these windows sit in the menus and the rights that guard them.
    using E = ui::MenuEntry;
    windows.declareEntries({
        { 170, E::Bar::Retaguarda, "Cadastro|Atividades", "MnAtividades", "C_ATIVIDADE", "TFRMATIVIDADES", E::Mode::Child, true,
            "Atividades", 0, "", "" },
        { 180, E::Bar::Retaguarda, "Cadastro|Mensalidades", "MNMODALIDADES", "C_MODALIDADE", "TFRMMODALIDADES", E::Mode::Child,
            true, "Mensalidades", 0, "", "" },
        { 190, E::Bar::Retaguarda, "Cadastro|Planos", "MNPLANOS", "C_PLANOS", "TFRMPLANOS", E::Mode::Child, true, "Planos", 0, "",
            "" },
        { 200, E::Bar::Retaguarda, "Cadastro|Turmas", "MNTURMAS", "C_TURMAS", "TFRMTURMAS", E::Mode::Child, true, "TURMAS", 0, "",
            "" },
        { 210, E::Bar::Retaguarda, "Cadastro|Convênios", "MNCONVENIO", "C_CONVENIO", "TFRMCONVENIO", E::Mode::Child, true,
            "Convenio", 0, "", "" },
        { 220, E::Bar::Retaguarda, "Cadastro|Outros Recebimentos", "MNOUTROS", "RG_OUTROS", "TFRMOUTROSRECEBIMENTOS",
            E::Mode::Child, true, "OUTROS RECEBIMENTOS", 0, "", "" },
        { 230, E::Bar::Retaguarda, "Cadastro|Fornecedores", "MNSUBREFORNECEDOR", "S_REFORNECEDOR", "TFRMREFORNECEDOR",
            E::Mode::Child, true, "FORNECEDOR", 0, "", "" },
        { 240, E::Bar::Retaguarda, "Cadastro|Grupos", "MNSUBREGRUPOS", "S_REGRUPOS", "TFRMREGRUPOS", E::Mode::Child, true,
            "GRUPOS", 0, "", "" },
        { 250, E::Bar::Retaguarda, "Cadastro|Produtos", "MNSUBREPRODUTOS", "S_REPRODUTOS", "TFRMREPRODUTOS", E::Mode::Child, true,
            "PRODUTOS", 0, "", "" },
        { 260, E::Bar::Retaguarda, "Cadastro|Eventos", "MNSUBREEVENTOS", "S_REEVENTOS", "TFRMREEVENTOS", E::Mode::Child, true,
            "EVENTOS", 0, "", "" },
        { 270, E::Bar::Retaguarda, "Cadastro|Contas Correntes", "MNRECONTACORRENTE", "F_CONTACORRENTE", "TFRMCONTACORRENTE",
            E::Mode::Child, true, "CONTA CORRENTE", 0, "", "" },
        { 280, E::Bar::Retaguarda, "Cadastro|Cartões", "MNSUBRECARTAO", "F_RECARTAO", "TFRMRECARTAO", E::Mode::Child, true,
            "CARTÃO DE CRÉDITO", 0, "", "" },
        { 290, E::Bar::Retaguarda, "Cadastro|Operadores", "MNOPERADORES", "C_OPERADORES", "TFRMOPERADORES", E::Mode::Child, true,
            "Operadores", 0, "", "" },
    });
    windows.declareRights({
        { 300, "C_ATIVIDADE", "Atividades", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Atividades", 1, true, 0 },
        { 310, "C_MODALIDADE", "Mensalidades", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Mensalidades", 1, true, 0 },
        { 320, "C_PLANOS", "Planos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Planos", 1, true, 0 },
        { 330, "C_TURMAS", "Turmas", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Turmas", 1, true, 0 },
        { 340, "C_CONVENIO", "Convênios", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Convênios", 1, true, 0 },
        { 350, "RG_OUTROS", "Outros Recebimentos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Outros Recebimentos", 1,
            true, 0 },
        { 360, "S_REFORNECEDOR", "Fornecedores", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Fornecedores", 1, true, 0 },
        { 370, "S_REGRUPOS", "Grupos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Grupos", 1, true, 0 },
        { 380, "S_REPRODUTOS", "Produtos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Produtos", 1, true, 0 },
        { 390, "S_REEVENTOS", "Eventos", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Eventos", 1, true, 0 },
        { 400, "F_RECARTAO", "Cartões", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Cartões", 1, true, 0 },
        { 410, "F_CONTACORRENTE", "Contas Corrente", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Contas Correntes", 1, true,
            0 },
        { 420, "C_OPERADORES", "Operadores", "Retaguarda", "Cadastro", "", "", "menu Cadastro, Operadores", 1, true, 0 },
    });
    for (const CatalogueRegister& r : kCatalogueRegisters)
        addRegister(windows, r.window, r.query);
}

} // namespace qv::catalogue
