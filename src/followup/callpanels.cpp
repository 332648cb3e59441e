/*
 * Builds the configurations from which CallPanel lays out its labels, buttons and questions. Each
 * question joins an answer's column to an edit's object name and caption, and CallPanel finds the
 * edit again by that column, so a column must not occur twice in one panel. The suffix goes into
 * object names and not into columns: panels can be told apart while their answers keep the same
 * keys.
 */
#include "followup/callpanels.h"

namespace qv::followup {

// The last three flags are the return box, returnToggle and lastAccess. The final two stand in the
// opposite order to this function's parameters, and as both are bool a swap would still compile.
// The log is kept by address and must outlive the panel.
PanelConfig absencePanel(
    const QString& panel, const CallLog& log, const PanelNames& names, const QString& s, bool lastAccess, bool returnToggle)
{
    return PanelConfig { panel, s, names.number, names.name, names.confirm, names.cancel, &log,
        { { QStringLiteral("ATIVIDDES"), QStringLiteral("DBEDTATIVIDADES") + s, QStringLiteral("Atividades") },
            { QStringLiteral("MOTIVO"), QStringLiteral("DBEDTMOTIVO") + s, QStringLiteral("Qual o motivo da ausência?") },
            { QStringLiteral("ATENDIMENTO"), QStringLiteral("DBEDTATENDIMENTO") + s,
                QStringLiteral("Algo faltou em nosso atendimento?") },
            { QStringLiteral("ATENDIMENTO_QUE"), QStringLiteral("DBEDTATENDIMENTO_QUE") + s, QStringLiteral("O que?") },
            { QStringLiteral("SUGESTOES"), QStringLiteral("DBEDTSUGESTOES") + s, QStringLiteral("Sugestões?") } },
        true, returnToggle, lastAccess };
}

PanelConfig newMembersPanel(const PanelNames& names, const QString& s)
{
    return PanelConfig { QStringLiteral("PNLNOVOS"), s, names.number, names.name, names.confirm, names.cancel, &newLog(),
        { { QStringLiteral("ATIVIDDES"), QStringLiteral("DBEDTATIVIDADES") + s, QStringLiteral("Atividades") },
            { QStringLiteral("PROFESSOR"), QStringLiteral("DBEDTPROFESSOR") + s,
                QStringLiteral("Que professor montou sua série?") },
            { QStringLiteral("ACOMPANHANDO"), QStringLiteral("DBEDTACOMPANHANDO") + s,
                QStringLiteral("E quem esta te acompanhando?") },
            { QStringLiteral("SERIE"), QStringLiteral("DBEDTSERIE") + s, QStringLiteral("Esta gostando da série?") },
            { QStringLiteral("ATENDIMENTO"), QStringLiteral("DBEDTATENDIMENTO") + s,
                QStringLiteral("Esta gostando do atendimento da academia?") },
            { QStringLiteral("ATENCAO"), QStringLiteral("DBEDTATENCAO") + s, QStringLiteral("O que mais chamou sua atenção?") } },
        false, false, false };
}

PanelConfig visitorPanel(const PanelNames& names)
{
    // Telephone and e-mail are questions here, so they travel in the call's answers. The fourth
    // value of TELEFONE is its input mask, which also makes CallPanel::read strip the answer to
    // its digits.
    PanelConfig panel { QStringLiteral("PNLVISITANTE"), QString(), names.number, names.name, names.confirm, names.cancel,
        &visitorLog(),
        { { QStringLiteral("TELEFONE"), QStringLiteral("DBEDTTELEFONE"), QStringLiteral("Celular"),
              QStringLiteral("(999)99999-9999;_") },
            { QStringLiteral("PUBLICIDADE"), QStringLiteral("DBEDTPUBLICIDADE"), QStringLiteral("Publicidade") },
            { QStringLiteral("EMAIL"), QStringLiteral("DBEDTEMAIL"), QStringLiteral("E-mail") },
            { QStringLiteral("AREA"), QStringLiteral("DBEDTATIVIDADES"), QStringLiteral("Qual a Atividade procurada?") },
            { QStringLiteral("MOTIVO"), QStringLiteral("DBEDTMOTIVO"),
                QStringLiteral("Qual o motivo de não realizar a matrícula?") },
            { QStringLiteral("FALTOU_ATIVIDADE"), QStringLiteral("DBEDTFALTOUATIVIDADE"),
                QStringLiteral("Faltou alguma Atividade?") },
            { QStringLiteral("SUGESTOES"), QStringLiteral("DBEDTSUGESTOES"), QStringLiteral("Sugestões?") },
            { QStringLiteral("OBSERVACAO"), QStringLiteral("DBEDTOBS"), QStringLiteral("Observação ") } },
        false, false, false };
    // Leaves out the history and contact rows, so focusFirst() starts at the first question,
    // TELEFONE.
    panel.memberFields = false;
    return panel;
}

} // namespace qv::followup
