#pragma once
// The batch file of provisional service receipts (RPS) that the academy
// uploads to the city's invoice portal: the period's receipts per member and
// day, their numbering, and the fixed-width records of RPS.TXT.
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/files/filedoor.h"

#include <QDate>
#include <QList>
#include <optional>

namespace qv::finance {

// A CPF's 11 digits once its separators are taken off, when its check digits
// hold; none for anything else (fewer or more digits, all digits equal).
std::optional<QString> TESTACPF(const QString& typed);
// The text padded with blanks to exactly `width`: in front for side 'E',
// behind otherwise; a longer text is left as it is.
QString ALinhaTexto(const QString& text, int width, QChar side = u'D');

struct RpsRow {
    QDate data;
    qint64 number = 0; // N_RPS; 0 when not numbered
    QString matricula;
    QString nome;
    QString cpf = QStringLiteral("00000000000");
    Money valor;
    QString email;
    bool nfc = false;
    bool marked = false; // STATUS 'X': already sent, left out of the file
};

// One row per member and RPS day of the period whose amount is above 1,00
// (pending-debt settlements never count), by day and member; the CPF and
// e-mail only for members who receive the electronic invoice.
QList<RpsRow> rpsCandidates(db::Connection& c, const QDate& first, const QDate& last);
// The rows not marked numbered on from the last transmitted number; the
// marked ones get 0. Returns the count and the total of the numbered.
std::pair<int, Money> numberRps(QList<RpsRow>& rows, qint64 lastSent);
// The number expected where the rows not marked first break the run from
// the last transmitted number; none when they run on.
std::optional<qint64> rpsSequenceGap(const QList<RpsRow>& rows, qint64 lastSent);

// The settings the records carry, as stored.
struct RpsSettings {
    QString CNPJCPF, INSC_MUNICIPAL, TIPO_TRIBUTACAO, CIDADE, ESTADO, REGIME_TRIBUTACAO, OPCAO_SIMPLES, INCENTIVO_CULTURAL,
        CODIGO_FEDERAL, CODIGO_MUNICIPAL, ALIQUOTA, DESCRICAO;
};
RpsSettings readRpsSettings(db::Connection& c);
// The first setting that cannot stand in its field (not a number, too wide,
// an empty one-character option); empty when all can.
QString rpsSettingRefusal(const RpsSettings& s);

// The file's bytes: header "10", a detail "20" per row not marked, trailer
// "90", each ended by CR LF, in Windows-1252.
QByteArray rpsFile(const RpsSettings& s, const QDate& first, const QDate& last, const QList<RpsRow>& rows);
// RPS.TXT in the SA folder, replaced through the file door; what came of it,
// naming the file.
files::Written GERA_TXT(const QByteArray& bytes);

} // namespace qv::finance
