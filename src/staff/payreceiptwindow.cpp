/*
 * Lets the user choose one employee, or everyone, with a month and year, and turns the saved pay
 * into a report to preview or print. The constructor fills the grid and rows_ through a second
 * connection kept in db_. Enter in a box travels from eventFilter to enter, which checks that box
 * and moves the focus on. The buttons call VIDEO_IMPRESSORA, where TESTA_CAMPOS checks the boxes
 * again because a click needs no Enter before it; a callback then reads the month and lays out the
 * document.
 */
#include "staff/payreceiptwindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/output.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "staff/employees.h"
#include "staff/paymonth.h"
#include "staff/payreceipt.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::staff {
namespace {

const QString kEmployee = QStringLiteral("Funcionário");

} // namespace

// Builds the widgets first, then sets the default month, then loads the employees. The main
// connection serves here for the pay day and for the data link of the second connection; the
// reports read through db_.
TFRMRECIBOFUNCIONARIO::TFRMRECIBOFUNCIONARIO(db::Connection& main, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRMRECIBOFUNCIONARIO"));
    setWindowTitle(QStringLiteral("Recibo de Pagamento"));
    auto* l = new QVBoxLayout(this);
    const QList<ui::GridColumn> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
        { QStringLiteral("Nome de Funcionário"), QStringLiteral("NOME") } };
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGCONSULTAFUNCIONARIO"), columns, model_);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        QApplication::beep();
        pickEmployee(i.row());
    });
    l->addWidget(grid_, 1);

    auto* group = new QGroupBox(QStringLiteral(" Funcionário "), this);
    auto* g = new QHBoxLayout(group);
    // Makes one digits-only box and routes its keys to eventFilter. The width follows the length,
    // so 10 characters give 124 pixels and 2 give 36. Length 10 marks the employee number, the one
    // box that also admits spaces, which is why its text is trimmed before use.
    const auto box = [this, group, g](const char* name, const char* caption, int length) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        e->setFixedWidth(length * 11 + 14);
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(length == 10 ? QStringLiteral("[0-9 ]*") : QStringLiteral("[0-9]*")), e));
        e->installEventFilter(this);
        if (*caption)
            g->addWidget(new QLabel(QString::fromUtf8(caption), group));
        g->addWidget(e);
        return e;
    };
    number_ = box("EDTCODIGO", "Matrícula", 10);
    name_ = new QLabel(group);
    name_->setObjectName(QStringLiteral("LBLDESCRICAO"));
    name_->setMinimumWidth(240);
    g->addWidget(name_, 1);
    month_ = box("EDTMES", "Mês", 2);
    year_ = box("EDTANO", "Ano", 4);
    todos_ = new QCheckBox(QStringLiteral("Todos"), group);
    todos_->setObjectName(QStringLiteral("CBTODOS"));
    connect(todos_, &QCheckBox::toggled, this, &TFRMRECIBOFUNCIONARIO::todosToggled);
    g->addWidget(todos_);
    l->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    struct Button {
        const char* name;
        const char* text;
        QStyle::StandardPixmap glyph;
    };
    // The object names matter beyond styling: the connections below, enter and VIDEO_IMPRESSORA
    // find these buttons by name with findChild, and a renamed button would give them a null
    // pointer.
    for (const Button& b : { Button { "BBNVIDEO", "Vídeo", QStyle::SP_FileDialogContentsView },
             Button { "BBNIMPRIME", "Impressora", QStyle::SP_DialogSaveButton },
             Button { "BBNRETORNA", "Retorna", QStyle::SP_ArrowBack } }) {
        QToolButton* t = ui::glyphButton(this, QString::fromLatin1(b.name), QString::fromUtf8(b.text), b.glyph);
        t->setText(QString::fromUtf8(b.text));
        t->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(t);
    }
    connect(findChild<QToolButton*>(QStringLiteral("BBNVIDEO")), &QToolButton::clicked, this,
        [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(findChild<QToolButton*>(QStringLiteral("BBNIMPRIME")), &QToolButton::clicked, this,
        [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(findChild<QToolButton*>(QStringLiteral("BBNRETORNA")), &QToolButton::clicked, this, [this] {
        if (onReturn)
            onReturn();
        accept();
    });
    l->addLayout(buttons);

    // If the pay day can't be read, the error is logged and the window still opens, with month and
    // year left for the user to type.
    try {
        const QDate today = payDay(main);
        month_->setText(today.toString(QStringLiteral("MM")));
        year_->setText(today.toString(QStringLiteral("yyyy")));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Its own connection: only what other windows have saved is read.
    ui::openTables({ { QStringLiteral("Funcionarios"), [&] {
                          // If opening throws, db_ stays null, and VIDEO_IMPRESSORA then returns
                          // without doing anything.
                          db_ = db::Connection::open(main.dataLink(), QStringLiteral("recibo"));
                          db::Query q(*db_, QStringLiteral("SELECT MATRICULA, NOME FROM Funcionarios ORDER BY MATRICULA"));
                          q.exec();
                          while (q.next()) {
                              const QVariantHash row { { QStringLiteral("MATRICULA"), q.text(QStringLiteral("MATRICULA")) },
                                  { QStringLiteral("NOME"), q.text(QStringLiteral("NOME")) } };
                              // The row goes to rows_ and to the model in the same pass.
                              // pickEmployee takes a grid row as an index into rows_, so the two
                              // must keep the same order and length.
                              rows_ << row;
                              model_->appendRow(ui::gridRow(columns, [&row](const QString& c) { return row.value(c); }));
                          }
                          ui::fitColumns(grid_, columns);
                      } } });
    resize(720, 480);
    number_->setFocus();
}

TFRMRECIBOFUNCIONARIO::~TFRMRECIBOFUNCIONARIO() = default;

// A row outside the list is ignored, so callers may pass 0 even when there are no employees; the
// number and name then stay as they were.
void TFRMRECIBOFUNCIONARIO::pickEmployee(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    number_->setText(rows_.at(row).value(QStringLiteral("MATRICULA")).toString());
    name_->setText(rows_.at(row).value(QStringLiteral("NOME")).toString());
}

void TFRMRECIBOFUNCIONARIO::refuse(QLineEdit* field, const QString& detail)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    field->clear();
    field->setFocus();
}

// Handles Enter by the object name of the box. A box that passes hands the focus on: number to
// month, month to year, year to the preview button. An empty number stands for the first employee
// of the list.
void TFRMRECIBOFUNCIONARIO::enter(const QString& field)
{
    if (field == QLatin1String("EDTCODIGO")) {
        if (number_->text().trimmed().isEmpty()) {
            pickEmployee(0);
            month_->setFocus();
            return;
        }
        // The lookup below compares whole strings, so the typed number must first be brought to
        // the form used in the table.
        number_->setText(paddedNumber(number_->text().trimmed()));
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_.at(i).value(QStringLiteral("MATRICULA")).toString() == number_->text()) {
                pickEmployee(i);
                month_->setFocus();
                return;
            }
        MENSAGEM(kInfo, MENSAGENS(15), kEmployee);
        number_->clear();
        number_->setFocus();
    } else if (field == QLatin1String("EDTMES")) {
        if (month_->text().isEmpty())
            return refuse(month_, QStringLiteral("Mês"));
        month_->setText(ui::padLeft(month_->text(), 2));
        if (month_->text().toInt() < 1 || month_->text().toInt() > 12)
            return refuse(month_, QStringLiteral("Entre 1 a 12 meses"));
        year_->setFocus();
    } else if (field == QLatin1String("EDTANO")) {
        if (year_->text().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Ano"));
            return;
        }
        year_->setText(ui::padLeft(year_->text(), 4));
        findChild<QToolButton*>(QStringLiteral("BBNVIDEO"))->setFocus();
    }
}

bool TFRMRECIBOFUNCIONARIO::TESTA_CAMPOS()
{
    if (!number_->text().trimmed().isEmpty()) {
        number_->setText(paddedNumber(number_->text().trimmed()));
        int found = -1;
        for (int i = 0; i < rows_.size() && found < 0; ++i)
            if (rows_.at(i).value(QStringLiteral("MATRICULA")).toString() == number_->text())
                found = i;
        if (found < 0) {
            MENSAGEM(kInfo, MENSAGENS(15), kEmployee);
            number_->clear();
            // A disabled widget can't take the focus, so the box is enabled before setFocus.
            number_->setEnabled(true);
            number_->setFocus();
            return false;
        }
        pickEmployee(found);
    } else if (!todos_->isChecked()) {
        pickEmployee(0);
    }
    month_->setText(ui::padLeft(month_->text(), 2));
    // An empty month box ends up here as well: its text converts to 0, which is below 1.
    if (month_->text().toInt() < 1 || month_->text().toInt() > 12) {
        refuse(month_, QStringLiteral("Entre 1 a 12 meses"));
        return false;
    }
    if (year_->text().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Ano"));
        return false;
    }
    year_->setText(ui::padLeft(year_->text(), 4));
    return true;
}

// Runs the report for the current choice. The callback returns no document when the month has
// nothing to pay or the read throws, and both cases share the one text given to runReport. After a
// report was laid out the form is cleared for the next employee; after other outcomes the typed
// values stay so they can be corrected.
void TFRMRECIBOFUNCIONARIO::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!db_ || !TESTA_CAMPOS())
        return;
    const QList<QWidget*> buttons { findChild<QToolButton*>(QStringLiteral("BBNVIDEO")),
        findChild<QToolButton*>(QStringLiteral("BBNIMPRIME")) };
    const reportwindow::RunOutcome outcome = reportwindow::runReport(this, kind,
        { buttons, QStringLiteral("Falta finalizar pagamento do Funcionário") }, [&]() -> std::optional<report::Document> {
            try {
                // An empty month leaves this branch without returning and reaches the nullopt at
                // the end, just as a missing receipt does.
                if (todos_->isChecked()) {
                    const QList<EmployeePay> month = readMonthPay(*db_, year_->text(), month_->text());
                    if (!month.isEmpty())
                        return payListDocument(month, year_->text(), month_->text());
                } else if (const auto e = readEmployeePay(*db_, number_->text(), year_->text(), month_->text())) {
                    return receiptDocument(*e);
                }
            } catch (const db::DbError& e) {
                // Told as a month not finished.
                exceptionlog::append(e.message());
            }
            return std::nullopt;
        });
    number_->setEnabled(true);
    // Failed here is the output's: the receipt was laid out.
    if (outcome != reportwindow::RunOutcome::Shown && outcome != reportwindow::RunOutcome::Failed)
        return;
    todos_->setChecked(false);
    name_->clear();
    number_->setEnabled(true);
    number_->clear();
    number_->setFocus();
}

void TFRMRECIBOFUNCIONARIO::todosToggled(bool on)
{
    if (on) {
        number_->clear();
        name_->clear();
    }
    number_->setEnabled(!on);
    if (!on)
        number_->setFocus();
}

// Enter in a line edit is consumed here, so it reaches neither the box nor the dialog's own key
// handling. Other keys, and Enter on other widgets, go on to QDialog.
bool TFRMRECIBOFUNCIONARIO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            enter(e->objectName());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::staff
