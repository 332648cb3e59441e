/*
 * Checks typed values for register windows and, on a bad one, shows a message and repairs the
 * field or moves the focus. refuseAbove acts on every text change, while zeroWhenEmpty returns a
 * hook that reports whether the field was filled. timeWindowConfirmed checks the start before the
 * end through confirmedTime, which also rewrites an accepted time as hh:mm.
 */
#include "platform/ui/registerrules.h"

#include "core/messages.h"

#include <QLineEdit>

namespace qv::ui {

void refuseAbove(QLineEdit* edit, long long largest, const QString& detail, const QString& resetTo)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, largest, detail, resetTo](const QString& t) {
        if (!t.trimmed().isEmpty() && t.trimmed().toLongLong() > largest) {
            MENSAGEM(kInfo, MENSAGENS(12), detail);
            // setText fires textChanged again, so resetTo must be empty or at most largest; a
            // larger number would make the handler call itself without end.
            edit->setText(resetTo);
            edit->setFocus();
        }
    });
}

std::function<bool(RegisterWindow&, QLineEdit&)> zeroWhenEmpty(const QString& detail)
{
    return [detail](RegisterWindow&, QLineEdit& e) {
        if (e.text().trimmed().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), detail);
            e.setText(QStringLiteral("0"));
            return false;
        }
        return true;
    };
}

namespace {

std::optional<QTime> confirmedTime(RegisterWindow& w, const QString& column)
{
    const std::optional<QTime> t = RegisterWindow::timeOf(w.fieldText(column));
    // Emptiness is tested apart, so a blank field is refused whatever timeOf returns for it.
    if (!t || w.fieldText(column).trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(17));
        w.setFieldText(column, QString());
        w.focusField(column);
        return std::nullopt;
    }
    w.setFieldText(column, t->toString(QStringLiteral("hh:mm")));
    return t;
}

} // namespace

bool timeWindowConfirmed(RegisterWindow& w, const QString& startColumn, const QString& endColumn)
{
    const std::optional<QTime> start = confirmedTime(w, startColumn);
    if (!start)
        return false;
    const std::optional<QTime> end = confirmedTime(w, endColumn);
    if (!end)
        return false;
    // Within one day: equal times and windows across midnight are refused.
    if (*start >= *end) {
        MENSAGEM(kInfo, MENSAGENS(17));
        w.focusField(endColumn);
        return false;
    }
    return true;
}

} // namespace qv::ui
