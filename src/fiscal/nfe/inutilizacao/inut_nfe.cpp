/*
 * Builds the request that voids a range of note numbers and loads saved requests and replies back.
 * GerarXML derives the identifier from the fields and writes the XML into Gerador, collecting
 * problems as alerts instead of stopping. LerXML reads a file and passes its text to
 * LerXMLFromString, which fills the request and signature from one reader and the reply from a
 * second one, through TRetInutNFe::LerXml. ID is set by either path, so one of them must run
 * before ObterNomeArquivo.
 */
#include "fiscal/nfe/inutilizacao/inut_nfe.h"

#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validadores.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "fiscal/nfe/webservices/campos_retorno.h"

namespace qvx {
namespace {

// Voiding identifiers name a 14-digit CNPJ: "ID" + 41 digits.
constexpr std::size_t kTamanhoID = 43;

using retorno::ambiente;
using retorno::inteiro;
using retorno::texto;

// The issuer's CNPJ, or the CPF an issuer without a CNPJ is identified by.
std::string documentoDe(const TLeitor& l)
{
    // Gives an empty string when neither element has a value.
    const std::string cnpj = texto(l, "CNPJ");
    return cnpj.empty() ? texto(l, "CPF") : cnpj;
}

}  // namespace

bool TRetInutNFe::LerXml()
{
    // Any exception from the reader ends in false. Fields assigned before it keep their new
    // values, so a false result does not mean an untouched object.
    try {
        // Id is taken only from a text that holds the request; a reply alone leaves it as it was.
        if (!Leitor.rExtrai(1, "inutNFe").empty())
            Id = Leitor.rAtributo("Id");
        // The order matters: when the reply is found the second search is not made, and the reader
        // stays on the reply for the fields below. Only without a reply does it move to infInut.
        if (Leitor.rExtrai(1, "retInutNFe").empty() && Leitor.rExtrai(1, "infInut").empty())
            return false;
        versao = Leitor.rAtributo("versao");
        tpAmb = ambiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        cUF = inteiro(Leitor, "cUF");
        ano = inteiro(Leitor, "ano");
        CNPJ = documentoDe(Leitor);
        Modelo = inteiro(Leitor, "mod");
        Serie = inteiro(Leitor, "serie");
        nNFIni = inteiro(Leitor, "nNFIni");
        nNFFin = inteiro(Leitor, "nNFFin");
        dhRecbto = Leitor.rCampo(tcDatHor, "dhRecbto").AsDateTime();
        nProt = texto(Leitor, "nProt");
        // The justification is the request's: a processed voiding holds it first.
        if (!Leitor.rExtrai(1, "infInut").empty())
            xJust = texto(Leitor, "xJust");
        // True means the text was read, not that the voiding was accepted; that is told by cStat.
        return true;
    } catch (...) {
        return false;
    }
}

bool TinutNFe::GerarXML()
{
    // Only the digits go into the identifier and the XML; the CNPJ member keeps any punctuation it
    // was given.
    const std::string cnpj = OnlyNumber(CNPJ);
    // For state 35, year 2024, model 55, series 1 and numbers 1 to 10 this gives "ID", 35, 24, the
    // CNPJ, 55, 001, 000000001 and 000000010. Taking ano % 100 makes 2024 and 24 give the same
    // identifier.
    ID = "ID" + Poem_Zeros(cUF, 2) + Poem_Zeros(ano % 100, 2) + cnpj + Poem_Zeros(modelo, 2) + Poem_Zeros(serie, 3) +
         Poem_Zeros(nNFIni, 9) + Poem_Zeros(nNFFin, 9);
    // The layout's year has two digits. 2024 becomes 24, and a second call leaves 24 alone.
    if (ano >= 2000)
        ano -= 2000;

    // Both are emptied so that a repeated call neither appends to the earlier XML nor returns
    // false for old alerts.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("inutNFe xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"");
    Gerador.wGrupo("infInut Id=\"" + ID + "\"");
    // An 11-digit CPF gives 40 characters instead of 43 and so raises this alert.
    if (ID.size() < kTamanhoID)
        Gerador.wAlerta("DP04", "ID", "", "ID de inutilização inválido");
    Gerador.wCampo(tcStr, "DP05", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcStr, "DP06", "xServ", 10, 10, 1, "INUTILIZAR", "Descrição do serviço");
    Gerador.wCampo(tcInt, "DP07", "cUF", 2, 2, 1, cUF, "Código do UF (Unidade da Federação)");
    if (!ValidarCodigoUF(cUF))
        Gerador.wAlerta("DP07", "cUF", "Código do UF (Unidade da Federação)", TGerador::kConteudoInvalido);
    Gerador.wCampo(tcInt, "DP08", "ano", 2, 2, 1, ano, "Ano");
    Gerador.wCampo(tcStr, "DP09", "CNPJ", 14, 14, 1, cnpj, "CNPJ(MF)");
    if (!ValidarCNPJ(cnpj))
        Gerador.wAlerta("DP09", "CNPJ", "CNPJ(MF)", TGerador::kConteudoInvalido);
    Gerador.wCampo(tcInt, "DP10", "mod", 2, 2, 1, modelo, "Modelo");
    Gerador.wCampo(tcInt, "DP11", "serie", 1, 3, 1, serie, "Série do Documento Fiscal");
    Gerador.wCampo(tcInt, "DP12", "nNFIni", 1, 9, 1, nNFIni, "Numero inicial");
    Gerador.wCampo(tcInt, "DP13", "nNFFin", 1, 9, 1, nNFFin, "Numero final");
    // Equal numbers are accepted: they void a single number.
    if (nNFFin < nNFIni)
        Gerador.wAlerta("DP13", "nNFFin", "Numero final", "O numero final não pode ser menor que o inicial");
    Gerador.wCampo(tcStr, "CP14", "xJust", 15, 255, 1, xJust, "Justificativa");
    Gerador.wGrupo("/infInut");
    // Only a request loaded from a signed file has a signature to write back.
    if (!signature.URI.empty()) {
        // The signature has a writer of its own, so the indentation option is copied for its text
        // to match the rest. It is inserted after infInut is closed and before inutNFe is, as a
        // sibling of the signed group.
        signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        signature.GerarXML();
        Gerador.wTexto(signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo("/inutNFe");
    return Gerador.ListaDeAlertas.empty();
}

// With no ID yet, the name is just the suffix.
std::string TinutNFe::ObterNomeArquivo() const { return OnlyNumber(ID) + "-ped-inu.xml"; }

bool TinutNFe::LerXML(const std::string& CaminhoArquivo)
{
    // A temporary reader loads the file, and the member Leitor receives the text in
    // LerXMLFromString. A failure to load is not caught here.
    TLeitor arquivo;
    arquivo.CarregarArquivo(CaminhoArquivo);
    return LerXMLFromString(arquivo.Arquivo);
}

bool TinutNFe::LerXMLFromString(const std::string& AXML)
{
    Leitor.Arquivo = AXML;
    // Without this group the request's fields keep what they held before, so load into a new
    // object when old values must not remain.
    if (!Leitor.rExtrai(1, "infInut").empty()) {
        ID = Leitor.rAtributo("Id");
        Versao = Leitor.rAtributo("versao");
        tpAmb = ambiente(Leitor);
        cUF = inteiro(Leitor, "cUF");
        ano = inteiro(Leitor, "ano");
        CNPJ = documentoDe(Leitor);
        modelo = inteiro(Leitor, "mod");
        serie = inteiro(Leitor, "serie");
        nNFIni = inteiro(Leitor, "nNFIni");
        nNFFin = inteiro(Leitor, "nNFFin");
        xJust = texto(Leitor, "xJust");
    }
    // A URI read here is what later makes GerarXML write the signature back.
    if (!Leitor.rExtrai(1, "Signature").empty()) {
        signature.URI = Leitor.rAtributo("URI", "Reference");
        signature.DigestValue = texto(Leitor, "DigestValue");
        signature.SignatureValue = texto(Leitor, "SignatureValue");
        signature.X509Certificate = texto(Leitor, "X509Certificate");
    }

    // A separate object reads the same text, since LerXml moves its reader from group to group.
    TRetInutNFe leitura;
    leitura.Leitor.Arquivo = AXML;
    const bool resultado = leitura.LerXml();
    // Fallback for a text whose infInut gave no identifier. An ID already held is not replaced.
    if (ID.empty()) {
        ID = leitura.Id;
        tpAmb = leitura.tpAmb;
    }
    // Copied even when the reading failed, so an earlier reply is overwritten by whatever was
    // obtained.
    RetInutNFe.Id = leitura.Id;
    RetInutNFe.tpAmb = leitura.tpAmb;
    RetInutNFe.verAplic = leitura.verAplic;
    RetInutNFe.cStat = leitura.cStat;
    RetInutNFe.xMotivo = leitura.xMotivo;
    RetInutNFe.cUF = leitura.cUF;
    RetInutNFe.xJust = leitura.xJust;
    RetInutNFe.ano = leitura.ano;
    RetInutNFe.CNPJ = leitura.CNPJ;
    RetInutNFe.Modelo = leitura.Modelo;
    RetInutNFe.Serie = leitura.Serie;
    RetInutNFe.nNFIni = leitura.nNFIni;
    RetInutNFe.nNFFin = leitura.nNFFin;
    RetInutNFe.dhRecbto = leitura.dhRecbto;
    RetInutNFe.nProt = leitura.nProt;
    // A plain request also gives true, because LerXml accepts infInut alone.
    return resultado;
}

}  // namespace qvx
