/*
 * Builds the dialog that maintains the rows of the table Filial. filialRegister() describes the
 * table, its two fields and its grid to the general register window, and the dialog embeds that
 * window as its whole content. The dialog follows its register: the caption is copied from it, and
 * a Close event of the register, seen through an event filter, is what makes the dialog accept
 * itself.
 */
#include "platform/progress/progress.h"
#include "platform/ui/registerwindow.h"
#include "settings/pages.h"
#include "settings/settingshub.h"

#include <QDialog>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::settings {
namespace {

ui::RegisterConfig filialRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("PNLREGISTROFILIAL");
    c.entity = QStringLiteral("FILIAL");
    c.table = QStringLiteral("Filial");
    c.title = QStringLiteral("FILIAL");
    c.caption = QStringLiteral("Filial");
    c.captionInsert = QStringLiteral("INCLUSÃO DE FILIAL");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE FILIAL");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE FILIAL");
    c.captionAfterConfirm = c.captionAfterCancel = QStringLiteral("Filial");
    c.hasHelp = false;
    // The unit's number, as typed: no zeros in front.
    c.codeColumn = QStringLiteral("CLIENTE");
    c.codeWidth = 3;
    // The trip through a number drops the zeros: "007" becomes "7". Text that is no number, or
    // empty, becomes "0".
    c.completeCode = [](const QString& code) { return QString::number(code.toInt()); };
    c.hasBranch = false;
    c.fields = {
        ui::RegisterField::make(Kind::Text, QStringLiteral("Nome_Unidade"), QStringLiteral("DBEDTNOME"), QStringLiteral("Filial"),
            QStringLiteral("Nome de Unidade"), 35),
        ui::RegisterField::make(Kind::Text, QStringLiteral("Caminho_Unidade"), QStringLiteral("DBEDTCAMINHO"),
            QStringLiteral("DDNS"), QStringLiteral("DDNS"), 50),
    };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CLIENTE"), QStringLiteral("0"), Qt::AlignCenter },
        { QStringLiteral("Filial"), QStringLiteral("Nome_Unidade") } };
    c.onOpen = [](ui::RegisterWindow& w) {
        // The units are only kept here: no query window.
        w.findChild<QToolButton*>(QStringLiteral("SBCONSULTAR"))->hide();
    };
    return c;
}

// The page around the register: its caption follows the register's mode,
// and Sair closes it.
class TFRMFILIAL : public QDialog {
public:
    explicit TFRMFILIAL(TFRMREPARAMETRIZACAODOSISTEMA& hub)
        : QDialog(&hub, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("TFRMFILIAL"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        register_ = new ui::RegisterWindow(hub.db(), filialRegister(), this);
        layout->addWidget(register_);
        // The signal connected next reports later changes only, so the caption of this moment is
        // copied by hand.
        setWindowTitle(register_->windowTitle());
        connect(register_, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        register_->installEventFilter(this);
        resize(460, 380);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // accept() is handed to progress::later instead of being called inside the filter, and the
        // false returned below lets the register still handle its own Close.
        if (watched == register_ && event->type() == QEvent::Close)
            progress::later(this, [this] { accept(); });
        return false;
    }
    // Esc is Sair only when the register is at rest.
    void reject() override
    {
        // In the other modes nothing happens. QDialog sends its own close event through reject()
        // too, so this test also holds back a close asked for by the window system.
        if (register_->mode() == ui::RegisterWindow::Mode::Browse)
            QDialog::reject();
    }

private:
    // Child of the dialog, so Qt deletes it. Set before the event filter is installed, because
    // eventFilter() compares with it.
    ui::RegisterWindow* register_;
};

} // namespace

// The hub is the parent, so the dialog is deleted with the hub at the latest. It is returned not
// yet shown.
QDialog* branchPage(TFRMREPARAMETRIZACAODOSISTEMA& hub)
{
    return new TFRMFILIAL(hub);
}

} // namespace qv::settings
