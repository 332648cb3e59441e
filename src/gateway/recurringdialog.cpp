/*
 * Drives one RecurringCharge from a modal window: the widgets hold text and choices, while charge_
 * makes the calls and decides what is accepted. run() builds the window, start() looks the
 * customer up and fills the lists, and only then does the modal loop begin. Incluir and Alterar
 * both end in customerDone(), which opens the transaction group once charge_ reports a registered
 * customer. Enter in a field goes through eventFilter() to enterIn(), which checks the field and
 * moves the focus on, from the last one into confirm(). An accepted charge lands in booking_,
 * which run() reads after the window has closed.
 */
#include "gateway/recurringdialog.h"

#include "cashregister/splitdialogs.h"
#include "core/dates.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"
#include "settingsdata/gatewayaccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::gateway {
namespace {

// Shared by the remaining amount and the amount parsed from the field, so the box looks the same
// whichever path filled it.
const QString kAmountMask = QStringLiteral("#,##0.00");

// True only when the key yields exactly one character and that is a digit or listed in allowed.
// With "/ " allowed, "7" and "/" pass and "a" does not; empty or longer text is refused.
bool keyIs(const QKeyEvent& key, const QString& allowed)
{
    const QString t = key.text();
    return t.size() == 1 && (t[0].isDigit() || allowed.contains(t[0]));
}

// Hands back the same pointer with its own type, so creating, naming and storing a widget fit in
// one expression.
template <typename T> T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Builds and connects the widgets but asks charge_ for nothing to show; start() does that and has
// to run before exec(). The transaction group, Incluir, Alterar and Confirma begin disabled, and
// showSituation() opens them according to the customer's state.
TFRMRECORRENTE::TFRMRECORRENTE(const receipts::RecurringRequest& request, net::galaxpay::Account account, QWidget* parent)
    : QDialog(parent)
    , charge_(request, std::move(account))
{
    setObjectName(QStringLiteral("TFRMRECORRENTE"));
    setWindowTitle(QStringLiteral("Recorrente"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* situationBox = new QGroupBox(QStringLiteral(" Situação "), this);
    auto* sl = new QHBoxLayout(situationBox);
    situation_ = named(new QLabel(situationBox), "LBLSITUACAO");
    QFont bold = situation_->font();
    bold.setBold(true);
    situation_->setFont(bold);
    sl->addWidget(situation_, 1);
    incluir_ = named(new QPushButton(QStringLiteral("Incluir"), situationBox), "SBINCLUIR");
    alterar_ = named(new QPushButton(QStringLiteral("Alterar"), situationBox), "SBALTERAR");
    incluir_->setEnabled(false);
    alterar_->setEnabled(false);
    sl->addWidget(incluir_);
    sl->addWidget(alterar_);
    layout->addWidget(situationBox);

    transaction_ = named(new QGroupBox(QStringLiteral("Dados da transação"), this), "GBTRANSACAO");
    // A disabled group disables its children too, so this single switch also covers the card
    // fields, whose box is parented to it.
    transaction_->setEnabled(false);
    auto* g = new QGridLayout(transaction_);
    kind_ = named(new QComboBox(transaction_), "CBTIPOOPERACAO");
    operator_ = named(new QComboBox(transaction_), "CBOPERADORA");
    brand_ = named(new QComboBox(transaction_), "CBCARTAO");
    amount_ = cashregister::moneyEdit(transaction_, "EDTVCARTAO_R", 8, [] { return QStringLiteral("Valor!"); });
    instalments_ = named(new QLineEdit(transaction_), "EDTNPARCELAS_R");
    instalments_->setMaxLength(2);
    indeterminate_ = named(new QCheckBox(QStringLiteral("Indeterminada"), transaction_), "CBINDETERMINADA");
    // Becomes visible only for a contract whose request has fee set, in kindChosen() or
    // focusAfterCustomer().
    indeterminate_->setVisible(false);
    firstCharge_ = named(new QLineEdit(transaction_), "EDTDATATRANSACAO");
    // With this mask text() keeps the separators, so an untouched field reads "//" and not as
    // empty. Enter on it is therefore judged by typedDate() and not by isEmpty().
    firstCharge_->setInputMask(QStringLiteral("99/99/9999;_"));
    g->addWidget(new QLabel(QStringLiteral("Tipo operação"), transaction_), 0, 0);
    g->addWidget(kind_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Operadora"), transaction_), 0, 2);
    g->addWidget(operator_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Bandeira do cartão"), transaction_), 1, 0);
    g->addWidget(brand_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor R$"), transaction_), 1, 2);
    g->addWidget(amount_, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Nº Parcelas"), transaction_), 2, 0);
    g->addWidget(instalments_, 2, 1);
    g->addWidget(indeterminate_, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Data 1ª transação"), transaction_), 3, 0);
    g->addWidget(firstCharge_, 3, 1);

    auto* cardBox = new QGroupBox(QStringLiteral("Dados do cartão"), transaction_);
    auto* c = new QGridLayout(cardBox);
    number_ = named(new QLineEdit(cardBox), "EDTNCARTAO_R");
    number_->setMaxLength(20);
    ui::upperCaseAsTyped(number_);
    holder_ = named(new QLineEdit(cardBox), "EDTNOME_R");
    holder_->setMaxLength(30);
    month_ = named(new QComboBox(cardBox), "CBVALIDADEMES");
    // Months are padded to two digits, 3 becoming "03", and confirm() passes on exactly this text.
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    year_ = named(new QComboBox(cardBox), "CBVALIDADEANO");
    cvv_ = named(new QLineEdit(cardBox), "EDTCVV");
    cvv_->setMaxLength(4);
    cvv_->setEchoMode(QLineEdit::Password);
    // Character code 42 is the asterisk, shown in place of the style's own password character.
    cvv_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    c->addWidget(new QLabel(QStringLiteral("Número"), cardBox), 0, 0);
    c->addWidget(number_, 0, 1, 1, 3);
    c->addWidget(new QLabel(QStringLiteral("Nome impresso no cartão"), cardBox), 1, 0);
    c->addWidget(holder_, 1, 1, 1, 3);
    c->addWidget(new QLabel(QStringLiteral("Validade"), cardBox), 2, 0);
    c->addWidget(month_, 2, 1);
    c->addWidget(year_, 2, 2);
    c->addWidget(new QLabel(QStringLiteral("Código de segurança"), cardBox), 3, 0);
    c->addWidget(cvv_, 3, 1);
    g->addWidget(cardBox, 4, 0, 1, 4);
    layout->addWidget(transaction_);

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    confirm_ = named(new QPushButton(QStringLiteral("Confirma"), this), "BBNCONFIRMACARTAO_R");
    confirm_->setEnabled(false);
    cancel_ = named(new QPushButton(QStringLiteral("Cancela"), this), "BBNCANCELARECORRENTE");
    // Push buttons in a QDialog are auto-default and would be pressed by Enter, which here has to
    // move from field to field through enterIn().
    for (QPushButton* b : { confirm_, cancel_, incluir_, alterar_ })
        b->setAutoDefault(false);
    foot->addWidget(confirm_);
    foot->addWidget(cancel_);
    layout->addLayout(foot);

    // enterIn() is reached only through this filter, so a field added to the Enter chain must be
    // listed here as well. Indeterminada is not in the list and keeps the normal key handling.
    for (QWidget* w : std::initializer_list<QWidget*> {
             kind_, operator_, brand_, amount_, instalments_, firstCharge_, number_, holder_, month_, year_, cvv_ })
        w->installEventFilter(this);
    // activated is sent only when the user picks an entry. Filling the lists from code does not
    // trigger these handlers, which is why start() and customerDone() call kindChosen()
    // themselves.
    connect(kind_, &QComboBox::activated, this, [this] { kindChosen(); });
    // charge_ receives the position in the list, so the entries must stay in the order
    // operatorNames() gave them; the same holds for the brands.
    connect(operator_, &QComboBox::activated, this, [this](int i) {
        ui::WaitCursor wait;
        lists(charge_.chooseOperator(i));
    });
    connect(brand_, &QComboBox::activated, this, [this](int i) { charge_.chooseBrand(i); });
    connect(incluir_, &QPushButton::clicked, this, [this] {
        ui::WaitCursor wait;
        customerDone(charge_.create(), true);
    });
    connect(alterar_, &QPushButton::clicked, this, [this] {
        ui::WaitCursor wait;
        customerDone(charge_.update(), false);
    });
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // run() reads booking_ whatever way the window closed, so cancelling has to leave it
        // empty.
        booking_.reset();
        reject();
    });
}

// A look-up that ends neither Lost nor Answered still returns true: the window opens with empty
// operator and brand lists and the focus on Cancela, so the situation can be read. customerDone()
// loads the lists later if the customer becomes registered.
bool TFRMRECORRENTE::start()
{
    ui::WaitCursor wait;
    const receipts::RecurringRequest& r = charge_.request();
    // Offers the opening year and the twenty after it: an opening in 2024 gives 2024 to 2044.
    for (int y = 0; y < 21; ++y)
        year_->addItem(QString::number(r.opening.year() + y));
    firstCharge_->setText(r.opening.toString(kDateFormat));
    // Contrato is added first and so becomes the current entry, which means its rules apply as
    // soon as kindChosen() runs below. With Venda alone the list is disabled, and
    // focusAfterCustomer() relies on that to skip it.
    if (charge_.contractOffered()) {
        kind_->addItems({ QStringLiteral("Contrato"), QStringLiteral("Venda") });
    } else {
        kind_->addItem(QStringLiteral("Venda"));
        kind_->setEnabled(false);
    }
    // The window may be gone by the time lookUp() or loadOperators() returns, so no member may be
    // touched before this pointer is tested.
    const QPointer<TFRMRECORRENTE> alive(this);
    const RecurringCharge::Step step = charge_.lookUp();
    if (!alive)
        return false;
    showSituation();
    if (step == RecurringCharge::Step::Lost)
        return false;
    if (step == RecurringCharge::Step::Answered) {
        const RecurringCharge::Lists loaded = charge_.loadOperators();
        if (!alive || loaded != RecurringCharge::Lists::Loaded)
            return false;
        operator_->addItems(charge_.operatorNames());
        brand_->addItems(charge_.brandNames());
    }
    // The request's values go in before kindChosen(), which may replace the number of instalments
    // for a contract; the other way round they would overwrite its choice.
    amount_->setText(r.remaining.format(kAmountMask));
    instalments_->setText(QString::number(r.instalments));
    if (step == RecurringCharge::Step::Answered) {
        kindChosen();
        focusAfterCustomer();
    } else {
        cancel_->setFocus();
    }
    return true;
}

// Incluir and Alterar are opposites: a registered customer can only be altered, an unregistered
// one only included. Confirma is set from the registration alone, so kindChosen() has to follow
// this call for a contract to be able to block it again.
void TFRMRECORRENTE::showSituation()
{
    situation_->setText(charge_.situation());
    QPalette p = situation_->palette();
    p.setColor(QPalette::WindowText, charge_.situationGood() ? QColor(Qt::darkGreen) : QColor(Qt::red));
    situation_->setPalette(p);
    const bool registered = charge_.registered();
    incluir_->setEnabled(!registered);
    alterar_->setEnabled(registered);
    transaction_->setEnabled(registered);
    confirm_->setEnabled(registered);
}

// Common end of both customer buttons, with incluir true for Incluir and false for Alterar. Told
// leaves the window exactly as it was, Lost closes it, and any other step is judged by
// charge_.registered().
void TFRMRECORRENTE::customerDone(RecurringCharge::Step step, bool incluir)
{
    if (step == RecurringCharge::Step::Told)
        return;
    const QPointer<TFRMRECORRENTE> alive(this);
    showSituation();
    if (step == RecurringCharge::Step::Lost) {
        reject();
        return;
    }
    if (!charge_.registered()) {
        // Refused: only Cancela is left after a refused update.
        incluir_->setEnabled(incluir);
        return;
    }
    incluir_->setEnabled(false);
    // The lists are loaded here only if start() did not get that far. Loading them after each
    // Alterar would append every operator and brand a second time.
    if (operator_->count() == 0) {
        const RecurringCharge::Lists loaded = charge_.loadOperators();
        if (!alive)
            return;
        if (loaded != RecurringCharge::Lists::Loaded) {
            reject();
            return;
        }
        operator_->addItems(charge_.operatorNames());
        brand_->addItems(charge_.brandNames());
    }
    kindChosen();
    focusAfterCustomer();
}

// Runs after kindChosen() and has the last word on the instalments field: for a contract with a
// fee it is locked here, whatever the returned state allowed, until a kind is picked again.
void TFRMRECORRENTE::focusAfterCustomer()
{
    if (kind_->isEnabled()) {
        if (charge_.request().fee && kind_->currentText() == QLatin1String("Contrato")) {
            instalments_->setEnabled(false);
            indeterminate_->setVisible(true);
        }
        kind_->setFocus();
    } else {
        operator_->setFocus();
    }
}

// charge_ works out the consequences of the kind and this method applies them to the widgets. It
// is called for the user's own choice and also each time the customer's state has been settled.
void TFRMRECORRENTE::kindChosen()
{
    const RecurringCharge::KindState s = charge_.kindChosen(kind_->currentText());
    const bool contract = kind_->currentText() == QLatin1String("Contrato");
    // Going back to Venda undoes what a contract set. The tick is cleared as well as disabled,
    // because confirm() sends its state along for either kind.
    if (!contract) {
        instalments_->setEnabled(true);
        confirm_->setEnabled(charge_.registered());
        indeterminate_->setChecked(false);
        indeterminate_->setEnabled(false);
        return;
    }
    // No value means that the number already in the field stays.
    if (s.instalments)
        instalments_->setText(*s.instalments);
    if (charge_.request().fee) {
        indeterminate_->setVisible(true);
        instalments_->setEnabled(s.instalmentsEnabled);
        indeterminate_->setEnabled(s.indeterminateEnabled);
    }
    if (s.told) {
        const QPointer<TFRMRECORRENTE> alive(this);
        MENSAGEM(kInfo, s.told->text, s.told->detail);
        if (!alive)
            return;
    }
    // The contract path only ever switches Confirma off. It comes back through the Venda path
    // above or through showSituation().
    if (!s.confirmEnabled)
        confirm_->setEnabled(false);
}

// Takes the outcome of choosing an operator. Lost and Refused close the window without a booking;
// otherwise the brands are replaced, since the ones shown belonged to the previous operator.
void TFRMRECORRENTE::lists(RecurringCharge::Lists outcome)
{
    if (outcome == RecurringCharge::Lists::Lost || outcome == RecurringCharge::Lists::Refused) {
        booking_.reset();
        reject();
        return;
    }
    brand_->clear();
    brand_->addItems(charge_.brandNames());
}

void TFRMRECORRENTE::tell(const Told& told)
{
    MENSAGEM(kInfo, told.text, told.detail);
}

// On success the field is rewritten in the common format. On failure the remaining amount of the
// receipt is put back and focused, and false tells enterIn() not to move on. charge_.amount() has
// to fill told whenever it returns no value, because it is dereferenced here.
bool TFRMRECORRENTE::amountRead()
{
    std::optional<Told> told;
    const std::optional<Money> value = charge_.amount(amount_->text(), told);
    if (!value) {
        const QPointer<TFRMRECORRENTE> alive(this);
        tell(*told);
        if (!alive)
            return false;
        amount_->setText(charge_.request().remaining.format(kAmountMask));
        amount_->setFocus();
        return false;
    }
    amount_->setText(value->format(kAmountMask));
    return true;
}

// There is no default label, so a compiler can warn when a new Field lacks a case; the return
// after the switch only serves values outside the enumeration.
QLineEdit* TFRMRECORRENTE::fieldOf(RecurringCharge::Field f) const
{
    switch (f) {
    case RecurringCharge::Field::FirstCharge:
        return firstCharge_;
    case RecurringCharge::Field::Instalments:
        return instalments_;
    case RecurringCharge::Field::Number:
        return number_;
    case RecurringCharge::Field::Holder:
        return holder_;
    case RecurringCharge::Field::Cvv:
        return cvv_;
    case RecurringCharge::Field::Amount:
        return amount_;
    }
    return amount_;
}

// Passes the fields on as plain text and leaves the checks to charge_.confirm(), which answers
// with either a refusal or a finished booking.
void TFRMRECORRENTE::confirm()
{
    // Enter in the security code calls this method directly, without the button, so its disabled
    // state has to be respected here too.
    if (!confirm_->isEnabled())
        return;
    RecurringCharge::Entry e;
    e.kind = kind_->currentText();
    e.indeterminate = indeterminate_->isChecked();
    e.amount = amount_->text();
    e.instalments = instalments_->text();
    e.firstCharge = firstCharge_->text();
    e.number = number_->text();
    e.holder = holder_->text();
    e.month = month_->currentText();
    e.year = year_->currentText();
    e.cvv = cvv_->text();
    auto result = charge_.confirm(e);
    if (auto* refused = std::get_if<RecurringCharge::Refused>(&result)) {
        const QPointer<TFRMRECORRENTE> alive(this);
        tell(refused->told);
        if (!alive)
            return;
        // A refused amount goes back to the remaining amount of the receipt. Other fields are
        // emptied only when the refusal asks for it, and keep their text for correction otherwise.
        QLineEdit* field = fieldOf(refused->field);
        if (refused->field == RecurringCharge::Field::Amount)
            field->setText(charge_.request().remaining.format(kAmountMask));
        else if (refused->clear)
            field->clear();
        field->setFocus();
        return;
    }
    // Kept in the object because accept() only ends the modal loop; run() fetches the booking
    // afterwards.
    booking_ = std::get<receipts::RecurringBooking>(result);
    accept();
}

// ---------------------------------------------------------------- keys

bool TFRMRECORRENTE::enterIn(QObject* watched)
{
    // The message comes first, and the field is emptied and focused only if the window survived
    // it. Used for missing values and for a date that cannot be read.
    const auto refuse = [this](QLineEdit* field, const QString& detail) {
        const QPointer<TFRMRECORRENTE> alive(this);
        MENSAGEM(kInfo, MENSAGENS(12), detail);
        if (alive) {
            field->clear();
            field->setFocus();
        }
    };
    if (watched == kind_) {
        operator_->setFocus();
    } else if (watched == operator_) {
        brand_->setFocus();
    } else if (watched == brand_) {
        amount_->setFocus();
    } else if (watched == amount_) {
        // A lone decimal comma holds no digit and counts as empty. When the instalments field is
        // disabled the focus goes straight to the card number, passing over the date as well.
        const QString t = amount_->text().trimmed();
        if (t.isEmpty() || t == QLatin1String(","))
            refuse(amount_, QStringLiteral("Valor!"));
        else if (instalments_->isEnabled())
            instalments_->setFocus();
        else
            number_->setFocus();
    } else if (watched == instalments_) {
        // A refused count stays in the field, unlike the values handled by refuse. The amount is
        // read only once the count is good, and amountRead() moves the focus itself when it fails,
        // so no further branch is needed.
        if (const std::optional<Told> bad = charge_.instalmentsRefusal(instalments_->text())) {
            const QPointer<TFRMRECORRENTE> alive(this);
            tell(*bad);
            if (alive)
                instalments_->setFocus();
        } else if (amountRead()) {
            firstCharge_->setFocus();
        }
    } else if (watched == firstCharge_) {
        // The accepted date is written back in the common format before moving on.
        if (const std::optional<QDate> d = typedDate(firstCharge_->text())) {
            firstCharge_->setText(d->toString(kDateFormat));
            number_->setFocus();
        } else {
            refuse(firstCharge_, QStringLiteral("Data de pagamento da 1ª transação"));
        }
    } else if (watched == number_) {
        if (number_->text().trimmed().isEmpty())
            refuse(number_, QStringLiteral("Nº do Cartão!"));
        else
            holder_->setFocus();
    } else if (watched == holder_) {
        if (holder_->text().trimmed().isEmpty())
            refuse(holder_, QStringLiteral("Nome!"));
        else
            month_->setFocus();
    } else if (watched == month_) {
        year_->setFocus();
    } else if (watched == year_) {
        cvv_->setFocus();
    } else if (watched == cvv_) {
        if (cvv_->text().trimmed().isEmpty())
            refuse(cvv_, QStringLiteral("CVV!"));
        else
            confirm();
    } else {
        return false;
    }
    return true;
}

// Returning true swallows the key. Enter is taken first, and keys that type no text, such as the
// arrows, pass untouched, so the limits below apply to typed characters only.
bool TFRMRECORRENTE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (ui::isEnter(*key))
        return enterIn(watched);
    if (!ui::typesText(*key))
        return QDialog::eventFilter(watched, event);
    if (qobject_cast<QComboBox*>(watched))
        return true; // the lists are picked, not typed into
    if (watched == instalments_)
        return !ui::codeKeyAllowed(*key);
    // The result is negated because the filter answers whether to block: "5" and "/" give false
    // and reach the field, "x" gives true and is dropped.
    if (watched == firstCharge_ || watched == number_ || watched == cvv_)
        return !keyIs(*key, QStringLiteral("/ "));
    return QDialog::eventFilter(watched, event);
}

// Returns no value when the account cannot be read, when start() ends the dialog early, or when it
// closes without a confirmed charge.
std::optional<receipts::RecurringBooking> TFRMRECORRENTE::run(const receipts::RecurringRequest& request, QWidget* parent)
{
    net::galaxpay::Account account;
    try {
        account = settingsdata::gatewayAccount(*request.db);
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Sacvar2"));
        return std::nullopt;
    }
    // The dialog may be destroyed while start() or exec() runs, hence the QPointer and the tests
    // of d after each. Deletion on close is off so that the object outlives its closing and the
    // booking can still be copied out.
    QPointer<TFRMRECORRENTE> d = new TFRMRECORRENTE(request, account, parent);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    std::optional<receipts::RecurringBooking> booking;
    if (d->start() && d)
        d->exec();
    if (d) {
        booking = d->booking();
        d->deleteLater();
    }
    return booking;
}

} // namespace qv::gateway
