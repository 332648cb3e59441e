#include "classes/timetablewindow.h"
#include "classes/utf8.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/posting.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

const char* const kColumns[] = {"HORA",           "AVALIADOR_SEGUNDA", "AVALIADOR_TERCA", "AVALIADOR_QUARTA",
                                "AVALIADOR_QUINTA", "AVALIADOR_SEXTA", "AVALIADOR_SABADO"};
const char* const kTitles[] = {"Hora", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
constexpr int kLastColumn = 6;

// The hour as the calendars read it: "hh:mm" when it is a time, else as typed.
QString storedHour(const QString& typed)
{
    const std::optional<QTime> t = ui::timeOf(typed);
    return t ? t->toString(s("hh:mm")) : typed.left(5);
}

} // namespace

// Cell editors cut to their column and turn a typed "." into ":".
class TimetableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(index.column() == 0 ? 5 : 10);
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            if (text.contains(u'.')) {
                const int at = e->cursorPosition();
                e->setText(QString(text).replace(u'.', u':'));
                e->setCursorPosition(at);
            }
        });
        editor_ = e;
        return e;
    }
    // The cell still in edit goes with the others.
    void flush()
    {
        if (editor_)
            emit const_cast<TimetableDelegate*>(this)->commitData(editor_);
    }

private:
    mutable QPointer<QLineEdit> editor_;
};

TimetableWindow::Setup TimetableWindow::functional()
{
    return {s("TFRMREAGENDA"), s("AgendaFuncional"), s("Agenda de Avaliação Funcional"), true};
}
TimetableWindow::Setup TimetableWindow::medical()
{
    return {s("TFRMAGENDAMEDICA"), s("AgendaMedica"), s("Agenda de Avaliação Médica"), false};
}
TimetableWindow::Setup TimetableWindow::nutritional()
{
    return {s("TFRMAGENDANUTRI"), s("AgendaNutricionista"), s("Agenda de Avaliação Nutricional"), false};
}

TimetableWindow::TimetableWindow(db::Connection& main, const Setup& setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main), setup_(setup)
{
    setObjectName(setup.windowClass);
    setWindowTitle(setup.caption);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 7, this);
    grid_->setObjectName(s("DBGAGENDA"));
    QStringList titles;
    for (const char* t : kTitles)
        titles << s(t);
    grid_->setHorizontalHeaderLabels(titles);
    grid_->horizontalHeader()->setStyleSheet(
        s("QHeaderView::section { background-color: %1; color: white; font-weight: bold; }").arg(ui::kGridTitleColor.name()));
    for (int c = 1; c <= kLastColumn; ++c)
        grid_->setColumnWidth(c, c == kLastColumn ? 79 : 80);
    delegate_ = new TimetableDelegate(grid_);
    grid_->setItemDelegate(delegate_);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* leave = ui::glyphButton(this, s("BBNRETORNA"), s("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(leave);
    layout->addLayout(buttons);
    connect(leave, &QToolButton::clicked, this, &TimetableWindow::BBNRETORNAClick);
    resize(620, 380);
}

TimetableWindow::~TimetableWindow() = default;

bool TimetableWindow::ABRE_TABELAS()
{
    try {
        db::Query q(main_, s("SELECT %1 FROM %2 ORDER BY HORA").arg(
                               s("HORA, AVALIADOR_SEGUNDA, AVALIADOR_TERCA, AVALIADOR_QUARTA, AVALIADOR_QUINTA, AVALIADOR_SEXTA, "
                                 "AVALIADOR_SABADO"),
                               setup_.table));
        q.exec();
        while (q.next()) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            for (int c = 0; c <= kLastColumn; ++c) {
                auto* item = new QTableWidgetItem(q.text(s(kColumns[c])));
                if (c > 0)
                    item->setTextAlignment(Qt::AlignCenter);
                grid_->setItem(row, c, item);
            }
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        grid_->setRowCount(0);
        MENSAGEM(kInfo, MENSAGENS(64), setup_.table);
        MENSAGEM(kInfo, MENSAGENS(0));
        return setup_.staysWithoutTable;
    }
    loaded_ = true;
    grid_->setFocus();
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 0);
    return true;
}

void TimetableWindow::addRow(int at)
{
    grid_->insertRow(at);
    for (int c = 0; c <= kLastColumn; ++c) {
        auto* item = new QTableWidgetItem;
        if (c > 0)
            item->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(at, c, item);
    }
}

bool TimetableWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grid_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier))
        return true;
    const int row = grid_->currentRow();
    if (ui::isEnter(*key)) {
        if (grid_->currentColumn() == kLastColumn || row < 0) {
            if (row + 1 >= grid_->rowCount())
                addRow(grid_->rowCount());
            grid_->setCurrentCell(row + 1, 0);
        } else {
            grid_->setCurrentCell(row, grid_->currentColumn() + 1);
        }
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        if (row >= 0)
            grid_->removeRow(row);
        return true;
    }
    if (key->key() == Qt::Key_Insert) {
        const int at = qMax(row, 0);
        addRow(at);
        grid_->setCurrentCell(at, 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TimetableWindow::BBNRETORNAClick()
{
    delegate_->flush();
    if (loaded_) {
        // Rows left wholly blank were never posted.
        QList<db::Values> rows;
        for (int r = 0; r < grid_->rowCount(); ++r) {
            db::Values values;
            bool blank = true;
            for (int c = 0; c <= kLastColumn; ++c) {
                const QTableWidgetItem* item = grid_->item(r, c);
                const QString text = item ? item->text() : QString();
                blank = blank && text.trimmed().isEmpty();
                values.append({s(kColumns[c]), c == 0 ? storedHour(text) : text});
            }
            if (!blank)
                rows.append(values);
        }
        const QString table = setup_.table;
        db::post(main_, [&](db::Posting& p) {
            p.step(table, [&] { p.db().exec(s("DELETE FROM %1").arg(table)); });
            for (const db::Values& values : rows)
                p.insert(table, values);
            return true;
        });
    }
    accept();
}

} // namespace qv::classes
