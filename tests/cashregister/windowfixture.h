#pragma once
#include "cashfixture.h"

#include "frame/mainwindow.h"
#include "platform/ui/functionwindows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace qv::test {

// The cash desk's windows over a main window of the fixture's workstation.
class CashWindowTest : public CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        ASSERT_TRUE(main_->FormShow(&db()));
        // The main window loaded the settings; this desk prints nothing.
        globals().NUMERO_PDR = 1;
        globals().USUARIO_ATUAL = "99";
        globals().CONTROLE_NUMEROVIAS = 0;
        globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        cashregister::applyCashDeskMenus(*main_, cashregister::cashDeskState(db(), 1));
    }
    void TearDown() override
    {
        main_.reset();
        CashDayTest::TearDown();
    }
    template <class W> std::unique_ptr<W> window()
    {
        ui::WindowContext context { *main_, db() };
        auto w = std::make_unique<W>(context);
        w->show();
        return w;
    }
    // Runs the test's hands on the dialog the window shows modally; a dialog
    // the hands left open is cancelled, so no test waits on it.
    static void whenModal(std::function<void(QDialog&)> hands)
    {
        QTimer::singleShot(0, [hands] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            hands(*d);
            if (d->isVisible())
                d->findChild<QPushButton*>(QStringLiteral("BBNCANCELA"))->click();
        });
    }
    QString label(QWidget& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    bool offered(const char* item) { return main_->menuItem(QString::fromLatin1(item))->isEnabled(); }
    bool ticked(const char* item) { return main_->menuItem(QString::fromLatin1(item))->isChecked(); }
    // The cash-desk items the windows of this workstation switch.
    void expectMenus(bool opening, bool operatorClosing, bool cashClosing)
    {
        EXPECT_EQ(offered("MNSUBABERTURADEOPERADOR"), opening);
        EXPECT_EQ(ticked("MNSUBABERTURADEOPERADOR"), !opening);
        EXPECT_EQ(offered("MNSUBFECHAMENTODEOPERADOR"), operatorClosing);
        EXPECT_EQ(ticked("MNSUPRIMENTODECAIXA"), !operatorClosing);
        EXPECT_EQ(ticked("MNRECEBIMENTOS"), !operatorClosing);
        EXPECT_EQ(offered("MNFECHAMENTODECAIXA"), cashClosing);
        EXPECT_EQ(ticked("MNFECHAMENTODECAIXA"), !cashClosing);
    }
    // What a person sees, kept when QV_SCREENS names a folder.
    void shoot(QWidget& w, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QV_SCREENS");
        if (!folder.isEmpty() && engine() == db::Engine::SQLite)
            w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
};

} // namespace qv::test
