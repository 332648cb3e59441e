/*
 * Shows a member's twelve months for one year and grants or cancels a courtesy month on a double
 * click. The window has two pages, of which one is visible at a time: a search page to find the
 * member and a month page to work on him. Choosing a member stores his number in selected_;
 * ALUNOSONLINE then loads that member and year into member_, SITUACAOONLINE turns it into panels_,
 * and paint puts these on the labels. A change of year or an answered courtesy question runs the
 * chain again from the load, a change of display only from SITUACAOONLINE.
 */
#include "members/courtesywindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "members/membersearchpanel.h"
#include "members/photostore.h"
#include "platform/progress/progress.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// Object names of the month labels, in calendar order. Index 0 is January, so month m is at m - 1
// here, in months_ and in panels_.
const char* const kPanels[12]
    = { "PNLJAN", "PNLFEV", "PNLMAR", "PNLABR", "PNLMAI", "PNLJUN", "PNLJUL", "PNLAGO", "PNLSEP", "PNLOUT", "PNLNOV", "PNLDEZ" };
const char* const kMonthNames[12] = { "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ" };

// Gives the colour in style sheet syntax, since paint inserts it into the label's style.
// ButtonFace leaves the switch and takes the palette's button colour.
QString colourOf(MonthColour c)
{
    switch (c) {
    case MonthColour::Green:
        return QStringLiteral("rgb(0,128,0)");
    case MonthColour::Red:
        return QStringLiteral("rgb(255,0,0)");
    case MonthColour::Blue:
        return QStringLiteral("rgb(0,0,255)");
    case MonthColour::Silver:
        return QStringLiteral("rgb(192,192,192)");
    case MonthColour::ButtonFace:
        break;
    }
    return QStringLiteral("palette(button)");
}

} // namespace

TFRMCORTESIA::TFRMCORTESIA(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMCORTESIA"));
    setWindowTitle(QStringLiteral("Mês de Cortesia"));
    setFixedSize(415, 333);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);

    // Search mode: the search panel over the member list.
    searchPage_ = new QGroupBox(QStringLiteral("Aluno(a) "), this);
    auto* searchLayout = new QVBoxLayout(searchPage_);
    search_ = new MemberSearchPanel(db_, searchPage_);
    search_->setTable(QStringLiteral("ALUNOS"));
    search_->setUnknownNumberRefusal(20, true);
    search_->hideReturn(); // the window's own Sair closes it
    search_->edit()->setMinimumWidth(150);
    grid_ = new MemberListGrid(db_, QStringLiteral("ALUNOS"), QStringLiteral("Nome"), searchPage_);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    grid_->setColumnWidth(0, 69);
    searchLayout->addWidget(search_);
    searchLayout->addWidget(grid_, 1);
    main->addWidget(searchPage_, 1);
    // The callback receives the member's number and leads from the search page to the month page.
    followSearch(search_, grid_, this, [this](const QString& m) { selectMember(m); });

    // Month mode.
    monthPage_ = new QWidget(this);
    auto* monthLayout = new QGridLayout(monthPage_);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    matricula_ = new QLabel(monthPage_);
    matricula_->setObjectName(QStringLiteral("LBLMATRICULA"));
    nome_ = new QLabel(monthPage_);
    nome_->setObjectName(QStringLiteral("LBLNOME"));
    for (QLabel* l : { matricula_, nome_ })
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #000080;"));
    auto* due = new QVBoxLayout;
    vencimento_ = new QLabel(monthPage_);
    vencimento_->setObjectName(QStringLiteral("LBLVENCIMENTO"));
    vencimento_->setAlignment(Qt::AlignCenter);
    vencimento_->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 22pt;"));
    auto* dueCaption = new QLabel(QStringLiteral("Vencimento"), monthPage_);
    dueCaption->setAlignment(Qt::AlignCenter);
    due->addWidget(vencimento_);
    due->addWidget(dueCaption);
    auto* header = new QVBoxLayout;
    header->addWidget(matricula_);
    header->addWidget(nome_);
    monthLayout->addLayout(header, 0, 0, 1, 2);
    monthLayout->addLayout(due, 0, 2);

    auto* area = new QFrame(monthPage_);
    area->setObjectName(QStringLiteral("PNLMESES"));
    area->setAutoFillBackground(true);
    area->setStyleSheet(QStringLiteral("#PNLMESES { background-color: rgb(0,0,160); }"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < 12; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(kMonthNames[i]), area);
        caption->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        caption->setAlignment(Qt::AlignCenter);
        months_[i] = new QLabel(area);
        months_[i]->setObjectName(QString::fromLatin1(kPanels[i]));
        months_[i]->setFixedSize(70, 26);
        months_[i]->setAlignment(Qt::AlignCenter);
        months_[i]->setToolTip(QStringLiteral("Clique duplo para efetuar ou cancelar Cortesia"));
        // A QLabel has no double-click signal, so the window watches the labels' events itself and
        // handles them in eventFilter.
        months_[i]->installEventFilter(this);
        // Four months to a line, each line taking two grid rows: caption above, panel below. June
        // has i = 5, so its caption is at row 2, column 1 and its panel at row 3, column 1.
        grid->addWidget(caption, (i / 4) * 2, i % 4);
        grid->addWidget(months_[i], (i / 4) * 2 + 1, i % 4);
    }
    monthLayout->addWidget(area, 1, 0, 2, 2);

    auto* yearBox = new QVBoxLayout;
    auto* up = new QToolButton(monthPage_);
    up->setObjectName(QStringLiteral("SBINCLUIR"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(monthPage_);
    down->setObjectName(QStringLiteral("SBDIMINUIR"));
    down->setArrowType(Qt::DownArrow);
    ano_ = new QLabel(monthPage_);
    ano_->setObjectName(QStringLiteral("PNLANO"));
    ano_->setAlignment(Qt::AlignCenter);
    ano_->setAutoFillBackground(true);
    ano_->setStyleSheet(
        QStringLiteral("background-color: navy; color: white; font-weight: bold; font-size: 16pt; padding: 2px;"));
    yearBox->addWidget(up, 0, Qt::AlignHCenter);
    yearBox->addWidget(ano_);
    yearBox->addWidget(down, 0, Qt::AlignHCenter);
    connect(up, &QToolButton::clicked, this, &TFRMCORTESIA::SBINCLUIRClick);
    connect(down, &QToolButton::clicked, this, &TFRMCORTESIA::SBDIMINUIRClick);
    monthLayout->addLayout(yearBox, 1, 2);

    auto* tipo = new QGroupBox(QStringLiteral(" Tipo "), monthPage_);
    tipo->setObjectName(QStringLiteral("RGTIPO"));
    auto* tipoLayout = new QVBoxLayout(tipo);
    tipoLayout->setContentsMargins(4, 0, 4, 0);
    valor_ = new QRadioButton(QStringLiteral("Valor"), tipo);
    data_ = new QRadioButton(QStringLiteral("Data"), tipo);
    // Checked before the signal is connected below, so that building the window does not already
    // trigger SITUACAOONLINE.
    valor_->setChecked(true);
    tipoLayout->addWidget(valor_);
    tipoLayout->addWidget(data_);
    tipo_ = tipo;
    // One connection covers both buttons: they share a parent and exclude each other, so choosing
    // Data unchecks Valor and fires this signal too.
    connect(valor_, &QRadioButton::toggled, this, [this] { SITUACAOONLINE(); });

    auto* fotoBox = new QGroupBox(QStringLiteral("Foto"), monthPage_);
    auto* fotoLayout = new QVBoxLayout(fotoBox);
    fotoLayout->setContentsMargins(2, 0, 2, 2);
    foto_ = new QLabel(fotoBox);
    foto_->setObjectName(QStringLiteral("Image1"));
    foto_->setFixedSize(65, 90);
    foto_->setScaledContents(true);
    foto_->setStyleSheet(QStringLiteral("background-color: #d0d0d0;"));
    fotoLayout->addWidget(foto_);
    auto* side = new QHBoxLayout;
    side->addWidget(tipo);
    side->addWidget(fotoBox);
    monthLayout->addLayout(side, 3, 0, 1, 3);
    main->addWidget(monthPage_, 1);
    // The window starts in search mode; ALUNOSONLINE shows this page once a member is chosen.
    monthPage_->hide();

    auto* buttons = new QHBoxLayout;
    pesquisa_ = ui::glyphButton(
        this, QStringLiteral("BBNPESQUISA"), QStringLiteral("Nova Pesquisa"), QStyle::SP_FileDialogContentsView);
    auto* sair = ui::glyphButton(this, QStringLiteral("BBNSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addStretch();
    buttons->addWidget(pesquisa_);
    buttons->addWidget(sair);
    main->addLayout(buttons);
    pesquisa_->setEnabled(false);
    connect(pesquisa_, &QToolButton::clicked, this, &TFRMCORTESIA::BBNPESQUISAClick);
    connect(sair, &QToolButton::clicked, this, &QDialog::reject);
}

// Trial reads of the two tables. The setting's value is dropped here and read again in showEvent,
// where it is used.
bool TFRMCORTESIA::ABRE_TABELAS()
{
    return ui::openTables({ { QStringLiteral("Alunos"), [this] { grid_->toFirst(); } },
        { QStringLiteral("Controle"), [this] {
             settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME"));
         } } });
}

void TFRMCORTESIA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ui::openOnFirstShow(
            this, opened_, [this] { return ABRE_TABELAS(); }, true))
        return;
    // Reached only after the first successful opening. A later show of the same window keeps the
    // year and the page it was on.
    year_ = Clock::today().year();
    ano_->setText(QString::number(year_));
    // Searching by number is the fallback if the setting cannot be read; the error is logged and
    // the window stays usable.
    bool byNumber = true;
    try {
        byNumber
            = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME")).isOn();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    search_->open(byNumber);
}

void TFRMCORTESIA::selectMember(const QString& matricula)
{
    selected_ = matricula;
    try {
        // Only moves the grid to the member. A failure is logged and the work goes on, because the
        // months are loaded by selected_ and not by the grid's position.
        grid_->standOn(matricula);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    ALUNOSONLINE();
}

// Loads the member for the year on display and switches to the month page. The page appears even
// if nothing was found, with default panels and the display choice disabled; the result tells
// whether the member was loaded.
bool TFRMCORTESIA::ALUNOSONLINE()
{
    {
        ui::WaitCursor hourglass;
        // The qualified name is needed: inside the class, the plain name finds this method and
        // hides the free function. The block around it ends the wait cursor as soon as the read is
        // done.
        member_ = members::ALUNOSONLINE(db_, selected_, year_);
    }
    pesquisa_->setEnabled(true);
    searchPage_->hide();
    search_->hide();
    monthPage_->show();
    // Name and due day come from the member list, not from member_. If the list has no such row,
    // both labels are blanked so that they do not show the previous member.
    const auto row = grid_->list().read(selected_);
    matricula_->setText(selected_);
    nome_->setText(row ? row->value(QStringLiteral("NOME")).toString() : QString());
    vencimento_->setText(row ? QString::number(row->value(QStringLiteral("DIA_VENCIMENTO")).toInt()) : QString());
    MOSTRA_FOTO();
    tipo_->setEnabled(member_.has_value());
    SITUACAOONLINE();
    return member_.has_value();
}

// Works out captions and colours from the member_ already in memory, so switching between Valor
// and Data costs no database read. Without a member the panels go back to their defaults.
void TFRMCORTESIA::SITUACAOONLINE()
{
    panels_ = member_
        ? members::SITUACAOONLINE(*member_, year_, Clock::today(), valor_->isChecked() ? MonthDisplay::Valor : MonthDisplay::Data)
        : MonthPanels {};
    paint();
}

void TFRMCORTESIA::paint()
{
    for (int i = 0; i < 12; ++i) {
        months_[i]->setText(panels_[i].caption);
        // The whole style is rebuilt for each label, as the background colour is part of it and
        // changes with the month's state.
        months_[i]->setStyleSheet(
            QStringLiteral("background-color: %1; color: white; font-weight: bold; border: 1px solid #202020;")
                .arg(colourOf(panels_[i].colour)));
    }
}

void TFRMCORTESIA::MOSTRA_FOTO()
{
    // Cleared first, so the previous member's photo does not remain when this one has none or the
    // read fails.
    foto_->clear();
    QImage image;
    try {
        image = QImage::fromData(memberPhoto(db_, selected_));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Empty or undecodable bytes give a null image, and the label then stays blank.
    if (!image.isNull())
        foto_->setPixmap(QPixmap::fromImage(image));
}

void TFRMCORTESIA::SBINCLUIRClick()
{
    // The year is raised before the label and the reload use it. The reload is needed because
    // member_ was read for one year only.
    ano_->setText(QString::number(++year_));
    ALUNOSONLINE();
}

void TFRMCORTESIA::SBDIMINUIRClick()
{
    ano_->setText(QString::number(--year_));
    ALUNOSONLINE();
}

// Returns to the search page for another member. The year goes back to the current one, whatever
// year was being viewed, and the search opens in the number or name mode it was last in.
void TFRMCORTESIA::BBNPESQUISAClick()
{
    year_ = Clock::today().year();
    ano_->setText(QString::number(year_));
    monthPage_->hide();
    searchPage_->show();
    pesquisa_->setEnabled(false);
    search_->open(search_->numberMode());
}

bool TFRMCORTESIA::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 12; ++i)
            if (watched == months_[i]) {
                // The labels are indexed from 0 and months counted from 1: a double click on
                // months_[2] is month 3, March. Returning true ends the event here.
                monthDoubleClick(i + 1);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// Decides from the panel and the loaded row whether the double click grants or cancels a courtesy,
// asks for confirmation, and leaves the writing to CORTESIA. Blue months and months paid with
// money end with a message before any question is asked.
void TFRMCORTESIA::monthDoubleClick(int month)
{
    const ui::HeldKeys held(this);
    if (panels_[month - 1].colour == MonthColour::Blue) {
        MENSAGEM(kInfo, MENSAGENS(33));
        return;
    }
    // Points into member_, which ALUNOSONLINE replaces, so it must not be used after a reload.
    const PaidMonth* paid = member_ ? &member_->row.month(month) : nullptr;
    QString tipo;
    if (paid && paid->isPaid()) {
        // Both kinds of paid month pass isPaid; the value separates them. Anything above zero is
        // real money and cannot be cancelled here, while zero is a courtesy.
        if (paid->value > Money()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Mês pago !"));
            return;
        }
        if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja cancelar Mês de Cortesia ? ")) != IDYES) {
            // Declining changes nothing, but the months are read again, so the panels catch up
            // with what other desks have posted.
            ALUNOSONLINE();
            return;
        }
        // CORTESIA treats any type other than "I" as a cancellation.
        tipo = QStringLiteral("E");
    } else {
        if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja efetuar Mês de Cortesia ? ")) != IDYES) {
            ALUNOSONLINE();
            return;
        }
        tipo = QStringLiteral("I");
    }
    // The checks above used the panels as last loaded. CORTESIA repeats them on fresh data, so
    // MonthPaid can still come back here and is reported with the same message as above.
    switch (CORTESIA(db_, selected_, monthText(month), yearText(year_), tipo)) {
    case CourtesyResult::Committed:
        break;
    case CourtesyResult::MonthPaid:
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Mês pago !"));
        break;
    case CourtesyResult::Failed:
        MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Banco de Dados"));
        // A failed write closes the window, and the return skips the reload below.
        progress::later(this, [this] { reject(); });
        return;
    }
    // Reached after a commit and also after MonthPaid, so the panels show what the database now
    // holds in either case.
    ALUNOSONLINE();
}

} // namespace qv::members
