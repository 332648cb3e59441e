#pragma once
// The modes of a record form: idle (browsing), insert, change and delete,
// each told by the window's caption. While idle the toolbar is usable and
// Confirma and Cancela are not; in the other modes the other way round. The
// fields are enabled by the form, mode by mode, through the same piece.
#include "platform/ui/forward.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace qv::ui {

class FormModes {
public:
    enum class Mode { Browse, Insert, Edit, Delete };
    struct Captions {
        QString browse, insert, edit, remove;
    };

    explicit FormModes(QWidget& window)
        : window_(window)
    {
    }

    // The buttons usable only while idle, and those only outside it (Confirma, Cancela).
    void setToolbar(const QList<QWidget*>& buttons);
    void setActions(const QList<QWidget*>& buttons);
    // A field: its widget, or how it is enabled where that is more than one widget.
    void addField(QWidget* field);
    void addField(std::function<void(bool)> enable);
    void setCaptions(Captions captions) { captions_ = std::move(captions); }
    const Captions& captions() const { return captions_; }
    QString caption(Mode mode) const;

    Mode mode() const { return mode_; }
    bool active() const { return mode_ != Mode::Browse; }
    // Only the mode, the widgets as they are (a window about to close).
    void setMode(Mode mode) { mode_ = mode; }
    // The mode with its caption (the mode's own when none is given), the
    // toolbar and the actions.
    void enter(Mode mode);
    void enter(Mode mode, const QString& caption);

    // The toolbar alone (ATIVA_BOTOES, DESATIVA_BOTOES).
    void setToolbarEnabled(bool enabled);
    void setActionsEnabled(bool enabled);
    void setFieldsEnabled(bool enabled);

private:
    QWidget& window_;
    Mode mode_ = Mode::Browse;
    Captions captions_;
    QList<QPointer<QWidget>> toolbar_;
    QList<QPointer<QWidget>> actions_;
    QList<std::function<void(bool)>> fields_;
};

} // namespace qv::ui
