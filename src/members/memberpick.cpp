#include "members/memberpick.h"

#include "core/exceptionlog.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "members/photostore.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// A list that cannot be read is logged; the window goes on.
template <typename F>
void logged(F&& move)
{
    try {
        move();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

} // namespace

void showMemberPhoto(db::Connection& c, QLabel* image, const QString& matricula)
{
    QByteArray bytes;
    logged([&] { bytes = memberPhoto(c, matricula); });
    image->clear();
    image->setVisible(!bytes.isEmpty());
    const QImage picture = QImage::fromData(bytes);
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture));
}

QGroupBox* memberPhotoBox(QWidget* parent, QSize size, QLabel*& image)
{
    auto* box = new QGroupBox(QStringLiteral("Foto"), parent);
    auto* layout = new QVBoxLayout(box);
    image = new QLabel(box);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(size);
    image->setScaledContents(true);
    layout->addWidget(image);
    layout->addStretch(1);
    return box;
}

void followSearch(MemberSearchPanel* search, MemberListGrid* grid, QObject* context,
                  const std::function<void(const QString&)>& choose)
{
    QObject::connect(search, &MemberSearchPanel::orderChanged, context, [grid](MemberOrder order) {
        grid->list().setOrder(order);
        logged([grid] { grid->toFirst(); });
    });
    QObject::connect(search, &MemberSearchPanel::positioned, context,
                     [grid](const QString& m) { logged([grid, &m] { grid->standOn(m); }); });
    QObject::connect(search, &MemberSearchPanel::selected, context, choose);
    QObject::connect(grid, &MemberListGrid::chosen, context, choose);
}

} // namespace qv::members
