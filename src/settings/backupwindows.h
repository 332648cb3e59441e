#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QList>
#include <initializer_list>

class QFileDialog;

namespace qv::db {
class RestoreSource;
}

namespace qv::settings {

// Plugs the backup, restore and purge windows into their menu entries.
void registerBackupWindows(ui::FunctionWindows& windows);

// What the three windows share: a fixed modal window without system buttons
// that only its own "Sair" closes, or Esc as Sair.
class MaintenanceDialog : public QDialog {
public:
    MaintenanceDialog(QWidget* parent, const QString& name, const QString& title, QSize size);
    // Closes the window (after the events now pending).
    void closeWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A button of the window, named as the windows name it.
    QToolButton* button(const char* name, const char* hint, bool cancel);
    // "Aguarde... " + what: hidden at rest.
    QLabel* waitLabel(const QString& text);
    // The backup and restore form: the drive under its caption, the wait label,
    // Confirma and Sair at the bottom right.
    void layOutDriveForm(const QString& caption, QWidget* drive, QLabel* wait, QToolButton* confirm, QToolButton* back);
    // While the work runs the wait label shows and the buttons are off.
    static void showBusy(bool busy, QLabel* wait, std::initializer_list<QToolButton*> buttons);
};

// "Backup do Sistema": a backup on demand, copied to the drive chosen.
class TFRMBACKUP : public MaintenanceDialog {
public:
    explicit TFRMBACKUP(db::Connection& db, QWidget* parent = nullptr);
    void BBNCONFIRMAClick();

private:
    db::Connection& db_;
    QComboBox* drive_;
    QLabel* wait_;
    QToolButton* confirma_;
    QToolButton* retorna_;
};

// "Restauração do Backup": replaces the database by an ordinary backup and
// ends the program, whatever came of it.
class TFRMRESTAURACAODOBACKUP : public MaintenanceDialog {
public:
    explicit TFRMRESTAURACAODOBACKUP(ui::FrameServices& main, QWidget* parent = nullptr);
    ~TFRMRESTAURACAODOBACKUP() override;
    void BBNCONFIRMAClick();
    void BBNRETORNAClick();
    // None until Confirma first asks for a file.
    QFileDialog* OpenDialog1() const { return open_; }
    const QString& PStrArquivo() const { return file_; }

private:
    void restore(const db::RestoreSource& source);

    ui::FrameServices& main_;
    QComboBox* drive_;
    QFileDialog* open_ = nullptr;
    QLabel* wait_;
    QToolButton* confirma_;
    QToolButton* retorna_;
    QString file_;
};

// The year a text of the year box stands for: "2019", or "19" within fifty
// years of the current one; 0 when it is no year.
int typedYear(const QString& text, int currentYear);

// "Esvaziar Arquivos": deletes the chosen year and every earlier one from the
// movement tables ticked, after a backup named for the year.
class TFRMREESVAZIARARQUIVOS : public MaintenanceDialog {
public:
    static constexpr int kBoxes = 50;

    explicit TFRMREESVAZIARARQUIVOS(db::Connection& db, QWidget* parent = nullptr);
    void BBNCONFIRMAClick();
    void BBNBACKUPClick();
    // Box 1 to 50.
    QCheckBox* box(int number) const { return boxes_.value(number - 1); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The year typed, rewritten with four digits; 0 after telling it is none.
    int normaliseYear();
    void refuseYear(const QString& detail);
    void resetAfterBackup();
    // Every ticked box's DELETE in one transaction; false when it was undone.
    bool purge(int year);
    void reclaimSpace();

    db::Connection& db_;
    QLineEdit* year_;
    QCheckBox* all_;
    QList<QCheckBox*> boxes_;
    QGroupBox* panel_;
    QComboBox* drive_;
    QLabel* wait_;
    QToolButton* backup_;
    QProgressBar* progress_;
    QToolButton* confirma_;
    QToolButton* cancela_;
};

} // namespace qv::settings
