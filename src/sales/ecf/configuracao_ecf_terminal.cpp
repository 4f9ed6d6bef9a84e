/*
 * Copies the terminal's stored settings into the printer and card-payment objects that the caller
 * owns. The four small readers share one settings path and differ in the type they return. Nothing
 * is cached, so a later call picks up changed settings, and the functions neither open the printer
 * nor start the manager.
 */
#include "sales/ecf/configuracao_ecf_terminal.h"

#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::ecf {
namespace {

QString texto(const char* chave, const QString& padrao = {})
{
    return LerStringConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), padrao);
}
int inteiro(const char* chave, int padrao = 0)
{
    return LerIntegerConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), padrao);
}
bool logico(const char* chave, bool padrao = false)
{
    return LerBooleanConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), padrao);
}
double numero(const char* chave, double padrao)
{
    return LerFloatConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), padrao);
}

}  // namespace

void ConfiguraECFTerminal(TQvxECF& ecf)
{
    ecf.Porta = texto("CBECFPORTA");
    ecf.Modelo = inteiro("CBECFMODELO");
    ecf.ReTentar = logico("CKECFTENTARNOVAMENTE");
    ecf.BloqueiaMouseTeclado = logico("CKECFBLOQUEIAMOUSETECLADO");
    ecf.ExibeMensagem = logico("CKECFEXIBEMSG");
    ecf.ArredondaPorQtd = logico("CKECFARREDONDAPORQTD");
    ecf.ArredondaItemMFD = logico("CKECFARREDONDAMENTOITEMMFD");
    ecf.TimeOut = inteiro("EDECFTIMEOUT");
    ecf.IntervaloAposComando = inteiro("EDECFINTERVALOAPOSCOMANDO");
    ecf.LinhasBuffer = inteiro("EDECFLINBUF");
    ecf.PaginaDeCodigo = inteiro("EDECFPAGINACODIGO");
    ecf.MsgTrabalhando = texto("EDECFMSGTRABALHANDO");
    ecf.MsgAguarde = texto("EDECFMSGAGUARDE");
}

void ConfiguraLinhaECFTerminal(TQvxECF& ecf)
{
    // Speed and data bits are read as text and then converted: an absent key gives 9600 and 8, but
    // a stored text that is not a number gives 0, not the default.
    ecf.BaudRate = texto("CBECFBAUD", QStringLiteral("9600")).toInt();
    ecf.DataBits = texto("CBECFDATABITS", QStringLiteral("8")).toInt();
    ecf.Parity = inteiro("CBECFPARITY");
    ecf.StopBits = inteiro("CBECFSTOPBITS");
    ecf.HandShaking = inteiro("CBECFHANDSHAKING");
}

void ConfiguraTEFTerminal(TQvxTEFD& tef)
{
    // These four are fixed for every terminal; only the three values below come from the settings.
    tef.MultiplosCartoes = true;
    tef.AutoAtivarGP = true;
    tef.ChqEmGerencial = true;
    tef.AutoEfetuarPagamento = false;
    tef.EsperaSleep = inteiro("EDTEFESPERASLEEP", 250);
    tef.EsperaSTS = inteiro("EDTEFESPERASTS", 7);
    tef.ValorMaxSaque = numero("EDTEFVALORMAXSAQUE", 0.0);
}

GerenciadorTEF GerenciadorTEFTerminal()
{
    const int gp = inteiro("CBTEFGP", static_cast<int>(GerenciadorTEF::gpTefDial));
    // The stored number is checked before the cast, so that a negative one, or one equal to
    // kQuantidadeGerenciadoresTEF or above, falls back to gpTefDial instead of becoming an invalid
    // enum value.
    if (gp < 0 || gp >= kQuantidadeGerenciadoresTEF)
        return GerenciadorTEF::gpTefDial;
    return static_cast<GerenciadorTEF>(gp);
}

}  // namespace qvx::ecf
