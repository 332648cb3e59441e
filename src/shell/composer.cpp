/*
 * Runs the e-mail window, from an address list handed over in a file to the mailing itself.
 * offerMailing writes that file and opens the window; FormShow then loads the account and the
 * addresses, which the user can edit. BBNENVIARClick filters them again, builds one message and
 * sends it group by group through connectOrAsk and sendOrAsk, which share smtp_ and a failed flag.
 * Full success clears the fields and closes the window; a failure leaves both for another try.
 */
#include "shell/composer.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/files/filedialogs.h"
#include "platform/progress/progress.h"
#include "shell/mailing.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv::shell {

namespace {
// Caption and marker in one: BBNENVIARClick takes a label with this text to mean that no picture
// was chosen, and any other text as the picture's path.
const QString kNoPicture = QStringLiteral("Imagem no corpo do e-mail");
const QString kInvalid = QStringLiteral("E-mail(s) inválidos !!!");
const QString kAgain = QStringLiteral("Deseja tentar novamente ?");
} // namespace

TFRMONLINE::TFRMONLINE(db::Connection& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setObjectName(QStringLiteral("TFRMONLINE"));
    setWindowTitle(QStringLiteral("Enviar e-mail "));
    // No border icons: the window ends through Retorna or a complete mailing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    chooseFile_ = [this](const QString& caption, const QString& filters) {
        return files::openFileName(this, caption, QString(), filters);
    };

    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Destinatário (Mais de um endereço, separe por ;)"), this), 0, 0, 1, 2);
    MemoEmails = named(new QPlainTextEdit(this), "MemoEmails");
    MemoEmails->setFixedHeight(70);
    grid->addWidget(MemoEmails, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Assunto"), this), 2, 0, 1, 2);
    EDTASSUNTO = named(new QLineEdit(this), "EDTASSUNTO");
    grid->addWidget(EDTASSUNTO, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Texto"), this), 4, 0, 1, 2);
    MemMensagem = named(new QPlainTextEdit(this), "MemMensagem");
    grid->addWidget(MemMensagem, 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Arquivos para anexar"), this), 6, 0);
    TLBARQUIVOS = named(new QListWidget(this), "TLBARQUIVOS");
    TLBARQUIVOS->setToolTip(QStringLiteral("Clique duplo para excluir arquivo anexado"));
    TLBARQUIVOS->setFixedHeight(80);
    grid->addWidget(TLBARQUIVOS, 7, 0);
    LBLCORPOEMAIL = named(new QLabel(kNoPicture, this), "LBLCORPOEMAIL");
    grid->addWidget(LBLCORPOEMAIL, 8, 0, 1, 2);
    LBLEMAIL = named(new QLabel(QStringLiteral("Enviando e-mail..."), this), "LBLEMAIL");
    LBLEMAIL->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LBLEMAIL->hide();
    grid->addWidget(LBLEMAIL, 9, 0, 1, 2);
    // Hidden and kept out of the layout: it holds the handed-over text as it was read, before
    // invalid addresses are dropped.
    TMEMAIL = named(new QPlainTextEdit(this), "TMEMAIL");
    TMEMAIL->hide();

    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        auto* b = named(new QPushButton(caption, this), name);
        // Push buttons in a QDialog are auto-default; without this, Enter in EDTASSUNTO would also
        // click one of them instead of just moving on to MemMensagem.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BBNARQUIVOS = button("BBNARQUIVOS", QStringLiteral("Arquivos"));
    BBNCORPOEMAIL = button("BBNCORPOEMAIL", QStringLiteral("Imagem Corpo do E-mail"));
    BBNENVIAR = button("BBNENVIAR", QStringLiteral("Enviar"));
    BBNCANCELA = button("BBNCANCELA", QStringLiteral("Retorna"));
    buttons->addStretch();
    grid->addLayout(buttons, 7, 1);
    resize(560, 520);

    connect(BBNARQUIVOS, &QPushButton::clicked, this, &TFRMONLINE::BBNARQUIVOSClick);
    connect(BBNCORPOEMAIL, &QPushButton::clicked, this, &TFRMONLINE::BBNCORPOEMAILClick);
    connect(BBNENVIAR, &QPushButton::clicked, this, &TFRMONLINE::BBNENVIARClick);
    connect(BBNCANCELA, &QPushButton::clicked, this, &TFRMONLINE::BBNCANCELAClick);
    connect(TLBARQUIVOS, &QListWidget::itemDoubleClicked, this, &TFRMONLINE::TLBARQUIVOSDblClick);
    connect(EDTASSUNTO, &QLineEdit::returnPressed, MemMensagem, qOverload<>(&QWidget::setFocus));
}

TFRMONLINE::~TFRMONLINE() = default;

void TFRMONLINE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    firstShow_([this] { FormShow(); });
}

bool TFRMONLINE::FormShow()
{
    firstShow_.take();
    // The close is handed to progress::later because FormShow can run inside showEvent, while the
    // window is still being shown.
    auto closeLater = [this] { progress::later(this, [this] { reject(); }); };
    try {
        account_ = smtpAccount(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(QStringLiteral("Sacvar2: ") + e.message());
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Controle2"));
        MENSAGEM(kInfo, MENSAGENS(0));
        closeLater();
        return false;
    }
    // No value means that the file could not be read. A list without a valid address is no error
    // here; BBNENVIARClick refuses it later.
    const std::optional<QString> handedOver = readHandOver();
    if (!handedOver) {
        MENSAGEM(kInfo, kInvalid);
        closeLater();
        return false;
    }
    TMEMAIL->setPlainText(*handedOver);
    MemoEmails->setPlainText(keptAddresses(*handedOver).join(u';'));
    EDTASSUNTO->setFocus();
    return true;
}

void TFRMONLINE::BBNARQUIVOSClick()
{
    const QString file = chooseFile_(QStringLiteral("Arquivos"),
        QStringLiteral("*.doc (*.doc);;*.docx (*.docx);;*.pdf (*.pdf);;*.xlsx (*.xlsx);;"
                       "*.xls (*.xls);;*.* (*)"));
    if (!file.isEmpty())
        TLBARQUIVOS->addItem(file);
}

void TFRMONLINE::BBNCORPOEMAILClick()
{
    const QString file = chooseFile_(QStringLiteral("Imagem Corpo do E-mail"),
        QStringLiteral("All (*.jpg;*.jpeg) (*.gif *.jpg *.jpeg);;JPEG Image File (*.jpg) (*.jpg);;"
                       "JPEG Image File (*.jpeg) (*.jpeg);;html (*.html *.htm)"));
    // A cancelled dialog takes back an earlier picture, since the label is the only place that
    // keeps the choice.
    LBLCORPOEMAIL->setText(file.isEmpty() ? kNoPicture : file);
}

void TFRMONLINE::TLBARQUIVOSDblClick()
{
    QListWidgetItem* item = TLBARQUIVOS->currentItem();
    if (item && MENSAGEM(QStringLiteral("?"), QStringLiteral("Excluir este arquivo da lista ?")) == IDYES)
        delete item;
}

void TFRMONLINE::BBNCANCELAClick()
{
    // The TFRMALUNOS window may be a top-level window itself or sit inside one, so both cases are
    // looked for.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QWidget* members
            = w->objectName() == QLatin1String("TFRMALUNOS") ? w : w->findChild<QWidget*>(QStringLiteral("TFRMALUNOS")))
            members->setWindowTitle(QStringLiteral("Alunos"));
    reject();
}

mail::Message TFRMONLINE::buildMessage(const QString& contentId, const QString& picture) const
{
    mail::Message m = messageFrom(account_);
    m.subject = EDTASSUNTO->text();
    const QString text = MemMensagem->toPlainText();
    // Splitting an empty text would give one empty line and so an empty heading; an empty list
    // gives none.
    m.html = composerHtml(text.isEmpty() ? QStringList() : text.split(u'\n'), contentId);
    QMimeDatabase types;
    for (int i = 0; i < TLBARQUIVOS->count(); ++i) {
        const QString path = TLBARQUIVOS->item(i)->text();
        if (attachedAsFile(path))
            m.attachments << mail::Attachment { path, types.mimeTypeForFile(path).name().toLatin1(), QString() };
    }
    // The same contentId stands in the "cid:" link that composerHtml writes, which is how a mail
    // reader finds the picture for the body.
    if (!picture.isEmpty())
        m.attachments << mail::Attachment { picture, "image/jpeg", contentId };
    return m;
}

// Ends a mailing the user gave up after an error and lets him start another. It uses smtp_
// unchecked, so it may be called only once the connection object exists. The picture button stays
// off after a failed connect and comes back after a failed send.
void TFRMONLINE::stop(bool pictureButton)
{
    BBNARQUIVOS->setEnabled(true);
    BBNENVIAR->setEnabled(true);
    BBNCORPOEMAIL->setEnabled(pictureButton);
    LBLEMAIL->hide();
    smtp_->disconnect();
}

// True means that the mailing goes on, not that the connection is up: after a Yes, failed stays
// set and the caller proceeds to its next send. False means that stop has already reset the
// window, so the caller just returns.
bool TFRMONLINE::connectOrAsk(bool& failed)
{
    try {
        smtp_->connect();
        return true;
    } catch (const mail::Error& e) {
        failed = true;
        MENSAGEM(kInfo, MENSAGENS(69), e.text());
        if (MENSAGEM(QStringLiteral("?"), kAgain) == IDYES)
            return true;
        stop(false);
        return false;
    }
}

// On Yes the failed message is not sent again: the mailing goes on with what follows, and failed
// keeps the success message from showing at the end. A reconnect follows the last group too, so
// the caller has to disconnect.
bool TFRMONLINE::sendOrAsk(const mail::Message& message, bool& failed)
{
    try {
        smtp_->send(message);
    } catch (const mail::Error& e) {
        failed = true;
        MENSAGEM(kInfo, MENSAGENS(69), e.text());
        if (MENSAGEM(QStringLiteral("?"), kAgain) != IDYES) {
            stop(true);
            return false;
        }
    }
    // A fresh connection for what follows, as a failed one may be unusable.
    smtp_->disconnect();
    return connectOrAsk(failed);
}

void TFRMONLINE::BBNENVIARClick()
{
    const QString contentId = CreateUniqueID(Clock::now());
    const QString picture = LBLCORPOEMAIL->text() == kNoPicture ? QString() : LBLCORPOEMAIL->text();
    // processEvents in the loop below lets clicks through, so these buttons stay off to keep a
    // second mailing from starting inside this one.
    for (QPushButton* b : { BBNCORPOEMAIL, BBNARQUIVOS, BBNENVIAR })
        b->setEnabled(false);
    const QStringList addresses = keptAddresses(MemoEmails->toPlainText());
    if (addresses.isEmpty()) {
        // Nothing to send is no success.
        MENSAGEM(kInfo, kInvalid);
        for (QPushButton* b : { BBNCORPOEMAIL, BBNARQUIVOS, BBNENVIAR })
            b->setEnabled(true);
        return;
    }
    // As addresses is not empty here, the first group holds at least one address, so the set-up
    // under k == 1 is sure to run.
    const QList<QStringList> groups = addressGroups(addresses);
    const int count = int(groups.size());
    LBLEMAIL->show();
    bool failed = false;
    mail::Message message;
    for (int k = 1; k <= count; ++k) {
        LBLEMAIL->setText(progressText(k, count));
        const QStringList& group = groups[k - 1];
        // addressGroups adds an empty group after a multiple of ten: 20 addresses count as 3
        // groups, and the third is skipped here.
        if (group.isEmpty())
            continue;
        if (k == 1) {
            // Built once, so changes made in the window during the mailing do not reach the later
            // groups.
            message = buildMessage(contentId, picture);
            const std::optional<mail::Server> server = serverOrTell(account_);
            if (!server)
                return; // only Retorna is left
            // connectOrAsk and stop use smtp_ unchecked, so it is made before the first call.
            smtp_ = std::make_unique<mail::Connection>(account_, *server);
            if (!connectOrAsk(failed))
                return;
            // The copy to the sender's own address has no bcc and a dated subject; message itself
            // stays unchanged for the groups.
            mail::Message copy = message;
            copy.to = QStringList { account_.senderAddress };
            copy.subject = QStringLiteral("Envio de e-mail para aluno. ") + Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
            if (!sendOrAsk(copy, failed))
                return;
        }
        // Replaces the previous group. As blind copies, the recipients do not see each other's
        // addresses.
        message.bcc = group;
        if (!sendOrAsk(message, failed))
            return;
        QCoreApplication::processEvents();
    }
    smtp_->disconnect();
    LBLEMAIL->hide();
    if (failed) {
        // Someone on the list did not get it: the user must know.
        MENSAGEM(kInfo, MENSAGENS(69));
        for (QPushButton* b : { BBNCORPOEMAIL, BBNARQUIVOS, BBNENVIAR })
            b->setEnabled(true);
        return;
    }
    MemoEmails->clear();
    EDTASSUNTO->clear();
    MemMensagem->clear();
    TLBARQUIVOS->clear();
    MENSAGEM(kInfo, MENSAGENS(68));
    accept();
}

void offerMailing(db::Connection& db, const QStringList& addresses, QWidget* parent)
{
    // The composer reads its addresses back: with the file not written it
    // would send to an earlier list.
    if (const files::Written written = writeHandOver(addresses); !written) {
        files::tellRefusal(written);
        return;
    }
    if (MENSAGEM(QStringLiteral("?"), MENSAGENS(58)) != IDYES)
        return;
    TFRMONLINE composer(db, parent);
    composer.exec();
}

} // namespace qv::shell
