#pragma once
#include <QString>

namespace qv {

// A stored text shown through an edit mask of the original forms, such as
// "!\(999\)00000-0000;0;_": the mask's literals ("\(" or "-") placed around
// the stored characters, which fill its positions (0 9 # L l A a C c) in
// order. With ";0" the stored text holds no literals (digits only); with ";1"
// it holds them already and is shown as it stands. An empty text stays empty;
// positions the text does not reach are left blank.
QString editMaskText(const QString& stored, const QString& mask);

} // namespace qv
