#pragma once
// What the register tests share: a fresh database on the branch "01", and a
// user's hands on a window through the object names of its controls.
#include "catalogue/registers.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/ui/keyboard.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace qv::test {

class RegisterTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        // As the program's start-up installs them.
        ui::installDeskKeys();
    }
    std::unique_ptr<ui::RegisterWindow> open(ui::RegisterConfig config)
    {
        auto w = std::make_unique<ui::RegisterWindow>(db(), std::move(config));
        w->show();
        return w;
    }
    static void click(QWidget& w, const char* button) { qv::test::click(w, button); }
    static QLineEdit* lineEdit(QWidget& w, const char* name)
    {
        auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // Keys typed into an edit (ASCII only), then Enter.
    static void type(QWidget& w, const char* edit, const QString& text) { qv::test::type(w, edit, text); }
    // A text put into an edit as it stands (accents included), without Enter.
    static void put(QWidget& w, const char* edit, const QString& text) { lineEdit(w, edit)->setText(text); }
    static void choose(QWidget& w, const char* list, const QString& item)
    {
        auto* c = w.findChild<QComboBox*>(QString::fromLatin1(list));
        ASSERT_NE(c, nullptr) << list;
        c->setCurrentIndex(c->findText(item));
    }
    QVariant value(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    void insert(const QString& table, const db::Values& values) { db::insertRow(db(), table, values); }
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }

    GlobalsOverride state_;
};

} // namespace qv::test
