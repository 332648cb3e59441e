#pragma once
// What the folder's database tests share: rows written by column name, a
// settings switch and the desk's login; and for the window tests, the member
// window over the main window.
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "members/memberwindow.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QSize>
#include <memory>

class MemberFixture : public qv::test::DbTest {
protected:
    using Row = QList<QPair<const char*, QVariant>>;

    // User 99 at branch 01 of client 7, classes not booked on the portal.
    static void logInAtBranch()
    {
        qv::LoginGlobals& g = qv::globals();
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.FILIAL_ATUAL = QStringLiteral("01");
        g.NUMERO_CLIENTE = 7;
        g.CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Não");
    }
    // The master user at workstation 1.
    static void logInAsMaster()
    {
        qv::LoginGlobals& g = qv::globals();
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
        g.NUMERO_PDR = 1;
    }

    // The weight room and the monthly fee most members here pay.
    void weightsAndMonthlyFee()
    {
        insert("Atividades", { { "CODIGO", "01" }, { "DESCRICAO", "MUSCULAÇÃO" }, { "VALOR", 80 } });
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 95.5 } });
    }

    void insert(const char* table, const Row& values)
    {
        qv::db::Values v;
        for (const auto& [c, value] : values)
            v.append({ QString::fromLatin1(c), value });
        qv::db::insertRow(db(), QString::fromLatin1(table), v);
    }
    void setting(const char* table, const char* column, const QVariant& value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(QLatin1String(table), QLatin1String(column)), { { ":V", value } });
    }
    QVariant scalar(const QString& sql) { return db().scalar(sql); }
    int count(const char* table, const QString& where = QString())
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                          .arg(QLatin1String(table), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }
    // The places taken in a class.
    int ativos(const char* code)
    {
        return scalar(QStringLiteral("SELECT ATIVOS FROM Turma WHERE CODIGO = '%1'").arg(QLatin1String(code))).toInt();
    }
    // Every row of the tables named, one text each.
    template <typename Tables> QStringList rowsOf(const Tables& tables)
    {
        QStringList names;
        for (const char* table : tables)
            names << QString::fromLatin1(table);
        return qv::test::tableRows(db(), names);
    }
};

// The member window over the main window, as the desk opens it.
class MemberWindowFixture : public MemberFixture {
protected:
    // The main window shown over the test database; false where it refused to open.
    bool showMain()
    {
        main_ = std::make_unique<qv::frame::TFRMSAPRINCIPAL>();
        main_->show();
        return main_->FormShow(&db());
    }
    // The member window over the main window, at the size given where there
    // is one, on the desk's connection or another.
    qv::members::TFRMALUNOS& showMemberWindow(QSize size = QSize(), qv::db::Connection* c = nullptr)
    {
        context_ = std::make_unique<qv::ui::WindowContext>(qv::ui::WindowContext { *main_, c ? *c : db() });
        window_ = std::make_unique<qv::members::TFRMALUNOS>(*context_);
        if (size.isValid())
            window_->resize(size);
        window_->show();
        qv::test::settle();
        return *window_;
    }
    // The windows closed, and the receipts window the member window may have registered.
    void closeWindows()
    {
        window_.reset();
        main_.reset();
        qv::ui::FunctionWindows::global().remove(QStringLiteral("TFRMRECEBIMENTOS"));
    }

    std::unique_ptr<qv::frame::TFRMSAPRINCIPAL> main_;
    std::unique_ptr<qv::ui::WindowContext> context_;
    std::unique_ptr<qv::members::TFRMALUNOS> window_;
};
