#include "shell/maindatabase.h"

#include "platform/db/datalink.h"
#include "platform/db/schema.h"
#include "shell/application.h"

namespace qv::shell {

upgrade::Result prepareSchema(db::Connection& c, const std::function<void()>& upgrading)
{
    db::SchemaLock lock(c);
    upgrade::Result result;
    if (c.dialect().tableExists(c, QStringLiteral("Sacvar2")) && !upgrade::isCurrent(c)) {
        if (upgrading)
            upgrading();
        result = upgrade::run(c);
    }
    QStringList indexesLeftOut;
    db::ensureSchema(c, db::SchemaRegistry::global(), &indexesLeftOut);
    for (const QString& index : indexesLeftOut)
        exceptionlog::append(QStringLiteral("índice não criado: ") + index);
    return result;
}

std::unique_ptr<db::Connection> openMainDatabase(QString* error, const std::function<void()>& upgrading)
{
    QString why;
    std::unique_ptr<db::Connection> c;
    if (const auto link = db::mainDataLink(&why)) {
        try {
            c = db::Connection::open(*link, QStringLiteral("main"), db::createIfMissingFor(*link));
            // A damaged file only gets worse with every write: nothing is written to it.
            if (const QString problems = c->quickCheck(); !problems.isEmpty()) {
                why = QStringLiteral("banco de dados danificado: ") + link->describe() + QStringLiteral(": ") + problems;
                c.reset();
            } else {
                prepareSchema(*c, upgrading);
            }
        } catch (const db::DbError& e) {
            why = e.message();
            c.reset();
        }
    }
    if (!c) {
        exceptionlog::append(why);
        if (error)
            *error = why;
    }
    return c;
}

} // namespace qv::shell
