/*
 * Queues one marketing e-mail for a member event: suffix() picks the column set, Sacvar2 supplies
 * the switch and the content, and a row goes into MarkintingOnLine.
 */
#include "members/memberemails.h"

#include "core/globals.h"
#include "platform/db/rows.h"

namespace qv::members {
namespace {

// The ending shared by the four columns of a kind: Novo reads MARKETING_NOVO, ASSUNTO_NOVO,
// TEXTO_NOVO and ICORPO_MARKETING_NOVO.
QString suffix(MemberEmail kind)
{
    switch (kind) {
    case MemberEmail::Novo:
        return QStringLiteral("NOVO");
    case MemberEmail::Retorno:
        return QStringLiteral("RETORNO");
    case MemberEmail::Destrancamento:
        return QStringLiteral("DESTRANCAMENTO");
    case MemberEmail::Evasao:
        return QStringLiteral("EVASAO");
    }
    return QString();
}

} // namespace

bool queueMemberEmail(db::Connection& c, MemberEmail kind, const QString& email, const QString& receberEmail)
{
    if (!isSim(receberEmail))
        return false;
    const QString s = suffix(kind);
    db::Query q(c, QStringLiteral("SELECT MARKETING_%1, ASSUNTO_%1, TEXTO_%1, ICORPO_MARKETING_%1 FROM Sacvar2").arg(s));
    // A Sacvar2 without rows counts as switched off, so nothing is queued.
    if (!q.first() || !isSim(q.text(QStringLiteral("MARKETING_") + s)))
        return false;
    db::insertRow(c, QStringLiteral("MarkintingOnLine"),
        { { QStringLiteral("Email"), email }, { QStringLiteral("Assunto"), q.value(QStringLiteral("ASSUNTO_") + s) },
            { QStringLiteral("Texto"), q.value(QStringLiteral("TEXTO_") + s) },
            { QStringLiteral("IMAGEM_CORPO_MARKETING"), q.value(QStringLiteral("ICORPO_MARKETING_") + s) } });
    return true;
}

} // namespace qv::members
