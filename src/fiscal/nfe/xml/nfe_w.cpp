/*
 * Writes the XML of one NF-e or NFC-e from the document tree through Gerador, which gathers the
 * text, the optional TXT rendering and the alerts. GerarXml is the way in: it resets the
 * generator, computes the access key, then writes the groups in document order, with the layout
 * version deciding which fields appear and where. The key comes first because the Id attribute,
 * cNF and cDV are all taken from it. The tree is changed on the way: GerarChave stores the Id, cDV
 * and cNF, and GerarAssinatura stores the signature's URI. Doubtful values raise alerts and do not
 * stop the writing.
 */
#include "fiscal/nfe/xml/nfe_w.h"

#include <string>

#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/xml/elemento_xml.h"
#include "fiscal/nfe/xml/fechamento_nfe.h"
#include "fiscal/nfe/xml/layout_txt.h"

namespace qvx {
namespace {

// Descriptions used by more than one field, and by both a field and its alert, kept here so that
// the wording stays the same.
constexpr std::string_view kDescricaoUF = "Código do UF (Unidade da Federação)";
constexpr std::string_view kDescricaoSerie = "Série do Documento Fiscal";
constexpr std::string_view kDescricaoNumero = "Número do Documento Fiscal";
constexpr std::string_view kDescricaoAAMM = "Ano e Mês";

}  // namespace

TNFeW::TNFeW(TNFe& AOwner) : NFe(AOwner)
{
    // The entries "NFe xmlns" and "infNFe versao" are the openings of the texts GerarXml hands to
    // wGrupo. Changing the order of the attributes there means changing this list too.
    Gerador.FIgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";
}

// Keeps only the digits of the Id, so the "NFe" prefix drops out of the name. GerarXml replaces
// the Id, so a name asked for before it follows whatever Id the tree held until then.
std::string TNFeW::ObterNomeArquivo() const { return OnlyNumber(NFe.infNFe.ID) + "-nfe.xml"; }

// The result tells whether the alert list stayed empty, not whether there is XML: with alerts the
// document is still written to its end and left in Gerador.ArquivoFormatoXML.
bool TNFeW::GerarXml()
{
    // Alerts from an earlier call would otherwise make this one return false.
    Gerador.ListaDeAlertas.clear();
    const double v = versao();
    // Read by wTaxa, so it has to be set before any group that writes rates.
    Usar_tcDe4 = v >= 3.10;
    const std::string versaoStr = NFe.infNFe.GetVersaoStr();  // versao="4.00"
    // The prefix versao=" takes 8 characters, so position 8 is the first digit and the four
    // characters from there are 4.00.
    Versao = versaoStr.substr(8, 4);

    // Must run before infNFe is opened, since the Id attribute is written from the value stored
    // here, and before GerarIde, which writes cNF and cDV.
    GerarChave();

    // The TXT rendering, when asked for, fills the layout of the version as the XML is written.
    Gerador.LayoutArquivoTXT.clear();
    // Needs Versao, set above, to pick the layout. Without the option the layout stays empty, as
    // cleared just before.
    if (Opcoes.GerarTXTSimultaneamente)
        Gerador.LayoutArquivoTXT = LinhasDoTexto(CarregarLayoutTXT(Versao));
    // The same writer can be used again: text is appended to these buffers, so each run has to
    // start with them empty and at the left margin.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.ErroTXT.clear();
    Gerador.Opcoes.NivelIdentacao = 0;

    // The protocol number alone decides between a processed document and a bare one; the other
    // protocol fields are not looked at.
    const bool processado = !NFe.procNFe.nProt.empty();
    const std::string nameSpace = "xmlns=\"" + std::string(kNameSpaceNFe) + "\"";
    if (processado)
        Gerador.wGrupo("nfeProc " + versaoStr + " " + nameSpace);
    // The namespace is declared here even inside nfeProc, so the NFe element reads the same
    // whether it is wrapped or stands alone.
    Gerador.wGrupo("NFe " + nameSpace);
    Gerador.wGrupo("infNFe " + versaoStr + " Id=\"" + NFe.infNFe.ID + "\"");
    GerarInfNFe();
    Gerador.wGrupo("/infNFe");
    // The supplement goes after infNFe is closed, hence outside the element that the signature's
    // URI points to, and before the signature.
    GerarInfNFeSupl();
    GerarAssinatura();
    Gerador.wGrupo("/NFe");
    if (processado) {
        Gerador.wTexto(ProtocoloNFe());
        Gerador.wGrupo("/nfeProc");
    }
    Gerador.gtAjustarRegistros(NFe.infNFe.ID);
    return Gerador.ListaDeAlertas.empty();
}

// The key of the document's fields; the numeric code actually used (drawn when cNF is 0 or
// -1) goes back into the tree with the check digit.
void TNFeW::GerarChave()
{
    const auto& ide = NFe.Ide;
    // A document with a CNPJ in Avulsa gets its key from that CNPJ instead of the issuer's.
    // GerarInfNFe makes the same test to write the avulsa group, so the two must change together.
    const std::string& cnpj = Trim(NFe.Avulsa.CNPJ).empty() ? NFe.Emit.CNPJCPF : NFe.Avulsa.CNPJ;
    // Goes through the published code of the emission type, so the key does not depend on the
    // numeric order of the enumeration.
    const int tpEmis = static_cast<int>(StrToInt64Def(TpEmisToStr(ide.tpEmis), 0));
    ChaveNFe = GerarChaveAcesso(ide.cUF, ide.dEmi, cnpj, ide.serie, ide.nNF, tpEmis, ide.cNF, ide.modelo);
    NFe.infNFe.ID = "NFe" + ChaveNFe;
    NFe.Ide.cDV = ExtrairDigitoChaveAcesso(ChaveNFe);
    // Storing the code that was drawn lets a later GerarXml on the same fields arrive at the same
    // key instead of drawing another one.
    NFe.Ide.cNF = ExtrairCodigoChaveAcesso(ChaveNFe);
}

// The calls follow the order of the groups in the document, so moving one moves its group in the
// XML. Optional groups are decided here by one telling field each.
void TNFeW::GerarInfNFe()
{
    const double v = versao();
    GerarIde();
    GerarEmit();
    if (!Trim(NFe.Avulsa.CNPJ).empty())
        GerarAvulsa();
    // An NFC-e to an unidentified consumer carries no recipient.
    if (!NFe.Dest.CNPJCPF.empty() || !NFe.Dest.idEstrangeiro.empty() || NFe.Dest.EnderDest.UF == UF_EXTERIOR
        || NFe.Ide.modelo != 65)
        GerarDest();
    // The street decides for the whole group: a pickup or delivery address with a blank xLgr is
    // left out even when its other fields are filled.
    if (!Trim(NFe.Retirada.xLgr).empty())
        GerarRetirada();
    if (!Trim(NFe.Entrega.xLgr).empty())
        GerarEntrega();
    GerarautXML();
    GerarDet();
    GerarTotal(*this);
    GerarTransp(*this);
    GerarCobr(*this);
    // Under 3.10 only the NFC-e carries its payments; from 4.00 on both models do.
    if ((v >= 3.00 && !ehNFe()) || v >= 4.00)
        Gerarpag(*this);
    GerarInfAdic(*this);
    GerarExporta(*this);
    GerarCompra(*this);
    GerarCana(*this);
    if (v >= 4.00)
        GerarinfRespTec(*this);
}

// The QR code decides for the whole group: without it nothing is written, even if urlChave is
// filled.
void TNFeW::GerarInfNFeSupl()
{
    const auto& supl = NFe.infNFeSupl;
    if (supl.qrCode.empty())
        return;
    Gerador.wGrupo("infNFeSupl");
    // Quoted in a CDATA section as published; a text that would end the section early is
    // written escaped instead, so that it cannot change the document.
    const std::string qrCode = supl.qrCode.find("]]>") == std::string::npos
                                   ? "<![CDATA[" + supl.qrCode + "]]>"
                                   : supl.qrCode;
    Gerador.wCampo(tcStr, "ZX02", "qrCode", 100, 600, 1, qrCode, "Texto com o QR-Code impresso no DANFE NFC-e.",
                   false);
    if (versao() >= 4.00)
        Gerador.wCampo(tcStr, "ZX03", "urlChave", 21, 85, 1, supl.urlChave,
                       "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false);
    Gerador.wGrupo("/infNFeSupl");
}

// Gives the supplement alone, without disturbing the document already written. Both use the same
// generator, so the document's text is set aside, the group is written into an empty buffer, and
// the text is put back. The result is empty when there is no QR code, and alerts raised meanwhile
// stay in the list.
std::string TNFeW::GerarXmlInfNFeSupl()
{
    std::string documento = std::move(Gerador.ArquivoFormatoXML);
    // A string that was moved from has no guaranteed content, so it is emptied explicitly.
    Gerador.ArquivoFormatoXML.clear();
    GerarInfNFeSupl();
    std::string suplemento = std::move(Gerador.ArquivoFormatoXML);
    Gerador.ArquivoFormatoXML = std::move(documento);
    return suplemento;
}

void TNFeW::GerarAssinatura()
{
    auto& assinatura = NFe.signature;
    // A partly filled signature is neither complete nor empty. With only DigestValue present both
    // flags are false, so taSomenteSeAssinada and taSomenteParaNaoAssinada both write nothing, and
    // only taSempre writes the group.
    const bool preenchidos = !assinatura.DigestValue.empty() && !assinatura.SignatureValue.empty()
                             && !assinatura.X509Certificate.empty();
    const bool vazios = assinatura.DigestValue.empty() && assinatura.SignatureValue.empty()
                        && assinatura.X509Certificate.empty();
    bool gerar = false;
    switch (Opcoes.GerarTagAssinatura) {
    case taSempre: gerar = true; break;
    case taNunca: gerar = false; break;
    case taSomenteSeAssinada: gerar = preenchidos; break;
    case taSomenteParaNaoAssinada: gerar = vazios; break;
    }
    if (!gerar)
        return;
    // Rebuilt from the current Id, replacing any URI the tree held, so that the reference matches
    // the Id attribute written on infNFe.
    assinatura.URI = "#NFe" + OnlyNumber(NFe.infNFe.ID);
    // The signature writes with a generator of its own, so it needs the indentation choice copied;
    // its finished text is then inserted into the document.
    assinatura.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    assinatura.GerarXML();
    Gerador.wTexto(assinatura.Gerador.ArquivoFormatoXML);
}

// The protNFe of the processed document, built as text. Every value is escaped: the protocol
// comes from the authority's reply or from the caller, and must not change the document.
std::string TNFeW::ProtocoloNFe() const
{
    const auto& p = NFe.procNFe;
    // Under 2.00 the moment is written without an offset. From 3.10 on it gets the offset the
    // protocol was read with, or else that of the state in cUF.
    std::string recebimento = DateTimeTodh(p.dhRecbto);
    if (versao() >= 3.10)
        recebimento += FusoLidoOuDoEstado(p.dhRecbtoFuso, CodigoParaUF(NFe.Ide.cUF), p.dhRecbto);

    std::string protocolo = "<protNFe " + NFe.infNFe.GetVersaoStr() + "><infProt>";
    protocolo += ElementoXml("tpAmb", TpAmbToStr(p.tpAmb));
    protocolo += ElementoXml("verAplic", EscaparTextoXML(p.verAplic));
    protocolo += ElementoXml("chNFe", EscaparTextoXML(p.chNFe));
    protocolo += ElementoXml("dhRecbto", recebimento);
    protocolo += ElementoXml("nProt", EscaparTextoXML(p.nProt));
    protocolo += ElementoXml("digVal", EscaparTextoXML(p.digVal));
    protocolo += ElementoXml("cStat", std::to_string(p.cStat));
    protocolo += ElementoXml("xMotivo", EscaparTextoXML(p.xMotivo));
    // The two fields go together: either one brings in both, so a message text with cMsg 0 is
    // written with a cMsg of 0 before it.
    if (p.cMsg > 0 || !p.xMsg.empty())
        protocolo += ElementoXml("cMsg", std::to_string(p.cMsg)) + ElementoXml("xMsg", EscaparTextoXML(p.xMsg));
    return protocolo + "</infProt></protNFe>";
}

// Called after the field is written: the value stays in the XML as it is, and the alert makes
// GerarXml return false.
void TNFeW::AlertarSeInvalido(bool valido, std::string_view ID, std::string_view TAG, std::string_view Descricao)
{
    if (!valido)
        Gerador.wAlerta(ID, TAG, Descricao, TGerador::kConteudoInvalido);
}

// Rates take the tcDe4 format with up to 7 characters from 3.10 on, and tcDe2 with up to 5 before:
// 18 percent is 18.0000 in the first and 18.00 in the second. The choice rests on the flag set by
// GerarXml.
void TNFeW::wTaxa(std::string_view ID, std::string_view TAG, int ocorrencias, Amount valor,
                  std::string_view Descricao)
{
    if (Usar_tcDe4)
        Gerador.wCampo(tcDe4, ID, TAG, 1, 7, ocorrencias, valor, Descricao);
    else
        Gerador.wCampo(tcDe2, ID, TAG, 1, 5, ocorrencias, valor, Descricao);
}

// Reaching the maximum is accepted: with a limit of 500, 500 entries pass and 501 raise the alert.
// It only reports and cuts nothing from the list.
void TNFeW::AlertarOcorrencias(std::string_view ID, std::string_view TAG, std::string_view Descricao, int quantidade,
                               int maximo)
{
    if (quantidade > maximo)
        Gerador.wAlerta(ID, TAG, Descricao,
                        "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
}

// ---- ide ---------------------------------------------------------------------------------

void TNFeW::GerarIde()
{
    const auto& ide = NFe.Ide;
    const double v = versao();
    // dhEmi, dhSaiEnt and dhCont carry the offset the document was read with, or else the
    // offset of the issuer's state at that moment.
    const auto comFuso = [&ide](TDateTime dataHora, const std::string& fusoLido) {
        // Date and time take 19 characters and an offset such as -03:00 takes 6, which gives the
        // 25 that the fields using this ask for.
        return DateTimeTodh(dataHora) + FusoLidoOuDoEstado(fusoLido, CodigoParaUF(ide.cUF), dataHora);
    };

    Gerador.wGrupo("ide", "B01");
    Gerador.wCampo(tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, kDescricaoUF);
    AlertarSeInvalido(ValidarCodigoUF(ide.cUF), "B02", "cUF", kDescricaoUF);
    // Taken from the key and not from ide.cNF, so the field cannot differ from the Id. Zeros fill
    // it to 8 digits: 1234 becomes 00001234.
    Gerador.wCampo(tcStr, "B03", "cNF", 8, 8, 1, IntToStrZero(ExtrairCodigoChaveAcesso(NFe.infNFe.ID), 8),
                   "Número da Nota Fiscal Eletrônica");
    Gerador.wCampo(tcStr, "B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação");
    if (v < 4.00)
        Gerador.wCampo(tcStr, "B05", "indPag", 1, 1, 1, IndpagToStr(ide.indPag), "Indicador da forma de pagamento");
    Gerador.wCampo(tcInt, "B06", "mod", 2, 2, 1, ide.modelo, "Modelo");
    Gerador.wCampo(tcInt, "B07", "serie", 1, 3, 1, ide.serie, kDescricaoSerie);
    Gerador.wCampo(tcInt, "B08", "nNF", 1, 9, 1, ide.nNF, kDescricaoNumero);
    // Before 3.00 date and time are separate fields without an offset; from then on one field
    // carries both.
    if (v < 3.00) {
        Gerador.wCampo(tcDat, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão");
        Gerador.wCampo(tcDat, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt, "Data de saída ou entrada da mercadoria/produto");
        // The exit time has no meaning without an exit date; DataHoraOrigem is the value of a date
        // not filled in.
        if (ide.dSaiEnt > DataHoraOrigem)
            Gerador.wCampo(tcHor, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt,
                           "Hora de saída ou entrada da mercadoria/produto");
    } else {
        Gerador.wCampo(tcStr, "B09", "dhEmi", 25, 25, 1, comFuso(ide.dEmi, ide.dEmiFuso), "Data de emissão");
        // Only the NF-e carries the exit moment. wCampo receives finished text here, not a date,
        // so an unfilled date has to be ruled out beforehand.
        if (ehNFe() && ide.dSaiEnt != DataHoraOrigem)
            Gerador.wCampo(tcStr, "B10", "dhSaiEnt", 25, 25, 0, comFuso(ide.dSaiEnt, ide.dSaiEntFuso),
                           "Data de saída ou entrada da mercadoria/produto");
    }
    Gerador.wCampo(tcStr, "B11", "tpNF", 1, 1, 1, tpNFToStr(ide.tpNF), "Tipo do Documento Fiscal");
    if (v >= 3.00)
        Gerador.wCampo(tcStr, "B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest), "Destino da Operação");
    Gerador.wCampo(tcInt, "B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município FG");
    AlertarSeInvalido(ValidarMunicipio(ide.cMunFG), "B12", "cMunFG", "Código do Município FG");
    // The references sit here, between cMunFG and tpImp, before 3.00, and at the end of ide from
    // 3.00 on. This test and the one near the end exclude each other, so the list is written once.
    if (v < 3.00) {
        GerarIdeNFref();
        Gerador.IDNivel = "B01";  // the TXT rendering goes on filling the ide line
    }
    Gerador.wCampo(tcStr, "B21", "tpImp", 1, 1, 1, TpImpToStr(ide.tpImp), "Formato de Impressão do Documento Auxiliar");
    Gerador.wCampo(tcStr, "B22", "tpEmis", 1, 1, 1, TpEmisToStr(ide.tpEmis), "Forma de Emissão do DF-e");
    Gerador.wCampo(tcInt, "B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
    Gerador.wCampo(tcStr, "B24", "tpAmb", 1, 1, 1, TpAmbToStr(ide.tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcStr, "B25", "finNFe", 1, 1, 1, FinNFeToStr(ide.finNFe), "Finalidade de emissão da NFe");
    if (v >= 3.00) {
        Gerador.wCampo(tcStr, "B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
                       "Indicador de Operação com Consumidor Final");
        Gerador.wCampo(tcStr, "B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres),
                       "Indicador de Presença do Consumidor Final");
    }
    Gerador.wCampo(tcStr, "B26", "procEmi", 1, 1, 1, procEmiToStr(ide.procEmi), "Processo de emissão do DF-e");
    Gerador.wCampo(tcStr, "B27", "verProc", 1, 20, 1, ide.verProc, "Versão do Processo de emissão do DF-e");
    // Either the moment or the justification brings in both fields, each as mandatory, so
    // contingency data is not written by halves.
    if (ide.dhCont > DataHoraOrigem || !ide.xJust.empty()) {
        if (v < 3.00)
            Gerador.wCampo(tcStr, "B28", "dhCont", 19, 19, 1, DateTimeTodh(ide.dhCont),
                           "Data e Hora de entrada em contingencia");
        else
            Gerador.wCampo(tcStr, "B28", "dhCont", 25, 25, 1, comFuso(ide.dhCont, ide.dhContFuso),
                           "Data e Hora de entrada em contingencia");
        Gerador.wCampo(tcStr, "B29", "xJust", 1, 256, 1, ide.xJust, "Justificativa de entrada em contingencia");
    }
    if (v >= 3.00)
        GerarIdeNFref();
    Gerador.wGrupo("/ide");
}

// Each entry of the list gets its own NFref group. The kind of reference is told by a field that
// is filled: the key for NF-e and CT-e, a number above zero for refNF and refNFP, and nCOO for the
// ECF. The tests are independent, so an entry with two kinds filled writes both in the same group.
void TNFeW::GerarIdeNFref()
{
    const auto& lista = NFe.Ide.NFref;
    for (int i = 0; i < lista.Count(); ++i) {
        const auto& ref = lista[i];
        Gerador.wGrupo("NFref", "B12a");
        if (!ref.refNFe.empty())
            GerarIdeNFrerefNFe(i);
        if (ref.RefNF.nNF > 0)
            GerarIdeNFrefRefNF(i);
        if (ref.RefNFP.nNF > 0)
            GerarRefNFP(i);
        if (!ref.refCTe.empty())
            GerarIdeNFrerefCTe(i);
        if (!ref.RefECF.nCOO.empty())
            GerarRefECF(i);
        Gerador.wGrupo("/NFref");
    }
    AlertarOcorrencias("B12a", "NFref", "Quantidade de Documento Fiscal", lista.Count(), 500);
}

void TNFeW::GerarIdeNFrerefNFe(int i)
{
    GerarChaveReferenciada("B13", "refNFe", NFe.Ide.NFref[i].refNFe, "Chave de acesso das NF-e referenciadas");
}

void TNFeW::GerarIdeNFrefRefNF(int i)
{
    const auto& ref = NFe.Ide.NFref[i].RefNF;
    Gerador.wGrupo("refNF", "B14");
    Gerador.wCampo(tcInt, "B15", "cUF", 2, 2, 1, ref.cUF, kDescricaoUF);
    AlertarSeInvalido(ValidarCodigoUF(ref.cUF), "B15", "cUF", kDescricaoUF);
    Gerador.wCampo(tcEsp, "B16", "AAMM", 4, 4, 1, ref.AAMM, kDescricaoAAMM);
    // Calls wAlerta directly to give a message of its own, where AlertarSeInvalido would give the
    // general one for invalid content.
    if (!ValidarAAMM(ref.AAMM))
        Gerador.wAlerta("B16", "AAMM", kDescricaoAAMM, "Periodo inválido");
    Gerador.wCampoCNPJCPF("B17", "B17", ref.CNPJ, true, true);
    Gerador.wCampo(tcInt, "B18", "mod", 2, 2, 1, ref.modelo, "Modelo");
    // The version is passed because the models accepted depend on it.
    if (!ValidarMod(ref.modelo, versao()))
        Gerador.wAlerta("B18", "mod", "Modelo", "Modelo de documento inválido");
    Gerador.wCampo(tcInt, "B19", "serie", 1, 3, 1, ref.serie, kDescricaoSerie);
    Gerador.wCampo(tcInt, "B20", "nNF", 1, 9, 1, ref.nNF, kDescricaoNumero);
    Gerador.wGrupo("/refNF");
}

void TNFeW::GerarRefNFP(int i)
{
    const auto& ref = NFe.Ide.NFref[i].RefNFP;
    Gerador.wGrupo("refNFP", "B20a");
    Gerador.wCampo(tcInt, "B20b", "cUF", 2, 2, 1, ref.cUF, kDescricaoUF);
    AlertarSeInvalido(ValidarCodigoUF(ref.cUF), "B20b", "cUF", kDescricaoUF);
    Gerador.wCampo(tcEsp, "B20c", "AAMM", 4, 4, 1, ref.AAMM, kDescricaoAAMM);
    if (!ValidarAAMM(ref.AAMM))
        Gerador.wAlerta("B20c", "AAMM", kDescricaoAAMM, "Periodo inválido");
    // Takes two identifiers, unlike refNF, because the producer may be identified by a CNPJ or by
    // a CPF.
    Gerador.wCampoCNPJCPF("B20d", "B20e", ref.CNPJCPF, true, true);
    Gerador.wCampo(tcStr, "B20f", "IE", 1, 14, 1, ref.IE, "Inscrição Estadual");
    // The model is held as text here: "04" is converted to 4, and a blank or non-numeric text to
    // 0.
    Gerador.wCampo(tcInt, "B20f", "mod", 2, 2, 1, StrToInt64Def(Trim(ref.modelo), 0), "Modelo");
    Gerador.wCampo(tcInt, "B20g", "serie", 1, 3, 1, ref.serie, kDescricaoSerie);
    Gerador.wCampo(tcInt, "B20h", "nNF", 1, 9, 1, ref.nNF, kDescricaoNumero);
    Gerador.wGrupo("/refNFP");
}

void TNFeW::GerarIdeNFrerefCTe(int i)
{
    GerarChaveReferenciada("B20i", "refCTe", NFe.Ide.NFref[i].refCTe, "Chave de acesso do CT-e referenciado");
}

// Shared by the NF-e and CT-e references. The field receives only the digits, so a key given as
// "NFe" plus 44 digits is written as the 44 digits, while the validation looks at the text as it
// was given.
void TNFeW::GerarChaveReferenciada(std::string_view ID, std::string_view TAG, std::string_view chave,
                                   std::string_view Descricao)
{
    Gerador.wCampo(tcEsp, ID, TAG, 44, 44, 1, OnlyNumber(chave), Descricao);
    AlertarSeInvalido(ValidarChave(chave), ID, TAG, Descricao);
}

void TNFeW::GerarRefECF(int i)
{
    const auto& ref = NFe.Ide.NFref[i].RefECF;
    Gerador.wGrupo("refECF", "B20j");
    Gerador.wCampo(tcStr, "B20k", "mod", 2, 2, 1, ECFModRefToStr(ref.modelo), "Modelo");
    // Both counters are held as text and converted, with 0 for what is not a number. GerarIdeNFref
    // only comes here when nCOO is not empty, but nECF may still be blank.
    Gerador.wCampo(tcInt, "B20l", "nECF", 3, 3, 1, StrToInt64Def(Trim(ref.nECF), 0),
                   "Número de ordem seqüencial do ECF");
    Gerador.wCampo(tcInt, "B20m", "nCOO", 6, 6, 1, StrToInt64Def(Trim(ref.nCOO), 0),
                   "Número do Contador de Ordem de Operação - COO");
    Gerador.wGrupo("/refECF");
}

}  // namespace qvx
