/*
 * Builds the page of the printing options, whose values live in the settings rows S and S2, in
 * this workstation's config.txt and in the login globals. When the page is shown,
 * showPrinterConfig() lays the values of config.txt over the printer controls. On saving,
 * beforeSave fills in defaults, checks the tax rate, writes config.txt and updates globals;
 * afterSave then sets up the shared page printer from them. The presentation letter is edited in
 * an overlay panel, whose own Confirma only puts the text into row S.
 */
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/printer/printerport.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "platform/ui/widgets.h"
#include "printing/naofiscal.h"
#include "settings/pages.h"
#include "settings/printersetup.h"
#include "shell/workstation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::settings {
namespace {

using Kind = PageField::Kind;

// The hooks below reach the controls by these names. The field table in printingPage() spells the
// same names out again as literals, so a control is renamed in both places or its hooks miss it.
const QString kPrinter = QStringLiteral("CbImpressora");
// Both an entry of the printer list and the mark for having no printer: applyPrinter() compares
// the chosen text with it and then removes config.txt.
const QString kNoPrinter = QStringLiteral("Sem Impressora");
const QString kCopies = QStringLiteral("DBCBNUMEROVIAS");
const QString kReceiptPort = QStringLiteral("DBCPORTARECIBO");
const QString kReceiptAddress = QStringLiteral("DBEDTENDERECOPORTA");
const QString kSpace = QStringLiteral("DBEDTESPACO");
const QString kHours = QStringLiteral("DBEDTCOMUNICADO_HORAS");
const QString kTaxRate = QStringLiteral("DBEDTVALOR_ICMS");
const QString kPresentationPanel = QStringLiteral("PNLAPRESENTACAO");

// Text that is no number counts as zero too, since toInt() gives 0 for it: "", " 00 " and "ab" are
// all true, "05" is false.
bool zeroOrEmpty(const QString& text)
{
    return text.trimmed().isEmpty() || text.trimmed().toInt() == 0;
}

// Gives the field an onEnter hook, replacing one it may already have. The control's name is copied
// out first, so the hook does not hold on to the field.
PageField zeroOnEnter(PageField f)
{
    const QString edit = f.name;
    f.onEnter = [edit](SettingsPage& p) {
        p.zeroWhenEmpty(edit);
        return true;
    };
    return f;
}

// ---------------------------------------------------------------- letter editor

QPlainTextEdit* memo(SettingsPage& p)
{
    return p.findChild<QPlainTextEdit*>(QStringLiteral("MEMOAPRESENTA"));
}
// Gives null unless buildLetterEditor() has made a button of that name; the names used by the
// callers must match those given there.
QToolButton* button(SettingsPage& p, const char* name)
{
    return p.findChild<QToolButton*>(QString::fromLatin1(name));
}

// The column keeps CR LF between lines, the editor works with LF: "A\r\nB" gives the two lines "A"
// and "B". An empty column is answered apart, because split() would turn it into a list with one
// empty line.
QStringList templateLines(SettingsPage& p)
{
    const QString stored = p.row(settingsdata::S).text(QStringLiteral("C_MEMOAPRESENTA"));
    return stored.isEmpty() ? QStringList() : QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

// "Monta Apresentação" and "Edita": the stored template, ready to be edited.
void SBAPRESENTACAOClick(SettingsPage& p)
{
    // BBNTESTEClick() switches these four off, so opening the editor again has to switch them back
    // on.
    for (const char* b : { "BbnAdiciona", "BBNTESTE", "BbnConfirma1", "BBNLIMPA" })
        button(p, b)->setEnabled(true);
    memo(p)->setEnabled(true);
    // Loaded anew from row S on each opening. Whatever the memo held, a sample letter or typed
    // text without its Confirma, is replaced.
    memo(p)->setPlainText(templateLines(p).join(u'\n'));
    auto* panel = p.findChild<QFrame*>(kPresentationPanel);
    panel->show();
    panel->raise();
    memo(p)->setFocus();
}

void BBNTESTEClick(SettingsPage& p)
{
    // Once the sample is in the memo, Confirma must be off, or the sample would be stored in place
    // of the template. Edita stays on and is the way back: it reloads the template and enables
    // these buttons again.
    for (const char* b : { "BbnConfirma1", "BbnAdiciona", "BBNLIMPA" })
        button(p, b)->setEnabled(false);
    // The memo shows the sample letter; the template is untouched.
    const QStringList sample = sampleLetter(memo(p)->toPlainText().split(u'\n'));
    memo(p)->setPlainText(sample.join(u'\n'));
    button(p, "BBNTESTE")->setEnabled(false);
    // The sample stays in the memo whatever the answer is, so the test also serves as a preview.
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja imprimir teste?")) != IDYES)
        return;
    // Only the printer's own error is caught, logged and told to the user; any other exception
    // passes on to the caller.
    try {
        printLetterTest(sample);
    } catch (const printer::PrinterIoError& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
        MENSAGEM(QStringLiteral("!"), QStringLiteral("Impressora com problema !"));
    }
}

// The page's build hook: makes the panel with its memo, token list and buttons, then adds the
// button that opens it to GBCUPOM. The object names set here are the ones that memo(), button()
// and SBAPRESENTACAOClick() search for.
void buildLetterEditor(SettingsPage& p)
{
    auto* panel = new QFrame;
    panel->setObjectName(kPresentationPanel);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    auto* text = new QPlainTextEdit(panel);
    text->setObjectName(QStringLiteral("MEMOAPRESENTA"));
    layout->addWidget(text, 1);
    auto* tools = new QHBoxLayout;
    auto* tokens = new QComboBox(panel);
    tokens->setObjectName(QStringLiteral("ComboBox1"));
    tokens->addItems(letterTokens());
    tools->addWidget(tokens);
    // Makes a button and appends it to the tool row, so the order of the calls below is the order
    // on the screen. Capturing by reference is enough, as the lambda is used only within this
    // function.
    auto add = [&](const char* name, const char* caption, QStyle::StandardPixmap glyph) {
        QToolButton* b = ui::glyphButton(panel, QString::fromLatin1(name), QString::fromUtf8(caption), glyph);
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFocusPolicy(Qt::StrongFocus);
        tools->addWidget(b);
        return b;
    };
    QToolButton* adiciona = add("BbnAdiciona", "Adiciona item", QStyle::SP_ArrowDown);
    QToolButton* edita = add("BbnEdita", "Edita", QStyle::SP_FileDialogDetailedView);
    QToolButton* limpa = add("BBNLIMPA", "Limpa texto", QStyle::SP_DialogResetButton);
    QToolButton* teste = add("BBNTESTE", "Teste de impressão", QStyle::SP_FileIcon);
    QToolButton* confirma = add("BbnConfirma1", "Confirma", QStyle::SP_DialogApplyButton);
    QToolButton* retorna = add("BbnRetorna1", "Retorna", QStyle::SP_DialogCancelButton);
    layout->addLayout(tools);
    // The panel was made without a parent. It has to become a descendant of the page here, because
    // the handlers look for it and its contents with p.findChild().
    p.addOverlay(panel);

    QObject::connect(edita, &QToolButton::clicked, &p, [&p] { SBAPRESENTACAOClick(p); });
    // The token goes through the clipboard, which keeps it afterwards.
    QObject::connect(adiciona, &QToolButton::clicked, &p, [text, tokens] {
        QApplication::clipboard()->setText(tokens->currentText());
        // Inserts at the cursor and replaces the selected text, if there is any.
        text->paste();
        text->setFocus();
    });
    QObject::connect(limpa, &QToolButton::clicked, text, &QPlainTextEdit::clear);
    QObject::connect(teste, &QToolButton::clicked, &p, [&p] { BBNTESTEClick(p); });
    QObject::connect(confirma, &QToolButton::clicked, &p, [&p, panel, text] {
        // Stored with the page's Confirma, its lines ended by CR LF.
        p.row(settingsdata::S)
            .setValue(QStringLiteral("C_MEMOAPRESENTA"), text->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        panel->hide();
    });
    // Leaves without storing. The text stays in the hidden memo only until the next opening, which
    // loads the template again.
    QObject::connect(retorna, &QToolButton::clicked, panel, &QWidget::hide);

    QGridLayout* grid = p.boxGrid(QStringLiteral("GBCUPOM"));
    QToolButton* open = ui::glyphButton(grid->parentWidget(), QStringLiteral("SBAPRESENTACAO"),
        QStringLiteral("Monta Apresentação"), QStyle::SP_FileDialogDetailedView);
    QObject::connect(open, &QToolButton::clicked, &p, [&p] { SBAPRESENTACAOClick(p); });
    // The button sits in the row of the yes/no field that it belongs to, so that field must
    // already be in the grid.
    grid->addWidget(open, p.gridRow(QStringLiteral("DBCBC_APRESENTACAO")), 2);
}

// ---------------------------------------------------------------- show and save

// This workstation's printer, as config.txt has it.
void showPrinterConfig(SettingsPage& p)
{
    // Set first, so that it stands when there is no config.txt or reading it fails. The port, the
    // copies and the address then keep what their controls already show.
    p.setText(kPrinter, kNoPrinter);
    std::optional<shell::PrinterConfig> config;
    try {
        config = shell::readPrinterConfig(saFolder());
    } catch (const std::exception& e) {
        // A file that cannot be read is written anew by Confirma.
        exceptionlog::append(QString::fromUtf8(e.what()));
    }
    if (!config)
        return;
    p.setText(kPrinter, config->name);
    p.setText(kReceiptPort, config->port);
    // Padded to two digits to match the entries of the list, which come from twoDigits(0, 10): 2
    // copies are shown as "02".
    p.setText(kCopies, QStringLiteral("%1").arg(config->copies, 2, 10, QLatin1Char('0')));
    p.setText(kReceiptAddress, config->address);
}

// config.txt and the printer globals, kept whatever the save does next.
bool applyPrinter(SettingsPage& p)
{
    LoginGlobals& g = globals();
    // Without a printer there is no line to write. The file is removed, its absence being no
    // error, and the copies, the address and the port go from the controls straight to where
    // printing reads them.
    if (p.text(kPrinter) == kNoPrinter) {
        QFile::remove(printerConfigPath());
        g.NOME_IMPRESSORA.clear();
        g.CONTROLE_NUMEROVIAS = qint16(p.text(kCopies).toInt());
        g.ENDERECO_PORTA_IMPRESSORA = p.text(kReceiptAddress);
        printing::PrintFast1().PrinterPort = p.text(kReceiptPort);
        return true;
    }
    if (const files::Written written
        = writePrinterConfig(printerConfigLine(p.text(kPrinter), p.text(kReceiptPort), p.text(kCopies), p.text(kReceiptAddress)));
        !written) {
        // Told in its own words: the database's, a full drive's, or as a write that failed.
        files::tellRefusal(written, MENSAGENS(12), MENSAGENS(65));
        // beforeSave passes this on as its own false. The globals have not been touched at this
        // point.
        return false;
    }
    try {
        // A failure here is only logged: the file is already written, and the function still
        // reports success, so the save goes on.
        shell::usePrinterConfig(saFolder());
    } catch (const std::exception& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace

PageConfig printingPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURAIMPRESSAO");
    c.caption = QStringLiteral("Configuração de Impressão");
    c.posted = { settingsdata::S, settingsdata::S2 };
    c.boxes = {
        { QStringLiteral("GBRECIBOS"), QStringLiteral(" Selecionar impressora para emissão de recibos "), 0, false },
        { QStringLiteral("GBETIQUETAS"), QStringLiteral(" Etiquetas "), 0, false },
        { QStringLiteral("GBFECHAMENTO"), QStringLiteral(" Fechamento de Operador "), 0, false },
        { QStringLiteral("GBCUPOM"), QStringLiteral(" Impressão Cupom "), 1, false },
    };
    // The column is empty because this choice belongs to config.txt: showPrinterConfig() fills it
    // and applyPrinter() writes it.
    PageField printer = pageField(Kind::FreeList, settingsdata::S, "", "CbImpressora", "Local", "GBRECIBOS");
    printer.items = { kNoPrinter, QStringLiteral("Deskjet 600"), QStringLiteral("Epson 9 pinos") };
    // Each field names its settings row, column, control and box, and the box must be one of the
    // four above. Fields of S and S2 are mixed, which is why both rows are posted. Column and
    // control names do not always agree: DBEDTVALOR_ICMS holds VALOR_ISS, and DBCBICMS_MENSALIDADE
    // holds ISS.
    c.fields = {
        printer,
        pageField(Kind::Text, settingsdata::S, "COMPLEMENTO2", "DBEDTCOMPLEMENTO2", "Rodapé", "GBRECIBOS", 40),
        zeroOnEnter(pageField(Kind::Digits, settingsdata::S, "ESPACO", "DBEDTESPACO",
            "Espaço inicial de impressão etiqueta em 2 colunas", "GBETIQUETAS", 2)),
        listField(settingsdata::S, "IMPRESSORA_ETIQ", "DBCBIMPRESSORA_ETIQ", "Impressora para emissão de etiquetas",
            "GBETIQUETAS",
            { QStringLiteral("Padrão IBM"), QStringLiteral("Deskjet 500"), QStringLiteral("Deskjet 600"), QStringLiteral("Rima"),
                QStringLiteral("Epson 9 pinos"), QStringLiteral("Emilia PS"), QStringLiteral("Epson Stylus C2"),
                QStringLiteral("CanonBJC 4000"), QStringLiteral("Epson 24 pinos"), QStringLiteral("40 Colunas"),
                QStringLiteral("Bematech") }),
        listField(settingsdata::S, "NUMEROVIAS", "DBCBNUMEROVIAS", "Nº de vias", "GBCUPOM", twoDigits(0, 10)),
        yesNoField(settingsdata::S, "IMPRIMEDEPENDENTE", "DBCBIMPRIMEDEPENDENTE", "Dependentes (cupom titular)", "GBCUPOM"),
        yesNoField(settingsdata::S, "IMPRIMEMENSAGEM", "DBCBC_MENSAGEM", "Mensagem do Recebimento", "GBCUPOM"),
        yesNoField(settingsdata::S, "C_APRESENTACAO", "DBCBC_APRESENTACAO", "Apresentação do aluno", "GBCUPOM"),
        yesNoField(settingsdata::S, "ISS", "DBCBICMS_MENSALIDADE", "Imprime ISS / mensalidade", "GBCUPOM"),
        yesNoField(settingsdata::S, "CUPOM_POR_DEPENDENTE", "DBCBCUPOMPORDEPENDENTE", "Cupom por Dependente", "GBCUPOM"),
        listField(settingsdata::S, "ESPACOEMVIAS", "DBCBESPACOEMVIAS", "Espaço entre vias", "GBCUPOM", twoDigits(1, 30)),
        yesNoField(settingsdata::S, "C_ATESTADOMED", "DBCBC_ATESTADOMED", "Atestado Médico", "GBCUPOM"),
        yesNoField(settingsdata::S, "IMPRIMESUPRIM", "DBCBIMPRIMESUPRIM", "Imprime Suprimento", "GBCUPOM"),
        yesNoField(settingsdata::S2, "IMP_SANGRIA", "DBCBIMPRIMESANG", "Imprime Sangria", "GBCUPOM"),
        yesNoField(settingsdata::S, "STATUS_IMPRESSORA", "DBCSTATUSIMPRESSORA", "Impressora (Lig./Des.)", "GBCUPOM"),
        listField(settingsdata::S2, "PORTARECIBO", "DBCPORTARECIBO", "Porta Impressão Recibo", "GBCUPOM",
            { QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("USBX") }),
        upperField(settingsdata::S2, "ENDERECO_PORTA", "DBEDTENDERECOPORTA", "Endereço de Porta", "GBCUPOM", 4),
        yesNoField(settingsdata::S2, "IMP_CNPJ", "DBCIMPRESSAOCNPJ", "Impressão do CNPJ / IM", "GBCUPOM"),
        pageField(Kind::Digits, settingsdata::S, "VALOR_ISS", "DBEDTVALOR_ICMS", "Valor ISS (%)", "GBCUPOM", 2),
        yesNoField(
            settingsdata::S2, "IMP_COMUNICADO_AVALIACAO", "DBCIMPRESSAOCOMUNICADOAVALIACAO", "Comunicado Avaliação", "GBCUPOM"),
        zeroOnEnter(pageField(Kind::Digits, settingsdata::S2, "COMUNICADO_HORAS", "DBEDTCOMUNICADO_HORAS",
            "Limite de hora p/ remarcar Avaliação", "GBCUPOM", 2)),
        yesNoField(settingsdata::S2, "IMP_RPS_CABECALHO", "DBCBIMP_RPS_CABECALHO", "Imprime RPS Cabeçalho", "GBCUPOM"),
        yesNoField(settingsdata::S2, "IMP_AGE_TREINO", "DBCBIMP_AGE_TREINO", "Imprime Agenda Treino", "GBCUPOM"),
        yesNoField(settingsdata::S2, "Impressora_80", "DBCBPAPEL_80_40", "Sim -> Papel 80mm e Não -> 58mm", "GBCUPOM"),
        yesNoField(settingsdata::S, "FECHAMENTO_DESC", "DBCBFECHAMENTO_DESC", "Fechamento Descriminado", "GBFECHAMENTO"),
        yesNoField(settingsdata::S2, "Tipo_Recebimento", "DBCBATIPO_RECEBIMENTO", "Tipo Recebimento", "GBFECHAMENTO"),
        yesNoField(settingsdata::S2, "Agrupar_Plano", "DBCBAGRUPAR_PLANO", "Agrupar Plano", "GBFECHAMENTO"),
    };
    c.build = buildLetterEditor;
    c.onShow = showPrinterConfig;
    // The order counts: the tax rate is checked before applyPrinter(), so that a refusal leaves
    // config.txt and the globals as they were.
    c.beforeSave = [](SettingsPage& p) {
        // Empty or zero is replaced by a default here, and by 3 for the label spacing below: "00"
        // hours become "24", "12" stays.
        if (zeroOrEmpty(p.text(kHours)))
            p.setText(kHours, QStringLiteral("24"));
        if (zeroOrEmpty(p.text(kSpace)))
            p.setText(kSpace, QStringLiteral("3"));
        // The rate is required only while ISS is to be printed. Otherwise it may be left empty,
        // and zeroWhenEmpty() deals with it further down.
        if (isSim(p.text(QStringLiteral("DBCBICMS_MENSALIDADE"))) && zeroOrEmpty(p.text(kTaxRate))) {
            MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Valor não pode ser (0)zero"));
            p.focus(kTaxRate);
            return false;
        }
        // Has to come before applyPrinter(), which writes the address into config.txt; with this
        // default the line ends in "/0000".
        if (p.text(kReceiptAddress).trimmed().isEmpty())
            p.setText(kReceiptAddress, QStringLiteral("0000"));
        if (!applyPrinter(p))
            return false;
        p.zeroWhenEmpty(kTaxRate);
        LoginGlobals& g = globals();
        // Copied from the controls so that the globals agree with the values about to be saved.
        g.CONTROLE_COMPLEMENTO2 = p.text(QStringLiteral("DBEDTCOMPLEMENTO2"));
        g.CONTROLE2_COMUNICADO_HORAS = qint16(p.text(kHours).toInt());
        return true;
    };
    c.afterSave = [](SettingsPage& p) {
        const LoginGlobals& g = globals();
        printer::TextPagePrinter& page = printing::VDOPrinter1();
        // The page printer gets a name only for the port USBX with at least one copy. LPT1, or
        // USBX with 0 copies, clears the name.
        if (g.PORTA_IMPRESSORA == QLatin1String("USBX") && g.CONTROLE_NUMEROVIAS > 0) {
            page.PrinterName = g.NOME_IMPRESSORA;
            // "Sim" in this field stands for 80 mm paper and gives size 7; otherwise the paper is
            // 58 mm wide and the size is 5.
            page.FontSize = isSim(p.text(QStringLiteral("DBCBPAPEL_80_40"))) ? 7 : 5;
        } else {
            page.PrinterName.clear();
        }
    };
    return c;
}

} // namespace qv::settings
