#pragma once
// What the settings tests share: the settings window on a fresh database, a
// page opened on its rows, and a user's hands on the page's controls.
#include "core/globals.h"
#include "settings/pages.h"
#include "settings/settingshub.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace qv::test {

class SettingsTest : public DbTest {
protected:
    static constexpr settingsdata::ParameterTable S = settingsdata::ParameterTable::Sacvar;
    static constexpr settingsdata::ParameterTable S2 = settingsdata::ParameterTable::Sacvar2;

    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = "99";
        globals().FILIAL_ATUAL = QStringLiteral("01");
    }
    void TearDown() override
    {
        hub_.reset();
        DbTest::TearDown();
    }

    settings::TFRMREPARAMETRIZACAODOSISTEMA& hub(ui::FrameServices* main = nullptr)
    {
        if (!hub_)
            hub_ = std::make_unique<settings::TFRMREPARAMETRIZACAODOSISTEMA>(db(), main);
        return *hub_;
    }
    // A page shown on the hub's rows, as its button shows it but not modally.
    std::unique_ptr<settings::SettingsPage> open(settings::PageConfig (*config)())
    {
        EXPECT_TRUE(hub().ABRE_TABELAS());
        auto page = std::make_unique<settings::SettingsPage>(hub(), config());
        page->show();
        return page;
    }
    // The page a button opens, handed to work while it is shown modally; it
    // is closed with Retorna if work leaves it open.
    void run(const char* button, const std::function<void(settings::SettingsPage&)>& work)
    {
        runDialog(button, [&](QDialog& d) {
            auto* page = dynamic_cast<settings::SettingsPage*>(&d);
            ASSERT_NE(page, nullptr) << button;
            work(*page);
        });
    }
    // The same for a page of another pattern.
    void runDialog(const char* button, const std::function<void(QDialog&)>& work)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!page) {
                ADD_FAILURE() << "no page shown for " << button;
                return;
            }
            ran = true;
            work(*page);
            if (page->isVisible())
                page->reject();
            if (page->isVisible())
                page->done(QDialog::Rejected);
        });
        hub().openPage(QString::fromLatin1(button));
        EXPECT_TRUE(ran) << button;
    }
    // What a modal window opened by action shows, handed to work.
    static void onModal(const std::function<void()>& action, const std::function<void(QDialog&)>& work)
    {
        test::onModal(action, work);
    }

    settingsdata::Setting stored(settingsdata::ParameterTable t, const char* column)
    {
        return settingsdata::setting(db(), t, QString::fromLatin1(column));
    }

    static void pick(settings::SettingsPage& p, const char* list, const QString& item)
    {
        QComboBox* c = p.list(QString::fromLatin1(list));
        ASSERT_NE(c, nullptr) << list;
        const int i = c->findText(item);
        ASSERT_GE(i, 0) << list << " has no " << item.toStdString();
        c->setCurrentIndex(i);
    }
    // Keys typed into an edit as a user types them (ASCII), over what it held.
    static void typeOver(settings::SettingsPage& p, const char* edit, const QString& text)
    {
        QLineEdit* e = p.edit(QString::fromLatin1(edit));
        ASSERT_NE(e, nullptr) << edit;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    static void enter(settings::SettingsPage& p, const char* name)
    {
        QWidget* w = p.control(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        QTest::keyClick(w, Qt::Key_Return);
    }
    static void leave(settings::SettingsPage& p, const char* name)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(p.control(QString::fromLatin1(name)), &out);
    }
    static QString focused(settings::SettingsPage& p) { return p.focusWidget() ? p.focusWidget()->objectName() : QString(); }
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }

    GlobalsOverride state_;
    std::unique_ptr<settings::TFRMREPARAMETRIZACAODOSISTEMA> hub_;
};

} // namespace qv::test
