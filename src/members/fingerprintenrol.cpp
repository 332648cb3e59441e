/*
 * Converts finger positions, employee codes and template bytes into their enrolment forms and
 * fills a reader's index from the database.
 */
#include "members/fingerprintenrol.h"

namespace qv::members {
namespace {

// Entry position - 1 belongs to a position. fingerPosition() searches the same table, so both
// directions agree.
const int kMasks[] = { 32, 64, 128, 256, 512, 16, 8, 4, 2, 1 };

} // namespace

QString employeeFingerprintCode(const QString& code)
{
    return QStringLiteral("91") + code.trimmed().rightJustified(10, u'0').mid(3, 7);
}

int fingerMask(int position)
{
    return position >= 1 && position <= 10 ? kMasks[position - 1] : 0;
}

int fingerPosition(int mask)
{
    for (int i = 0; i < 10; ++i)
        if (kMasks[i] == mask)
            return i + 1;
    return 0;
}

std::optional<QString> personaTemplateText(const QByteArray& serialised)
{
    if (serialised.size() > kPersonaTemplateSize)
        return std::nullopt;
    // A fresh buffer for every template: no byte of an earlier, longer one
    // is carried into this one.
    QString text(kPersonaTemplateSize, QChar(48));
    // The cast keeps bytes above 127 positive: 200 becomes character 248.
    for (int i = 0; i < serialised.size(); ++i)
        text[i] = QChar(static_cast<unsigned char>(serialised.at(i)) + 48);
    return text;
}

void loadFingerprintIndex(db::Connection& c, media::IndexReader& reader)
{
    const struct {
        const char* table;
        bool employees;
    } sources[] = { { "ALUNOSATIVOS", false }, { "FUNCIONARIOS", true } };
    for (const auto& s : sources) {
        db::Query q(c, QStringLiteral("SELECT MATRICULA, DIGITAL FROM %1 WHERE DIGITAL IS NOT NULL").arg(QLatin1String(s.table)));
        q.exec();
        while (q.next()) {
            const QString number = q.text(QStringLiteral("MATRICULA"));
            // Members and employees share one index, so the id is built with the same prefix and
            // the same seven characters as in employeeFingerprintCode().
            const QString id = s.employees ? QStringLiteral("91") + number.mid(3, 7) : number;
            reader.addTemplate(q.text(QStringLiteral("DIGITAL")), id.toLongLong());
        }
    }
}

} // namespace qv::members
