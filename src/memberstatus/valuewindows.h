#pragma once
#include "memberstatus/criterionwindows.h"
#include "memberstatus/valuequeries.h"
#include "platform/ui/forward.h"
#include "platform/ui/scratchtable.h"

namespace qv::memberstatus {

// The member queries on one value of the record: the receipt message
// (TFRMCONSULTAPORMENSAGEM), the note or discount (TFRMCONSULTAPOROBS) and
// the e-mail address (TFRMCONSULTAPOREMAIL). A criterion edit, blank values
// taken in on request.
class ValueQueryWindow : public CriterionQueryWindow {
    Q_OBJECT
public:
    ValueQueryWindow(db::Connection& c, const MemberQueryOptions& options, MemberValue value, QWidget* parent = nullptr);
    MemberValue value() const;
    // The e-mail window's list: every address, repeats too, handed over even
    // when there is none.
    void plainEmailList();

protected:
    bool accepted() override;
    db::BuiltQuery query(bool emailList) const override;
    std::unique_ptr<report::Report> layout() const override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* criterion() const;
    MemberValue value_;
    QGroupBox* box_ = nullptr;
    QLineEdit* text_ = nullptr;
    QGroupBox* discountBox_ = nullptr;
    QLineEdit* discount_ = nullptr;
    QCheckBox* blanks_ = nullptr;
    QCheckBox* byDiscount_ = nullptr;
};

// "Consulta por Idade" (TFRMCONSULTAPORIDADE): the members whose age lies in
// the typed range, listed from a scratch table of the window's own.
class TFRMCONSULTAPORIDADE : public CriterionQueryWindow {
    Q_OBJECT
public:
    TFRMCONSULTAPORIDADE(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
    ~TFRMCONSULTAPORIDADE() override;
    // Makes the scratch table; false, told why, when it cannot.
    bool ABRE_TABELAS();

protected:
    bool accepted() override;
    bool prepare() override;
    db::BuiltQuery query(bool emailList) const override;
    // The members of the range: the statement does not know their ages.
    QStringList emailAddresses() override;
    void afterEmail() override { afterRun(); }
    std::unique_ptr<report::Report> layout() const override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    std::optional<AgeRange> range(); // told why when none
    QLineEdit* first_;
    QLineEdit* last_;
    QCheckBox* marketing_;
    AgeRange range_;
    std::unique_ptr<ui::WindowScratchTable> scratch_;
};

void registerValueWindows(ui::FunctionWindows& windows);

} // namespace qv::memberstatus
