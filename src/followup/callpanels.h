#pragma once
#include "followup/callwindow.h"

// The call panels every telephone window lays out: the lists' own windows
// and the call window of the day's productivity configure them alike.

namespace qv::followup {

// The names of a panel's number and name labels and of its two buttons.
struct PanelNames {
    QString number = QStringLiteral("PNLMATRICULA_OK");
    QString name = QStringLiteral("PNLNOME_OK");
    QString confirm = QStringLiteral("BBNCONFIRMA");
    QString cancel = QStringLiteral("BBNCANCELA");
};

// The absent members' questions (absent, dropouts, returning, defaulters),
// "Retorno" asked; suffix ends the names of the member fields and questions.
PanelConfig absencePanel(const QString& panel, const CallLog& log, const PanelNames& names = {},
    const QString& suffix = QString(), bool lastAccess = true, bool returnToggle = false);
// The new members' questions, no "Retorno", no last access.
PanelConfig newMembersPanel(const PanelNames& names = {}, const QString& suffix = QString());
// The visitor's own row: its contact fields and questions, no member fields.
PanelConfig visitorPanel(const PanelNames& names = {});

} // namespace qv::followup
