/*
 * Builds the release notes as one plain text and shows them in a read-only dialog. The constructor
 * calls releaseNotes() without arguments, which hands the built-in list to the overload that sorts
 * and formats it. A new release can therefore be added to that list at any position.
 */
#include "frame/news.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <algorithm>

namespace qv::frame {

QString TFRMNOVIDADES::releaseNotes()
{
    return releaseNotes({
        { QStringLiteral("0.1.0"), QStringLiteral("12 de dezembro de 2026."),
            { QStringLiteral("Banco de dados embutido (SQLite) ou servidor PostgreSQL compartilhado"),
                QStringLiteral("Janela principal com menus Principal e Retaguarda, barra de atalhos e barra de status"),
                QStringLiteral("Reconexão automática ao banco de dados") } },
    });
}

QString TFRMNOVIDADES::releaseNotes(QList<Release> releases)
{
    // Versions are compared as numbers, part by part: 0.10.0 comes before 0.9.0, where comparing
    // them as text would put it after. Equal versions keep their listed order, and the caller's
    // list is untouched because releases is passed by value.
    std::stable_sort(releases.begin(), releases.end(), [](const Release& a, const Release& b) {
        return QVersionNumber::fromString(a.version) > QVersionNumber::fromString(b.version);
    });
    QString text;
    for (const Release& r : std::as_const(releases)) {
        text += QStringLiteral("Versão ") + r.version + u'\n';
        text += r.date + u'\n';
        text += u'\n';
        for (const QString& f : r.functions)
            text += QStringLiteral("- ") + f + u'\n';
        text += u'\n';
    }
    return text;
}

TFRMNOVIDADES::TFRMNOVIDADES(QWidget* parent)
    : QDialog(
        parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFRMNOVIDADES"));
    setWindowTitle(QStringLiteral("Novidades"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(releaseNotes());
    layout->addWidget(memo);
}

} // namespace qv::frame
