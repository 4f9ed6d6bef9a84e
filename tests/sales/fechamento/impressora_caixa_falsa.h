#pragma once
// The cash desk's receipt printer on a fake port: the "CAIXA" profile of an ESC/POS printer
// translating its tags, the terminal printing receipts through it (CXMODOIMPCAIXA 1), and
// the log of what reached the port. The printer is released before and should be after.

#include <memory>

#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/fake_printer_port.h"

namespace qvx::fechamento::test {

inline std::shared_ptr<qvx::test::FakePrinterLog> impressoraCaixaFalsa(int colunas = 48)
{
    PerfilImpressora perfil;
    perfil.MODELO = 1;
    perfil.PORTA = QStringLiteral("COM1");
    perfil.COLUNAS = colunas;
    perfil.PAGINADECODIGO = 2;
    perfil.TRADUZIRTAGS = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
    QvxPosPrinter1().Desativar();
    return qvx::test::useFakePort(QvxPosPrinter1());
}

}  // namespace qvx::fechamento::test
