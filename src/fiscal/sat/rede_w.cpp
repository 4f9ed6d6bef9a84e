/*
 * Writes the settings as the config document, leaving out the groups of fields that the chosen
 * interface, address assignment and proxy mode do not use. The three selectors tipoInter, tipoLan
 * and proxy are written in every case. With default settings (ETHE, DHCP, proxy 0) they are the
 * only fields in the document.
 */
#include "fiscal/sat/rede_w.h"

#include "fiscal/sat/documento_xml.h"

namespace qvx {

bool TRedeW::GerarXml()
{
    // Starts from an empty text, so a repeated call does not keep the earlier document.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wTexto(kDeclaracaoXmlUTF8);
    if (Opcoes.IdentarXML)
        Gerador.wTexto("\r\n");

    Gerador.wGrupo("config");
    Gerador.wCampo(tcStr, "C01", "tipoInter", 1, 4, 1, TipoInterfaceToStr(Rede.tipoInter), "Tipo de interface");
    if (Rede.tipoInter == infWIFI) {
        Gerador.wCampo(tcStr, "C02", "SSID", 1, 32, 0, Rede.SSID, "Nome da rede sem fio");
        Gerador.wCampo(tcStr, "C03", "seg", 1, 25, 0, SegSemFioToStr(Rede.seg), "Tipo de segurança da rede sem fio");
        Gerador.wCampo(tcStr, "C04", "codigo", 1, 64, 0, Rede.codigo, "Senha ou chave da rede sem fio");
    }
    Gerador.wCampo(tcStr, "C05", "tipoLan", 1, 8, 1, TipoLanToStr(Rede.tipoLan), "Tipo de rede local");
    // PPPoE needs credentials and a fixed address needs its five address fields; DHCP matches
    // neither branch and adds nothing.
    if (Rede.tipoLan == lanPPPoE) {
        Gerador.wCampo(tcStr, "C11", "usuario", 1, 64, 0, Rede.usuario, "Usuário para obtenção do endereço");
        Gerador.wCampo(tcStr, "C12", "senha", 1, 64, 0, Rede.senha, "Senha para obtenção do endereço");
    } else if (Rede.tipoLan == lanIPFIX) {
        Gerador.wCampo(tcStr, "C06", "lanIP", 1, 15, 0, Rede.lanIP, "Endereço IP fixo");
        Gerador.wCampo(tcStr, "C07", "lanMask", 1, 15, 0, Rede.lanMask, "Máscara de sub-rede");
        Gerador.wCampo(tcStr, "C08", "lanGW", 1, 15, 0, Rede.lanGW, "Gateway padrão");
        Gerador.wCampo(tcStr, "C09", "lanDNS1", 1, 15, 0, Rede.lanDNS1, "DNS preferencial");
        Gerador.wCampo(tcStr, "C10", "lanDNS2", 1, 15, 0, Rede.lanDNS2, "DNS alternativo");
    }
    Gerador.wCampo(tcInt, "C13", "proxy", 1, 1, 1, Rede.proxy, "Indicador de proxy");
    // Modes 1 and 2 both write the four proxy fields; 0 or a negative value writes none.
    if (Rede.proxy > 0) {
        Gerador.wCampo(tcStr, "C14", "proxy_ip", 1, 15, 0, Rede.proxy_ip, "Endereço do servidor proxy");
        Gerador.wCampo(tcInt, "C15", "proxy_porta", 1, 5, 0, Rede.proxy_porta, "Porta do servidor proxy");
        Gerador.wCampo(tcStr, "C16", "proxy_user", 1, 64, 0, Rede.proxy_user, "Usuário do proxy");
        Gerador.wCampo(tcStr, "C17", "proxy_senha", 1, 64, 0, Rede.proxy_senha, "Senha do proxy");
    }
    Gerador.wGrupo("/config");
    // An alert changes only the result: the document is already complete in ArquivoFormatoXML.
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace qvx
