/*
 * Shows the installation's identity data in a small fixed-size dialog and sends a support request
 * by e-mail from it. The constructor only creates widgets and layout; the show event runs
 * FormShow, which reads two parameter tables and fills the labels. Mouse events on the picture and
 * the address label arrive through the event filter, the first closing the dialog and the second
 * starting the request. The request text is put together from the labels, so FormShow must have
 * filled them before Label5DblClick runs.
 */
#include "frame/about.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "settingsdata/parameterrow.h"
#include "shell/mailing.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <cmath>

namespace qv::frame {

namespace {

// Draws the picture at run time, so no image file is needed. The gradient runs from y 0 to 150,
// which is the pixmap's height; change the two together.
QPixmap picture()
{
    QPixmap p(120, 150);
    QPainter g(&p);
    QLinearGradient fill(0, 0, 0, 150);
    fill.setColorAt(0, QColor(0x10, 0x3a, 0x8c));
    fill.setColorAt(1, QColor(0x05, 0x14, 0x38));
    // A new QPixmap holds undefined pixels, so the fill covers the whole rectangle before any text
    // is drawn.
    g.fillRect(p.rect(), fill);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPointSize(15);
    f.setBold(true);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, QString::fromLatin1(PRODUCT_NAME));
    return p;
}

// The client number as a data-bound text shows a number column.
QString shownNumber(double n)
{
    // A whole number passes through qint64 to print without decimals: 1234.0 gives "1234". Another
    // value keeps up to 15 significant digits, so 12.5 reaches PONTO_PARA_VIRGULA as "12.5".
    return n == std::trunc(n) ? QString::number(qint64(n)) : PONTO_PARA_VIRGULA(QString::number(n, 'g', 15));
}

} // namespace

TFRMSOBRE::TFRMSOBRE(db::Connection& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setObjectName(QStringLiteral("TFRMSOBRE"));
    setWindowTitle(QStringLiteral("Sobre"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Image1 = label("Image1");
    Image1->setPixmap(picture());
    // A QLabel has no clicked signal, so the dialog watches the label's events itself; Label5 is
    // handled the same way.
    Image1->installEventFilter(this);
    auto* version = label("Label1", QStringLiteral("Versão: 9.84"));
    DBText1 = label("DBText1");
    QFont bold = DBText1->font();
    bold.setBold(true);
    DBText1->setFont(bold);
    DBText2 = label("DBText2");
    DBText3 = label("DBText3");
    DBText4 = label("DBText4");
    DBText5 = label("DBText5");
    DBText5->setAlignment(Qt::AlignCenter);
    DBText6 = label("DBText6");
    LBLFILIAL = label("LBLFILIAL");
    Label5 = label("Label5", supportAddress());
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->setToolTip(QStringLiteral("Clique duplo para solicitar suporte"));
    Label5->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    Label5->installEventFilter(this);
    // Stays hidden: it only holds the request text between its composition and the sending in
    // Label5DblClick.
    MemMensagem = new QPlainTextEdit(this);
    MemMensagem->setObjectName(QStringLiteral("MemMensagem"));
    MemMensagem->hide();

    auto* grid = new QGridLayout(this);
    // Spans rows 0 to 7 beside the text rows; the address label then takes row 8 across the three
    // columns.
    grid->addWidget(Image1, 0, 0, 8, 1);
    grid->addWidget(version, 0, 1, 1, 2);
    grid->addWidget(DBText1, 1, 1, 1, 2);
    grid->addWidget(DBText2, 2, 1, 1, 2);
    grid->addWidget(DBText3, 3, 1, 1, 2);
    grid->addWidget(label("Label3", QStringLiteral("CNPJ")), 4, 1);
    grid->addWidget(DBText4, 4, 2);
    grid->addWidget(label("Label7", QStringLiteral("Insc. Municipal")), 5, 1);
    grid->addWidget(DBText6, 5, 2);
    grid->addWidget(DBText5, 6, 1, 1, 2);
    grid->addWidget(LBLFILIAL, 7, 1, 1, 2);
    grid->addWidget(Label5, 8, 0, 1, 3, Qt::AlignCenter);
    grid->setColumnStretch(2, 1);
    setFixedSize(421, 239);
}

QString TFRMSOBRE::supportAddress()
{
    return QStringLiteral("suporte@quorvale.com.br");
}

void TFRMSOBRE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TFRMSOBRE::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it still goes on to the base class, so the labels receive it as
    // usual.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        close();
    else if (watched == Label5 && event->type() == QEvent::MouseButtonDblClick)
        Label5DblClick();
    return QDialog::eventFilter(watched, event);
}

void TFRMSOBRE::FormShow()
{
    // Cleared before the reads, so that a failed read leaves no branch line from an earlier show.
    LBLFILIAL->clear();
    settingsdata::ParameterRow controle(db_, settingsdata::ParameterTable::Sacvar);
    settingsdata::ParameterRow controle2(db_, settingsdata::ParameterTable::Sacvar2);
    // Each row travels with the name used in the log and the message. Both must open before a
    // label is filled; the first failure ends the method.
    for (auto [row, detail] : { std::pair { &controle, "CONTROLE" }, std::pair { &controle2, "CONTROLE2" } }) {
        try {
            row->open();
        } catch (const db::DbError& e) {
            exceptionlog::append(QString::fromLatin1(detail) + QStringLiteral(": ") + e.message());
            MENSAGEM(kInfo, MENSAGENS(64), QString::fromLatin1(detail));
            return;
        }
    }
    DBText1->setText(controle.text(QStringLiteral("ACADEMIA")));
    DBText2->setText(controle.text(QStringLiteral("ENDERACADEMIA")));
    DBText3->setText(controle.text(QStringLiteral("COMPLEMENTO1")));
    DBText4->setText(controle.text(QStringLiteral("CNPJCPF")));
    const settingsdata::Setting client = controle.setting(QStringLiteral("CLIENTE"));
    // A null client number shows as an empty text, which keeps it apart from a stored 0, shown as
    // "0".
    DBText5->setText(client.isNull() ? QString() : shownNumber(client.number()));
    DBText6->setText(controle2.text(QStringLiteral("INSC_MUNICIPAL")));
    const LoginGlobals& g = globals();
    LBLFILIAL->setText(QStringLiteral("Filial: ") + g.FILIAL_ATUAL + QStringLiteral(" PDR: ") + QString::number(g.NUMERO_PDR));
}

void TFRMSOBRE::Label5DblClick()
{
    // For client 12 the first line reads "12 - " and the text of DBText1; the text of DBText3
    // follows on the second line.
    MemMensagem->setPlainText(DBText5->text() + QStringLiteral(" - ") + DBText1->text() + u'\n' + DBText3->text());
    // An answer other than yes ends here, before the account is read or a message is built.
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Solicitação de Suporte"), MENSAGENS(76)) != IDYES)
        return;
    mail::Account account;
    try {
        account = shell::smtpAccount(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(QStringLiteral("CONTROLE2: ") + e.message());
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("CONTROLE2"));
        return;
    }
    mail::Message m = shell::messageFrom(account);
    // The support address goes in as a blind copy; fields not set here stay as messageFrom left
    // them.
    m.bcc = QStringList { supportAddress() };
    m.subject = QStringLiteral("Suporte Urgente !!!");
    m.text = MemMensagem->toPlainText();
    // The confirmation appears only when sendOrTell returns true; after a false nothing more is
    // shown here.
    if (shell::sendOrTell(account, m))
        MENSAGEM(kInfo, MENSAGENS(68));
}

} // namespace qv::frame
