#pragma once
#include "cashregister/cashwindow.h"
#include "followup/telecall.h"
#include "members/forward.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QFrame>
#include <QWidget>
#include <functional>

namespace qv::followup {

// One question of a call panel: the log's column, its edit's name and caption.
struct Question {
    QString column;
    QString name;
    QString caption;
    QString mask = QString(); // a telephone: the literals are kept out of the stored value
};

// How a call panel is laid out: its names, the log it writes and its questions.
struct PanelConfig {
    QString name; // PNLAUSENTES
    QString suffix; // "" or "_R": the member fields' names end with it
    QString numberName; // PNLMATRICULA_OK
    QString nameName; // PNLNOME_OK
    QString confirmName; // BBNCONFIRMA
    QString cancelName; // BBNCANCELA
    const CallLog* log = nullptr;
    QList<Question> questions; // in the order Enter walks them
    bool returnBox = false; // DBCBRETORNO
    bool returnToggle = false; // a double click on Retorno or Situação flips Retorno
    bool lastAccess = false; // PNLULTIMOACESSO
    bool memberFields = true; // the history memo and the member's contact fields
};

// The answers of one call: the member's contact fields, the questions, the
// date and the outcome, walked by Enter up to Confirma.
class CallPanel : public QFrame {
    Q_OBJECT
public:
    CallPanel(const PanelConfig& config, QWidget* parent);
    const PanelConfig& config() const { return config_; }

    void fill(const Call& call, const QString& name);
    void read(Call& call) const;
    void showLastAccess(const std::optional<LastAccess>& access);
    // The box of a member, log or call column ("Data", "STATUS", "RETORNO", ...).
    QWidget* field(const QString& column) const;
    QPushButton* confirm() const { return confirm_; }
    QPushButton* cancel() const { return cancel_; }
    void focusFirst();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(QWidget* box, const QString& caption, const QString& column);
    void next(QWidget* from);

    PanelConfig config_;
    QHash<QString, QWidget*> fields_;
    QList<QWidget*> order_;
    QPlainTextEdit* history_ = nullptr;
    QLineEdit* date_ = nullptr;
    QComboBox* status_ = nullptr;
    QComboBox* return_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* accessDate_ = nullptr;
    QLabel* accessKind_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QFormLayout* form_ = nullptr;
};

// Confirma on an open panel: its answers read into the call and checked (a
// refusal told, its box focused while the panel stands), then saved.
enum class Confirmed { Refused, Saved, Failed };
Confirmed confirmCall(db::Connection& c, CallPanel* panel, Call& call);

// The work screen of a telephone list: the receptionist gate, the filter with
// its fee or plan choice, the paged list of candidates with its search box,
// and the call panels. Each list configures it with its candidates and panels.
class CallWindow : public QWidget {
    Q_OBJECT
public:
    bool ABRE_TABELAS();
    void BBNSELECIONARClick();
    void RGMENSALPLANOClick();
    // Opens the panel for the member the list stands on.
    void MOSTRA_DADOS();
    void ALUNOSUTIMOACESSO();
    void confirmClick();
    void cancelClick();
    void ATIVA_BOTOES();
    void DESATIVA_BOTOES();

    members::MemberListGrid* grid() const { return grid_; }
    CallPanel* openPanel() const { return current_; }
    const Call& call() const { return call_; }

protected:
    // listTable: the member table the candidates are read from.
    CallWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& gridName,
        const QString& listTable = QStringLiteral("AlunosAtivos"));
    // Builds the window: the list's own filters go in filterRow; feeChoice
    // offers the fee or plan filter on a row of its own over it (choiceRow_,
    // where a list without it may put a choice of its own).
    void build(const std::function<void(QBoxLayout* filterRow)>& filters, bool feeChoice = true);
    CallPanel* addPanel(const PanelConfig& config);
    // A radio group of kinds with a label over a code box beside it, on
    // choiceRow_; returns the column of the label and the box.
    QBoxLayout* addCodeChoice(const QString& name, const QStringList& kinds, const QString& labelName, const QString& boxName,
        ui::RadioGroup*& kind, QLabel*& label, QComboBox*& codes);

    // The candidates of the filters as they stand; none when a filter was refused (told).
    virtual std::optional<Candidates> candidates() = 0;
    // The panel (and log) for the member opened.
    virtual CallPanel* panelFor() { return panels_.value(0); }
    // After each selection, before the list is read.
    virtual void listed() { }
    FeeFilter feeFilter() const;
    // "XXX - Todas" (or the like) and then "code - description" of each row of
    // the catalogue table; the list waits for the next "Filtrar".
    void fillCodes(QComboBox* box, const QString& all, const QString& table);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeLater();
    void backToList();
    // The list read again with these candidates; false when it cannot be read (told).
    bool readList(const Candidates& c);

    db::Connection& db_;
    QString listTable_;
    ui::RadioGroup* feeKind_ = nullptr;
    QLabel* feeLabel_ = nullptr;
    QComboBox* fee_ = nullptr;
    QPushButton* select_ = nullptr;
    QBoxLayout* choiceRow_ = nullptr;
    QGroupBox* filterBox_ = nullptr;
    QGroupBox* searchBox_ = nullptr;
    members::MemberSearchPanel* search_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
    QToolButton* leave_ = nullptr;
    cashregister::ReceptionistEntry receptionist_;
    QList<CallPanel*> panels_;
    CallPanel* current_ = nullptr;
    QWidget* listArea_ = nullptr;
    Call call_;
    ui::FirstShow firstShow_;
    bool closing_ = false;
    // Cancela puts the list back on its first row (else it keeps its place).
    bool cancelToFirstRow_ = false;
    // The list kept in the session, made again on a fresh one while it is shown.
    std::shared_ptr<db::KeptInSession> keptList_;
};

} // namespace qv::followup
