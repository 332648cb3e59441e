#include "platform/ui/querywindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::ui {

QStringList orderedAddresses(db::Query& query, const QString& column)
{
    QStringList out;
    while (query.next()) {
        const QString address = query.text(column).trimmed();
        // Compared with the last one kept, so that an address is never lost
        // behind a row that was not kept.
        if (!address.isEmpty() && (out.isEmpty() || out.last() != address))
            out << address;
    }
    return out;
}

QStringList plainAddresses(db::Query& query, const QString& column)
{
    QStringList out;
    while (query.next()) {
        const QString address = query.text(column).trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

QueryWindow::QueryWindow(db::Connection& mainConnection, QueryConfig config, QWidget* parent)
    : QDialog(parent), config_(std::move(config))
{
    setObjectName(config_.windowClass);
    setWindowTitle(config_.caption);
    try {
        // Its own connection: the listing shows what is committed when it runs.
        own_ = db::Connection::open(mainConnection.dataLink(), QStringLiteral("consulta"));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message()); // told as a table that cannot be opened
    }
    auto* main = new QVBoxLayout(this);
    grid_ = readOnlyGrid(this, QStringLiteral("DBGCONSULTA") + config_.entity, config_.grid, model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { gridDoubleClick(i.row()); });
    main->addWidget(grid_, 1);

    auto* box = new QGroupBox(config_.groupTitle, this);
    rangeBox_ = box;
    auto* g = new QGridLayout(box);
    first_ = new QLineEdit(box);
    first_->setObjectName(QStringLiteral("EDTCODIGOINICIAL"));
    last_ = new QLineEdit(box);
    last_->setObjectName(QStringLiteral("EDTCODIGOFINAL"));
    firstName_ = new QLabel(box);
    firstName_->setObjectName(QStringLiteral("LBLDESCRICAOINICIAL"));
    lastName_ = new QLabel(box);
    lastName_->setObjectName(QStringLiteral("LBLDESCRICAOFINAL"));
    g->addWidget(new QLabel(config_.firstLabel, box), 0, 0);
    g->addWidget(first_, 0, 1);
    g->addWidget(firstName_, 0, 2);
    g->addWidget(new QLabel(config_.lastLabel, box), 1, 0);
    g->addWidget(last_, 1, 1);
    g->addWidget(lastName_, 1, 2);
    for (QLineEdit* e : {first_, last_}) {
        e->setMaxLength(config_.rangeWidth);
        e->installEventFilter(this);
        upperCaseAsTyped(e);
    }
    main->addWidget(box);

    if (config_.exitDates) {
        PeriodRules rules;
        rules.orderDetail = config_.exitOrderDetail;
        QGroupBox* dates = periodGroup(this, exitDates_, rules);
        exitBox_ = dates;
        main->addWidget(dates);
    }
    if (!config_.checks.isEmpty()) {
        auto* row = new QHBoxLayout;
        for (const QueryConfig::Check& c : config_.checks) {
            auto* check = new QCheckBox(c.caption, this);
            check->setObjectName(c.name);
            checks_.insert(c.name, check);
            row->addWidget(check);
        }
        row->addStretch();
        main->addLayout(row);
    }

    if (!config_.options.isEmpty()) {
        auto* row = new QHBoxLayout;
        for (const QueryConfig::Option& o : config_.options) {
            auto* group = new QGroupBox(o.title, this);
            group->setObjectName(o.name);
            auto* gl = new QVBoxLayout(group);
            QList<QRadioButton*> items;
            for (const QString& item : o.items) {
                auto* rb = new QRadioButton(item, group);
                gl->addWidget(rb);
                items << rb;
            }
            if (!items.isEmpty())
                items.value(config_.defaultOption, items.first())->setChecked(true);
            options_.insert(o.name, items);
            row->addWidget(group);
        }
        main->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    if (config_.emailList != QueryConfig::EmailList::None) {
        auto* email = new QPushButton(QStringLiteral("Gerar listagem (email) em formato DOC"), this);
        email->setObjectName(QStringLiteral("BBNEMAIL"));
        email->setToolTip(QStringLiteral("Clique para Gerar Listagem"));
        email->setFlat(true);
        email_ = email;
        buttons->addWidget(email);
        connect(email, &QPushButton::clicked, this, &QueryWindow::BBNEMAILClick);
    }
    auto* video = glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_FileDialogContentsView);
    auto* print = glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* back = glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    video_ = video;
    print_ = print;
    buttons->addStretch();
    buttons->addWidget(video);
    buttons->addWidget(print);
    buttons->addWidget(back);
    main->addLayout(buttons);
    connect(video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(back, &QToolButton::clicked, this, &QueryWindow::BBNRETORNAClick);
    resize(520, 420);
    if (config_.ownHandlers && !ABRE_TABELAS())
        MENSAGEM(kInfo, MENSAGENS(64), config_.detail);
}

QueryWindow::~QueryWindow() = default;

bool QueryWindow::ABRE_TABELAS()
{
    if (opened_)
        return true;
    if (!own_)
        return false;
    try {
        // The code and the name first, then what else the grid shows.
        QStringList columns{config_.rangeColumn, config_.nameColumn};
        for (const auto& c : config_.grid)
            if (!columns.contains(c.column, Qt::CaseInsensitive))
                columns << c.column;
        const QString source = config_.gridSource.isEmpty() ? config_.table : u'(' + config_.gridSource + QStringLiteral(") G");
        db::Query q(*own_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(QStringLiteral(", ")), source, config_.rangeColumn));
        q.exec();
        rows_.clear();
        model_->removeRows(0, model_->rowCount());
        while (q.next()) {
            rows_.append({q.value(0).toString(), q.value(1).toString()});
            model_->appendRow(gridRow(config_.grid, [&q, &columns](const QString& column) {
                return q.value(int(columns.indexOf(column, Qt::CaseInsensitive)));
            }));
        }
        fitColumns(grid_, config_.grid);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    opened_ = true;
    return true;
}

void QueryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!config_.ownHandlers && !opened_ && !ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(64), config_.detail);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (exitDates_) {
        exitDates_->setDates(Clock::today(), Clock::today());
        const bool shown = config_.exitDates();
        exitBox_->setVisible(shown);
        exitDates_->next = [this] { return video_; };
    }
    reset();
    // Nothing to list before a range has been chosen.
    video_->setEnabled(false);
    print_->setEnabled(false);
}

QString QueryWindow::complete(const QString& code) const
{
    return config_.completeCode ? config_.completeCode(code) : padLeft(code, config_.rangeWidth);
}

int QueryWindow::findCode(const QString& code) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i][0] == code)
            return i;
    return -1;
}

int QueryWindow::option(const QString& name) const
{
    const auto it = options_.constFind(name);
    if (it == options_.constEnd())
        return -1;
    for (int i = 0; i < it->size(); ++i)
        if (it->at(i)->isChecked())
            return i;
    return 0;
}

void QueryWindow::setOption(const QString& name, int item)
{
    const auto it = options_.constFind(name);
    if (it != options_.constEnd() && item >= 0 && item < it->size())
        it->at(item)->setChecked(true);
}

std::optional<QString> QueryWindow::lookUp(const QString& code) const
{
    if (!config_.nameOf || !own_)
        return std::nullopt;
    try {
        return config_.nameOf(*own_, code);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return std::nullopt;
    }
}

bool QueryWindow::isCode(const QString& code) const
{
    if (!config_.numericCodes)
        return true;
    bool number = false;
    code.trimmed().toLongLong(&number);
    return number;
}

bool QueryWindow::lastBelowFirst(const QString& first, const QString& last) const
{
    switch (config_.order) {
    case QueryConfig::Order::Whole: {
        // Codes with letters in them have no number: they keep their text order.
        bool firstIsNumber = false;
        bool lastIsNumber = false;
        const qlonglong f = first.trimmed().toLongLong(&firstIsNumber);
        const qlonglong l = last.trimmed().toLongLong(&lastIsNumber);
        return firstIsNumber && lastIsNumber ? l < f : last < first;
    }
    case QueryConfig::Order::Decimal:
        return last.trimmed().toDouble() < first.trimmed().toDouble();
    case QueryConfig::Order::Text:
        return last < first;
    }
    return false;
}

QString QueryWindow::firstName() const { return firstName_->text(); }

bool QueryWindow::checked(const QString& name) const
{
    QAbstractButton* b = checks_.value(name);
    return b && b->isChecked();
}

QDate QueryWindow::exitFrom() const { return exitBox_ && !exitBox_->isHidden() ? exitDates_->first() : QDate(); }

QDate QueryWindow::exitTo() const { return exitBox_ && !exitBox_->isHidden() ? exitDates_->last() : QDate(); }

void QueryWindow::BBNEMAILClick()
{
    email_->setEnabled(false);
    emailTag_ = true;
    const QPointer<QueryWindow> self(this);
    VIDEO_IMPRESSORA(QStringLiteral("V"));
    if (!self)
        return;
    emailTag_ = false;
    email_->setEnabled(true);
}

QString QueryWindow::lastName() const { return lastName_->text(); }

bool QueryWindow::takeFirst(int row) { return takeFirst(rows_[row][0], rows_[row][1]); }

bool QueryWindow::takeFirst(const QString& code, const QString& name)
{
    first_->setText(code);
    firstName_->setText(name);
    first_->setEnabled(false);
    last_->setEnabled(true);
    last_->setFocus();
    return true;
}

bool QueryWindow::takeLast(int row) { return takeLast(rows_[row][0], rows_[row][1]); }

bool QueryWindow::takeLast(const QString& code, const QString& name)
{
    if (lastBelowFirst(first_->text(), code)) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return false;
    }
    last_->setText(code);
    lastName_->setText(name);
    last_->setEnabled(false);
    grid_->setEnabled(false);
    video_->setEnabled(true);
    print_->setEnabled(true);
    video_->setFocus();
    return true;
}

void QueryWindow::toExitDates()
{
    if (exitBox_ && !exitBox_->isHidden())
        exitDates_->firstEdit()->setFocus();
}

void QueryWindow::EDTCODIGOINICIALEnter()
{
    if (rows_.isEmpty() && config_.emptyTableMessage) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.detail);
        return;
    }
    if (first_->text().trimmed().isEmpty()) {
        if (!rows_.isEmpty())
            takeFirst(0);
        return;
    }
    const QString code = complete(first_->text().trimmed());
    const int row = isCode(code) ? findCode(code) : -1;
    if (row >= 0) {
        takeFirst(row);
        return;
    }
    if (const std::optional<QString> name = isCode(code) ? lookUp(code) : std::nullopt) {
        takeFirst(code, *name);
        return;
    }
    MENSAGEM(kInfo, MENSAGENS(config_.notFoundMessage));
    first_->clear();
}

void QueryWindow::EDTCODIGOFINALEnter()
{
    if (last_->text().trimmed().isEmpty()) {
        if (!rows_.isEmpty() && takeLast(int(rows_.size()) - 1))
            toExitDates();
        return;
    }
    const QString code = complete(last_->text().trimmed());
    if (!isCode(code)) {
        MENSAGEM(kInfo, MENSAGENS(8));
        last_->clear();
        return;
    }
    if (lastBelowFirst(first_->text(), code)) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return;
    }
    const int row = findCode(code);
    if (row >= 0) {
        if (takeLast(row))
            toExitDates();
        return;
    }
    if (const std::optional<QString> name = lookUp(code)) {
        if (takeLast(code, *name))
            toExitDates();
        return;
    }
    MENSAGEM(kInfo, MENSAGENS(config_.notFoundMessage));
    last_->clear();
    last_->setFocus();
}

void QueryWindow::gridDoubleClick(int row)
{
    QApplication::beep();
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.detail);
        return;
    }
    if (row < 0 || row >= rows_.size())
        return;
    if (first_->isEnabled())
        takeFirst(row);
    else
        takeLast(row);
}

void QueryWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (first_->text().trimmed().isEmpty() || last_->text().trimmed().isEmpty()) {
        switch (config_.emptyRange) {
        case QueryConfig::EmptyRange::Intervalo:
            MENSAGEM(kInfo, MENSAGENS(17));
            return;
        case QueryConfig::EmptyRange::CodigoNaoCadastrado:
            MENSAGEM(kInfo, MENSAGENS(8));
            return;
        case QueryConfig::EmptyRange::None:
        case QueryConfig::EmptyRange::WholeTable:
            break;
        }
    }
    // The exit dates are checked even while hidden.
    if (exitDates_ && !exitDates_->check())
        return;
    if (config_.emptyRange == QueryConfig::EmptyRange::WholeTable) {
        for (QLineEdit* e : {first_, last_})
            if (!e->text().trimmed().isEmpty())
                e->setText(complete(e->text().trimmed()));
        if (!rows_.isEmpty() && first_->text().trimmed().isEmpty()) {
            first_->setText(rows_.first()[0]);
            firstName_->setText(rows_.first()[1]);
        }
        if (!rows_.isEmpty() && last_->text().trimmed().isEmpty()) {
            last_->setText(rows_.last()[0]);
            lastName_->setText(rows_.last()[1]);
        }
    }
    video_->setEnabled(false);
    print_->setEnabled(false);
    const QPointer<QueryWindow> self(this);
    if (own_) {
        std::unique_ptr<report::Report> r;
        if (config_.reportFor) {
            r = config_.reportFor(*this);
        } else if (!config_.printRun) {
            r = std::make_unique<report::Report>(config_.reportTitle.isEmpty() ? config_.caption : config_.reportTitle);
            if (!config_.pageTitle.isEmpty())
                r->heading(config_.pageTitle);
            if (config_.landscape)
                r->landscape();
            if (config_.rangeLine)
                report::listingPage(*r, first_->text(), last_->text());
            else
                report::listingPage(*r, QString());
            report::listingColumns(*r, config_.columnsFor ? config_.columnsFor(*this)
                                       : config_.printColumns ? config_.printColumns()
                                                              : QList<report::Column>());
            if (config_.extendReport)
                config_.extendReport(*r);
        }
        WaitCursor wait;
        db::Query q = config_.queryFor ? config_.queryFor(*this).query(*own_)
                                       : db::Query(*own_, config_.sqlFor ? config_.sqlFor(*this) : config_.sql);
        if (!config_.queryFor)
            q.bind(QStringLiteral(":MINICIAL"), first_->text().left(config_.rangeWidth))
                .bind(QStringLiteral(":MFINAL"), last_->text().left(config_.rangeWidth));
        bool empty = false;
        if (config_.emptyNotice) {
            try {
                q.setStreaming(true);
                empty = !q.first();
            } catch (const db::DbError& e) {
                exceptionlog::append(e.message());
                empty = true;
            }
        }
        if (empty) {
            wait.release();
            MENSAGEM(kInfo, MENSAGENS(25));
        } else if (emailTag_) {
            QStringList addresses;
            try {
                q.exec();
                addresses = config_.emailList == QueryConfig::EmailList::Plain ? plainAddresses(q, config_.emailColumn)
                                                                               : orderedAddresses(q, config_.emailColumn);
            } catch (const db::DbError& e) {
                exceptionlog::append(e.message());
            }
            wait.release();
            if (addresses.isEmpty() && config_.emailList == QueryConfig::EmailList::Ordered)
                MENSAGEM(kInfo, MENSAGENS(25));
            else if (config_.handOver)
                config_.handOver(this, addresses);
        } else if (config_.printRun) {
            wait.release();
            config_.printRun(*this, q, kind);
        } else {
            wait.release();
            report::QueryRows rows(q);
            report::previewOrPrint(*r, rows, kind, this);
        }
    }
    if (self)
        reset();
}

void QueryWindow::reset()
{
    first_->setEnabled(true);
    last_->setEnabled(false);
    first_->clear();
    last_->clear();
    firstName_->clear();
    lastName_->clear();
    grid_->setEnabled(true);
    video_->setEnabled(!config_.waitForRange);
    print_->setEnabled(!config_.waitForRange);
    first_->setFocus();
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void QueryWindow::BBNRETORNAClick() { accept(); }

void QueryWindow::switchRegister(const QString& table, const QString& descriptionCaption, const QString& groupTitle)
{
    config_.table = table;
    if (config_.grid.size() > 1) {
        config_.grid[1].caption = descriptionCaption;
        model_->setHeaderData(1, Qt::Horizontal, descriptionCaption);
    }
    rangeBox_->setTitle(groupTitle);
    opened_ = false;
    if (!ABRE_TABELAS())
        MENSAGEM(kInfo, MENSAGENS(64), table);
    reset();
    video_->setEnabled(false);
    print_->setEnabled(false);
}

void QueryWindow::done(int result)
{
    // Esc or the window's close leave it as "Retorna" does.
    if (onReturn)
        onReturn();
    QDialog::done(result);
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == first_ || watched == last_)
        selectOnEntry(*static_cast<QLineEdit*>(watched), *event);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_) {
        // Enter takes the row, as a double click does.
        if (isEnter(*key) && grid_->currentIndex().isValid()) {
            gridDoubleClick(grid_->currentIndex().row());
            return true;
        }
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    }
    if (watched == first_ || watched == last_) {
        if (config_.digitsOnly && !codeKeyAllowed(*key))
            return true;
        if (isEnter(*key)) {
            if (watched == first_)
                EDTCODIGOINICIALEnter();
            else
                EDTCODIGOFINALEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::ui
