/*
 * Writes the cancellation as XML into Gerador.ArquivoFormatoXML, either as the request or in its
 * complete form. GerarXml stores the choice first, because the group methods read it to decide
 * what to emit, and then calls them in document order. Problems found on the way gather as alerts
 * in Gerador without stopping the output, so a false result still comes with a full text.
 */
#include "fiscal/sat/cfe_canc_w.h"

#include "fiscal/core/estados.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/sat/documento_xml.h"
#include "platform/rounding.h"

namespace qvx::cfecanc {
namespace {

using cfe::AtributoXml;

// Plain doubles, to match infCFe.versao, which is not an Amount as in the CF-e.
constexpr double kLayout007 = 0.07;
constexpr double kLayout008 = 0.08;

}  // namespace

TCFeCancW::TCFeCancW(TCFeCanc& AOwner) : CFeCanc(AOwner)
{
    Gerador.FIgnorarTagNivel = std::string(cfe::kIgnorarTagNivelCFe);
}

// Only the digits of the key enter the name, so an ID of CFe35 gives 35-can-cfe.xml.
std::string TCFeCancW::ObterNomeArquivo() const { return OnlyNumber(CFeCanc.infCFe.ID) + "-can-cfe.xml"; }

bool TCFeCancW::GerarXml(bool apenasTagsAplicacao)
{
    ApenasTagsAplicacao = apenasTagsAplicacao;
    // Emptied so that a second call on the same writer does not append to the first document.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();

    Gerador.wTexto(kDeclaracaoXmlUTF8);
    if (Gerador.Opcoes.IdentarXML)
        Gerador.wTexto("\r\n");
    Gerador.wGrupo("CFeCanc");
    GerarInfCFe();
    GerarIde();
    GerarEmit();
    GerarDest();
    GerarTotal();
    GerarInfAdic();
    // GerarInfCFe opened this group. Closing it here makes the groups above its children and the
    // signature below its sibling.
    Gerador.wGrupo("/infCFe");
    cfe::GerarAssinatura(Gerador, CFeCanc.signature, Opcoes.GerarTagAssinatura, CFeCanc.infCFe.ID);
    Gerador.wGrupo("/CFeCanc");
    return Gerador.ListaDeAlertas.empty();
}

void TCFeCancW::GerarInfCFe()
{
    const TInfCFe& inf = CFeCanc.infCFe;
    if (ApenasTagsAplicacao) {
        Gerador.wGrupo("infCFe" + AtributoXml("chCanc", inf.chCanc), "A01");
        return;
    }
    // The device's own cancellation separates these attributes by two blanks; the layout
    // is kept as the device writes it.
    const std::string versao = roundedDecimalText(inf.versao, 2, RoundingMode::HalfEven);
    const std::string id = cfe::IdDoDocumento(inf.ID, inf.Id);
    // AtributoXml brings its own leading blank, on which the request form above relies, so each
    // added one makes two.
    Gerador.wGrupo("infCFe" + AtributoXml("versao", versao) + " " + AtributoXml("Id", id) + " "
                       + AtributoXml("chCanc", inf.chCanc),
                   "A01");
    Gerador.wCampo(tcDatCFe, "A07", "dEmi", 10, 10, 0, inf.dEmi(), "Data de emissão do cancelamento");
    Gerador.wCampo(tcHorCFe, "A08", "hEmi", 8, 8, 0, inf.hEmi(), "Hora de emissão do cancelamento");
}

void TCFeCancW::GerarIde()
{
    const Tide& ide = CFeCanc.ide;
    Gerador.wGrupo("ide", "B01");
    if (!ApenasTagsAplicacao) {
        Gerador.wCampo(tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF");
        // The length limits of wCampo cannot tell whether a two-digit code belongs to a state,
        // hence the separate check.
        if (!ValidarCodigoUF(ide.cUF))
            Gerador.wAlerta("B02", "cUF", "Código IBGE da UF", TGerador::kConteudoInvalido);
        // Written as padded text because a number would lose its leading zeros: 123 becomes
        // 000123, the six characters required.
        Gerador.wCampo(tcStr, "B03", "cNF", 6, 6, 1, IntToStrZero(ide.cNF, 6), "Código numérico");
        Gerador.wCampo(tcInt, "B04", "mod", 2, 2, 1, ide.modelo, "Modelo do documento fiscal");
        Gerador.wCampo(tcInt, "B05", "nserieSAT", 9, 9, 1, ide.nserieSAT, "Número de série do SAT");
        Gerador.wCampo(tcInt, "B06", "nCFe", 6, 6, 1, ide.nCFe, "Número do cupom fiscal eletrônico");
        Gerador.wCampo(tcDatCFe, "B07", "dEmi", 10, 10, 1, ide.dEmi(), "Data de emissão");
        Gerador.wCampo(tcHorCFe, "B08", "hEmi", 8, 8, 0, ide.hEmi(), "Hora de emissão");
        Gerador.wCampo(tcInt, "B09", "cDV", 1, 1, 1, ide.cDV, "Dígito verificador da chave de acesso");
    }
    Gerador.wCampoCNPJCPF("B10", "B10", ide.CNPJ);
    Gerador.wCampo(tcStr, "B11", "signAC", 344, 344, 1, ide.signAC, "Assinatura do aplicativo comercial");
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcStr, "B12", "assinaturaQRCODE", 441, 441, 1, ide.assinaturaQRCODE,
                       "Assinatura digital para o QR Code");
    Gerador.wCampo(tcInt, "B13", "numeroCaixa", 3, 3, 1, ide.numeroCaixa, "Número do caixa");
    Gerador.wGrupo("/ide");
}

void TCFeCancW::GerarEmit()
{
    Gerador.wGrupo("emit", "C01");
    if (!ApenasTagsAplicacao) {
        const TEmit& emit = CFeCanc.Emit;
        Gerador.wCampoCNPJCPF("C02", "C02", emit.CNPJ);
        Gerador.wCampo(tcStr, "C03", "xNome", 1, 60, 1, emit.xNome, "Razão social ou nome do emitente");
        Gerador.wCampo(tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia");
        cfe::GerarEnderEmit(Gerador, emit.EnderEmit, Opcoes.AjustarTagNro, true);
        Gerador.wCampo(tcStrOrig, "C12", "IE", 2, 14, 1, OnlyNumber(emit.IE), "Inscrição estadual");
        Gerador.wCampo(tcStr, "C13", "IM", 1, 15, 0, emit.IM, "Inscrição municipal");
    }
    Gerador.wGrupo("/emit");
}

void TCFeCancW::GerarDest()
{
    Gerador.wGrupo("dest", "E01");
    // The request carries the consumer only for the layouts before 0.07.
    if (!ApenasTagsAplicacao || CFeCanc.infCFe.versao < kLayout007)
        Gerador.wCampoCNPJCPF("E02", "E03", CFeCanc.Dest.CNPJCPF, false);
    Gerador.wGrupo("/dest");
}

void TCFeCancW::GerarTotal()
{
    Gerador.wGrupo("total", "W01");
    if (!ApenasTagsAplicacao)
        Gerador.wCampo(tcDe2, "W11", "vCFe", 1, 15, 1, CFeCanc.Total.vCFe, "Valor total do CF-e");
    Gerador.wGrupo("/total");
}

void TCFeCancW::GerarInfAdic()
{
    const TobsFiscoCollection& obsFisco = CFeCanc.InfAdic.obsFisco;
    // Unlike emit, dest and total, which are written even when empty, infAdic is left out when
    // there are no observations.
    if (obsFisco.Count() == 0)
        return;
    Gerador.wGrupo("infAdic", "Z01");
    if (!ApenasTagsAplicacao) {
        // Only the third code depends on the layout: Z04 at 0.07, ZA02 at 0.08.
        const std::string_view grupo = CFeCanc.infCFe.versao >= kLayout008 ? "ZA02" : "Z04";
        cfe::GerarObsFisco(Gerador, obsFisco, {"Z03", "Z04", grupo, "Z05"});
    }
    Gerador.wGrupo("/infAdic");
}

}  // namespace qvx::cfecanc
