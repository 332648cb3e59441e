#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QList>

namespace qv::followup {

// A number per telephone list (days or months, two digits): a framed group of
// six labelled edits walked by Enter up to Confirma, and Sair.
class ListNumbersDialog : public QDialog {
    Q_OBJECT
public:
    struct Edit {
        QString name;
        QString caption;
    };
    QLineEdit* edit(int list) const { return edits_.value(list); }

protected:
    ListNumbersDialog(ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& groupName,
        const QString& groupTitle, const QList<Edit>& edits);
    virtual void BBNCONFIRMAClick() = 0;
    // Enter on an empty edit puts this into it first; none: it stays empty.
    QString emptyEnter_;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeLater();

    db::Connection& db_;
    QList<QLineEdit*> edits_;
    QPushButton* confirm_;
};

// "Gestor de Marketing - Processos": the calls of one past month per list
// are released, the people reached in it becoming candidates again.
class TFRMREGESTORPROCESSOS : public ListNumbersDialog {
    Q_OBJECT
public:
    explicit TFRMREGESTORPROCESSOS(ui::WindowContext& context);
    void BBNCONFIRMAClick() override;
};

// "Configuração de Produtividade": the days after which each list's call is due.
class TFRMRECONFIGPRODUTIVIDADE : public ListNumbersDialog {
    Q_OBJECT
public:
    explicit TFRMRECONFIGPRODUTIVIDADE(ui::WindowContext& context);
    bool ABRE_TABELAS();
    void BBNCONFIRMAClick() override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace qv::followup
