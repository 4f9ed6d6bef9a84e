// The parties of the document: issuer, document of a tax office, recipient, pick-up and
// delivery places and the parties authorised to obtain the XML, with the municipality
// adjustment their addresses share.

#include "fiscal/core/municipios_ibge.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {
namespace {

// Country code that splits addresses into Brazilian and foreign: AjustarMunicipioUF and GerarDest
// compare cPais with it, and the issuer's address is written with it as a constant.
constexpr int kCodigoBrasil = 1058;
// Compared exactly, so "isento" or "ISENTO " with a trailing blank does not match and is reduced
// to its digits, which leaves nothing.
constexpr std::string_view kIsento = "ISENTO";
constexpr std::string_view kDescricaoIE = "Inscrição Estadual";
constexpr std::string_view kDescricaoMunicipio = "Código do Município";
constexpr std::string_view kDescricaoSiglaUF = "Sigla da UF";
constexpr std::string_view kDescricaoPais = "Código do País";
// Takes the place of the recipient's name in the test environment; see GerarDest.
constexpr std::string_view kXNomeHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// A state registration as written: "ISENTO" as it is, anything else by its digits.
std::string inscricaoEscrita(const std::string& IE) { return IE == kIsento ? IE : OnlyNumber(IE); }

}  // namespace

std::string TNFeW::nroAjustado(std::string_view nro) const { return ExecutarAjusteTagNro(Opcoes.AjustarTagNro, nro); }

// Fills the three outputs on every path, first from the address (the v-prefixed inputs) or the
// exterior constants, then, if the option is on, from the municipality table. Callers pass local
// variables as outputs, so the tree keeps what it held while the XML gets the adjusted values.
void TNFeW::AjustarMunicipioUF(std::string& xUF, std::string& xMun, int& cMun, int cPais, std::string_view vxUF,
                               std::string_view vxMun, int vcMun)
{
    // Any code other than 1058, 0 included, takes the exterior branch, where the state, name and
    // code of the address are all discarded.
    if (cPais == kCodigoBrasil) {
        xUF = vxUF;
        xMun = vxMun;
        cMun = vcMun;
    } else {
        xUF = UF_EXTERIOR;
        xMun = XMUN_EXTERIOR;
        cMun = CMUN_EXTERIOR;
    }
    // Without this option no table is consulted, and a missing code or name stays missing.
    if (!Opcoes.NormatizarMunicipios)
        return;
    try {
        // At most one lookup runs per call. A code of 0 is searched by name and state; otherwise a
        // blank name is searched by state and code. The exterior constants are excluded from both,
        // so a foreign address never reaches the table.
        if (cMun == 0 && xMun != XMUN_EXTERIOR)
            cMun = ObterCodigoMunicipio(xMun, xUF, Opcoes.PathArquivoMunicipios);
        else if (Trim(xMun).empty() && cMun != CMUN_EXTERIOR)
            xMun = ObterNomeMunicipio(xUF, cMun, Opcoes.PathArquivoMunicipios);
    } catch (const EQvxDFeException&) {
        // A damaged table finds nothing, as a missing one; the address checks then report
        // the code or name still missing.
    }
}

// ---- emit --------------------------------------------------------------------------------

void TNFeW::GerarEmit()
{
    const auto& emit = NFe.Emit;
    // A group is opened by name and closed by the same name with a slash. The calls between follow
    // the order of the elements in the layout, so a field must not be moved without checking that
    // order.
    Gerador.wGrupo("emit", "C01");
    Gerador.wCampoCNPJCPF("C02", "C02a", emit.CNPJCPF, true, true);
    Gerador.wCampo(tcStr, "C03", "xNome", 2, 60, 1, emit.xNome, "Razão Social ou Nome");
    Gerador.wCampo(tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome de Fantasia");
    GerarEmitEnderEmit();
    // The address has just been written as a group with its own identifier, so the level is set
    // back to the issuer's before its remaining fields.
    Gerador.IDNivel = "C01";
    Gerador.wCampo(tcStr, "C17", "IE", 0, 14, 1, inscricaoEscrita(emit.IE), kDescricaoIE);
    // Documents issued by the tax office itself skip this check. A blank registration gets the
    // empty-value alert; any other is validated as stored, not as its digits, against the state of
    // the document's cUF rather than that of the address.
    if (Opcoes.ValidarInscricoes && NFe.Ide.procEmi != peAvulsaFisco) {
        if (Trim(emit.IE).empty())
            Gerador.wAlerta("C17", "IE", kDescricaoIE, TGerador::kNenhumValor);
        else
            AlertarSeInvalido(ValidarIE(emit.IE, CodigoParaUF(NFe.Ide.cUF)), "C17", "IE", kDescricaoIE);
    }
    Gerador.wCampo(tcStr, "C18", "IEST", 2, 14, 0, emit.IEST, "Inscrição Estadual do Substituto tributário");
    Gerador.wCampo(tcStr, "C19", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal");
    // CNAE goes out only beside a municipal registration: with IM empty, a filled CNAE is left out
    // without an alert.
    if (!emit.IM.empty())
        Gerador.wCampo(tcStr, "C20", "CNAE", 7, 7, 0, emit.CNAE, "Classificação Nacional de Atividades Econômicas");
    // The tax regime code belongs to layouts from 2.00 on and is required there.
    if (versao() >= 2.00)
        Gerador.wCampo(tcStr, "C21", "CRT", 1, 1, 1, CRTToStr(emit.CRT), "Código de Regime Tributário");
    Gerador.wGrupo("/emit");
}

void TNFeW::GerarEmitEnderEmit()
{
    const auto& e = NFe.Emit.EnderEmit;
    std::string UF, xMun;
    int cMun = 0;
    // The country is passed as a constant, so the issuer never gets the exterior values.
    AjustarMunicipioUF(UF, xMun, cMun, kCodigoBrasil, e.UF, e.xMun, e.cMun);

    Gerador.wGrupo("enderEmit", "C05");
    Gerador.wCampo(tcStr, "C06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "C07", "nro", 1, 60, 1, nroAjustado(e.nro), "Número");
    Gerador.wCampo(tcStr, "C08", "xCpl", 1, 60, 0, e.xCpl, "Complemento (Endereço)");
    Gerador.wCampo(tcStr, "C09", "xBairro", 2, 60, 1, e.xBairro, "Bairro");
    Gerador.wCampo(tcInt, "C10", "cMun", 1, 7, 1, cMun, kDescricaoMunicipio);
    // Checks the adjusted code, the one just written, not the one in the tree.
    AlertarSeInvalido(ValidarMunicipio(cMun), "C10", "cMun", kDescricaoMunicipio);
    Gerador.wCampo(tcStr, "C11", "xMun", 2, 60, 1, xMun, "Nome do Município");
    Gerador.wCampo(tcStr, "C12", "UF", 2, 2, 1, UF, kDescricaoSiglaUF);
    AlertarSeInvalido(ValidarUF(UF), "C12", "UF", kDescricaoSiglaUF);
    // Required for the issuer, while the recipient, pick-up and delivery addresses have it as
    // optional.
    Gerador.wCampo(tcInt, "C13", "CEP", 8, 8, 1, e.CEP, "CEP");
    // The issuer is always in Brazil, whatever the tree holds.
    Gerador.wCampo(tcInt, "C14", "cPais", 4, 4, 0, kCodigoBrasil, kDescricaoPais);
    Gerador.wCampo(tcStr, "C15", "xPais", 1, 60, 0, e.xPais, "Nome do País");
    // Only the digits count towards the 6 to 14 allowed: "(11) 3333-4444" becomes "1133334444",
    // which is 10.
    Gerador.wCampo(tcStr, "C16", "fone", 6, 14, 0, OnlyNumber(e.fone), "Telefone");
    Gerador.wGrupo("/enderEmit");
}

// ---- avulsa ------------------------------------------------------------------------------

void TNFeW::GerarAvulsa()
{
    const auto& a = NFe.Avulsa;
    Gerador.wGrupo("avulsa", "D01");
    Gerador.wCampo(tcStr, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ(MF)");
    Gerador.wCampo(tcStr, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Orgão emitente");
    Gerador.wCampo(tcStr, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente");
    Gerador.wCampo(tcStr, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente");
    Gerador.wCampo(tcStr, "D06", "fone", 6, 14, 0, OnlyNumber(a.fone), "Telefone");
    // This group has no municipality, so the state is written and checked as stored, without
    // AjustarMunicipioUF.
    Gerador.wCampo(tcStr, "D07", "UF", 2, 2, 1, a.UF, kDescricaoSiglaUF);
    AlertarSeInvalido(ValidarUF(a.UF), "D07", "UF", kDescricaoSiglaUF);
    Gerador.wCampo(tcStr, "D08", "nDAR", 1, 60, 0, a.nDAR, "Número do Documento Arrecadação de Receita");
    Gerador.wCampo(tcDat, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão");
    Gerador.wCampo(tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR,
                   "Valor total constante no Documento de arrecadação de Receita");
    Gerador.wCampo(tcStr, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente");
    Gerador.wCampo(tcDat, "D12", "dPag", 10, 10, 0, a.dPag, "Data de pagamento do Documento de Arrecadação");
    Gerador.wGrupo("/avulsa");
}

// ---- dest --------------------------------------------------------------------------------

void TNFeW::GerarDest()
{
    // Not const, because layouts below 3.10 overwrite indIEDest in the tree further down.
    auto& d = NFe.Dest;
    const double v = versao();
    const bool nfe = ehNFe();

    Gerador.wGrupo("dest", "E01");
    // An identifier or a country code is enough to make the recipient foreign. A code of 0 means
    // none was given and does not count: with no identifier, 0 and 1058 both lead to the CNPJ/CPF
    // field.
    const bool estrangeiro = !d.idEstrangeiro.empty()
                             || (d.EnderDest.cPais != 0 && d.EnderDest.cPais != kCodigoBrasil);
    if (v >= 3.00 && estrangeiro)
        Gerador.wCampo(tcStr, "E03a", "idEstrangeiro", 0, 20, 1, d.idEstrangeiro,
                       "Documento de Identificação do Estrangeiro");
    else
        Gerador.wCampoCNPJCPF("E02", "E03", d.CNPJCPF, nfe, true);

    // In the test environment the fixed phrase replaces the name whatever the tree holds, so even
    // an empty optional name yields an element.
    const bool homologacao = NFe.Ide.tpAmb == taHomologacao;
    Gerador.wCampo(tcStr, "E04", "xNome", 2, 60, nfe ? 1 : 0, homologacao ? std::string(kXNomeHomologacao) : d.xNome,
                   "Razão Social ou Nome");

    // Filled by GerarDestEnderDest and used below to validate the IE. It stays empty when the
    // address is left out.
    std::string UF;
    // An NF-e always carries the address; other models carry it only when a street is given.
    if (nfe || !d.EnderDest.xLgr.empty())
        GerarDestEnderDest(UF);
    Gerador.IDNivel = "E01";

    // Layouts below 3.10 have no such element. The value is forced in the tree so that a leftover
    // inIsento cannot suppress the IE in the next test.
    if (v < 3.10)
        d.indIEDest = inContribuinte;
    else
        Gerador.wCampo(tcStr, "E16a", "indIEDest", 1, 1, 1, indIEDestToStr(d.indIEDest),
                       "Indicador da IE do Destinatário");

    // Below 3.00 the IE element is written even when empty; from 3.00 on it needs a value. An
    // empty IE gives an empty element in 2.00 and nothing in 4.00.
    if (d.indIEDest != inIsento && (!d.IE.empty() || v < 3.00)) {
        // An IE of blanks on an NFC-e is left out; on an NF-e it is an empty element.
        if (!(Trim(d.IE).empty() && !d.IE.empty() && NFe.Ide.modelo == 65))
            Gerador.wCampo(tcStr, "E17", "IE", 0, 14, 1, inscricaoEscrita(d.IE), kDescricaoIE);
        // Blank and exempt registrations have no digits to validate. The state is the recipient's
        // adjusted one, so the address must be generated before this point.
        if (Opcoes.ValidarInscricoes && !Trim(d.IE).empty() && d.IE != kIsento)
            AlertarSeInvalido(ValidarIE(d.IE, UF), "E17", "IE", kDescricaoIE);
    }

    Gerador.wCampo(tcStr, "E18", "ISUF", 8, 9, 0, d.ISUF, "Inscrição na SUFRAMA");
    if (Opcoes.ValidarInscricoes && !Trim(d.ISUF).empty())
        AlertarSeInvalido(ValidarISUF(d.ISUF), "E18", "ISUF", "Inscrição na SUFRAMA");
    Gerador.wCampo(tcStr, "E18a", "IM", 1, 15, 0, d.IM, "Inscrição Municipal");
    Gerador.wCampo(tcStr, "E19", "email", 1, 60, 0, d.Email, "Endereço de Email");
    Gerador.wGrupo("/dest");
}

// Writes the address and hands the adjusted state back through UF, which GerarDest needs for the
// IE check.
void TNFeW::GerarDestEnderDest(std::string& UF)
{
    const auto& e = NFe.Dest.EnderDest;
    std::string xMun;
    int cMun = 0;
    AjustarMunicipioUF(UF, xMun, cMun, e.cPais, e.UF, e.xMun, e.cMun);

    Gerador.wGrupo("enderDest", "E05");
    Gerador.wCampo(tcStr, "E06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "E07", "nro", 1, 60, 1, nroAjustado(e.nro), "Número");
    Gerador.wCampo(tcStr, "E08", "xCpl", 1, 60, 0, e.xCpl, "Complemento (Endereço)");
    Gerador.wCampo(tcStr, "E09", "xBairro", 1, 60, 1, e.xBairro, "Bairro");
    Gerador.wCampo(tcInt, "E10", "cMun", 1, 7, 1, cMun, kDescricaoMunicipio);
    AlertarSeInvalido(ValidarMunicipio(cMun), "E10", "cMun", kDescricaoMunicipio);
    Gerador.wCampo(tcStr, "E11", "xMun", 2, 60, 1, xMun, "Nome do Município");
    Gerador.wCampo(tcStr, "E12", "UF", 2, 2, 1, UF, kDescricaoSiglaUF);
    AlertarSeInvalido(ValidarUF(UF), "E12", "UF", kDescricaoSiglaUF);
    Gerador.wCampo(tcInt, "E13", "CEP", 8, 8, 0, e.CEP, "CEP");
    Gerador.wCampo(tcInt, "E14", "cPais", 2, 4, 0, e.cPais, kDescricaoPais);
    // A country of 0 is one not given and is not checked. ValidarCodigoPais does not answer with a
    // plain yes or no: only a result of 1 counts as valid.
    if (e.cPais > 0)
        AlertarSeInvalido(ValidarCodigoPais(e.cPais) == 1, "E14", "cPais", kDescricaoPais);
    Gerador.wCampo(tcStr, "E15", "xPais", 2, 60, 0, e.xPais, "Nome do País");
    Gerador.wCampo(tcStr, "E16", "fone", 6, 14, 0, OnlyNumber(e.fone), "Telefone");
    Gerador.wGrupo("/enderDest");
}

// ---- retirada, entrega -------------------------------------------------------------------

void TNFeW::GerarRetirada() { GerarLocal(NFe.Retirada, "retirada", 'F', true); }

// Delivery shares the layout of the pick-up place under the letter G, but its state and
// municipality go out as stored, with no exterior values and no table lookup.
void TNFeW::GerarEntrega() { GerarLocal(NFe.Entrega, "entrega", 'G', false); }

void TNFeW::GerarLocal(const TLocal& local, std::string_view grupo, char letra, bool ajustarMunicipio)
{
    // Builds the field identifiers of both groups from one suffix: "02b" gives F02b for the
    // pick-up place and G02b for delivery.
    const auto id = [letra](std::string_view resto) { return std::string(1, letra) + std::string(resto); };
    // Copies, so that an adjustment does not reach the tree; without one they are written
    // unchanged.
    std::string UF = local.UF;
    std::string xMun = local.xMun;
    int cMun = local.cMun;
    // The pick-up place takes the issuer's country, 1058 for a document made here.
    if (ajustarMunicipio)
        AjustarMunicipioUF(UF, xMun, cMun, NFe.Emit.EnderEmit.cPais, local.UF, local.xMun, local.cMun);

    Gerador.wGrupo(std::string(grupo), id("01"));
    Gerador.wCampoCNPJCPF(id("02"), id("02a"), local.CNPJCPF, true, false);
    Gerador.wCampo(tcStr, id("02b"), "xNome", 2, 60, 0, local.xNome, "Razão Social ou Nome");
    Gerador.wCampo(tcStr, id("03"), "xLgr", 2, 60, 1, local.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, id("04"), "nro", 1, 60, 1, nroAjustado(local.nro), "Número");
    Gerador.wCampo(tcStr, id("05"), "xCpl", 1, 60, 0, local.xCpl, "Complemento (Endereço)");
    Gerador.wCampo(tcStr, id("06"), "xBairro", 1, 60, 1, local.xBairro, "Bairro");
    Gerador.wCampo(tcInt, id("07"), "cMun", 1, 7, 1, cMun, kDescricaoMunicipio);
    AlertarSeInvalido(ValidarMunicipio(cMun), id("07"), "cMun", kDescricaoMunicipio);
    Gerador.wCampo(tcStr, id("08"), "xMun", 2, 60, 1, xMun, "Nome do Município");
    Gerador.wCampo(tcStr, id("09"), "UF", 2, 2, 1, UF, kDescricaoSiglaUF);
    AlertarSeInvalido(ValidarUF(UF), id("09"), "UF", kDescricaoSiglaUF);
    Gerador.wCampo(tcInt, id("10"), "CEP", 8, 8, 0, local.CEP, "CEP");
    Gerador.wCampo(tcInt, id("11"), "cPais", 2, 4, 0, local.cPais, kDescricaoPais);
    if (local.cPais > 0)
        AlertarSeInvalido(ValidarCodigoPais(local.cPais) == 1, id("11"), "cPais", kDescricaoPais);
    Gerador.wCampo(tcStr, id("12"), "xPais", 2, 60, 0, local.xPais, "Nome do País");
    Gerador.wCampo(tcStr, id("13"), "fone", 6, 14, 0, OnlyNumber(local.fone), "Telefone");
    Gerador.wCampo(tcStr, id("14"), "email", 1, 60, 0, local.Email, "Endereço de Email");
    // The exempt word needs its own branch because OnlyNumber would reduce it to nothing.
    // Otherwise the field is optional, unlike the required IE of the issuer.
    if (local.IE == kIsento)
        Gerador.wCampo(tcStr, id("15"), "IE", 0, 14, 1, local.IE, kDescricaoIE);
    else
        Gerador.wCampo(tcStr, id("15"), "IE", 2, 14, 0, OnlyNumber(local.IE), kDescricaoIE);
    Gerador.wGrupo("/" + std::string(grupo));
}

// ---- autXML ------------------------------------------------------------------------------

void TNFeW::GerarautXML()
{
    for (int i = 0; i < NFe.autXML.Count(); ++i) {
        Gerador.wGrupo("autXML", "G50");
        Gerador.wCampoCNPJCPF("G51", "G52", NFe.autXML[i].CNPJCPF, true, true);
        Gerador.wGrupo("/autXML");
    }
    // The count is compared with 10 after the loop, so the limit does not cut the list: with 11
    // entries all 11 are written first.
    AlertarOcorrencias("G50", "autXML", "", NFe.autXML.Count(), 10);
}

}  // namespace qvx
