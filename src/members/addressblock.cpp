#include "members/addressblock.h"

#include "core/messages.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv::members {

AddressBlock::AddressBlock(db::Connection& c, Boxes boxes, bool keepsCity)
    : db_(c)
    , boxes_(boxes)
    , keepsCity_(keepsCity)
{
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

AddressBlock::Entered AddressBlock::postalCodeEnter(const QString& storedCep) const
{
    QString digits = boxes_.cep->text();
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
        boxes_.endereco->clear();
        boxes_.bairro->clear();
        if (!keepsCity_)
            boxes_.cidade->clear();
        return Entered::District;
    }
    if (found->cep == storedCep.trimmed())
        return Entered::District;
    write(*found);
    return Entered::Street;
}

} // namespace qv::members
