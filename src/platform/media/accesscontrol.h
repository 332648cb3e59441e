#pragma once
#include <QString>

namespace qv::media {

// The access-control program at the turnstile listens on a local socket of
// this name; the member, employee and visitor windows tell it of a
// fingerprint capture (0) and of a visitor let through (1).
inline const QString kAccessControlServer = QStringLiteral("TFRMSITUACAODOALUNO");

// Sends the message and waits until the program has read it. Nothing
// happens when no program listens. Returns whether it was delivered.
bool notifyAccessControl(int message);
// Tests listen under a name of their own.
void setAccessControlServer(const QString& name); // empty: the program's name again

} // namespace qv::media
