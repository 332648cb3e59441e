#include "platform/ui/widgets.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace grid_test {

using namespace qv::ui;

namespace {

// Each title cell in its column's colour; the data cells keep the grid's.
TEST(Grid, TitlesInTheirColumnsColour)
{
    QWidget window;
    QList<GridColumn> columns { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    columns[1].titleColor = QColor(0x00, 0x80, 0x00);
    QStandardItemModel* model = nullptr;
    QTableView* grid = readOnlyGrid(&window, QStringLiteral("DBGTESTE"), columns, model);
    model->appendRow(gridRow(columns, [](const QString& c) {
        return QVariant(c == QLatin1String("CODIGO") ? QStringLiteral("01") : QStringLiteral("MUSCULAÇÃO"));
    }));
    grid->resize(400, 200);
    window.resize(400, 200);
    window.show();

    const QImage shot = grid->grab().toImage();
    QHeaderView* header = grid->horizontalHeader();
    const int titleY = header->height() / 2 + grid->frameWidth();
    auto titleAt = [&](int column) {
        const int x = grid->frameWidth() + grid->verticalHeader()->width() + header->sectionPosition(column) + 2;
        return shot.pixelColor(x, titleY);
    };
    EXPECT_EQ(titleAt(0), kGridTitleColor);
    EXPECT_EQ(titleAt(1), QColor(0x00, 0x80, 0x00));
    const QRect cell = grid->visualRect(model->index(0, 1));
    const QPoint inCell = grid->viewport()->mapTo(grid, cell.topRight() + QPoint(-2, 2));
    EXPECT_EQ(shot.pixelColor(inCell), grid->palette().color(QPalette::Base));
    EXPECT_TRUE(header->font().bold());
}

// A short number stands against the right edge of the box.
TEST(Grid, RightAlignedEdit)
{
    QWidget window;
    QLineEdit* edit = rightAlignedEdit(&window, QStringLiteral("EDTVALOR"));
    EXPECT_EQ(edit->objectName(), QStringLiteral("EDTVALOR"));
    edit->setText(QStringLiteral("7"));
    edit->resize(200, 24);
    window.show();
    const QImage shot = edit->grab().toImage();
    const QColor base = edit->palette().color(QPalette::Base);
    int leftmostInk = shot.width();
    for (int x = 3; x < shot.width() - 3; ++x)
        for (int y = 4; y < shot.height() - 4; ++y)
            if (qGray(shot.pixel(x, y)) < qGray(base.rgb()) - 80)
                leftmostInk = std::min(leftmostInk, x);
    EXPECT_GT(leftmostInk, shot.width() * 3 / 4);
    EXPECT_LT(leftmostInk, shot.width());
}

// The rows' headers, counting each time a row number is measured.
class MeasuredRows : public QIdentityProxyModel {
public:
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::SizeHintRole)
            ++measured;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    mutable int measured = 0;
};

// Row numbers are measured again when the rows or their headers change, not
// each time the grid is hidden and shown, and always show in full.
TEST(Grid, RowNumbersShowInFullAsTheRowsChange)
{
    QWidget window;
    const QList<GridColumn> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") } };
    QStandardItemModel* model = nullptr;
    QTableView* grid = readOnlyGrid(&window, QStringLiteral("DBGTESTE"), columns, model);
    MeasuredRows rows;
    rows.setSourceModel(model);
    grid->setModel(&rows);
    QHeaderView* header = grid->verticalHeader();
    window.resize(300, 200);
    grid->resize(300, 200);
    window.show();
    const auto hideAndShow = [&] {
        grid->hide();
        QApplication::processEvents();
        grid->show();
        QApplication::processEvents();
    };
    const auto fits = [&](const QString& label) { return header->width() >= header->fontMetrics().horizontalAdvance(label) + 4; };

    for (const int count : { 9, 50, 120 }) {
        while (model->rowCount() < count)
            model->appendRow(gridRow(columns, [](const QString&) { return QVariant(QStringLiteral("0000000001")); }));
        hideAndShow();
        EXPECT_TRUE(fits(QString::number(count))) << count;
        rows.measured = 0;
        for (int i = 0; i < 3; ++i)
            hideAndShow();
        EXPECT_EQ(rows.measured, 0) << count;
        EXPECT_TRUE(fits(QString::number(count))) << count;
    }
    model->setVerticalHeaderItem(0, new QStandardItem(QStringLiteral("UM RÓTULO LONGO")));
    hideAndShow();
    EXPECT_TRUE(fits(QStringLiteral("UM RÓTULO LONGO")));
}

// A long list's columns come out as wide as the view's own measure over
// every row makes them, hidden or shown, though only the rows whose texts
// look widest are laid out: a wide text among narrow ones (few letters of W
// against many of i), money and dates, a text down the list.
TEST(Grid, ALongListsColumnsAreAsWideAsEveryRowMeasured)
{
    const QList<GridColumn> columns { { QStringLiteral("Nome"), QStringLiteral("NOME"), QString(), {}, 40 },
        { QStringLiteral("Pendência"), QStringLiteral("PENDENCIA"), QStringLiteral("#,##0.00") },
        { QStringLiteral("Data"), QStringLiteral("DATA"), QString(), Qt::AlignHCenter, 20 } };
    const auto fill = [&](QStandardItemModel* model) {
        for (int row = 0; row < 600; ++row) {
            const QString name = row == 577 ? QStringLiteral("WWWWWWWWWWWW WW")
                : row % 7 == 0              ? QStringLiteral("iiiiiiiiiiiiiiiiiiii iiii")
                                            : QStringLiteral("ALUNO %1").arg(row);
            model->appendRow(gridRow(columns, [&](const QString& c) {
                if (c == QLatin1String("NOME"))
                    return QVariant(name);
                if (c == QLatin1String("PENDENCIA"))
                    return QVariant(double(row * 37 % 100000) / 7);
                return QVariant(QDate(2020, 1, 1).addDays(row));
            }));
        }
    };
    for (const bool shown : { false, true }) {
        QWidget window;
        QStandardItemModel *fitted = nullptr, *measured = nullptr;
        QTableView* grid = readOnlyGrid(&window, QStringLiteral("DBGTESTE"), columns, fitted);
        QTableView* every = readOnlyGrid(&window, QStringLiteral("DBGTODOS"), columns, measured);
        fill(fitted);
        fill(measured);
        if (shown) {
            window.resize(900, 300);
            window.show();
            QApplication::processEvents();
        }
        fitColumns(grid, columns);
        for (int i = 0; i < columns.size(); ++i) {
            // As the view measures every row of a hidden list.
            every->hide();
            every->resizeColumnToContents(i);
            EXPECT_EQ(grid->columnWidth(i), std::max(every->columnWidth(i), columns[i].width))
                << "column " << i << (shown ? " shown" : " hidden");
        }
    }
}

} // namespace

} // namespace grid_test
