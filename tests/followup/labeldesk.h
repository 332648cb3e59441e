#pragma once
// The desk the label windows run on: the text printer's port in a file, the
// main window, and the hub the label windows read their filters from.
#include "core/globals.h"
#include "followup/labelwindows.h"
#include "frame/mainwindow.h"
#include "support/widgets.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

template <class Fixture> class LabelDesk : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        saved_ = globals();
        ASSERT_TRUE(dir_.isValid());
        port_ = dir_.filePath(QStringLiteral("lpt.out"));
        usePort();
    }
    void TearDown() override
    {
        hub_.reset();
        context_.reset();
        main_.reset();
        globals() = saved_;
        Fixture::TearDown();
    }
    void usePort()
    {
        globals().PORTA_IMPRESSORA = port_;
        globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
    }
    void setPrinter(const QString& model)
    {
        db::Query q(this->db(), QStringLiteral("UPDATE Sacvar SET IMPRESSORA_ETIQ = :P"));
        q.bind(QStringLiteral(":P"), model).exec();
    }
    // What the text printer received.
    QByteArray output() const
    {
        QFile f(port_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A new hub, shown and active, on the one main window.
    followup::TFRMALUNOETIQUETAS& hub()
    {
        if (!main_) {
            main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
            EXPECT_TRUE(main_->FormShow(&this->db()));
            context_ = std::make_unique<ui::WindowContext>(ui::WindowContext { *main_, this->db() });
        }
        hub_ = std::make_unique<followup::TFRMALUNOETIQUETAS>(*context_);
        // The login read the printer's port of its own.
        usePort();
        activate(*hub_);
        return *hub_;
    }

    LoginGlobals saved_;
    QTemporaryDir dir_;
    QString port_;
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
    std::unique_ptr<ui::WindowContext> context_;
    std::unique_ptr<followup::TFRMALUNOETIQUETAS> hub_;
};

} // namespace qv::test
