#pragma once
#include "platform/db/forward.h"
#include "platform/report/document.h"
#include "platform/ui/forward.h"

#include <QWidget>
#include <optional>

namespace qv::cashregister {

// What the two cash conferences share: the cash day typed as dd/mm/yyyy,
// "Vídeo", "Imprime" and "Sair", the tables read when the window opens.
class ConferenceWindow : public QWidget {
    Q_OBJECT
public:
    // "V" previews, any other kind prints.
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    ConferenceWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& dateDetail);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The report of the chosen day; none: nothing found. May throw db::DbError.
    virtual std::optional<report::Document> document(const QDate& day) = 0;
    // "Registro já alocado" and the window closes.
    void refuse();
    // The focus goes on to the preview button.
    void toVideo();

    db::Connection& db_;
    QLineEdit* date_;
    QToolButton* video_;
    QToolButton* print_;
    QToolButton* back_;
    QString dateDetail_;
};

// "Movimento de Caixa": the registers of a workstation's day, or the
// receipts of the day per receptionist.
class TFRMRECONFERENCIA final : public ConferenceWindow {
    Q_OBJECT
public:
    explicit TFRMRECONFERENCIA(ui::WindowContext& context);

protected:
    std::optional<report::Document> document(const QDate& day) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ABRE_TABELAS();
    QComboBox* pdr_;
    QCheckBox* perReceptionist_;
};

// "Movimento de Caixa Descriminado": the itemised report of any operator's day.
class TFRMRECONFERENCIADESCRIMINADO final : public ConferenceWindow {
    Q_OBJECT
public:
    explicit TFRMRECONFERENCIADESCRIMINADO(ui::WindowContext& context);

protected:
    std::optional<report::Document> document(const QDate& day) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ABRE_TABELAS();
    QComboBox* operators_;
    QCheckBox* changes_;
    QCheckBox* formsByMember_;
    QCheckBox* feesAndPlans_;
};

} // namespace qv::cashregister
