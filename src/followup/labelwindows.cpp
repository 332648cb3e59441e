/*
 * Runs the label windows: the hub where the user picks a criterion and filters, the panel for the
 * academy's own label, and the query window for visitor labels. The hub finds the criterion's
 * window by name in the global registry and makes itself its parent, which is how that window gets
 * back to the filters. The academy label lives in a text file of up to four lines, which the panel
 * loads, rewrites and prints as many times as asked. Visitor labels run through a query window set
 * up from the stored printer settings.
 */
#include "followup/labelwindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/routines.h"
#include "followup/memberlabelwindows.h"
#include "followup/visitors.h"
#include "members/membernumbers.h"
#include "platform/db/connection.h"
#include "platform/printer/printerport.h"
#include "platform/report/output.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "printing/naofiscal.h"
#include "settingsdata/labelsettings.h"
#include "settingsdata/parameterrow.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {
namespace {

const QString kFile = QStringLiteral("Etiquetas.txt");
const QString kHub = QStringLiteral("TFRMALUNOETIQUETAS");
// Used for the registration, the query window's class and the entry in criterionWindows; the hub
// finds the window only while these agree.
const QString kVisitorLabels = QStringLiteral("TFRMETIQUETAPORVISITANTE");

// The Latin-1 fallback serves where Qt has no windows-1252 decoder. The two differ only in bytes
// 0x80 to 0x9F, so accented letters such as ã (0xE3) come out the same either way.
QString decode1252(const QByteArray& bytes)
{
    QStringDecoder d("windows-1252");
    if (d.isValid())
        return d.decode(bytes);
    return QString::fromLatin1(bytes);
}

// QStringList::value gives an empty string past the end, so a label of two lines needs no check
// when the third or fourth is asked for.
QString lineOf(const QStringList& lines, int index)
{
    return lines.value(index);
}

} // namespace

// ---------------------------------------------------------------- the academy label

std::optional<QStringList> readAcademyLabel(files::Written* refused)
{
    const files::ReadFile read = files::readFile(saPath(kFile), files::kTextBytes);
    if (!read) {
        // A missing file is an ordinary case: the caller gets nullopt and refused stays as it was.
        // Any other failure is copied to refused so that the caller can tell the user.
        if (refused && !read.missing())
            *refused = read;
        return std::nullopt;
    }
    QString text = decode1252(read.bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Each line is written with its own line end, so splitting "A\nB\n" gives A, B and an empty
    // piece. Just that last piece is dropped; an empty line before it belongs to the label. An
    // empty file becomes an empty list, not nullopt.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Ends each line with CR LF, the last one too, which is what readAcademyLabel expects when it
// drops the final empty piece.
files::Written writeAcademyLabel(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += printer::toWindows1252(l) + "\r\n";
    return files::writeFile(saPath(kFile), bytes);
}

QStringList academyLabelLines(const QString& name, const QString& address, const QString& complement1, const QString& complement2)
{
    QStringList lines { name, address };
    for (const QString& c : { complement1, complement2 })
        if (!c.isEmpty())
            lines << c;
    return lines;
}

// An empty box means 1 and " 12 " gives 12. Zero is accepted and yields no rows to print, while
// "-1", "1 2" or a number too large for an int gives nullopt.
std::optional<int> academyLabelQuantity(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return 1;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

// Builds one label with four fixed lines. Missing lines print empty and lines after the fourth are
// not printed; the number of copies comes from the rows given along with the sheet, not from here.
std::unique_ptr<report::Report> academySheet(const QStringList& lines)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Etiqueta da Academia"));
    report::Band& label = report::labelSheet(*r, 2.6);
    const double tops[] = { 2.0, 6.3, 11.2, 16.2 };
    for (int i = 0; i < 4; ++i)
        label.label(14.2, tops[i], 80, 4.5, lineOf(lines, i)).name(QStringLiteral("QRLBLLINHA%1").arg(i + 1)).size(10);
    return r;
}

bool printAcademyLabel(
    const QStringList& lines, int quantity, bool oneColumn, const QString& IMPRESSORA_ETIQ, const QString& kind, QWidget* parent)
{
    const report::LabelPrinter lp = report::hubLabelPrinter(IMPRESSORA_ETIQ);
    QList<QVariantList> rows;
    // One row per copy: a quantity of 3 gives the rows 1, 2 and 3. The number is not printed; the
    // rows only make the label repeat.
    for (int i = 0; i < quantity; ++i)
        rows << QVariantList { i + 1 };
    report::ListRows labels(QStringList { QStringLiteral("ETIQUETA") }, rows);
    // One column goes as plain text to the text printer and ignores kind, so it gives no preview
    // even when the video button was pressed. Two columns go through the report, where kind
    // decides between preview and printer.
    if (oneColumn) {
        printer::TPrintFast& pf = printing::PrintFast1();
        // Each label is six text lines, an empty one before and after the four of the label. That
        // height sets where the next label starts, so the count must stay the same even when lines
        // are missing.
        const auto block = [&lines](const report::Row&) {
            report::TextLabel label { report::TextLine {} };
            for (int i = 0; i < 4; ++i)
                label << report::TextLine { { 0, RETIRA_ACENTOS(lineOf(lines, i)) } };
            label << report::TextLine {};
            return label;
        };
        return report::Etiquetas_1colunas(pf, lp, lp.textPrinter(), labels, block, false);
    }
    return report::previewOrPrint(*academySheet(lines), labels, kind, parent);
}

// ---------------------------------------------------------------- the hub

const QStringList& TFRMALUNOETIQUETAS::criterionWindows()
{
    // The position is the index of the criterion in filtro_: entry 7, "Visitante(s)", opens
    // kVisitorLabels. A criterion inserted in the middle must be added in both lists, and the 7 in
    // RGFILTROClick moved with it.
    static const QStringList windows = { QStringLiteral("TFRMETIQUETAPORALUNOS"), QStringLiteral("TFRMETIQUETAPORPLANOS"),
        QStringLiteral("TFRMETIQUETAPORDIA"), QStringLiteral("TFRMETIQUETAPORPUBL"), QStringLiteral("TFRMETIQUETAPORANIV"),
        QStringLiteral("TFRMETIQUETAPOROBS"), QStringLiteral("TFRMETIQUETAPORATIV"), kVisitorLabels,
        QStringLiteral("TFRMETIQUETAPORCEP") };
    return windows;
}

// Builds the filters, the button row and the hidden academy panel. The window hints give a title
// bar without the system buttons, so the dialog offers its own "Retorna" button.
TFRMALUNOETIQUETAS::TFRMALUNOETIQUETAS(ui::WindowContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , context_(context)
{
    setObjectName(kHub);
    setWindowTitle(QStringLiteral("EMISSÃO DE ETIQUETAS"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Filtro por "),
        { QStringLiteral("Aluno(s) "), QStringLiteral("Mensalidade(s)/Plano(s) por Aluno(s)"),
            QStringLiteral("Dia(s) do(s) Vencimento(s)"), QStringLiteral("Publicidade(s)"), QStringLiteral("Aniversariante(s)"),
            QStringLiteral("Observação(ões)"), QStringLiteral("Atividade(s) por Aluno(s)"), QStringLiteral("Visitante(s)"),
            QStringLiteral("Cep/Bairro") },
        0, 2);
    layout->addWidget(filtro_);
    auto* filters = new QHBoxLayout;
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 1);
    situacao_ = new ui::RadioGroup(this, QStringLiteral("RGSITUACAO"), QStringLiteral(" Situação "),
        { QStringLiteral("Ativo(s)"), QStringLiteral("Inativo(s)"), QStringLiteral("Todos") }, 2);
    sexo_ = new ui::RadioGroup(this, QStringLiteral("RGSEXO"), QStringLiteral(" Sexo "),
        { QStringLiteral("Masculino"), QStringLiteral("Feminino"), QStringLiteral("Todos") }, 2);
    for (QWidget* w : { static_cast<QWidget*>(ordenado_), static_cast<QWidget*>(situacao_), static_cast<QWidget*>(sexo_) })
        filters->addWidget(w);
    layout->addLayout(filters);
    connect(filtro_, &ui::RadioGroup::chosen, this, &TFRMALUNOETIQUETAS::RGFILTROClick);

    auto* buttons = new QHBoxLayout;
    generate_ = new QPushButton(QStringLiteral("Gerar etiqueta da Academia"), this);
    // The object name says e-mail, but this button opens the panel of the academy label.
    generate_->setObjectName(QStringLiteral("BBNEMAIL"));
    generate_->setToolTip(QStringLiteral("Clique para Gerar Etiqueta"));
    connect(generate_, &QPushButton::clicked, this, &TFRMALUNOETIQUETAS::BBNEMAILClick);
    buttons->addWidget(generate_);
    buttons->addStretch();
    confirma_ = new QPushButton(QStringLiteral("Confirma"), this);
    confirma_->setObjectName(QStringLiteral("BBNCONFIRMA"));
    confirma_->setToolTip(QStringLiteral("Confirma"));
    connect(confirma_, &QPushButton::clicked, this, &TFRMALUNOETIQUETAS::BBNCONFIRMAClick);
    auto* help = ui::glyphButton(this, QStringLiteral("BBNAJUDA"), QStringLiteral("Ajuda"), QStyle::SP_DialogHelpButton);
    connect(help, &QToolButton::clicked, this, [this] {
        ui::HelpWindow w(QStringLiteral("TFRMAJUDAETIQ"), QStringLiteral("Ajuda - ETIQUETAS"), QStringLiteral("ETIQUETAS"),
            { QStringLiteral("Etiquetas para mala direta dos ALUNOS, VISITANTES e da ACADEMIA."),
                QStringLiteral("Filtro por  - o critério de escolha: matrícula, mensalidade ou plano, dia do vencimento,"),
                QStringLiteral("   publicidade, aniversariante, observação, atividade, visitante ou CEP/bairro."),
                QStringLiteral("Situação, Sexo e Ordenado por  - valem para todos os critérios de alunos."),
                QStringLiteral("Inativo(s)  - pede o intervalo de datas de saída."),
                QStringLiteral("1 COLUNA  - impressora matricial, uma carreira de etiquetas em formulário contínuo."),
                QStringLiteral("2 COLUNAS  - impressora jato de tinta, duas carreiras em folhas soltas"),
                QStringLiteral("   (PIMACO 6181 e 6281 com 20 etiquetas).") },
            this);
        w.exec();
    });
    auto* cancel = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    buttons->addWidget(confirma_);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("PNLETIQUETA"));
    auto* g = new QGridLayout(panel_);
    memo_ = new QPlainTextEdit(panel_);
    memo_->setObjectName(QStringLiteral("MEMOETIQUETA"));
    memo_->setToolTip(QStringLiteral("Etiquetas da Academia"));
    memo_->setReadOnly(true);
    memo_->setFixedHeight(80);
    g->addWidget(memo_, 0, 0, 1, 4);
    // Makes a captioned box and puts the dialog's event filter on it. A box made without this
    // filter would miss the Enter steps and the selection on entry that eventFilter provides.
    const auto edit = [this, g](const QString& name, const QString& caption, int row) {
        auto* e = new QLineEdit(panel_);
        e->setObjectName(name);
        e->setToolTip(caption);
        e->installEventFilter(this);
        g->addWidget(new QLabel(caption, panel_), row, 0);
        g->addWidget(e, row, 1, 1, 3);
        return e;
    };
    complement1_ = edit(QStringLiteral("EDTCOMPLEMENTO1"), QStringLiteral("Complemento 1"), 1);
    complement2_ = edit(QStringLiteral("EDTCOMPLEMENTO2"), QStringLiteral("Complemento 2"), 2);
    quantity_ = edit(QStringLiteral("EDTQUANTIDADE"), QStringLiteral("Quantidade de Etiquetas"), 3);
    // Four characters limit a run to 9999 labels.
    quantity_->setMaxLength(4);
    printerShown_ = new QLineEdit(panel_);
    printerShown_->setObjectName(QStringLiteral("DBEDTIMPRESSORA"));
    printerShown_->setToolTip(QStringLiteral("Tipo de Imprerra"));
    ui::shownOnly(printerShown_);
    g->addWidget(printerShown_, 4, 0, 1, 2);
    // The two column buttons are independent toggles to Qt; chooseColumns keeps just one of them
    // pressed.
    const auto toggle = [this, g](const QString& name, const QString& caption, int column) {
        auto* b = new QToolButton(panel_);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(caption);
        b->setCheckable(true);
        b->setAutoRaise(true);
        g->addWidget(b, 4, column);
        return b;
    };
    column1_ = toggle(QStringLiteral("PNLCOLUNA1"), QStringLiteral("1 coluna"), 2);
    column2_ = toggle(QStringLiteral("PNLCOLUNA2"), QStringLiteral("2 colunas"), 3);
    connect(column1_, &QToolButton::clicked, this, [this] { chooseColumns(1); });
    connect(column2_, &QToolButton::clicked, this, [this] { chooseColumns(2); });
    auto* row = new QHBoxLayout;
    auto* save
        = ui::glyphButton(panel_, QStringLiteral("BBNGRAVAR"), QStringLiteral("Gravar Etiqueta"), QStyle::SP_DialogSaveButton);
    video_ = ui::glyphButton(panel_, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_FileDialogContentsView);
    print_ = ui::glyphButton(panel_, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* back = ui::glyphButton(panel_, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    connect(save, &QToolButton::clicked, this, &TFRMALUNOETIQUETAS::BBNGRAVARClick);
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(back, &QToolButton::clicked, this, &TFRMALUNOETIQUETAS::BBNRETORNAClick);
    for (QToolButton* w : { save, video_, print_, back })
        row->addWidget(w);
    g->addLayout(row, 5, 0, 1, 4);
    layout->addWidget(panel_);
    panel_->hide();
}

QString TFRMALUNOETIQUETAS::setting(const QString& column) const
{
    return settingsdata::labelSetting(context_.db, column);
}

LabelFilters TFRMALUNOETIQUETAS::filters() const
{
    // Passes the bare indexes of the four radio groups, so the label windows depend on the order
    // of the captions given in the constructor: for the situation, 0 is active, 1 inactive and 2
    // all.
    return LabelFilters { filtro_->index(), ordenado_->index(), situacao_->index(), sexo_->index() };
}

const TFRMALUNOETIQUETAS* TFRMALUNOETIQUETAS::of(const QWidget* labelWindow)
{
    // Climbs from the label window through its parents to the nearest hub. The result is null for
    // a window opened outside the hub, so callers must check it.
    for (const QWidget* w = labelWindow; w; w = w->parentWidget())
        if (auto* hub = qobject_cast<const TFRMALUNOETIQUETAS*>(w))
            return hub;
    return nullptr;
}

void TFRMALUNOETIQUETAS::RGFILTROClick()
{
    // Index 7 is the visitors, to whom active or inactive does not apply. The group is only
    // disabled: it keeps its choice, and filters() still reports it.
    situacao_->setEnabled(filtro_->index() != 7);
}

void TFRMALUNOETIQUETAS::BBNCONFIRMAClick()
{
    // The window is looked up by class name, so its code need not be known here. If nothing is
    // registered under that name, the click ends without a message.
    const QString windowClass = criterionWindows().value(filtro_->index());
    const ui::WindowFactory* factory = ui::FunctionWindows::global().find(windowClass);
    if (!factory)
        return;
    QWidget* w = (*factory)(context_);
    if (!w)
        return;
    // The label windows read the filters through their owner.
    w->setParent(this, w->windowFlags() | Qt::Dialog);
    // exec returns once the window is closed, and the hub then deletes it. A window that is no
    // dialog is deleted without being run.
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->exec();
    delete w;
}

void TFRMALUNOETIQUETAS::BBNEMAILClick()
{
    // The button gives way to the panel; BBNRETORNAClick swaps them back.
    generate_->hide();
    panel_->show();
    printerShown_->setText(setting(QStringLiteral("IMPRESSORA_ETIQ")));
    files::Written refused;
    if (const std::optional<QStringList> lines = readAcademyLabel(&refused)) {
        memo_->setPlainText(lines->join(u'\n'));
        complement1_->setText(lineOf(*lines, 2));
        complement2_->setText(lineOf(*lines, 3));
    } else {
        // With no readable file the memo shows name and address from the settings; nothing is
        // written until the user saves.
        memo_->setPlainText(
            QStringList { setting(QStringLiteral("ACADEMIA")), setting(QStringLiteral("ENDERACADEMIA")) }.join(u'\n'));
        // Something at its name that is no text of its own: told, and left as it is.
        files::tellRefusal(refused, MENSAGENS(12));
    }
    quantity_->setFocus();
}

void TFRMALUNOETIQUETAS::BBNGRAVARClick()
{
    // Name and address come from the settings again, not from the memo, so a change made there
    // reaches the label when it is next saved.
    const QStringList lines = academyLabelLines(setting(QStringLiteral("ACADEMIA")), setting(QStringLiteral("ENDERACADEMIA")),
        complement1_->text(), complement2_->text());
    if (const files::Written written = writeAcademyLabel(lines); !written) {
        files::tellRefusal(written, MENSAGENS(12), MENSAGENS(65));
        return;
    }
    // Reads the file back so that the memo shows the text as it was stored in windows-1252. If
    // that read fails, the lines just written are shown instead.
    memo_->setPlainText(readAcademyLabel().value_or(lines).join(u'\n'));
}

// A click on a pressed toggle would release it. Setting both states here presses it again, so the
// buttons keep matching columns_.
void TFRMALUNOETIQUETAS::chooseColumns(int columns)
{
    columns_ = columns;
    column1_->setChecked(columns == 1);
    column2_->setChecked(columns == 2);
}

void TFRMALUNOETIQUETAS::VIDEO_IMPRESSORA(const QString& kind)
{
    // Writes the 1 into the box, so the user sees the quantity that will be printed.
    if (quantity_->text().trimmed().isEmpty())
        quantity_->setText(QStringLiteral("1"));
    const std::optional<int> quantity = academyLabelQuantity(quantity_->text());
    // A bad quantity is cleared and gets the focus, and the run stops before the buttons are
    // disabled, so nothing has to be restored.
    if (!quantity) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Quantidade de Etiquetas"));
        quantity_->clear();
        quantity_->setFocus();
        return;
    }
    // The preview may handle events while it is open; disabled buttons keep a second click from
    // starting another run inside the first.
    video_->setEnabled(false);
    print_->setEnabled(false);
    // The dialog may be destroyed while the preview or print runs. The pointer then turns null,
    // and the check after the run keeps the code from touching members that are gone.
    const QPointer<TFRMALUNOETIQUETAS> self(this);
    // Takes the text of the memo, so complements typed but not yet saved with "Gravar Etiqueta"
    // are not printed.
    QStringList lines = memo_->toPlainText().split(u'\n');
    try {
        printAcademyLabel(lines, *quantity, columns_ == 1, setting(QStringLiteral("IMPRESSORA_ETIQ")), kind, this);
    } catch (const std::exception& e) {
        // The error goes to the log and the code runs on, so the buttons are enabled again after a
        // failed print.
        exceptionlog::append(QString::fromLocal8Bit(e.what()));
    }
    if (!self)
        return;
    video_->setEnabled(true);
    print_->setEnabled(true);
    video_->setFocus();
}

// Only hides the panel. The quantity and the chosen columns stay for the next opening, while
// BBNEMAILClick loads the memo afresh.
void TFRMALUNOETIQUETAS::BBNRETORNAClick()
{
    panel_->hide();
    generate_->show();
}

bool TFRMALUNOETIQUETAS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter walks from the first complement to the second, the quantity and the video button.
        // Returning true swallows the key, which would otherwise reach the dialog and could press
        // its default button.
        if (ui::isEnter(*key)) {
            if (watched == complement1_)
                complement2_->setFocus();
            else if (watched == complement2_)
                quantity_->setFocus();
            else if (watched == quantity_)
                video_->setFocus();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
        // isDigit also accepts digits of other scripts, so the test below 128 limits typing to 0
        // to 9 and spaces. Spaces let "1 2" through, and pasted text may not pass here at all,
        // which is why academyLabelQuantity still checks the whole text.
        if (watched == quantity_ && ui::typesText(*key)) {
            for (const QChar c : key->text())
                if (!(c.isDigit() && c.unicode() < 128) && c != u' ')
                    return true;
        }
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched))
        ui::selectOnEntry(*e, *event);
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- visitor labels

ui::QueryConfig visitorLabelsConfig(const report::LabelPrinter& printer, double headerMm)
{
    // Starts from the visitors' ordinary query and replaces what labels need. sqlFor and
    // extendReport are reset so that nothing of that query's own SQL or report extension is
    // carried over, and the fixed statement below, with both ends of the range included, takes
    // their place.
    ui::QueryConfig q = visitorQueryConfig();
    q.windowClass = kVisitorLabels;
    q.caption = QStringLiteral("Etiquetas por Visitantes");
    q.reportTitle = QStringLiteral("Etiqueta por Visitante");
    q.options.clear();
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.numericCodes = true;
    q.notFoundMessage = 15;
    q.sqlFor = nullptr;
    q.sql = QStringLiteral("SELECT MATRICULA, NOME, ENDERECO, BAIRRO, ESTADO, CEP FROM VISITANTES "
                           "WHERE (MATRICULA >= :MINICIAL) AND (MATRICULA <= :MFINAL) ORDER BY MATRICULA");
    q.extendReport = nullptr;
    q.browseCaption = QStringLiteral("Visitantes");
    // The printer and the header height are copied into the function because it runs long after
    // this one has returned. Sheet, rows and text printer are made anew for each run and live
    // until printLabels returns.
    q.printRun = [printer, headerMm](ui::QueryWindow& w, db::Query& query, const QString& kind) {
        // The sheet TFRMIMPETIQPORVIS.
        report::Report sheet(QStringLiteral("Etiqueta por Visitante"));
        report::standardLabel(report::labelSheet(sheet, headerMm), false);
        report::QueryRows rows(query);
        printer::TPrintFast pf;
        report::printLabels(
            { printer, &pf, [](const report::Row& r) { return report::PrintEtiq(r, 0, false); }, &sheet }, rows, kind, &w);
    };
    return q;
}

namespace {

// The label settings are read when the window opens and copied into its configuration; a printer
// changed while it is open counts from the next opening.
QWidget* visitorLabelsWindow(ui::WindowContext& c)
{
    const report::LabelSettings s = settingsdata::labelSettings(c.db);
    auto* w = new ui::QueryWindow(c.db, visitorLabelsConfig(s.printer, s.headerMm));
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    reportwindow::addLabelIndicators(w, s.printer);
    return w;
}

} // namespace

// Puts the hub and the visitor window under the names by which they are looked up, then has the
// member label windows add theirs. This must have run before the hub's "Confirma" can open
// anything.
void registerLabelWindows(ui::FunctionWindows& windows)
{
    windows.add(kHub, [](ui::WindowContext& c) { return new TFRMALUNOETIQUETAS(c); });
    windows.add(kVisitorLabels, visitorLabelsWindow);
    registerMemberLabelWindows(windows);
}

} // namespace qv::followup
