/*
 * Writes the CSC administration request as XML and reads the reply back into fields. The caller
 * fills the request's members before GerarXML and takes the text from Gerador; for a reply it sets
 * Leitor.Arquivo before LerXml and reads the members afterwards.
 */
#include "fiscal/nfe/webservices/adm_csc_nfce.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {

bool TAdmCSCNFCe::GerarXML()
{
    // Emptied first so that a repeated call on the same object is judged by its own alerts alone.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("admCscNFCe xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"");
    Gerador.wCampo(tcStr, "AP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcStr, "AP04", "indOp", 1, 1, 1, IndOperacaoToStr(indOP), "Indicador de Operação");
    Gerador.wCampo(tcStr, "AP05", "raizCNPJ", 8, 8, 1, raizCNPJ, "Raiz do CNPJ");
    if (indOP == ioRevogaCSC) {
        Gerador.wGrupo("dadosCsc");
        // The number is padded to the six digits the field demands: 1 goes out as 000001.
        Gerador.wCampo(tcStr, "AP07", "idCsc", 6, 6, 1, Poem_Zeros(idCsc, 6), "Identificador do CSC");
        Gerador.wCampo(tcStr, "AP08", "codigoCsc", 16, 16, 1, codigoCsc, "Código do CSC");
        Gerador.wGrupo("/dadosCsc");
    }
    Gerador.wGrupo("/admCscNFCe");
    return Gerador.ListaDeAlertas.empty();
}

bool TRetAdmCSCNFCe::LerXml()
{
    try {
        if (Leitor.rExtrai(1, "retAdmCscNFCe").empty())
            return false;
        bool ok = false;
        versao = Leitor.rAtributo("versao", "retAdmCscNFCe");
        tpAmb = StrToTpAmb(ok, Leitor.rCampo(tcStr, "tpAmb").AsString());
        indOP = StrToIndOperacao(ok, Leitor.rCampo(tcStr, "indOp").AsString());
        cStat = Leitor.rInteiro("cStat");
        xMotivo = Leitor.rCampo(tcStr, "xMotivo").AsString();

        dadosCsc.Clear();
        // Occurrences count from 1 until none is found: with two groups, n = 3 ends the loop.
        for (int n = 1; !Leitor.rExtrai(2, "dadosCsc", {}, n).empty(); ++n) {
            TRetdadosCscCollectionItem& item = dadosCsc.New();
            item.idCsc = Leitor.rInteiro("idCsc");
            item.codigoCsc = Leitor.rCampo(tcStr, "codigoCsc").AsString();
        }
        if (dadosCsc.Count() == 0)
            dadosCsc.New();
        return true;
    } catch (...) {
        // Members assigned before the error keep their new values, so the object may be partly
        // filled.
        return false;
    }
}

}  // namespace qvx
