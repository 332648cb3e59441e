#pragma once
#include "platform/db/connection.h"
#include "platform/media/fingerprint.h"

#include <QVariant>
#include <functional>
#include <optional>

namespace qv::members {

// The number an employee's template is enrolled under: "91" and characters 4
// to 10 of the code padded to 10 (12 -> 910000012).
QString employeeFingerprintCode(const QString& code);

// The enrolment control's finger bits and the positions stored in
// Posicao_Dedo (1 right thumb .. 5 right little, 6 left thumb .. 10 left little).
int fingerMask(int position); // 0 for no position
int fingerPosition(int mask); // 0 for no single finger

// The enrolment template as Digital_Persona keeps it: 2513 characters, each
// a byte of the template plus 48, the bytes after the template zero. None
// when the template does not fit.
inline constexpr int kPersonaTemplateSize = 2513;
std::optional<QString> personaTemplateText(const QByteArray& serialised);

// Puts every stored template of members and employees into the reader's
// index, under the number it is enrolled under. Throws db::DbError.
void loadFingerprintIndex(db::Connection& c, media::IndexReader& reader);

// The row the enrolment control writes Digital_Persona and Posicao_Dedo of:
// the member's or the employee's being edited.
struct FingerprintRow {
    std::function<QVariant(const QString& column)> value;
    std::function<void(const QString& column, const QVariant& value)> setValue;
};

} // namespace qv::members
