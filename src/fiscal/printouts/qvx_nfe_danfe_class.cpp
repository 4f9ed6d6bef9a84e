/*
 * Composes the text blocks and percentages of a DANFE from the document and the options of the
 * printout. An item's text is the base class's, then the approximate taxes and, when asked, the
 * details of vehicles, medicines, batches, weapons and fuel. Each detail block is empty or brings
 * its own separators, so the blocks can be concatenated without checks between them. The text for
 * the whole document is joined in printing order, and its semicolons become line breaks in the
 * last step.
 */
#include "fiscal/printouts/qvx_nfe_danfe_class.h"

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "platform/text/number_mask.h"

namespace qvx {
namespace {

std::string numero(const char* mascara, double valor) { return text::formatNumberMask(mascara, valor, ',', '.'); }
std::string dinheiroDanfe(double valor) { return numero(",0.00", valor); }
std::string data(TDateTime dt) { return FormatarDataHora(dt, "dd/mm/yyyy"); }

// The lines whose member is in the set, each followed by the separator.
class Linhas {
public:
    explicit Linhas(std::string separador) : s_(std::move(separador)) {}
    // The separator goes after every line, which is why texto() needs to put just one in front:
    // with ";" the lines A and B give ";A;B;".
    void add(const std::string& linha) { texto_ += linha + s_; }
    template <class Conjunto, class Membro>
    void add(const Conjunto& conjunto, Membro membro, const std::string& linha)
    {
        if (conjunto.count(membro))
            add(linha);
    }
    // Empty without lines, else the separator and the lines.
    std::string texto() const { return texto_.empty() ? texto_ : s_ + texto_; }

private:
    std::string s_;
    std::string texto_;
};

// Guards the methods that take an item index: a negative index or one past the end yields empty
// text instead of a read outside Det.
bool itemValido(const TNFe& nfe, int item) { return item >= 0 && item < nfe.Det.Count(); }

// The search resumes after the inserted text, so a replacement that contains de is not replaced
// again: "a;b" becomes "a\r\nb" and the search goes on at position 3. de must not be empty, since
// an empty string is found at every position and the loop would not end.
std::string trocarTodos(std::string texto, const std::string& de, const std::string& para)
{
    for (std::size_t pos = 0; (pos = texto.find(de, pos)) != std::string::npos; pos += para.size())
        texto.replace(pos, de.size(), para);
    return texto;
}

}  // namespace

TQvxNFeDANFEClass::TQvxNFeDANFEClass(TQvxComponent* AOwner) : TQvxDFeDANFeReport(AOwner) {}

// Leaving ptPersonalizado drops the custom percentage, so returning to that mode later starts from
// 0.
void TQvxNFeDANFEClass::SetTributosPercentual(TpcnPercentualTributos AValue)
{
    FTributosPercentual = AValue;
    if (AValue != ptPersonalizado)
        FTributosPercentualPersonalizado = 0;
}

// The mode has to be ptPersonalizado before this call. A value of 12.5 given under another mode is
// stored as 0 and does not come back when the mode changes.
void TQvxNFeDANFEClass::SetTributosPercentualPersonalizado(double AValue)
{
    FTributosPercentualPersonalizado = FTributosPercentual == ptPersonalizado ? AValue : 0;
}

std::string TQvxNFeDANFEClass::ManterinfAdProd(const TNFe& ANFe, int inItem)
{
    std::string texto = TQvxDFeDANFeReport::ManterinfAdProd(ANFe, inItem) + ManterValAprox(ANFe, inItem);
    // This option covers the product-specific blocks only; the approximate taxes above have their
    // own, ExibeTotalTributosItem.
    if (ImprimeDetalhamentoEspecifico)
        texto += ManterVeiculos(ANFe, inItem) + ManterMedicamentos(ANFe, inItem) + ManterRastro(ANFe, inItem) +
                 ManterArma(ANFe, inItem) + ManterCombustivel(ANFe, inItem);
    return texto;
}

// Gives the item's tax amount and its share of a base. The base is vProd, to which ptValorNF adds
// freight, other costs, insurance, IPI and ICMS-ST; the custom mode also uses vProd alone here.
// With a tax of 30, a product of 100 and freight of 20, the share is 30% on the product and 30 *
// 100 / 120 = 25% under ptValorNF.
std::string TQvxNFeDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem)
{
    if (!ExibeTotalTributosItem || !itemValido(aNFE, inItem))
        return {};
    const TDetCollectionItem& det = aNFE.Det[inItem];
    const double vTotTrib = det.Imposto.vTotTrib.toDouble();
    if (vTotTrib == 0)
        return {};
    const TProd& p = det.Prod;
    double base = p.vProd.toDouble();
    if (FTributosPercentual == ptValorNF)
        base += p.vFrete.toDouble() + p.vOutro.toDouble() + p.vSeg.toDouble() + det.Imposto.IPI.vIPI.toDouble() +
                det.Imposto.ICMS.vICMSST.toDouble();
    std::string texto = SeparadorDetalhamentos() + "Val Aprox Tributos: " + dinheiroDanfe(vTotTrib);
    // A base of zero leaves the amount without a percentage, which avoids the division by zero.
    if (base != 0)
        texto += " (" + dinheiroDanfe(vTotTrib * 100 / base) + "%)";
    return texto;
}

// The chassis decides whether the item is a vehicle: without it nothing is printed, whatever the
// other fields hold. With it, each line selected in DetVeiculos is printed even when its field is
// empty, leaving the label alone.
std::string TQvxNFeDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem)
{
    if (!itemValido(aNFE, inItem))
        return {};
    const TveicProd& v = aNFE.Det[inItem].Prod.veicProd;
    if (v.chassi.empty())
        return {};
    const auto& d = DetVeiculos;
    Linhas l(SeparadorDetalhamentos());
    l.add(d, dv_tpOp, "TIPO DA OPERAÇÃO: " + VeiculosTipoOperStr(v.tpOP));
    l.add(d, dv_chassi, "CHASSI: " + v.chassi);
    l.add(d, dv_cCor, "CÓDIGO DA COR: " + v.cCor);
    l.add(d, dv_xCor, "NOME DA COR: " + v.xCor);
    l.add(d, dv_pot, "POTÊNCIA DO MOTOR: " + v.pot);
    l.add(d, dv_cilin, "CILINDRADAS: " + v.Cilin);
    l.add(d, dv_pesoL, "PESO LÍQUIDO: " + v.pesoL);
    l.add(d, dv_pesoB, "PESO BRUTO: " + v.pesoB);
    l.add(d, dv_nSerie, "NÚMERO DE SÉRIE: " + v.nSerie);
    l.add(d, dv_tpComb, "COMBUSTÍVEL: " + VeiculosCombustivelStr(v.tpComb));
    l.add(d, dv_nMotor, "NÚMERO DO MOTOR: " + v.nMotor);
    l.add(d, dv_CMT, "CAP. MÁX. TRAÇÃO: " + v.CMT);
    l.add(d, dv_dist, "DISTÂNCIA ENTRE EIXOS: " + v.dist);
    l.add(d, dv_anoMod, "ANO DO MODELO: " + std::to_string(v.anoMod));
    l.add(d, dv_anoFab, "ANO DE FABRICAÇÃO: " + std::to_string(v.anoFab));
    l.add(d, dv_tpPint, "TIPO DE PINTURA: " + v.tpPint);
    l.add(d, dv_tpVeic, "TIPO DE VEÍCULO: " + VeiculosTipoStr(v.tpVeic));
    l.add(d, dv_espVeic, "ESPÉCIE DO VEÍCULO: " + VeiculosEspecieStr(v.espVeic));
    l.add(d, dv_VIN, "VIN (CHASSI): " + VeiculosVinStr(v.VIN));
    l.add(d, dv_condVeic, "CONDIÇÃO DO VEÍCULO: " + VeiculosCondicaoStr(v.condVeic));
    l.add(d, dv_cMod, "CÓDIGO MARCA MODELO: " + v.cMod);
    l.add(d, dv_cCorDENATRAN, "CÓDIGO COR DENATRAN: " + VeiculosCorDENATRANStr(v.cCorDENATRAN));
    l.add(d, dv_lota, "CAPACIDADE MÁXIMA DE LOTAÇÃO: " + std::to_string(v.lota));
    l.add(d, dv_tpRest, "RESTRIÇÃO: " + VeiculosRestricaoStr(v.tpRest));
    return l.texto();
}

std::string TQvxNFeDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem)
{
    if (!itemValido(aNFE, inItem))
        return {};
    const bool ateVersao3 = aNFE.infNFe.GetVersao() < 4.0;
    const auto& d = DetMedicamentos;
    Linhas l(SeparadorDetalhamentos());
    const auto& meds = aNFE.Det[inItem].Prod.med;
    for (int i = 0; i < meds.Count(); ++i) {
        const TmedCollectionItem& m = meds[i];
        // Below version 4.0 the batch, quantity and dates are read from the medicine itself. From
        // 4.0 on the medicine contributes its ANVISA code, printed whatever DetMedicamentos holds,
        // and ManterRastro supplies the batch lines.
        if (ateVersao3) {
            l.add(d, dm_nLote, "LOTE: " + m.nLote);
            l.add(d, dm_qLote, "QTD: " + numero(",0.000", m.qLote.toDouble()));
            l.add(d, dm_dFab, "FAB: " + data(m.dFab));
            l.add(d, dm_dVal, "VAL: " + data(m.dVal));
        } else {
            l.add("C.P. ANVISA " + m.cProdANVISA);
        }
        // The maximum price applies to both layouts and is left out when it is zero.
        if (m.vPMC.toDouble() > 0)
            l.add(d, dm_vPMC, "PMC: R$" + dinheiroDanfe(m.vPMC.toDouble()));
    }
    return l.texto();
}

// Lists the weapons one after another with the fields chosen in DetArmamentos. An item without
// weapons adds no line, so the result is empty without a separate test.
std::string TQvxNFeDANFEClass::ManterArma(const TNFe& aNFE, int inItem)
{
    if (!itemValido(aNFE, inItem))
        return {};
    const auto& d = DetArmamentos;
    Linhas l(SeparadorDetalhamentos());
    const auto& armas = aNFE.Det[inItem].Prod.arma;
    for (int i = 0; i < armas.Count(); ++i) {
        const TarmaCollectionItem& a = armas[i];
        l.add(d, da_tpArma, "TIPO DE ARMA: " + ArmaTipoStr(a.tpArma));
        l.add(d, da_nSerie, "No. SÉRIE ARMA: " + a.nSerie);
        l.add(d, da_nCano, "No. SÉRIE CANO: " + a.nCano);
        l.add(d, da_descr, "DESCRIÇÃO ARMA: " + a.descr);
    }
    return l.texto();
}

// A positive ANP code marks the item as fuel; otherwise the whole block is skipped, including CIDE
// and the pump readings.
std::string TQvxNFeDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem)
{
    if (!itemValido(aNFE, inItem))
        return {};
    const TComb& c = aNFE.Det[inItem].Prod.comb;
    if (c.cProdANP <= 0)
        return {};
    const auto& d = DetCombustiveis;
    Linhas l(SeparadorDetalhamentos());
    l.add(d, dc_cProdANP, "CÓD. PRODUTO ANP: " + std::to_string(c.cProdANP));
    if (!c.CODIF.empty())
        l.add(d, dc_CODIF, "AUTORIZAÇÃO/CODIF: " + c.CODIF);
    if (c.qTemp.toDouble() > 0)
        l.add(d, dc_qTemp, "QTD. FATURADA TEMP. AMBIENTE: " + numero(",0.0000", c.qTemp.toDouble()));
    l.add(d, dc_UFCons, "UF DE CONSUMO: " + c.UFcons);
    // The CIDE base governs its three lines together: without a base, neither the rate nor the
    // amount appears.
    if (c.CIDE.qBCProd.toDouble() > 0) {
        l.add(d, dc_qBCProd, "BASE DE CÁLCULO CIDE: " + numero(",0.0000", c.CIDE.qBCProd.toDouble()));
        l.add(d, dc_vAliqProd, "ALÍQUOTA CIDE: " + numero(",0.0000", c.CIDE.vAliqProd.toDouble()));
        l.add(d, dc_vCIDE, "VALOR CIDE: " + dinheiroDanfe(c.CIDE.vCIDE.toDouble()));
    }
    const Tencerrante& e = c.encerrante;
    // The pump readings depend on a nozzle number above zero and not on DetCombustiveis. The
    // pump's own number is left out when zero, while the tank is printed as it stands.
    if (e.nBico > 0) {
        l.add("ENCERRANTE");
        l.add("BICO: " + std::to_string(e.nBico));
        if (e.nBomba > 0)
            l.add("BOMBA: " + std::to_string(e.nBomba));
        l.add("TANQUE: " + std::to_string(e.nTanque));
        l.add("NO INÍCIO: " + numero(",0.000", e.vEncIni.toDouble()));
        l.add("NO FINAL: " + numero(",0.000", e.vEncFin.toDouble()));
    }
    return l.texto();
}

std::string TQvxNFeDANFEClass::ManterRastro(const TNFe& aNFE, int inItem)
{
    // An empty selection would give an empty text after the loop too; leaving here saves the walk.
    if (DetRastros.empty() || !itemValido(aNFE, inItem))
        return {};
    const auto& d = DetRastros;
    Linhas l(SeparadorDetalhamentos());
    const auto& rastros = aNFE.Det[inItem].Prod.rastro;
    for (int i = 0; i < rastros.Count(); ++i) {
        const TRastroCollectionItem& r = rastros[i];
        l.add(d, dr_nLote, "LOTE: " + r.nLote);
        l.add(d, dr_qLote, "QTD: " + dinheiroDanfe(r.qLote.toDouble()));
        l.add(d, dr_dFab, "FAB: " + data(r.dFab));
        l.add(d, dr_dVal, "VAL: " + data(r.dVal));
        l.add(d, dr_cAgreg, "C.AGREGAÇÃO: " + r.cAgreg);
    }
    return l.texto();
}

// Returns the discount as an amount or, with ImprimeDescPorPercentual, as a percentage of unit
// price times quantity: 10 off 2 units at 50 gives 10 * 100 / (50 * 2) = 10. In percentage mode
// any figure at or below zero gives 0, which also keeps the divisor positive; in amount mode the
// discount is returned untouched.
double TQvxNFeDANFEClass::ManterVDesc(double dvDesc, double dVUnCom, double dQCom)
{
    if (!ImprimeDescPorPercentual)
        return dvDesc;
    if (dvDesc <= 0 || dVUnCom <= 0 || dQCom <= 0)
        return 0;
    return dvDesc * 100 / (dVUnCom * dQCom);
}

// Taxes as a percentage of the base the mode selects: 30 on products of 200 gives 15. A base at or
// below zero gives 0, and the custom mode returns the stored percentage without looking at the
// arguments.
double TQvxNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF)
{
    switch (FTributosPercentual) {
    case ptValorProdutos: return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
    case ptValorNF: return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
    case ptPersonalizado: return FTributosPercentualPersonalizado;
    }
    return 0;
}

bool TQvxNFeDANFEClass::ManterColunaDesconto(double Value) const
{
    switch (ImprimeDescAcrescItem) {
    case idaiSempre: return true;
    case idaiNunca: return false;
    // Zero and negative values both hide the column.
    case idaiComValor: return Value > 0;
    }
    return true;
}

// Appends one reference in parentheses to the running text, writing its label only the first time
// it occurs there. From an empty text, "NFe Ref.:" with A gives "NFe Ref.:(A)", then with B "NFe
// Ref.:(A), (B)"; a new label "CTe Ref.:" with C adds ", CTe Ref.:(C)".
void TQvxNFeDANFEClass::MontaLadoALado(bool bExecuta, std::string& sResult, const std::string& sInicio,
                                       const std::string& sString)
{
    if (!bExecuta)
        return;
    if (sResult.empty())
        sResult = sInicio;
    else if (sResult.find(sInicio) != std::string::npos)
        sResult += ", ";
    else
        sResult += ", " + sInicio;
    sResult += "(" + sString + ")";
}

std::string TQvxNFeDANFEClass::DescrModeloNFe(const std::string& chave)
{
    // The model is the 21st and 22nd digits of the access key, after the state, year and month,
    // and CNPJ. The length test keeps substr within the string; a shorter or empty key falls
    // through to the NF-e label.
    const std::string modelo = chave.size() >= 22 ? chave.substr(20, 2) : std::string();
    if (modelo == "59")
        return "CFe-SAT Ref.:";
    if (modelo == "65")
        return "NFCe Ref.:";
    return "NFe Ref.:";
}

std::string TQvxNFeDANFEClass::ManterDocreferenciados(const TNFe& aNFE)
{
    if (!ExibeDadosDocReferenciados || aNFE.Ide.NFref.Count() == 0)
        return {};
    std::string texto;
    for (int i = 0; i < aNFE.Ide.NFref.Count(); ++i) {
        const TNFrefCollectionItem& r = aNFE.Ide.NFref[i];
        // The five tests are independent, and the arguments are evaluated before MontaLadoALado
        // looks at its condition. DescrModeloNFe and the formatters are therefore also called with
        // empty fields, whose text is then discarded.
        MontaLadoALado(!r.refNFe.empty(), texto, DescrModeloNFe(r.refNFe), FormatarChaveAcesso(r.refNFe));
        MontaLadoALado(!r.refCTe.empty(), texto, "CTe Ref.:", FormatarChaveAcesso(r.refCTe));
        MontaLadoALado(r.RefECF.modelo != ECFModRefVazio, texto, "ECF Ref.:",
                       "modelo: " + ECFModRefToStr(r.RefECF.modelo) + " ECF: " + r.RefECF.nECF +
                           " COO: " + r.RefECF.nCOO);
        MontaLadoALado(!r.RefNF.CNPJ.empty(), texto, "NF Ref.:",
                       "série: " + std::to_string(r.RefNF.serie) + " número: " + std::to_string(r.RefNF.nNF) +
                           " emit: " + FormatarCNPJ(r.RefNF.CNPJ) + " modelo: " + std::to_string(r.RefNF.modelo));
        MontaLadoALado(r.RefNFP.nNF > 0, texto, "NFP Ref.:",
                       "série: " + std::to_string(r.RefNFP.serie) + " número: " + std::to_string(r.RefNFP.nNF) +
                           " modelo: " + r.RefNFP.modelo + " emit: " + FormatarCNPJouCPF(r.RefNFP.CNPJCPF) +
                           " IE: " + r.RefNFP.IE + " UF: " + CUFtoUF(r.RefNFP.cUF));
    }
    // The closing separator is added only when some reference was written, so a list of blank
    // entries leaves no trace.
    return texto.empty() ? texto : texto + SeparadorDetalhamentos();
}

// Returns the contingency notice for the emission type, or nothing for a normal emission. The
// semicolons in the notices are line breaks to be: ManterInformacoesDadosAdicionais converts them.
std::string TQvxNFeDANFEClass::ManterContingencia(const TNFe& aNFE)
{
    switch (aNFE.Ide.tpEmis) {
    case teContingencia:
    case teSCAN:
    case teFSDA:
    case teSVCAN:
    case teSVCRS:
    case teSVCSP:
    case teOffLine: return "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;";
    case teDPEC: {
        const TIde& ide = aNFE.Ide;
        // An unset start, held as DataHoraOrigem, prints a blank instead of a meaningless date; an
        // empty reason below is treated likewise, so both labels remain.
        const std::string inicio =
            ide.dhCont == DataHoraOrigem ? std::string(" ") : FormatarDataHora(ide.dhCont, "dd/mm/yyyy hh:nn:ss");
        return "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
               "DATA/HORA INÍCIO: " +
               inicio + ";MOTIVO CONTINGÊNCIA: " + (ide.xJust.empty() ? std::string(" ") : ide.xJust) + ";";
    }
    case teNormal: break;
    }
    return {};
}

std::string TQvxNFeDANFEClass::ManterProtocolo(const TNFe& aNFE)
{
    // The protocol is added only for these two contingency types, and only once the document has
    // status 100, authorised. Other emission types get nothing from this method.
    const bool contingencia = aNFE.Ide.tpEmis == teContingencia || aNFE.Ide.tpEmis == teFSDA;
    if (!contingencia || aNFE.procNFe.cStat != 100)
        return {};
    return "PROTOCOLO DE AUTORIZAÇÃO DE USO: " + aNFE.procNFe.nProt + " " +
           FormatarDataHora(aNFE.procNFe.dhRecbto, "dd/mm/yyyy hh:nn:ss");
}

std::string TQvxNFeDANFEClass::ManterSuframa(const TNFe& aNFE)
{
    return aNFE.Dest.ISUF.empty() ? std::string() : "INSCRIÇÃO SUFRAMA: " + aNFE.Dest.ISUF;
}

std::string TQvxNFeDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE)
{
    const std::string texto = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterDocreferenciados(aNFE) +
                              ManterInfAdFisco(aNFE) + ManterObsFisco(aNFE) + ManterProcreferenciado(aNFE) +
                              ManterInfContr(aNFE) + ManterInfCompl(aNFE) + ManterContingencia(aNFE);
    // The replacement runs on the joined text, so semicolons typed in the taxpayer's or the tax
    // office's remarks break the line as well as those in the fixed notices. A part added after
    // this step would keep its semicolons.
    return trocarTodos(texto, ";", "\r\n");
}

}  // namespace qvx
