/*
 * Renders menus, rights and upgrade steps as lines of text and checks them against a stored
 * listing. Four functions each give one section; three read the program's own tables, while
 * built() starts a main window on the fixture's connection and reads its live actions and buttons.
 * The single test joins the sections in a fixed order, saves the result when it differs, then
 * fails at the first line that does not match. A changed format string here therefore needs a
 * changed listing too.
 */
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "frame/menus.h"
#include "frame/upgrade.h"
#include "shell/usuarios.h"
#include "support/dbfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace menutree_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;

namespace {

// The whole of what the function windows' declarations make: the menus and
// the shortcut bar as the frame builds them, the rights table and the rights
// the upgrade adds. Compared line by line with menutree.txt beside this file,
// so that any entry moved, renamed, reordered or enabled differently shows.
class MenuTree : public qv::test::DbTest {
protected:
    void TearDown() override
    {
        // The window was given the address of the fixture's connection, so it goes before the base
        // class tears down.
        main_.reset();
        DbTest::TearDown();
    }

    static QString barName(MenuEntry::Bar bar)
    {
        switch (bar) {
        case MenuEntry::Bar::Principal:
            return QStringLiteral("Principal");
        case MenuEntry::Bar::Retaguarda:
            return QStringLiteral("Retaguarda");
        case MenuEntry::Bar::Atalho:
            return QStringLiteral("Atalho");
        }
        return {};
    }

    // Works from the tables alone, without a window: first the top titles of the two menu bars,
    // then one line for each entry in table order, shortcut entries included.
    static QStringList declared()
    {
        QStringList out;
        for (const MenuEntry::Bar bar : { MenuEntry::Bar::Principal, MenuEntry::Bar::Retaguarda })
            for (const TopTitle& t : topTitles(bar))
                out << QStringLiteral("top %1 %2 [%3] %4")
                           .arg(barName(bar), QString::fromUtf8(t.caption), QString::fromLatin1(t.action),
                               menuCaption(bar, QString::fromUtf8(t.caption)));
        for (const MenuEntry& e : menuEntries()) {
            QStringList captions;
            // The caption is looked up for each level of the path: "A|B|C" asks for "A", "A|B" and
            // "A|B|C", and the answers are joined with the same bar. An empty path still gives one
            // lookup, as split returns one empty part.
            const QStringList path = QString::fromUtf8(e.path).split(u'|');
            for (int i = 1; i <= path.size(); ++i)
                captions << menuCaption(e.bar, path.mid(0, i).join(u'|'));
            // The first arg call fills %1 to %5 together; each single one then takes the lowest
            // marker left, and the last call fills %10 to %13. Moving a call puts its value under
            // another label. The mode is written as its enumerator's number, so reordering that
            // enum shows as a difference.
            out << QStringLiteral("entry %1 %2 item=%3 right=%4 window=%5 mode=%6 counted=%7 title=%8 flags=%9 also=%10 "
                                  "target=%11 captions=%12 key=%13")
                       .arg(barName(e.bar), QString::fromUtf8(e.path), QString::fromLatin1(e.item), QString::fromLatin1(e.right),
                           QString::fromLatin1(e.window))
                       .arg(int(e.mode))
                       .arg(e.counted)
                       .arg(QString::fromUtf8(e.title))
                       .arg(e.flags)
                       .arg(QString::fromLatin1(e.alsoDisables), QString::fromLatin1(e.target), captions.join(u'|'),
                           shortcutKey(QString::fromLatin1(e.item)).toString(QKeySequence::PortableText));
        }
        return out;
    }

    // Goes depth first: an action's own line, then its submenu two spaces further in. Separators
    // become a line of dashes, so one that is moved or lost shows as well.
    static void walk(QStringList& out, const QList<QAction*>& actions, const QString& indent)
    {
        for (QAction* a : actions) {
            if (a->isSeparator()) {
                out << indent + QStringLiteral("----");
                continue;
            }
            out << indent
                    + QStringLiteral("%1 \"%2\" enabled=%3 visible=%4 checkable=%5 key=%6")
                          .arg(a->objectName(), a->text())
                          .arg(a->isEnabled())
                          .arg(a->isVisible())
                          .arg(a->isCheckable())
                          .arg(a->shortcut().toString(QKeySequence::PortableText));
            if (QMenu* m = a->menu())
                walk(out, m->actions(), indent + QStringLiteral("  "));
        }
    }

    QStringList built()
    {
        QStringList out;
        LoginGlobals& g = globals();
        // The user is set before the window is constructed and shown, so that whatever depends on
        // the user is built for this one.
        g.USUARIO_ATUAL = g.USUARIO_ANTERIOR = QStringLiteral("99");
        g.NOME_USUARIO_ATUAL = g.NOME_USUARIO_ANTERIOR = QStringLiteral("MASTER");
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        main_->show();
        EXPECT_TRUE(main_->FormShow(&db()));
        for (const char* name : { "MNPRINCIPAL", "MNRETAGUARDA" }) {
            auto* bar = main_->findChild<QMenuBar*>(QString::fromLatin1(name));
            out << QString::fromLatin1(name);
            // A bar that is not found leaves its heading with nothing beneath it, which the
            // comparison reports instead of the test crashing here.
            if (bar)
                walk(out, bar->actions(), QStringLiteral("  "));
        }
        out << QStringLiteral("PNLATALHO");
        // The search goes through all levels of the window, so the name prefix is what keeps other
        // tool buttons out.
        for (QToolButton* b : main_->findChildren<QToolButton*>()) {
            if (!b->objectName().startsWith(QStringLiteral("SB")))
                continue;
            out << QStringLiteral("  %1 \"%2\" enabled=%3 shown=%4")
                       .arg(b->objectName(), b->toolTip())
                       .arg(b->isEnabled())
                       .arg(b->isVisibleTo(main_.get()));
        }
        return out;
    }

    static QStringList rightsTable()
    {
        QStringList out;
        for (const RightDef& r : rights())
            out << QStringLiteral("right %1 \"%2\" %3|%4|%5|%6 guards=%7 granted=%8 unicode=%9 upgrade=%10")
                       .arg(QString::fromLatin1(r.column), QString::fromUtf8(r.caption), QString::fromUtf8(r.menu),
                           QString::fromUtf8(r.page), QString::fromUtf8(r.subpage), QString::fromUtf8(r.group),
                           QString::fromUtf8(r.guards))
                       .arg(r.grantedTo)
                       .arg(r.unicode)
                       .arg(r.addedByUpgrade ? 1 : 0);
        return out;
    }

    static QStringList upgradeRights()
    {
        QStringList out;
        // A step that adds no right keeps its line with an empty list, so a change of number or
        // marker shows for it too.
        for (const upgrade::Step& s : upgrade::steps()) {
            QStringList rights;
            for (const upgrade::Change& c : s.changes)
                if (c.kind == upgrade::Change::Kind::Right)
                    rights << c.table + u'.' + c.column;
            out << QStringLiteral("step %1 %2.%3 rights=%4").arg(s.number).arg(s.markerTable, s.markerColumn, rights.join(u','));
        }
        const db::SchemaRegistry before = upgrade::layoutBefore(1);
        QStringList columns;
        // If the layout has no such table, the line ends after its prefix. Column types are
        // written as enumerator numbers.
        if (const db::TableDef* t = before.find(QStringLiteral("Usuarios")))
            for (const db::Column& c : t->columns())
                columns << QStringLiteral("%1 %2 %3 %4").arg(c.name).arg(int(c.type)).arg(c.width).arg(c.unicode);
        out << QStringLiteral("Usuarios before step 1: ") + columns.join(u',');
        return out;
    }

    GlobalsOverride globals_;
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
};

TEST_F(MenuTree, TheMenusRightsAndUpgradeAreAsTheyWere)
{
    // The sum fixes the order of the sections, not the order in which the four functions run, so
    // none of them may depend on another having run first.
    const QStringList actual = declared() + built() + rightsTable() + upgradeRights();
    // The listing is read from the source folder, as the path is taken from where this file was
    // compiled.
    const QString expectedPath = QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().filePath(QStringLiteral("menutree.txt"));
    QFile file(expectedPath);
    const bool read = file.open(QIODevice::ReadOnly);
    // An unopened file reads as empty, so a missing listing counts as a difference and the dump
    // below is still written. Skipping empty parts drops the one after the final newline.
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // What differs is left to compare whole.
    if (actual != expected) {
        // Written before the assertions, because the first that fails leaves the test. It has the
        // listing's own form, UTF-8 with a newline after each line.
        QFile dump(QDir::temp().filePath(QStringLiteral("menutree.actual")));
        if (dump.open(QIODevice::WriteOnly))
            dump.write((actual.join(u'\n') + u'\n').toUtf8());
    }
    ASSERT_TRUE(read) << expectedPath.toStdString();
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
}

} // namespace

} // namespace menutree_dbtest
