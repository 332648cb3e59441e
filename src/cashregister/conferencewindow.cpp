/*
 * Implements two windows that ask for a day and send a cash report to the screen or the printer,
 * on top of a shared base. The base creates the date field and the buttons, checks the date and
 * runs the report; each derived window arranges those widgets, adds its own choices, opens its
 * tables and builds the document. A click goes to VIDEO_IMPRESSORA(), which calls the derived
 * document() from inside runReport(). An empty result means there is nothing to print, while a
 * database error is carried out of the run and shown afterwards.
 */
#include "cashregister/conferencewindow.h"

#include "cashregister/closingreport.h"
#include "cashregister/conference.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::cashregister {

// Creates the shared widgets without a layout; each derived constructor has to place them. The
// event filter installed here reaches the derived eventFilter() first, which passes on what it
// does not handle.
ConferenceWindow::ConferenceWindow(
    ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& dateDetail)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(context.db)
    , dateDetail_(dateDetail)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("EDTDATA"));
    // The mask admits digits only, but 31/02/2020 still fits it, so the text is parsed and checked
    // wherever it is used.
    date_->setInputMask(QStringLiteral("99/99/9999;_"));
    date_->setFixedWidth(90);
    date_->setText(formatDate(Clock::today()));
    date_->installEventFilter(this);
    video_ = ui::glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_DesktopIcon);
    print_ = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Imprime"), QStyle::SP_DialogSaveButton);
    back_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(back_, &QToolButton::clicked, this, &QWidget::close);
}

void ConferenceWindow::refuse()
{
    MENSAGEM(kInfo, MENSAGENS(0));
    // The close is handed to progress::later() because refuse() is called from the derived
    // constructors, while the window is still being built.
    progress::later(this, [this] { close(); });
}

void ConferenceWindow::toVideo()
{
    video_->setFocus();
}

bool ConferenceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, since only a key event may be treated as a
    // QKeyEvent. Enter is consumed whether or not the date is valid; a valid one is rewritten in
    // the standard format before the focus moves on.
    if (watched == date_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        const QDate day = parseDate(date_->text());
        if (!day.isValid()) {
            MENSAGEM(kInfo, MENSAGENS(12), dateDetail_);
            date_->setFocus();
        } else {
            date_->setText(formatDate(day));
            focusNextChild();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ConferenceWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    // Checked again here, because a button can be clicked without Enter ever being pressed in the
    // date field.
    const QDate day = parseDate(date_->text());
    if (!day.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), dateDetail_);
        date_->setFocus();
        return;
    }
    // A table that cannot be read is told as the window's tables are.
    std::optional<db::DbError> failed;
    // runReport() is given RunRefused in place of the database error, and the original is kept in
    // failed. The callback captures locals by reference, so it must have finished by the time
    // runReport() returns.
    reportwindow::runReport(this, kind, { { video_, print_ }, QString() }, [&] {
        try {
            return document(day);
        } catch (const db::DbError& e) {
            failed = e;
            throw reportwindow::RunRefused();
        }
    });
    // Shown only after runReport() has returned, so the message does not appear in the middle of
    // the run.
    if (failed)
        ui::tableFailed(*failed, QStringLiteral("Banco de Dados"));
}

// ---------------------------------------------------------------- the registers of a day

TFRMRECONFERENCIA::TFRMRECONFERENCIA(ui::WindowContext& context)
    : ConferenceWindow(
        context, QStringLiteral("TFRMRECONFERENCIA"), QStringLiteral("Conferência de Movimento de Caixa"), QStringLiteral("Data"))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Data do Caixa"), this), 0, 0);
    grid->addWidget(date_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("PDR"), this), 0, 1);
    pdr_ = new QComboBox(this);
    pdr_->setObjectName(QStringLiteral("DBCBPDR"));
    // Item 0 is workstation 1 and item 9 is workstation 10. Both ABRE_TABELAS() and document()
    // convert by adding or subtracting one, so the list has to stay gapless and start at 1.
    for (int i = 1; i <= 10; ++i)
        pdr_->addItem(QString::number(i));
    pdr_->installEventFilter(this);
    grid->addWidget(pdr_, 1, 1);
    perReceptionist_ = new QCheckBox(QStringLiteral("Controle de Recepcionista"), this);
    perReceptionist_->setObjectName(QStringLiteral("CBCONTROLERECEPCIONISTA"));
    grid->addWidget(perReceptionist_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : { video_, print_, back_ })
        buttons->addWidget(b);
    grid->addLayout(buttons, 0, 2, 3, 1);
    // Comes last, because ABRE_TABELAS() sets the list and the check box created above.
    if (!ABRE_TABELAS())
        refuse();
}

bool TFRMRECONFERENCIA::ABRE_TABELAS()
{
    // Filled by the callback while the first table is opened and applied only after both steps
    // succeed. The || stops at the first failure, and the widgets are then left as they were.
    bool perReceptionist = false;
    if (!ui::openTables({ { QStringLiteral("Controle2"),
            [&] {
                perReceptionist = settingsdata::setting(
                    db_, settingsdata::ParameterTable::Sacvar2, QStringLiteral("CONTROLEPORRECEPCIONISTA"))
                                      .isOn();
            } } })
        || !ui::openTables(db_, { { QStringLiteral("ControlePDR"), QStringLiteral("ControlePDR") } }))
        return false;
    const int pdr = globals().NUMERO_PDR;
    // A number outside 1 to 10 has no item, so the list stays on its first one: 12 leaves
    // workstation 1 selected.
    if (pdr >= 1 && pdr <= 10)
        pdr_->setCurrentIndex(pdr - 1);
    perReceptionist_->setVisible(perReceptionist);
    return true;
}

bool TFRMRECONFERENCIA::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on to the screen button, and Delete and Insert are swallowed. Other keys fall
    // through to the base and then to the list itself, so digits and arrows still change the
    // selection.
    if (watched == pdr_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            toVideo();
            return true;
        }
        // Only a number is picked here.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)
            return true;
    }
    return ConferenceWindow::eventFilter(watched, event);
}

std::optional<report::Document> TFRMRECONFERENCIA::document(const QDate& day)
{
    // A hidden check box counts as unticked, so the receptionist report is available only when the
    // setting read in ABRE_TABELAS() is on.
    const bool byReceptionist = perReceptionist_->isVisible() && perReceptionist_->isChecked();
    // The workstation as a number, whatever the list shows.
    const int pdr = pdr_->currentIndex() + 1;
    const std::optional<ConferenceData> data = conferenceData(db_, day, pdr, byReceptionist);
    if (!data)
        return std::nullopt;
    const QString dayText = formatDate(day);
    // The same flag has to choose both the data and the layout: without it conferenceData() leaves
    // the receipts empty. The layouts refer to data, which stays alive until the return is
    // complete.
    return byReceptionist ? TFRMREIMPCONFERENCIA::receptionistLayout(*data, dayText)
                          : TFRMREIMPCONFERENCIA::registerLayout(*data, dayText, pdr);
}

// ---------------------------------------------------------------- any operator's itemised day

TFRMRECONFERENCIADESCRIMINADO::TFRMRECONFERENCIADESCRIMINADO(ui::WindowContext& context)
    : ConferenceWindow(context, QStringLiteral("TFRMRECONFERENCIADESCRIMINADO"),
        QStringLiteral("Conferência de Caixa Descriminado"), QStringLiteral("Data inicial"))
{
    auto* main = new QHBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Conferência de Caixa "), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Data do Caixa"), group), 0, 0);
    // The base made the field a child of the window, but the grid belongs to the group box and
    // manages that box's children. The event filter stays installed across the move.
    date_->setParent(group);
    grid->addWidget(date_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operador"), group), 0, 1);
    operators_ = new QComboBox(group);
    operators_->setObjectName(QStringLiteral("CBOPERADORES"));
    operators_->setToolTip(QStringLiteral("Seleciona Operador"));
    operators_->setMinimumWidth(220);
    operators_->installEventFilter(this);
    grid->addWidget(operators_, 1, 1);
    const auto box = [group](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, group);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    changes_ = box("CBPLANOMENSALIDADE", QStringLiteral("Mudança de Plano / Mensalidade"));
    formsByMember_ = box("CBFORMADERECEIMENTODESCRIMINADO", QStringLiteral("Recebimento Descriminado"));
    feesAndPlans_ = box("CBMENSALIDADEPLANODESCRIMINADO", QStringLiteral("Mensalidade e Plano Descriminado"));
    grid->addWidget(changes_, 2, 0, 1, 2);
    grid->addWidget(formsByMember_, 3, 0, 1, 2);
    grid->addWidget(feesAndPlans_, 4, 0, 1, 2);
    main->addWidget(group, 1);
    auto* buttons = new QVBoxLayout;
    for (QToolButton* b : { video_, print_, back_ })
        buttons->addWidget(b);
    buttons->addStretch();
    main->addLayout(buttons);
    // activated is emitted for a choice made by the user, not for setCurrentIndex(), so selecting
    // the first operator during loading does not move the focus.
    connect(operators_, &QComboBox::activated, this, [this] { toVideo(); });
    if (!ABRE_TABELAS())
        refuse();
}

bool TFRMRECONFERENCIADESCRIMINADO::ABRE_TABELAS()
{
    // The operator list is filled inside the callback, so that a failing query is handled by
    // openTables() like any other table that cannot be opened.
    if (!ui::openTables(db_, { { QStringLiteral("Cartao"), QStringLiteral("Cartao") } })
        || !ui::openTables({ { QStringLiteral("Operadores"), [this] {
                                  db::Query q(db_, QStringLiteral("SELECT CODIGO, NOME FROM Operadores ORDER BY CODIGO"));
                                  q.exec();
                                  while (q.next())
                                      operators_->addItem(q.text(QStringLiteral("CODIGO")) + QStringLiteral(" - ")
                                          + q.text(QStringLiteral("NOME")));
                              } } }))
        return false;
    // With no operators the index is -1, and the key handler below then refuses to move on with
    // Enter.
    operators_->setCurrentIndex(operators_->count() ? 0 : -1);
    return true;
}

bool TFRMRECONFERENCIADESCRIMINADO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == operators_ && event->type() == QEvent::KeyPress) {
        if (ui::isEnter(*static_cast<QKeyEvent*>(event)) && operators_->currentIndex() >= 0)
            toVideo();
        // Every key press is consumed, including Tab and the arrows, so Enter is the one key that
        // moves the focus on from here.
        return true; // a line is only picked with the mouse
    }
    return ConferenceWindow::eventFilter(watched, event);
}

std::optional<report::Document> TFRMRECONFERENCIADESCRIMINADO::document(const QDate& day)
{
    ItemisedSelection s;
    // Relies on the item text built in ABRE_TABELAS(), which begins with the code: "07 - ANA"
    // gives "07". Changing the format of the items, or using codes that are not two characters
    // long, changes what is searched for.
    s.operador = operators_->currentText().left(2);
    s.day = day;
    s.feesAndPlansApart = feesAndPlans_->isChecked();
    s.changes = changes_->isChecked();
    s.formsByMember = formsByMember_->isChecked();
    const ItemisedData data = RELATORIO_DESCRIMINADO(db_, s);
    // Returning nothing tells the run that there is no document; a database error thrown above is
    // caught in VIDEO_IMPRESSORA() instead.
    if (!data.any())
        return std::nullopt;
    ItemisedLayout how;
    how.kind = ItemisedLayout::Kind::TFRMREIMPDESCRIMINDADO;
    // The heading takes the whole item, code and name, whereas the query was given the code alone.
    how.operatorText = operators_->currentText();
    how.dayText = date_->text();
    return itemisedDocument(data, s, how);
}

} // namespace qv::cashregister
