/*
 * Handles the five address boxes of a form: lays them out, fills them from a picked postal code
 * and answers Enter in the code box. pick() and postalCodeEnter() both fill the boxes through
 * write(). The boxes belong to the form; this class only keeps pointers to them.
 */
#include "members/addressblock.h"

#include "core/globals.h"
#include "core/messages.h"
#include "members/postalcodepicker.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace qv::members {

AddressBlock::AddressBlock(db::Connection& c, Boxes boxes, bool keepsCity)
    : db_(c)
    , boxes_(boxes)
    , keepsCity_(keepsCity)
{
}

QStringList AddressBlock::states(States list)
{
    static const QStringList withPB = { "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB",
        "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO" };
    if (list == States::WithPB)
        return withPB;
    // PB is taken out of a copy, so the shared static list stays complete for later calls.
    QStringList without = withPB;
    without.removeOne(QStringLiteral("PB"));
    return without;
}

void AddressBlock::lay(QGridLayout* form, const Boxes& boxes, int row)
{
    struct Place {
        int row;
        int column;
        int span;
        const char* caption;
        QWidget* box;
    };
    // Each logical row takes two grid rows, the caption above its box: row 1 puts captions in grid
    // row 2 and boxes in 3, and row + 1 uses 4 and 5.
    const Place places[] = {
        { row, 0, 1, "CEP", boxes.cep },
        { row, 1, 3, "Endereço", boxes.endereco },
        { row, 4, 1, "Estado", boxes.estado },
        { row + 1, 0, 2, "Bairro", boxes.bairro },
        { row + 1, 2, 2, "Cidade", boxes.cidade },
    };
    for (const Place& p : places) {
        form->addWidget(new QLabel(QString::fromUtf8(p.caption), boxes.cep->parentWidget()), p.row * 2, p.column);
        form->addWidget(p.box, p.row * 2 + 1, p.column, 1, p.span);
    }
}

// The panel is disabled and ORIGEM_CEP set only while the picker is open; both are put back
// afterwards. written is captured by reference, which holds because exec() returns before this
// method does.
void AddressBlock::pick(QWidget* window, QWidget* panel, const QString& origin, const std::function<void()>& written) const
{
    panel->setEnabled(false);
    globals().ORIGEM_CEP = origin;
    {
        ui::WaitCursor hourglass;
        TFRMALUNOSCEP picker(
            db_,
            [this, &written](const PostalAddress& a) {
                write(a);
                if (written)
                    written();
            },
            window);
        // The hourglass covers only the building of the picker and must end before the user works
        // in it.
        hourglass.release();
        picker.exec();
    }
    panel->setEnabled(true);
    globals().ORIGEM_CEP = QStringLiteral("0");
}

void AddressBlock::write(const PostalAddress& a) const
{
    boxes_.cep->setText(a.cep);
    boxes_.endereco->setText(a.endereco);
    boxes_.bairro->setText(a.bairro);
    boxes_.cidade->setText(a.cidade);
    boxes_.estado->setCurrentText(a.estado);
    boxes_.endereco->setFocus();
    boxes_.endereco->setCursorPosition(int(boxes_.endereco->text().size()));
}

// Returns Street only when the boxes were filled. District stands for a code that was not found as
// well as for the stored one.
AddressBlock::Entered AddressBlock::postalCodeEnter(const QString& storedCep) const
{
    QString digits = boxes_.cep->text();
    // "88010-000" becomes "88010000" and passes; fewer than eight characters are refused.
    digits.remove(u'-');
    digits.remove(u' ');
    if (digits.size() < 8) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("CEP"));
        return Entered::Refused;
    }
    std::optional<PostalAddress> found;
    try {
        ui::WaitCursor wait;
        found = findPostalCode(db_, digits.left(8));
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("CEP"));
        return Entered::Refused;
    }
    if (!found) {
        // The state is left alone, and the city too when keepsCity_ is set.
        boxes_.endereco->clear();
        boxes_.bairro->clear();
        if (!keepsCity_)
            boxes_.cidade->clear();
        return Entered::District;
    }
    // An unchanged code must not overwrite the address already in the boxes.
    if (found->cep == storedCep.trimmed())
        return Entered::District;
    write(*found);
    return Entered::Street;
}

} // namespace qv::members
