#pragma once
#include "platform/db/forward.h"
#include "platform/mail/smtp.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace qv::shell {

// "Enviar e-mail ": one message to the addresses a query window handed over,
// as blind copies in groups of ten after one copy to the academy's mailbox.
class TFRMONLINE : public QDialog {
    Q_OBJECT
public:
    explicit TFRMONLINE(db::Connection& db, QWidget* parent = nullptr);
    ~TFRMONLINE() override;

    // Reads the settings and the hand-over file; false when the window closes.
    bool FormShow();
    void BBNENVIARClick();
    void BBNARQUIVOSClick();
    void BBNCORPOEMAILClick();
    void TLBARQUIVOSDblClick();
    void BBNCANCELAClick();

    // The file dialogs (caption, filters); tests answer them. "" is a cancel.
    using FileChooser = std::function<QString(const QString& caption, const QString& filters)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool connectOrAsk(bool& failed);
    bool sendOrAsk(const mail::Message& message, bool& failed);
    void stop(bool pictureButton);
    mail::Message buildMessage(const QString& contentId, const QString& picture) const;

    db::Connection& db_;
    mail::Account account_;
    std::unique_ptr<mail::Connection> smtp_;
    FileChooser chooseFile_;
    ui::FirstShow firstShow_;

    QPlainTextEdit* MemoEmails;
    QLineEdit* EDTASSUNTO;
    QPlainTextEdit* MemMensagem;
    QListWidget* TLBARQUIVOS;
    QPushButton* BBNARQUIVOS;
    QPushButton* BBNCORPOEMAIL;
    QPushButton* BBNENVIAR;
    QPushButton* BBNCANCELA;
    QLabel* LBLCORPOEMAIL;
    QLabel* LBLEMAIL;
    QPlainTextEdit* TMEMAIL;
};

// What a query or report window does with the people it listed: writes the
// hand-over file, asks "Deseja Enviar e-mail(s) ?" and on Yes runs the composer.
void offerMailing(db::Connection& db, const QStringList& addresses, QWidget* parent);

} // namespace qv::shell
