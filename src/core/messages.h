#pragma once
#include <QString>
#include <memory>

// The standard message box. Every window reports through MENSAGEM so that the
// caption, the beep and the layout of the detail are the same everywhere.

namespace qv {

// The kind of MENSAGEM that informs, with OK only.
inline const QString kInfo = QStringLiteral("!");

// Button codes as the callers compare them.
enum MessageAnswer { IDOK = 1, IDYES = 6, IDNO = 7 };

// The icon of a box; by default the kind decides (information or question).
enum class MessageIcon { ByKind, Information, Warning, Error };

struct MessageRequest {
    QString kind; // "!" information with OK; anything else a Yes/No question
    QString text; // the message itself
    QString detail; // the table, field or function concerned; may be empty
    QString caption; // always the product name
    QString boxText; // what the box shows: text, or text + LF + CR + detail
    MessageIcon icon = MessageIcon::ByKind;
    bool isQuestion() const { return kind != QLatin1String("!"); }
};

// Shows the box and returns the button pressed (IDOK, IDYES or IDNO).
// The program installs one that shows a QMessageBox; tests install a scripted one.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int present(const MessageRequest& request) = 0;
    // The warning beep a refusal gives, with its box or without one.
    virtual void beep() { }
};

// Installs a presenter and returns the one it replaces (null for the built-in
// fallback, which writes to standard error and answers OK or No).
std::unique_ptr<MessagePresenter> installMessagePresenter(std::unique_ptr<MessagePresenter> presenter);

MessageRequest composeMessage(const QString& kind, const QString& text, const QString& detail);

// Told of every message just before it is shown and once it is answered,
// whoever presents it: the desk's keys use it (ui::installDeskKeys), so that
// no key typed before a box answers it.
class MessageWatch {
public:
    virtual ~MessageWatch() = default;
    virtual void showing(const MessageRequest& request) = 0;
    virtual void answered(const MessageRequest& request) = 0;
};
// The watch of every message; null for none. The caller keeps it alive.
void setMessageWatch(MessageWatch* watch);

// Shows a box made up by the caller (another caption or icon) through the
// installed presenter; MENSAGEM is the usual way.
int presentMessage(const MessageRequest& request);
// The beep, through the installed presenter: logic gives it without a window of its own.
void beep();

} // namespace qv

inline constexpr const char* PRODUCT_NAME = "Quorvale";

// Standard message number n (0 to 97); the unused numbers give an empty text.
QString MENSAGENS(int n);

int MENSAGEM(const QString& kind, const QString& text, const QString& detail = QString());
