#pragma once
// Field rules that several registers share, for their RegisterConfig hooks.
#include "platform/ui/registerwindow.h"

#include <functional>

namespace qv::ui {

// A number above `largest` is refused as soon as it is typed ("Dado
// INCORRETO !" with `detail`); the edit is then set to `resetTo`.
void refuseAbove(QLineEdit* edit, long long largest, const QString& detail, const QString& resetTo = QString());
// Enter on an empty field: "Dado INCORRETO !" with `detail`, and "0" put in.
std::function<bool(RegisterWindow&, QLineEdit&)> zeroWhenEmpty(const QString& detail);
// Confirma's check of a start and an end time of one day: each filled and a
// time, the start before the end; "Intervalo Inválido !" and the focus on
// the field otherwise.
bool timeWindowConfirmed(RegisterWindow& w, const QString& startColumn, const QString& endColumn);

} // namespace qv::ui
