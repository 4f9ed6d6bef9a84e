#pragma once
// The printout base of the NF-e's DANFE: its options, which detail lines of vehicles,
// medicines, arms, fuel and traceability an item shows, and the texts the layouts print from
// an item's details, the referenced documents, the contingency, the protocol, the Suframa
// registration and the additional-data box.

#include <set>
#include <string>

#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"

namespace qvx {

// The members' order is the order of the printed lines.
enum TDetVeiculo : int {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor,
    dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod,
    dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum TDetMedicamento : int { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum TDetArmamento : int { da_tpArma, da_nSerie, da_nCano, da_descr };
enum TDetCombustivel : int { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum TDetRastro : int { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

class TQvxNFeDANFEClass : public TQvxDFeDANFeReport {
public:
    explicit TQvxNFeDANFEClass(TQvxComponent* AOwner = nullptr);

    bool FormularioContinuo = false;
    TImprimirUnidQtdeValor ImprimeValor = iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TpcnImprimeDescAcrescItem ImprimeDescAcrescItem = idaiSempre;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ExibeResumoCanhoto = true;
    std::string TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    std::set<TDetVeiculo> DetVeiculos{dv_chassi, dv_xCor, dv_nSerie, dv_tpComb, dv_nMotor, dv_anoMod, dv_anoFab};
    std::set<TDetMedicamento> DetMedicamentos{dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC};
    std::set<TDetArmamento> DetArmamentos{da_tpArma, da_nSerie, da_nCano, da_descr};
    std::set<TDetCombustivel> DetCombustiveis{dc_cProdANP, dc_CODIF,     dc_qTemp,     dc_UFCons,
                                              dc_CIDE,     dc_qBCProd,   dc_vAliqProd, dc_vCIDE};
    std::set<TDetRastro> DetRastros{dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg};
    bool ExpandirDadosAdicionaisAuto = false;

    TpcnPercentualTributos TributosPercentual() const { return FTributosPercentual; }
    // Any base but the custom one resets the custom percentage to 0.
    void SetTributosPercentual(TpcnPercentualTributos AValue);
    double TributosPercentualPersonalizado() const { return FTributosPercentualPersonalizado; }
    // Kept only under ptPersonalizado; 0 otherwise.
    void SetTributosPercentualPersonalizado(double AValue);

    // The base's text, the approximate tax and, with ImprimeDetalhamentoEspecifico, the
    // vehicle, medicine, traceability, arms and fuel lines.
    std::string ManterinfAdProd(const TNFe& ANFe, int inItem) override;

    // Each starts with the separator and ends every line with it; empty for an item outside
    // the list or without the group.
    virtual std::string ManterVeiculos(const TNFe& aNFE, int inItem);
    virtual std::string ManterMedicamentos(const TNFe& aNFE, int inItem);
    virtual std::string ManterArma(const TNFe& aNFE, int inItem);
    virtual std::string ManterCombustivel(const TNFe& aNFE, int inItem);
    virtual std::string ManterRastro(const TNFe& aNFE, int inItem);
    // The discount as given, or with ImprimeDescPorPercentual its percentage of price times
    // quantity (0 when any of them is not above 0).
    virtual double ManterVDesc(double dvDesc, double dVUnCom, double dQCom);
    virtual std::string ManterDocreferenciados(const TNFe& aNFE);
    virtual std::string ManterContingencia(const TNFe& aNFE);
    virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF);
    virtual std::string ManterValAprox(const TNFe& aNFE, int inItem);

    // Whether the item discount column shows for a document whose total discount is Value.
    bool ManterColunaDesconto(double Value) const;
    std::string ManterProtocolo(const TNFe& aNFE);
    std::string ManterSuframa(const TNFe& aNFE);
    // Protocol, Suframa, references, the fiscal and taxpayer notes, the processes, the
    // complement and the contingency, with every ";" turned into a line break.
    std::string ManterInformacoesDadosAdicionais(const TNFe& aNFE);

    // Appends "(" + sString + ")" to sResult under the label sInicio, which is written once.
    static void MontaLadoALado(bool bExecuta, std::string& sResult, const std::string& sInicio,
                               const std::string& sString);
    // "CFe-SAT Ref.:", "NFCe Ref.:" or "NFe Ref.:" by the model digits of the key.
    static std::string DescrModeloNFe(const std::string& chave);

    std::string ClassName() const override { return "TQvxNFeDANFEClass"; }

private:
    TpcnPercentualTributos FTributosPercentual = ptValorProdutos;
    double FTributosPercentualPersonalizado = 0;
};

}  // namespace qvx
