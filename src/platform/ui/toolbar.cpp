/*
 * Turns a table of tools into buttons and, through toolBar(), into one left-packed row, with each
 * caption cut from the tool's hint.
 */
#include "platform/ui/toolbar.h"

#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace qv::ui {

namespace {

QString captionOf(const QString& hint, ToolCaption caption)
{
    switch (caption) {
    case ToolCaption::FirstWord:
        return hint.section(u' ', 0, 0);
    case ToolCaption::Whole:
        return hint.trimmed();
    case ToolCaption::TwoLines:
        // Breaks at the first blank from just before the middle: "Consultar por nome" has 18
        // characters, the search starts at 8 and finds the blank at 9, giving "Consultar" over
        // "por nome". Hints of 12 characters or fewer stay on one line.
        if (const qsizetype blank = hint.indexOf(u' ', hint.size() / 2 - 1); blank > 0 && hint.size() > 12)
            return hint.left(blank) + u'\n' + hint.mid(blank + 1);
        return hint;
    }
    return hint;
}

} // namespace

QList<QToolButton*> toolButtons(QWidget* owner, const QList<BoundTool>& tools, ToolCaption caption)
{
    QList<QToolButton*> buttons;
    for (const BoundTool& t : tools) {
        const QString hint = QString::fromUtf8(t.hint);
        QToolButton* b = glyphButton(owner, QString::fromLatin1(t.name), hint, t.glyph);
        b->setText(captionOf(hint, caption));
        if (t.action)
            QObject::connect(b, &QToolButton::clicked, owner, t.action);
        buttons.append(b);
    }
    return buttons;
}

QHBoxLayout* toolBar(QWidget* owner, const QList<BoundTool>& tools, QList<QToolButton*>& buttons, ToolCaption caption)
{
    auto* bar = new QHBoxLayout;
    for (QToolButton* b : toolButtons(owner, tools, caption)) {
        // Must keep the order of the tools, as the template overload finds each button by its
        // index.
        buttons.append(b);
        bar->addWidget(b);
    }
    bar->addStretch();
    return bar;
}

} // namespace qv::ui
