/*
 * Fills a TRede from the config element of the text placed in Leitor. The settings are cleared
 * first, so a text without config leaves the defaults, not the previous values.
 */
#include "fiscal/sat/rede_r.h"

namespace qvx {

bool TRedeR::LerXml()
{
    Rede.Clear();
    if (Leitor.rExtrai(1, "config").empty())
        return true;
    const auto texto = [this](std::string_view tag) { return Leitor.rCampo(tcStr, tag).AsString(); };
    const auto inteiro = [this](std::string_view tag) {
        return Leitor.rInteiro(tag);
    };
    bool ok = false;
    // The flag is overwritten by each conversion and not examined, so an unknown code does not
    // stop the remaining fields from being read.
    Rede.tipoInter = StrToTipoInterface(ok, texto("tipoInter"));
    Rede.SSID = texto("SSID");
    Rede.seg = StrToSegSemFio(ok, texto("seg"));
    Rede.codigo = texto("codigo");
    Rede.tipoLan = StrToTipoLan(ok, texto("tipoLan"));
    Rede.lanIP = texto("lanIP");
    Rede.lanMask = texto("lanMask");
    Rede.lanGW = texto("lanGW");
    Rede.lanDNS1 = texto("lanDNS1");
    Rede.lanDNS2 = texto("lanDNS2");
    Rede.usuario = texto("usuario");
    Rede.senha = texto("senha");
    Rede.proxy = inteiro("proxy");
    Rede.proxy_ip = texto("proxy_ip");
    Rede.proxy_porta = inteiro("proxy_porta");
    Rede.proxy_user = texto("proxy_user");
    Rede.proxy_senha = texto("proxy_senha");
    return true;
}

}  // namespace qvx
