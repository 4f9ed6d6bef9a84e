#pragma once
// The network settings of a SAT device (how it reaches the tax authority: wired or wireless
// interface, address assignment, proxy) and the small XML document `config` that the
// device's network-configuration command takes. The SAT component owns one: it sends its XML
// when the caller gives none, reads a given text into it, and fills the LAN fields from the
// device's status.
//
// The wireless key (codigo), the PPPoE password (senha) and the proxy password (proxy_senha)
// are secrets: the XML carries them in clear because the device needs them, so a log line
// takes XMLParaLog instead.

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

enum TTipoInterface : int { infETHE, infWIFI };
std::string TipoInterfaceToStr(TTipoInterface t);
TTipoInterface StrToTipoInterface(bool& ok, std::string_view s);

// segNONE is the empty code.
enum TSegSemFio : int { segNONE, segWEP, segWPA, segWPA2, segWPA_PERSONAL, segWPA_ENTERPRISE };
std::string SegSemFioToStr(TSegSemFio t);
TSegSemFio StrToSegSemFio(bool& ok, std::string_view s);

enum TTipoLan : int { lanDHCP, lanPPPoE, lanIPFIX };
std::string TipoLanToStr(TTipoLan t);
TTipoLan StrToTipoLan(bool& ok, std::string_view s);

class TRede {
public:
    TRede() = default;

    TTipoInterface tipoInter = infETHE;
    std::string SSID;
    TSegSemFio seg = segNONE;
    std::string codigo;  // pass phrase or key of the wireless network (secret)
    TTipoLan tipoLan = lanDHCP;
    std::string lanIP;
    std::string lanMask;
    std::string lanGW;
    std::string lanDNS1;
    std::string lanDNS2;
    std::string usuario;  // PPPoE
    std::string senha;    // PPPoE (secret)
    int proxy = 0;        // 0 none, 1 with configuration, 2 transparent
    std::string proxy_ip;
    int proxy_porta = 0;
    std::string proxy_user;
    std::string proxy_senha;  // secret

    void Clear() { *this = TRede(); }

    // The config document, indented, with the UTF-8 declaration in front.
    std::string GetXMLString() const;
    // Clears the settings and reads the text's config element into them.
    void SetXMLString(std::string_view AValue);

    bool LoadFromFile(const std::filesystem::path& AFileName);
    // The text of GetXMLString as lines, replacing the file. ApenasTagsAplicacao is not used.
    bool SaveToFile(const std::filesystem::path& AFileName, bool ApenasTagsAplicacao = false) const;
};

// A network-configuration text fit for a log: the content of every codigo, senha and
// proxy_senha element replaced by "******" (an empty one stays empty).
std::string XMLParaLog(std::string_view xmlRede);

}  // namespace qvx
