/*
 * Builds the page that sets up the automatic e-mails: for each one a switch, a subject, a text and
 * a picture file, all kept in the settings row S2. Each entry of kEvents gives a row in GBEVENTOS
 * and a panel of its own, opened from a button in that row. The names of the controls are derived
 * from the entry by the small functions below, so the fields declared in marketingPage() can be
 * found again by the build step, which adds the buttons, the double-click filters and the notes.
 * No e-mail is sent from here.
 */
#include "core/globals.h"
#include "platform/ui/widgets.h"
#include "settings/pages.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qv::settings {
namespace {

// One automatic e-mail: the key its controls are named after, its columns and captions.
struct Event {
    const char* key; // "MEDICA": DBCBMEDICA, SBMEDICA, PNLHISTORICOMEDICA ...
    const char* caption; // the row's caption
    const char* history; // the panel's caption
    const char* subject;
    const char* on;
    const char* text;
    const char* picture;
};

// The order fixes the rows on the page, the way the focus moves between them and the order in
// which file choosers open. Column names go to the settings row exactly as spelled here, so
// changing a letter asks for another column. The click handlers keep references to the entries, so
// the table must stay static.
const Event kEvents[] = {
    { "MEDICA", "Assunto Avaliação Médica", "Histórico Avaliação Médica", "ASSUNTO_MEDICA", "MARKETING_MEDICA", "TEXTO_MEDICA",
        "ICORPO_MARKETING_MEDICA" },
    { "FUNCIONAL", "Assunto Avaliação Funcional", "Histórico Avaliação Funcional", "ASSUNTO_FUNCIONAL", "MARKETING_FUNCIONAL",
        "TEXTO_FUNCIONAL", "ICORPO_MARKETING_FUNCIONAL" },
    { "ANIVERSARIANTE", "Assunto Aniversariante", "Histórico Aniversariante", "ASSUNTO_ANIVERSARIANTE",
        "MARKETING_ANIVERSARUANETE", "TEXTO_ANIVERSARIANTE", "ICORPO_MARKETING_ANIVERSARUANETE" },
    { "NOVO", "Assunto Aluno Novo", "Histórico Aluno Novo", "ASSUNTO_NOVO", "MARKETING_NOVO", "TEXTO_NOVO",
        "ICORPO_MARKETING_NOVO" },
    { "RETORNO", "Assunto Retorno de Aluno", "Histórico Retorno de Aluno", "ASSUNTO_RETORNO", "MARKETING_RETORNO",
        "TEXTO_RETORNO", "ICORPO_MARKETING_RETORNO" },
    { "PLANO", "Assunto Planos à Vencer", "Histórico Planos à Vencer", "ASSUNTO_PLANO", "MARKETING_PLANO", "TEXTO_PLANO",
        "ICORPO_MARKETING_PLANO" },
    { "AUSENTES", "Assunto Alunos Ausentes", "Histórico Alunos Ausentes", "ASSUNTO_AUSENTES", "MARKETING_AUSENTES",
        "TEXTO_AUSENTES", "ICORPO_MARKETING_AUSENTES" },
    { "EVASAO", "Assunto Evasão de Alunos ", "Histórico Evasão de Alunos", "ASSUNTO_EVASAO", "MARKETING_EVASAO", "TEXTO_EVASAO",
        "ICORPO_MARKETING_EVASAO" },
    { "TRANCAMENTO", "Assunto Trancamento antes do Prazo de Retorno", "Histórico Trancamento antes do Prazo de Retorno",
        "ASSUNTO_TRANCAMENTO", "MARKETING_TRANCAMENTO", "TEXTO_TRANCAMENTO", "ICORPO_MARKETING_TRANCAMENTO" },
    { "DESTRANCAMENTO", "Assunto Destrancamento ", "Histórico Destrancamento", "ASSUNTO_DESTRANCAMENTO",
        "MARKETING_DESTRANCAMENTO", "TEXTO_DESTRANCAMENTO", "ICORPO_MARKETING_DESTRANCAMENTO" },
    { "INADIMPLENTES", "Assunto Inadimplentes", "Histórico Inadimplentes", "ASSUNTO_INADIMPLENTES", "MARKETING_INADIMPLENTES",
        "TEXTO_INADIMPLENTES", "ICORPO_MARKETING_INADIMPLENTES" },
    { "FIDELIDADE", "Assunto Fidelidade", "Histórico Fidelidade", "ASSUNTO_FIDELIDADE", "MARKETING_FIDELIDADE",
        "TEXTO_FIDELIDADE", "ICORPO_MARKETING_FIDELIDADE" },
};

// The result is also compared with literals below, where some events get a threshold, a note,
// another button name or another double-click target. A key renamed here alone would lose these
// extras.
QString key(const Event& e)
{
    return QString::fromLatin1(e.key);
}
// MEDICA gives "DBEDTMARKETING_MEDICA". The field is declared under this name, and the focus order
// and the grid row lookup use it too.
QString subjectEdit(const Event& e)
{
    return QStringLiteral("DBEDTMARKETING_") + key(e);
}
QString panel(const Event& e)
{
    return QStringLiteral("PNLHISTORICO") + key(e);
}
QString memo(const Event& e)
{
    return QStringLiteral("DBMEMOHISTORICO") + key(e);
}
// Built from the picture's column and not from the key: the two can differ in spelling, as they do
// for ANIVERSARIANTE.
QString pictureEdit(const Event& e)
{
    return QStringLiteral("DBEDT") + QString::fromLatin1(e.picture);
}
QString pictureButton(const Event& e)
{
    return QStringLiteral("BBNCORPOEMAIL") + key(e);
}
QString closeButton(const Event& e)
{
    return QStringLiteral("BBN") + key(e);
}
// FIDELIDADE leaves the pattern and gives "INADFIDELIDADE"; MEDICA gives "SBMEDICA", and the rest
// follow it.
QString historyButton(const Event& e)
{
    return key(e) == QLatin1String("FIDELIDADE") ? QStringLiteral("INADFIDELIDADE") : QStringLiteral("SB") + key(e);
}

// The panel is shown before its memo gets the focus, since a Qt widget can take the keyboard only
// while it is visible.
void showHistory(SettingsPage& p, const Event& e)
{
    p.showPanel(panel(e), true);
    p.focus(memo(e));
}

// The picture button of every panel: a file for each event whose panel is
// open, in the order of the rows.
void BBNCORPOEMAILMEDICAClick(SettingsPage& p)
{
    // The button that was clicked is not passed in; only the open panels count. With the panels of
    // MEDICA and NOVO both open, one click asks for two files, first for MEDICA and then for NOVO.
    // A chooser left without a file keeps that edit as it was, and the loop goes on to the next
    // panel.
    for (const Event& e : kEvents) {
        if (!p.box(panel(e))->isVisible())
            continue;
        const QString file = pictureChooser()(&p, QString(), kJpegFilter);
        if (!file.isEmpty())
            p.setText(pictureEdit(e), file);
    }
}

// A double click on a panel's text, or on the dropout panel itself, closes the panel.
class DoubleClickCloses : public QObject {
public:
    // The page is also the parent, so Qt deletes the filter with the page that page_ refers to.
    DoubleClickCloses(SettingsPage& page, QString panel)
        : QObject(&page)
        , page_(page)
        , panel_(std::move(panel))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // The event is then consumed, so the text edit does not also select the word under the
        // mouse. Other events pass through untouched.
        page_.showPanel(panel_, false);
        return true;
    }

private:
    SettingsPage& page_;
    QString panel_;
};

// Makes the digits field for a panel's extra number. next is one of the naming functions and tells
// which control of the same event gets the focus afterwards. It is called now and its result
// captured by value, so the stored hook depends on neither next nor e.
PageField threshold(const char* column, const char* name, const char* label, const char* box, int digits,
    QString (*next)(const Event&), const Event& e)
{
    PageField f = pageField(PageField::Kind::Digits, settingsdata::S2, column, name, label, box, digits);
    const QString to = next(e);
    f.next = [to](SettingsPage&) { return to; };
    return f;
}

} // namespace

PageConfig marketingPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMOSTREVANE");
    c.caption = QStringLiteral("Ostrevane");
    c.posted = { settingsdata::S2 };
    c.boxes = { { QStringLiteral("GBEVENTOS"), QString(), 0, false }, { QStringLiteral("GBAUTOMATICO"), QString(), 0, false } };
    const auto stay = [](SettingsPage&) { return false; };
    const auto toConfirma = [](SettingsPage&) { return QStringLiteral("BBNCONFIRMA"); };
    // The panels' fields are gathered apart and appended last, so c.fields holds the event rows
    // first, then the switch of GBAUTOMATICO, then the contents of the panels.
    QList<PageField> panels;
    for (const Event& e : kEvents) {
        // These byte arrays are named locals so that the pointers taken from them with constData()
        // stay valid for the whole pass of the loop.
        const QByteArray subject = subjectEdit(e).toLatin1();
        const QByteArray on = (QStringLiteral("DBCB") + key(e)).toLatin1();
        PageField s = upperField(settingsdata::S2, e.subject, subject.constData(), e.caption, "GBEVENTOS", 50);
        // The position comes from pointer arithmetic, which works only because e is a reference
        // into kEvents and not a copy.
        const int row = int(&e - kEvents);
        // Rows 1 to 3 name the subject of the row below as the next control, so NOVO, row 3, leads
        // to RETORNO, row 4. From row 4 on the next control is BBNCONFIRMA. Row 0 gets an onEnter
        // hook in place of a next one.
        if (row == 0)
            s.onEnter = stay;
        else if (row < 4)
            s.next = [row](SettingsPage&) { return subjectEdit(kEvents[row + 1]); };
        else
            s.next = toConfirma;
        PageField sw = yesNoField(settingsdata::S2, e.on, on.constData(), "", "GBEVENTOS");
        sw.place = PageField::Place::Beside;
        sw.onEnter = stay;
        c.fields << s << sw;

        // The name given here is the one that showPanel(), box() and boxGrid() are asked for
        // later, so it must come from panel() as well.
        c.boxes << PageBox { panel(e), QString::fromUtf8(e.history), 0, false, true };
        const QByteArray panelName = panel(e).toLatin1();
        const QByteArray memoName = memo(e).toLatin1();
        const QByteArray pictureName = pictureEdit(e).toLatin1();
        panels << pageField(PageField::Kind::Memo, settingsdata::S2, e.text, memoName.constData(), "", panelName.constData());
        PageField picture = pageField(
            PageField::Kind::Text, settingsdata::S2, e.picture, pictureName.constData(), "Imagem", panelName.constData(), 500);
        const QString button = pictureButton(e);
        picture.next = [button](SettingsPage&) { return button; };
        panels << picture;
        // Three events carry a number of their own. AUSENTES and TRANCAMENTO pass the focus on to
        // the panel's Retorna button, FIDELIDADE to its picture button.
        if (key(e) == QLatin1String("AUSENTES"))
            panels << threshold(
                "AUSENTES_DIAS", "DBEDTAUSENTES_DIAS", "Dia(s) de Aluno ausente ?", panelName.constData(), 3, closeButton, e);
        else if (key(e) == QLatin1String("TRANCAMENTO"))
            panels << threshold("TRANCAMENTO_DIAS", "DBEDTTRANCAMENTO_DIAS", "Dia(s) de antes do prazo de retorno? ",
                panelName.constData(), 2, closeButton, e);
        else if (key(e) == QLatin1String("FIDELIDADE"))
            panels << threshold("FIDELIDADE_MESES", "DBEDTFIDELIDADE_MESES", "Quantos Meses de Fidelidade ?",
                panelName.constData(), 2, pictureButton, e);
    }
    PageField automatic = yesNoField(
        settingsdata::S2, "MARKETING_AUTOMATICO", "DBCBMARKETING_AUTOMATICO", "Ostrevane Automático ", "GBAUTOMATICO");
    automatic.onEnter = stay;
    c.fields << automatic << panels;
    // Relies on the boxes and fields declared above being in their grids already: it asks the page
    // for the row of a field and puts the matching button beside it.
    c.build = [](SettingsPage& p) {
        QGridLayout* rows = p.boxGrid(QStringLiteral("GBEVENTOS"));
        for (const Event& e : kEvents) {
            QToolButton* history = ui::glyphButton(
                rows->parentWidget(), historyButton(e), QStringLiteral("Histórico"), QStyle::SP_FileDialogDetailedView);
            history->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(history, &QToolButton::clicked, &p, [&p, &e] { showHistory(p, e); });
            // The row is looked up by the subject's name and not counted here, so the button stays
            // with its subject if other fields are added to the box.
            rows->addWidget(history, p.gridRow(subjectEdit(e)), 3);

            QGridLayout* grid = p.boxGrid(panel(e));
            QWidget* box = grid->parentWidget();
            const int row = p.gridRow(pictureEdit(e));
            QToolButton* picture
                = ui::glyphButton(box, pictureButton(e), QStringLiteral("Imagem Corpo do E-mail"), QStyle::SP_DirOpenIcon);
            QObject::connect(picture, &QToolButton::clicked, &p, [&p] { BBNCORPOEMAILMEDICAClick(p); });
            grid->addWidget(picture, row, 2);
            QToolButton* back = ui::glyphButton(box, closeButton(e), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
            const QString name = panel(e);
            QObject::connect(back, &QToolButton::clicked, &p, [&p, name] { p.showPanel(name, false); });
            // rowCount() is one past the last row, so the button opens a new row. The note further
            // down asks again and therefore lands below the button.
            grid->addWidget(back, grid->rowCount(), 2);
            for (QToolButton* b : { picture, back })
                b->setFocusPolicy(Qt::StrongFocus);
            p.control(memo(e))->setToolTip(QStringLiteral("Duplo Click para fechar"));
            auto* closes = new DoubleClickCloses(p, name);
            // A QPlainTextEdit receives its mouse events on its viewport, so the filter has to sit
            // there and not on the edit. EVASAO listens on the panel itself instead. The cast
            // relies on the memo's control being a QPlainTextEdit.
            if (key(e) == QLatin1String("EVASAO"))
                box->installEventFilter(closes);
            else
                static_cast<QPlainTextEdit*>(p.control(memo(e)))->viewport()->installEventFilter(closes);
            // MEDICA and FUNCIONAL share one note and FIDELIDADE has another; the remaining events
            // give null and get no label.
            const char* note = key(e) == QLatin1String("MEDICA") || key(e) == QLatin1String("FUNCIONAL")
                ? "Somente os alunos que já fizeram avaliação"
                : key(e) == QLatin1String("FIDELIDADE")
                ? "Somente para mensalistas.\nEnvio de e-mails somente no 1º dia útil de cada  mês."
                : nullptr;
            if (note)
                grid->addWidget(new QLabel(QString::fromUtf8(note), box), grid->rowCount(), 0, 1, 3);
        }
    };
    return c;
}

} // namespace qv::settings
