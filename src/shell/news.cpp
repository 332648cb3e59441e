/*
 * Keeps the release notes as a constant table and shows them in a read-only dialog. releaseNotes()
 * flattens the table into plain text in table order, so a new release belongs at the top, and the
 * constructor puts that text into the memo.
 */
#include "shell/news.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv::shell {
namespace {

struct Release {
    const char* version;
    const char* date; // written out in Portuguese
    // Ends at the first null pointer, so at most seven texts fit; with all eight places filled the
    // loop in releaseNotes() would run past the array.
    const char* functions[8];
};

// Newest first.
const Release kReleases[] = {
    {"0.1.0", "12 de dezembro de 2026.",
     {"Banco de dados embutido (SQLite) ou servidor PostgreSQL compartilhado",
      "Janela principal com menus Principal e Retaguarda, barra de atalhos e barra de status",
      "Reconexão automática ao banco de dados", nullptr}},
};

} // namespace

QString TFRMNOVIDADES::releaseNotes()
{
    QString text;
    for (const Release& r : kReleases) {
        text += QStringLiteral("Versão ") + QString::fromLatin1(r.version) + u'\n';
        text += QString::fromUtf8(r.date) + u'\n';
        text += u'\n';
        for (const char* const* f = r.functions; *f; ++f)
            text += QStringLiteral("- ") + QString::fromUtf8(*f) + u'\n';
        // A blank line closes each release, the last one included.
        text += u'\n';
    }
    return text;
}

TFRMNOVIDADES::TFRMNOVIDADES(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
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

} // namespace qv::shell
