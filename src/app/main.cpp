#include "app/bootstrap.h"
#include "core/messages.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvale"));
    qv::installMessagePresenter(std::make_unique<qv::ui::QtMessagePresenter>());

    qv::app::registerAllSchemas();
    std::unique_ptr<qv::db::Connection> db;
    QString error;
    try {
        db = qv::app::openMainDatabase(&error);
    } catch (const qv::db::DbError& e) {
        error = e.message();
    }
    if (!db) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(6), error);
        return 1;
    }

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Quorvale"));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
