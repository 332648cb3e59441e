#pragma once
#include "platform/ui/forward.h"
#include "settings/settingspage.h"

namespace qv::settings {

// The two-digit choices of a list, from one number to another ("00" to "12").
QStringList twoDigits(int from, int to);

// "Configuração de Controle": discounts, terms, member-register rules, the
// branch, the e-mail account, the daily backup and the integrations.

PageConfig controlPage();

// "Configuração de Recebimentos": prices, fine and discount, holidays and
// the rules of the cash desk.
PageConfig receiptsPage();

// "Configuração de Impressão": this workstation's receipt printer (config.txt),
// the printing options and the presentation letter with its test print.
PageConfig printingPage();

// "Configuração de SHOP": the product groups the shop does not show.
PageConfig shopPage();

// "Configuração de Acesso": what the door shows and tests, the turnstile
// and the class bookings; its two sub-pages set up the turnstile and the reader.
PageConfig accessPage();
// "Acesso Catraca Eletro-mecânica": kind 'R' (electromechanical) or 'A' (Keldra).
PageConfig turnstilePage(char kind);
// "Acesso sem Roleta".
PageConfig noTurnstilePage();

// "Configuração de Logotipos": three pictures, each stored as it is chosen.
PageConfig logoPage();

// "Configuração de Controle" of the fingerprint reader.
PageConfig readerPage();

// "Arquivo Recibo Provisório de Serviço": the fixed data of the RPS batch.
PageConfig rpsPage();

// "Ostrevane": the automatic marketing e-mails.
PageConfig marketingPage();

// "Configuração de Comissões".
PageConfig commissionsPage();

class TFRMREPARAMETRIZACAODOSISTEMA;
// "Filial": the units of the network, on the register pattern.
QDialog* branchPage(TFRMREPARAMETRIZACAODOSISTEMA& hub);

} // namespace qv::settings
