/*
 * Gives the status window its overlays for month totals, notes and family, and opens its status
 * list. installStatusPanels fills the window's hooks; a hook for an overlay finds or makes the
 * panel object through panelOf, which reads the data of the member selected in statusValues and
 * lays its frame over the months with showOver. The panel object itself stays hidden as a child of
 * the window: it holds the widgets and handles their events, while the visible frame is a separate
 * child. statusValues also carries the period from the month totals to the receipt detail, so the
 * totals have to be loaded first.
 */
#include "memberstatus/statuspanels.h"

#include "memberstatus/memberpanels.h"
#include "memberstatus/monthhistory.h"
#include "memberstatus/statuslistwindow.h"
#include "memberstatus/statusvalues.h"
#include "memberstatus/statuswindow.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/widgets.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {
namespace {

// In the window's coordinates: 390 by 239 at (10, 102). showOver may move it down and enlarge it.
const QRect kOverlay(10, 102, 390, 239);

// Makes the hidden frame, owned by the window. Its layout must remain a QVBoxLayout, because the
// panels cast it back to that type to add their own rows. An empty title adds no label.
QFrame* overlay(QWidget* window, const QString& name, const QString& title)
{
    auto* f = new QFrame(window);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    // A child widget paints no background by default; without this the month panels would show
    // through.
    f->setAutoFillBackground(true);
    f->setGeometry(kOverlay);
    auto* layout = new QVBoxLayout(f);
    layout->setContentsMargins(6, 4, 6, 4);
    if (!title.isEmpty()) {
        auto* t = new QLabel(title, f);
        t->setAlignment(Qt::AlignCenter);
        t->setStyleSheet(QStringLiteral("font-weight: bold;"));
        layout->addWidget(t);
    }
    f->hide();
    return f;
}

// Over the month panels, below the member's header, and never smaller
// than its lines and buttons need.
void showOver(QWidget* w)
{
    QRect at = kOverlay;
    // The window as it stands now, the search just gone.
    if (QLayout* l = w->parentWidget()->layout())
        l->activate();
    // Moves down, never up: with PNLMESES at y = 130 the top becomes 130, with it at 80 the top
    // stays 102. The move keeps the size, and without that widget the default place stands.
    if (const QWidget* months = w->parentWidget()->findChild<QWidget*>(QStringLiteral("PNLMESES")))
        at.moveTop(qMax(at.top(), months->y()));
    // Takes the larger value for each side: a hint of 420 by 200 gives 420 by 239.
    at.setSize(at.size().expandedTo(w->minimumSizeHint()));
    w->setGeometry(at);
    w->show();
    // Overlapping siblings are drawn in stacking order; this puts the overlay above the months,
    // and the receipt memo above the totals it was opened from.
    w->raise();
}

// For text laid out in columns by spaces. Courier New comes first and the system's fixed font
// steps in when it is not installed.
QFont fixedFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setFamilies({ QStringLiteral("Courier New"), f.family() });
    // A line of 52 characters fits the overlay's width.
    f.setPointSize(8);
    return f;
}

// ---------------------------------------------------------------- month totals

class MonthHistoryPanel : public QFrame {
public:
    // Builds two widgets on the window, the totals frame and the receipt memo, so that each can be
    // placed, raised and closed without the other.
    explicit MonthHistoryPanel(TFRMALUNOSONLINE& window)
        : QFrame(&window)
        , window_(window)
    {
        setObjectName(QStringLiteral("PNLHISTORICO_ALUNOS_HOLDER"));
        panel_ = overlay(&window, QStringLiteral("PNLHISTORICO_ALUNOS"), QStringLiteral("Histórico de Aluno"));
        auto* grid = new QGridLayout;
        // Puts a caption at the given column and its amount one to the right, so columns 0 and 2
        // give two pairs side by side.
        const auto row = [&](int at, const QString& caption, const QString& name, int column) {
            auto* c = new QLabel(caption, panel_);
            auto* a = new QLabel(panel_);
            a->setObjectName(name);
            a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(c, at, column);
            grid->addWidget(a, at, column + 1);
            // put finds the label again by this name, so the names used here and in
            // HISTORICO_ALUNOS must agree; an unknown name would yield a null label.
            amounts_.insert(name, a);
            // Every caption and amount but the locker's closes the overlay on a double click.
            if (name != QLatin1String("LBLARMARIO")) {
                c->installEventFilter(this);
                a->installEventFilter(this);
            }
        };
        // The kinds take rows 0 to KindCount - 1, which leaves row KindCount for their total.
        for (int k = 0; k < KindCount; ++k)
            row(k, QString::fromUtf8(kindLabel(k).caption), QString::fromLatin1(kindLabel(k).amount), 0);
        row(KindCount, QStringLiteral("Total"), QStringLiteral("LBLTOTAL"), 0);
        row(0, QStringLiteral("Dinheiro"), QStringLiteral("LBLDINHEIRO"), 2);
        row(1, QStringLiteral("Cheque"), QStringLiteral("LBLCHEQUE"), 2);
        row(2, QStringLiteral("Cartão"), QStringLiteral("LBLCARTAO"), 2);
        row(3, QStringLiteral("Pendência"), QStringLiteral("LBLPENDENCIA"), 2);
        row(4, QStringLiteral("Total"), QStringLiteral("LBLTOTALRECEBIMENTO"), 2);
        grid->setVerticalSpacing(0);
        static_cast<QVBoxLayout*>(panel_->layout())->addLayout(grid);
        auto* buttons = new QHBoxLayout;
        auto* detail = ui::glyphButton(panel_, QStringLiteral("BBNDESCRIMINADO"), QStringLiteral("Recebimentos por Cupom"),
            QStyle::SP_FileDialogDetailedView);
        auto* back = ui::glyphButton(panel_, QStringLiteral("BBNRETONAMES"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
        buttons->addStretch();
        buttons->addWidget(detail);
        buttons->addWidget(back);
        static_cast<QVBoxLayout*>(panel_->layout())->addLayout(buttons);
        connect(detail, &QToolButton::clicked, this, [this] { BBNDESCRIMINADOClick(); });
        connect(back, &QToolButton::clicked, panel_, &QWidget::hide);

        memo_ = new QPlainTextEdit(&window);
        memo_->setObjectName(QStringLiteral("MEMODESCRIMINADO"));
        memo_->setReadOnly(true);
        memo_->setFont(fixedFont());
        memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setToolTip(QStringLiteral("Clique duplo para Retornar"));
        // A text edit gets its mouse events on the viewport, so the filter has to sit there to see
        // the double click.
        memo_->viewport()->installEventFilter(this);
        memo_->hide();
        hide();
    }

    // Loads the totals of the selected member and year for one month and shows them. When the read
    // fails, the error is logged and nothing on the screen or in statusValues changes.
    void HISTORICO_ALUNOS(int month)
    {
        StatusValues& v = statusValues();
        MonthTotals t;
        try {
            t = monthTotals(window_.db(), v.MATRICULA_SELECIONADA, v.ANO_SELECIONADO.toInt(), month);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return;
        }
        // Kept as text for BBNDESCRIMINADOClick, which parses it with the same pattern: 5 March
        // 2024 travels as "05/03/2024". A change of format has to be made in both places.
        v.DATA_INICIAL_HISTORICO = t.first.toString(QStringLiteral("dd/MM/yyyy"));
        v.DATA_FINAL_HISTORICO = t.last.toString(QStringLiteral("dd/MM/yyyy"));
        for (int k = 0; k < KindCount; ++k)
            put(QString::fromLatin1(kindLabel(k).amount), t.kinds[k]);
        put(QStringLiteral("LBLTOTAL"), t.total);
        put(QStringLiteral("LBLDINHEIRO"), t.dinheiro);
        put(QStringLiteral("LBLCHEQUE"), t.cheque);
        put(QStringLiteral("LBLCARTAO"), t.cartao);
        put(QStringLiteral("LBLPENDENCIA"), t.pendencia);
        put(QStringLiteral("LBLTOTALRECEBIMENTO"), t.received);
        showOver(panel_);
    }

    // Lists the receipts of the period the last loaded totals left in statusValues, and takes no
    // month of its own.
    void BBNDESCRIMINADOClick()
    {
        const StatusValues& v = statusValues();
        const QDate first = QDate::fromString(v.DATA_INICIAL_HISTORICO, QStringLiteral("dd/MM/yyyy"));
        const QDate last = QDate::fromString(v.DATA_FINAL_HISTORICO, QStringLiteral("dd/MM/yyyy"));
        std::optional<QStringList> lines;
        try {
            lines = receiptDetail(window_.db(), v.MATRICULA_SELECIONADA, first, last);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return;
        }
        // No list means no receipts in the period; the memo is hidden so that lines from an
        // earlier call don't stay on view.
        if (!lines) {
            memo_->hide();
            MENSAGEM(kInfo, MENSAGENS(25), QStringLiteral("Sem Recebimento"));
            return;
        }
        memo_->setPlainText(lines->join(u'\n'));
        showOver(memo_);
        // The memo is used again for each list, so it is set back to its first line.
        memo_->verticalScrollBar()->setValue(0);
    }

protected:
    // Closes one layer at a time: a double click in the memo uncovers the totals, one on a caption
    // or amount closes the totals. Consuming the event also keeps the memo from selecting a word.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (watched == memo_->viewport())
                memo_->hide();
            else
                panel_->hide();
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    void put(const QString& name, const Money& value) { amounts_.value(name)->setText(value.format(kMoneyMask)); }

    TFRMALUNOSONLINE& window_;
    QFrame* panel_;
    QPlainTextEdit* memo_;
    QHash<QString, QLabel*> amounts_;
};

// ---------------------------------------------------------------- notes

class NotesPanel : public QFrame {
public:
    // Only the fields are built here; open fills them each time the panel is shown.
    explicit NotesPanel(TFRMALUNOSONLINE& window)
        : QFrame(&window)
        , window_(window)
    {
        setObjectName(QStringLiteral("PNLHISTORICO_CADASTRO_HOLDER"));
        hide();
        panel_ = overlay(&window, QStringLiteral("PNLHISTORICO_CADASTRO"), QString());
        auto* layout = static_cast<QVBoxLayout*>(panel_->layout());
        const QString hint = QStringLiteral("Duplo Click para fechar");
        layout->addWidget(new QLabel(QStringLiteral("Histórico"), panel_));
        history_ = new QPlainTextEdit(panel_);
        history_->setObjectName(QStringLiteral("DBMEMOHISTORICO"));
        history_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        history_->setFixedHeight(50);
        layout->setSpacing(2);
        history_->setToolTip(hint);
        // On the viewport, where the double click arrives. Keys go to the text edit itself and so
        // bypass the filter, which leaves Enter free to start a new line in the history.
        history_->viewport()->installEventFilter(this);
        layout->addWidget(history_);
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(1);
        // Each field takes two grid rows, the caption above the edit: row 2 puts them in grid rows
        // 4 and 5.
        const auto edit = [&](int row, int column, const QString& caption, const char* name, const QString& mask = QString()) {
            auto* e = new QLineEdit(panel_);
            e->setObjectName(QString::fromLatin1(name));
            e->setToolTip(hint);
            if (!mask.isEmpty())
                e->setInputMask(mask);
            e->installEventFilter(this);
            e->setMinimumHeight(22);
            grid->addWidget(new QLabel(caption, panel_), row * 2, column);
            grid->addWidget(e, row * 2 + 1, column);
            return e;
        };
        obs_ = edit(0, 0, QStringLiteral("Observação"), "DBEDTOBS");
        publicity_ = edit(0, 1, QStringLiteral("Publicidade"), "DBEDTPUBLICIDADE");
        phone_ = edit(1, 0, QStringLiteral("Telefone Residêncial"), "DBEDTTELEFONE", QStringLiteral("(000)0000-0000;_"));
        mobile_ = edit(1, 1, QStringLiteral("Celular"), "DBEDTCELULAR", QStringLiteral("(000)00000-0000;_"));
        email_ = edit(2, 0, QStringLiteral("E-mail"), "DBEDTEMAIL");
        message_ = edit(2, 1, QStringLiteral("Mensagem do Recebimento"), "DBEDTMENSAGEM");
        layout->addLayout(grid);
        auto* buttons = new QHBoxLayout;
        back_ = ui::glyphButton(
            panel_, QStringLiteral("BBNRETORNA_HISTORICO"), QStringLiteral("Retorna"), QStyle::SP_DialogSaveButton);
        buttons->addStretch();
        buttons->addWidget(back_);
        layout->addLayout(buttons);
        // The button is a way to save as well as to close, just like the double click.
        connect(back_, &QToolButton::clicked, this, [this] { save(); });
    }

    // Refills all seven fields before the overlay shows, because save writes all seven back for
    // the selected member. When the read fails or finds no record the overlay isn't opened.
    void open()
    {
        std::optional<MemberNotes> n;
        try {
            n = readNotes(window_.db(), statusValues().MATRICULA_SELECIONADA);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return;
        }
        if (!n)
            return;
        history_->setPlainText(n->HISTORICO);
        obs_->setText(n->OBSERVACAO);
        phone_->setText(n->TELEFONE);
        mobile_->setText(n->TELEFONE_CELULAR);
        publicity_->setText(n->PUBLICIDADE);
        email_->setText(n->EMAIL);
        message_->setText(n->MENSAGEM);
        showOver(panel_);
        obs_->setFocus();
    }

protected:
    // A double click in a field saves and closes. Enter moves on to the next field.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            save();
            return true;
        }
        if (event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
            // Enter walks the fields in the panel's own order.
            const QList<QWidget*> order { obs_, phone_, mobile_, publicity_, message_, email_, back_ };
            const int at = order.indexOf(qobject_cast<QWidget*>(watched));
            // A widget that is not in the list gives -1, and the last one has no successor; both
            // fall through to the normal handling.
            if (at >= 0 && at + 1 < order.size()) {
                order.at(at + 1)->setFocus();
                return true;
            }
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    // Leaving the panel always saves; a failed save closes the window.
    void save()
    {
        const ui::HeldKeys held(this);
        // Once the panel is closed, a further call must not write the notes again.
        if (!panel_->isVisible())
            return;
        // Filled by position, so the order has to follow the fields of MemberNotes. These are all
        // strings, and the compiler wouldn't notice two of them swapped.
        const MemberNotes n { history_->toPlainText(), obs_->text(), phone_->text(), mobile_->text(), publicity_->text(),
            email_->text(), message_->text() };
        // The window may be gone by the time saveNotes returns. This object is its child and would
        // be gone too, so the local pointer is tested before any member is touched.
        const QPointer<TFRMALUNOSONLINE> window(&window_);
        const bool saved = saveNotes(window_.db(), statusValues().MATRICULA_SELECIONADA, n);
        if (!window)
            return;
        if (!saved) {
            window->reject();
            return;
        }
        panel_->hide();
    }

    TFRMALUNOSONLINE& window_;
    QFrame* panel_;
    QPlainTextEdit* history_;
    QLineEdit *obs_, *phone_, *mobile_, *publicity_, *email_, *message_;
    QToolButton* back_;
};

// ---------------------------------------------------------------- holder and dependants

class FamilyPanel : public QFrame {
public:
    // Makes a title and thirteen line labels once; open only changes their texts. The fixed font
    // keeps columns in the lines aligned from one label to the next.
    explicit FamilyPanel(TFRMALUNOSONLINE& window)
        : QFrame(&window)
        , window_(window)
    {
        setObjectName(QStringLiteral("PNLTITULARDEPENTENTES_HOLDER"));
        hide();
        panel_ = overlay(&window, QStringLiteral("PNLTITULARDEPENTENTES"), QString());
        auto* layout = static_cast<QVBoxLayout*>(panel_->layout());
        layout->setSpacing(0);
        title_ = new QLabel(panel_);
        title_->setObjectName(QStringLiteral("LBLTITULAR"));
        title_->setFont(fixedFont());
        layout->addWidget(title_);
        for (int i = 1; i <= 13; ++i) {
            auto* l = new QLabel(panel_);
            l->setObjectName(QStringLiteral("LBLDEPENDENTES%1").arg(i));
            l->setFont(fixedFont());
            layout->addWidget(l);
            lines_ << l;
        }
        auto* back = ui::glyphButton(panel_, QStringLiteral("BBRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
        layout->addWidget(back, 0, Qt::AlignRight);
        connect(back, &QToolButton::clicked, panel_, &QWidget::hide);
    }

    void open()
    {
        // Read into a local first, so a failed read leaves the labels as they were.
        FamilyLines f;
        try {
            f = MOSTRA_TITULAR_DEPENDENTE(window_.db(), statusValues().MATRICULA_SELECIONADA);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return;
        }
        title_->setText(f.title);
        // Goes through all the labels so that nothing of the member shown before remains. With
        // four lines, labels 0 to 3 get text and are enabled, while 4 to 12 get the empty string
        // that value() returns past the end and are disabled. Lines beyond the thirteenth are not
        // shown.
        for (int i = 0; i < lines_.size(); ++i) {
            lines_.at(i)->setText(f.lines.value(i));
            lines_.at(i)->setEnabled(i < f.lines.size());
        }
        showOver(panel_);
    }

private:
    TFRMALUNOSONLINE& window_;
    QFrame* panel_;
    QLabel* title_;
    QList<QLabel*> lines_;
};

// One of each panel per window, made when first opened.
template <class Panel> Panel& panelOf(TFRMALUNOSONLINE& window)
{
    // dynamic_cast, because the panel classes carry no Q_OBJECT and qobject_cast needs it.
    for (QObject* child : window.children())
        if (auto* p = dynamic_cast<Panel*>(child))
            return *p;
    // The window is the parent: it deletes the panel with itself, and the next call finds it among
    // the children.
    return *new Panel(window);
}

} // namespace

// The lambdas capture nothing and get the window as an argument, so one set of hooks serves any
// number of windows. Calling this again just sets the same hooks anew.
void installStatusPanels()
{
    TFRMALUNOSONLINE::Hooks& h = TFRMALUNOSONLINE::hooks();
    h.monthTotals = [](TFRMALUNOSONLINE& w, int month) { panelOf<MonthHistoryPanel>(w).HISTORICO_ALUNOS(month); };
    h.notes = [](TFRMALUNOSONLINE& w) { panelOf<NotesPanel>(w).open(); };
    h.family = [](TFRMALUNOSONLINE& w) { panelOf<FamilyPanel>(w).open(); };
    h.report = [](TFRMALUNOSONLINE& w) {
        // The dialog is a child of the window and is deleted with it if the window goes while exec
        // runs. The QPointer is then null and the delete below does nothing; otherwise that delete
        // frees the dialog right after it closes.
        const QPointer<TFRMCONSULTAALUNOSONLINE> list = new TFRMCONSULTAALUNOSONLINE(w.db(), &w);
        list->exec();
        delete list.data();
    };
}

} // namespace qv::memberstatus
