#pragma once
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/ui/forward.h"
#include "platform/ui/widgets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qv::ui {

class RegisterWindow;

// One field of a register: an edit (or check box, choice, code of another
// table, list) bound to a column.
struct RegisterField {
    enum class Kind {
        Text, // upper-case text; required unless said otherwise
        Money, // digits, one decimal comma ("." typed becomes ",")
        Number, // whole number, digits only
        Decimal, // a number with decimals, typed like money
        Time, // a time of day typed as hh:mm ("." typed becomes ":"); Enter on a bad one: "Intervalo Inválido !"
        Check, // a check box (stored 1/0)
        Choice, // radio buttons, each storing its own text; required: one must be chosen
        Lookup, // the code of a row of another table, its name shown beside it, picked from a grid too
        List, // a drop-down list the value is chosen from; nothing can be typed into it
        Date, // a day typed as dd/mm/yyyy; Enter or Confirma on a bad one: "Dado INCORRETO !"
    };
    QString column;
    QString name; // object name of the control ("DBEDTNOME")
    QString label; // its caption ("Nome do Operador")
    QString detail; // the detail of its messages ("Nome")
    Kind kind = Kind::Text;
    int maxLength = 0;
    bool required = true;
    QStringList choices; // Choice: "Crédito=C", "Débito=D"
    // Text and Number: the only characters that can be typed (besides
    // Backspace and Enter); empty: any for a text, digits and blank for a number.
    QString keys;
    // Money: when given, the only characters that can be typed, each as
    // typed (a "." is then dropped when the amount is read).
    // Money and Decimal: how a stored value is shown in the edit.
    QString mask;
    // Consecutive fields with the same box sit in one group box of that
    // object name and title ("GBSEMANA", "Dias da Semana").
    QString box;
    QString boxTitle;

    // Lookup: the table the code is a row of.
    struct Lookup {
        QString table; // "Grupo"
        QString key; // "GRUPO"
        QString name; // "DESCRICAO"
        QString nameLabel; // object name of the label with the row's name ("LBLDESCRICAOGRUPO")
        QString button; // the button that shows the picking grid ("SBGRUPO")
        QString buttonHint; // "Grupo"
        QString grid; // the picking grid ("DBGGRUPO"), a double click picks
        QStringList gridCaptions; // "Grupo", "Descrição"
        int width = 2; // a shorter code typed gets zeros in front at Enter
        // The standard message shown when the current row names a code the
        // table does not have (-1: none).
        int missingMessage = 11;
    } lookup;

    // List: the items offered, the value an item stores, and the text shown
    // for a stored value (default: the item itself, the value itself).
    std::function<QStringList(RegisterWindow&)> items;
    std::function<QString(RegisterWindow&, const QString& item)> stored;
    std::function<QString(RegisterWindow&, const QVariant& value)> shown;

    // Enter on the field: false keeps the focus there (after telling the
    // user); the default checks a required text or a money text. A list
    // passes its line edit.
    std::function<bool(RegisterWindow&, QLineEdit&)> onEnter;
    // Where Enter goes next when it is not simply the next shown field.
    std::function<QString(RegisterWindow&)> next;
    // Confirma's own test of the field, in the field's place in the order of
    // Confirma's checks (after its required test), while it is shown: false
    // (told) stops Confirma. The register's checks come after all fields.
    std::function<bool(RegisterWindow&)> onConfirm;
    // List: an item picked with the mouse or the arrows is taken as Enter on it.
    bool pickIsEnter = false;

    static RegisterField make(Kind kind, const QString& column, const QString& name, const QString& label, const QString& detail,
        int maxLength = 0, bool required = true)
    {
        RegisterField f;
        f.kind = kind;
        f.column = column;
        f.name = name;
        f.label = label;
        f.detail = detail;
        f.maxLength = maxLength;
        f.required = required;
        return f;
    }
};

// How a register differs from the pattern. Everything a register is: its
// table, its code, its fields, its texts, and the few rules of its own.
struct RegisterConfig {
    QString windowClass; // "TFRMOPERADORES"
    QString entity; // "OPERADORES": PNLOPERADORES, DBGOPERADORES
    QString table; // "Operadores"
    QString title; // "Operadores": the detail of messages, and the caption after Cancela
    QString caption; // the caption as the window opens; empty: the title
    QString captionInsert; // "INCLUSÃO DE OPERADOR"
    QString captionEdit;
    QString captionDelete;
    QString captionQuery; // "CONSULTA DE OPERADORES"
    QString captionAfterConfirm; // empty: the title
    QString captionAfterCancel; // empty: the title
    QString toolbar; // object name of the toolbar; empty: "PNL" + entity
    QString helpButton = QStringLiteral("SBAJUDAATIV");
    bool hasHelp = true;
    // The register's own rows of a table that other installations share
    // ("Cliente" = the client number): every read, code probe and write
    // carries these columns' values, and a new row gets them.
    db::Values scope;

    // The code.
    QString codeColumn = QStringLiteral("CODIGO");
    QString codeLabel = QStringLiteral("Código");
    QString codeName = QStringLiteral("DBEDTCODIGO");
    int codeWidth = 2;
    bool digitsOnlyCode = true; // otherwise any character, in upper case
    bool zeroCodeRefused = true; // "00", "0000000000000" are no codes
    // Completes a typed code ("7" becomes "07"); default: zeros in front up to the width.
    std::function<QString(const QString&)> completeCode;
    // A key typed freely: entered with the other fields in one pass, neither
    // completed nor looked up at Enter, and changeable in an alteration;
    // Confirma refuses a code another row has ("Código já Cadastrado !").
    bool keyTypedFreely = false;
    // What an empty code is told with, at Enter and at Confirma.
    struct CodeMessage {
        int message = 11;
        QString detail;
    };
    CodeMessage emptyCodeOnEnter;
    CodeMessage emptyCodeOnConfirm;

    QList<RegisterField> fields;
    // Grid columns: caption, column, a display mask for numbers ("hh:mm" for
    // times), and where given the alignment and the least width.
    using GridColumn = ui::GridColumn;
    QList<GridColumn> grid;

    // A table that cannot be opened is told, then "Registro já alocado" follows
    // unless this is false; the window closes either way.
    bool allocatedAfterFailedOpening = true;
    bool hasQuery = true; // a Consultar button
    bool hasBranch = true; // FILIAL := FILIAL_ATUAL at every write
    // Excluir leaves the grid enabled: the row chosen when Confirma is pressed goes.
    bool gridEnabledOnDelete = false;
    // Rows keyed by a column of their own (an identity "ID") rather than by
    // the code shown: the grid is in its order, and Alterar finds the row by it.
    QString rowKey;
    // A large table: the grid holds a stretch of rowKey's order, read a page
    // at a time as it is scrolled (no search box).
    bool paged = false;
    // A code the window gives a new row instead of one typed: shown at
    // Incluir, never typed into; the write may give the next free one.
    std::function<QString(RegisterWindow&)> assignCode;
    // Whether a code is taken, where the probe is not plain equality ("07" is "7").
    std::function<bool(RegisterWindow&, const QString& code)> codeTaken;
    // Confirma's write, in place of the one-row write of the pattern (a row
    // and its rows in another table, in one posting). It tells the user of a
    // refusal or a failure itself; a refusal returns to browsing, a failure
    // closes the window.
    enum class Written { Yes, Refused, Failed };
    std::function<Written(RegisterWindow&)> write;
    bool refreshAfterPost = true; // reread and stand on the last row after a write
    bool firstRowAfterConfirm = false; // then stand on the first row
    bool firstRowAfterCancel = false; // Cancela rereads the table and stands on its first row
    // The columns in the order Confirma checks the required fields, when it
    // is not the order of the fields.
    QStringList checkOrder;

    // The search box over the grid (Procura): a code mode and a name mode,
    // each locating the first row that begins with what is typed.
    struct Search {
        bool enabled = false;
        QString box; // "GBCFORNECEDOR"
        QString edit; // "EDTFORNECEDOR"
        QString returnButton; // "BBNCANCELAFORNECEDOR"
        QString hint; // hint of SBPROCURA
        QString nameColumn; // "FANTASIA"
        QString nameLabel; // "Fantasia": the name panel and the detail of its message
        int codeWidth = 0; // 0: the code's width
        int nameWidth = 20;
        bool emptyTableMessage = true; // "Tabela vazia !" instead of opening on an empty table
        bool startInNameMode = false;
        // Code mode takes digits only, name mode letters only; a typed code
        // is completed as the code edit completes it.
        bool filterKeys = false;
        // Enter keeps the box open, shows "code - name" in the edit, and
        // tells a text nothing begins with ("Dado INCORRETO !", first row).
        bool staysOpen = false;
    } search;

    // Hooks, all optional.
    std::function<void(RegisterWindow&)> onOpen; // layout by settings
    std::function<void(RegisterWindow&)> onActivate; // shown or made active again
    std::function<bool(RegisterWindow&)> canInsert; // false: refused (told)
    std::function<void(RegisterWindow&)> onNewRow; // defaults of a new row
    std::function<bool(RegisterWindow&)> canAlter; // false: refused (told)
    std::function<bool(RegisterWindow&)> canDelete;
    std::function<bool(RegisterWindow&)> checks; // Confirma checks after the required fields
    std::function<void(RegisterWindow&, db::Values&)> beforeWrite; // further columns of the row
    std::function<QDialog*(RegisterWindow&)> queryWindow; // Consultar
    std::function<QDialog*(RegisterWindow&)> helpWindow; // Ajuda
};

// A posting's end as Confirma's write reports it.
inline RegisterConfig::Written writtenOf(db::PostingResult r)
{
    switch (r) {
    case db::PostingResult::Committed:
        return RegisterConfig::Written::Yes;
    case db::PostingResult::Refused:
        return RegisterConfig::Written::Refused;
    case db::PostingResult::Failed:
        break;
    }
    return RegisterConfig::Written::Failed;
}

} // namespace qv::ui
