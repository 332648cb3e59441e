#pragma once
#include "classes/classdata.h"
#include "platform/ui/registerwindow.h"

#include <QEventLoop>
#include <functional>
#include <memory>

namespace qv::classes {

// What the booking window hands the class register it opens.
struct ClassRegisterOpener {
    bool perReceptionist = false; // the booking window's CONTROLEPORRECEPCIONISTA is "Sim"
    QString receptionist; // the receptionist code typed there
    std::function<void()> onClose; // the booking window's Vagas, when classes are left
};

// Holds the class data before the register window is built on its connection.
struct ClassDataHolder {
    explicit ClassDataHolder(std::unique_ptr<ClassData> d)
        : held(std::move(d))
    {
    }
    std::unique_ptr<ClassData> held;
};

// "Cadastro de Aulas Coletivas": the collective classes of this installation
// (Cliente = the client number), kept where ClassData says; the teacher and
// activity lists are read from the main database.
class TFRMCADASTROAULAS : private ClassDataHolder, public ui::RegisterWindow {
public:
    // Null after telling the user when the class data cannot be reached.
    static std::unique_ptr<TFRMCADASTROAULAS> open(db::Connection& main, ClassRegisterOpener opener, QWidget* parent = nullptr);
    ClassData& classData() { return *held; }
    // Shown modally until it closes (the booking window's way of opening it).
    void exec();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TFRMCADASTROAULAS(std::unique_ptr<ClassData> data, db::Connection& main, ClassRegisterOpener opener, QWidget* parent);
    ClassRegisterOpener opener_;
    QEventLoop* loop_ = nullptr;
};

ui::RegisterConfig classRegister(db::Connection& main, const ClassRegisterOpener& opener);

} // namespace qv::classes
