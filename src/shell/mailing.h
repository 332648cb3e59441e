#pragma once
#include "platform/db/forward.h"
#include "platform/files/filedoor.h"
#include "platform/mail/smtp.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::shell {

// The academy's SMTP account from Sacvar2; throws db::DbError when the table
// cannot be read.
mail::Account smtpAccount(db::Connection& db);

// The account's server, or standard message 69 with "Endereço de Porta" when
// its port cannot be read.
std::optional<mail::Server> serverOrTell(const mail::Account& account);
// Sends one message on a connection of its own; false once standard message
// 69 has told why it did not go.
bool sendOrTell(const mail::Account& account, const mail::Message& message);
// The same telling nothing: why it did not go (the detail of standard message
// 69), or none when it went.
std::optional<QString> sendMail(const mail::Account& account, const mail::Message& message);

// A message from the academy's own sender.
mail::Message messageFrom(const mail::Account& account);

// The composer's address check: the empty text passes.
bool ValidaEMail(const QString& address);

// The pieces of a text cut at each ";" that pass ValidaEMail, blanks dropped,
// in order.
QStringList keptAddresses(const QString& text);

// The addresses in groups of ten. As the progress line counts them, the
// groups are the full ones plus one more, which is empty when the addresses
// fill the full groups exactly.
QList<QStringList> addressGroups(const QStringList& addresses);

// The composer's progress line: "Enviando e-mail... 00001/00003".
QString progressText(int group, int groups);

// The content identifier of the inline picture: the moment as days since
// 30/12/1899 with the time as fraction, times 10^8, in 14 hex digits.
QString CreateUniqueID(const QDateTime& at);

// The HTML body: one heading per line of text, then the picture by its
// content identifier.
QString composerHtml(const QStringList& lines, const QString& contentId);

// Whether a file of the list goes as an attachment: pictures do not. The
// type is the text after the path's first ".".
bool attachedAsFile(const QString& path);

// The hand-over file of the query windows in the SA folder.
QString handOverPath();
// Its addresses joined into one text, or none when it cannot be read.
std::optional<QString> readHandOver();
// Writes the addresses, each followed by ";", one a line.
files::Written writeHandOver(const QStringList& addresses);

} // namespace qv::shell
