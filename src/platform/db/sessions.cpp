#include "platform/db/connection_p.h"

// What the layer keeps of each open connection besides the class's own
// (connection_p.h's Session), and the state of its session it answers for.

namespace qv::db {

std::mutex& sessionsMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const Connection*, Session>& sessions()
{
    static std::unordered_map<const Connection*, Session> s;
    return s;
}

bool lostTransaction(const Connection& c)
{
    return withSession(c, [](Session& s) { return s.lost; });
}

void setLostTransaction(const Connection& c, bool lost)
{
    withSession(c, [lost](Session& s) { s.lost = lost; });
}

QString lostTransactionText()
{
    return QStringLiteral("a conexão com o banco de dados foi refeita durante a transação; nada foi gravado");
}

} // namespace qv::db
