// The DANFE component: the detail texts of an item, the referenced documents, the
// contingency note and the additional data as plain texts, the setters that depend on each
// other, and the PDF operations over the documents and events of a linked NF-e component.

#include <filesystem>

#include <gtest/gtest.h>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_retrato.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "nfe_danfe.h"
#include "recibo_nfce.h"

namespace qvx::test {
namespace {

// Checks the landscape-independent side of the DANFE component at two levels. The first fixture
// calls the Manter methods directly on a document with one item and compares the returned strings
// exactly, separators and line breaks included, since these texts go into the printed fields as
// they are. The second links the component to an NF-e component holding two documents, lets the
// print operations fetch documents, events and voidings from there, and checks the file names and
// the text of the pages. Within a test the component's switches and the document keep their
// earlier changes, so the order of the steps matters.
constexpr const char* kChaveNFe2 = "35240511222333000181550010000001241123456781";
// The digits at positions 20 and 21, counted from zero, are the document model: 57 here, 55 in the
// key above. That pair decides the label a referenced key gets.
constexpr const char* kChaveCTe = "35240511222333000181570010000000101123456784";

class ComponenteDANFE : public ::testing::Test {
protected:
    TQvxNFeDANFeRL danfe;
    TNFe nota = nfeAutorizada(1);
};

TEST_F(ComponenteDANFE, VehicleLinesOfTheDefaultSetInOrder)
{
    TveicProd& v = nota.Det[0].Prod.veicProd;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "01";
    v.xCor = "PRATA";
    v.nSerie = "123";
    v.tpComb = "02";
    v.nMotor = "MTR987";
    v.anoMod = 2024;
    v.anoFab = 2023;
    v.pot = "150";
    // The colour code and the power are filled in above but do not appear, because the default set
    // leaves them out. The text opens and closes with a line break.
    EXPECT_EQ(danfe.ManterVeiculos(nota, 0),
              "\r\nCHASSI: 9BWZZZ377VT004251\r\nNOME DA COR: PRATA\r\nNÚMERO DE SÉRIE: 123\r\nCOMBUSTÍVEL: " +
                  VeiculosCombustivelStr("02") +
                  "\r\nNÚMERO DO MOTOR: MTR987\r\nANO DO MODELO: 2024\r\nANO DE FABRICAÇÃO: 2023\r\n");

    danfe.QuebraLinhaEmDetalhamentos = false;
    // The year is named first in the set but printed last: the order of the lines is the
    // component's own. With line breaks off, the separator becomes a dash at both ends too.
    danfe.DetVeiculos = {dv_anoFab, dv_tpOp};
    EXPECT_EQ(danfe.ManterVeiculos(nota, 0),
              " - TIPO DA OPERAÇÃO: " + VeiculosTipoOperStr(v.tpOP) + " - ANO DE FABRICAÇÃO: 2023 - ");

    // The chassis is not in the chosen set, yet clearing it empties the whole text: an item
    // without a chassis is not treated as a vehicle.
    v.chassi.clear();
    EXPECT_EQ(danfe.ManterVeiculos(nota, 0), "");
}

TEST_F(ComponenteDANFE, MedicineByLayoutVersion)
{
    auto& med = nota.Det[0].Prod.med.New();
    med.cProdANVISA = "1234567890123";
    med.nLote = "L01";
    med.qLote = Amount::fromDouble(2.5);
    med.dFab = EncodeDate(2024, 1, 10);
    med.dVal = EncodeDate(2026, 1, 10);
    med.vPMC = Amount::fromDouble(1234.5);
    // Lot, quantity and dates are filled in but left out under the document's initial layout
    // version, which prints only the ANVISA code and the maximum price.
    EXPECT_EQ(danfe.ManterMedicamentos(nota, 0), "\r\nC.P. ANVISA 1234567890123\r\nPMC: R$1.234,50\r\n");

    // Under 3.10 the choice turns round: the lot data appears and the ANVISA code goes. The price
    // is cleared in the same step, and a zero price gets no line.
    nota.infNFe.SetVersao(3.10);
    med.vPMC = Amount();
    EXPECT_EQ(danfe.ManterMedicamentos(nota, 0), "\r\nLOTE: L01\r\nQTD: 2,500\r\nFAB: 10/01/2024\r\nVAL: 10/01/2026\r\n");
}

TEST_F(ComponenteDANFE, FuelArmsAndTraceability)
{
    TComb& c = nota.Det[0].Prod.comb;
    c.cProdANP = 320102001;
    c.UFcons = "SP";
    c.encerrante.nBico = 3;
    c.encerrante.nTanque = 1;
    c.encerrante.vEncIni = Amount::fromDouble(1000.5);
    c.encerrante.vEncFin = Amount::fromDouble(1040.25);
    EXPECT_EQ(danfe.ManterCombustivel(nota, 0),
              "\r\nCÓD. PRODUTO ANP: 320102001\r\nUF DE CONSUMO: SP\r\nENCERRANTE\r\nBICO: 3\r\nTANQUE: 1\r\n"
              "NO INÍCIO: 1.000,500\r\nNO FINAL: 1.040,250\r\n");

    auto& arma = nota.Det[0].Prod.arma.New();
    arma.nSerie = "A1";
    arma.nCano = "C1";
    arma.descr = "PISTOLA";
    // The barrel number is filled in but not chosen, so its absence from the text shows that the
    // set is obeyed.
    danfe.DetArmamentos = {da_nSerie, da_descr};
    EXPECT_EQ(danfe.ManterArma(nota, 0), "\r\nNo. SÉRIE ARMA: A1\r\nDESCRIÇÃO ARMA: PISTOLA\r\n");

    auto& rastro = nota.Det[0].Prod.rastro.New();
    rastro.nLote = "R9";
    rastro.qLote = Amount::fromDouble(3);
    rastro.dFab = EncodeDate(2024, 2, 1);
    rastro.dVal = EncodeDate(2025, 2, 1);
    rastro.cAgreg = "AG1";
    // The quantity has two decimals here, while the medicine's lot quantity above has three; the
    // two texts are formatted separately.
    EXPECT_EQ(danfe.ManterRastro(nota, 0),
              "\r\nLOTE: R9\r\nQTD: 3,00\r\nFAB: 01/02/2024\r\nVAL: 01/02/2025\r\nC.AGREGAÇÃO: AG1\r\n");
    danfe.DetRastros.clear();
    EXPECT_EQ(danfe.ManterRastro(nota, 0), "");
}

TEST_F(ComponenteDANFE, ItemTextCollectsTheDetailsAndAnItemOutsideTheListGivesNothing)
{
    nota.Det[0].infAdProd = "Cor azul";
    nota.Det[0].Imposto.vTotTrib = Amount::fromDouble(2.5);
    nota.Det[0].Prod.veicProd.chassi = "CH1";
    nota.Det[0].Prod.med.New().cProdANVISA = "M1";
    danfe.ExibeTotalTributosItem = true;
    danfe.DetVeiculos = {dv_chassi};
    // The free text comes first, then the taxes (2,50 of 10,00 = 25%), the vehicle and the
    // medicine. The double line break arises where the vehicle text's closing break meets the
    // medicine text's opening one.
    EXPECT_EQ(danfe.ManterinfAdProd(nota, 0),
              "\r\nCor azul\r\nVal Aprox Tributos: 2,50 (25,00%)\r\nCHASSI: CH1\r\n\r\nC.P. ANVISA M1\r\n");
    danfe.ImprimeDetalhamentoEspecifico = false;
    EXPECT_EQ(danfe.ManterinfAdProd(nota, 0), "\r\nCor azul\r\nVal Aprox Tributos: 2,50 (25,00%)");

    // The document has one item, so -1 and 1 are the nearest indexes on either side of the valid
    // 0.
    for (int item : {-1, 1}) {
        EXPECT_EQ(danfe.ManterinfAdProd(nota, item), "") << item;
        EXPECT_EQ(danfe.ManterValAprox(nota, item), "") << item;
        EXPECT_EQ(danfe.ManterVeiculos(nota, item), "") << item;
        EXPECT_EQ(danfe.ManterMedicamentos(nota, item), "") << item;
        EXPECT_EQ(danfe.ManterArma(nota, item), "") << item;
        EXPECT_EQ(danfe.ManterCombustivel(nota, item), "") << item;
        EXPECT_EQ(danfe.ManterRastro(nota, item), "") << item;
    }
}

TEST_F(ComponenteDANFE, ApproximateTaxPercentageByBase)
{
    TDetCollectionItem& det = nota.Det[0];
    det.Imposto.vTotTrib = Amount::fromDouble(3);
    det.Prod.vFrete = Amount::fromDouble(5);
    det.Prod.vSeg = Amount::fromDouble(5);
    danfe.ExibeTotalTributosItem = true;
    // The default base is the product value alone: 3,00 / 10,00 = 30%. With ptValorNF freight and
    // insurance join it: 3,00 / (10,00 + 5,00 + 5,00) = 15%.
    EXPECT_EQ(danfe.ManterValAprox(nota, 0), "\r\nVal Aprox Tributos: 3,00 (30,00%)");
    danfe.SetTributosPercentual(ptValorNF);
    EXPECT_EQ(danfe.ManterValAprox(nota, 0), "\r\nVal Aprox Tributos: 3,00 (15,00%)");
    // With a zero product value and no custom percentage set, the amount stands alone; the bracket
    // is dropped rather than showing a zero rate.
    det.Prod.vProd = Amount();
    danfe.SetTributosPercentual(ptPersonalizado);
    EXPECT_EQ(danfe.ManterValAprox(nota, 0), "\r\nVal Aprox Tributos: 3,00");
    danfe.ExibeTotalTributosItem = false;
    EXPECT_EQ(danfe.ManterValAprox(nota, 0), "");
}

TEST_F(ComponenteDANFE, ReferencedDocumentsJoinedUnderOneLabelPerKind)
{
    nota.Ide.NFref.New().refNFe = kChaveDanfe;
    nota.Ide.NFref.New().refNFe = kChaveNFe2;
    nota.Ide.NFref.New().refCTe = kChaveCTe;
    // The two NF-e share one label and are joined by a comma, and the CT-e opens a label of its
    // own. The line break comes once, at the end.
    EXPECT_EQ(danfe.ManterDocreferenciados(nota),
              "NFe Ref.:(" + FormatarChaveAcesso(kChaveDanfe) + "), (" + FormatarChaveAcesso(kChaveNFe2) +
                  "), CTe Ref.:(" + FormatarChaveAcesso(kChaveCTe) + ")\r\n");

    const struct {
        const char* modelo;
        const char* rotulo;
    } modelos[] = {{"65", "NFCe Ref.:"}, {"59", "CFe-SAT Ref.:"}, {"55", "NFe Ref.:"}, {"57", "NFe Ref.:"}};
    for (const auto& m : modelos) {
        std::string chave = kChaveDanfe;
        // Only the model digits are exchanged; the check digit is not recomputed, and the label
        // does not depend on it. Model 57 shows that an unlisted model falls back to the NFe
        // label.
        chave.replace(20, 2, m.modelo);
        EXPECT_EQ(TQvxNFeDANFEClass::DescrModeloNFe(chave), m.rotulo) << m.modelo;
    }

    TNFe outra = nfeAutorizada(1);
    auto& nf = outra.Ide.NFref.New().RefNF;
    nf.CNPJ = "11222333000181";
    nf.serie = 2;
    nf.nNF = 77;
    nf.modelo = 1;
    auto& ecf = outra.Ide.NFref.New().RefECF;
    ecf.modelo = ECFModRef2D;
    ecf.nECF = "001";
    ecf.nCOO = "000123";
    danfe.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(danfe.ManterDocreferenciados(outra),
              "NF Ref.:(série: 2 número: 77 emit: 11.222.333/0001-81 modelo: 1), ECF Ref.:(modelo: 2D ECF: 001 "
              "COO: 000123) - ");
    danfe.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(danfe.ManterDocreferenciados(outra), "");
}

TEST_F(ComponenteDANFE, ContingencyProtocolAndAdditionalData)
{
    nota.Ide.tpEmis = teDPEC;
    nota.Ide.dhCont = EncodeDateTime(2024, 5, 20, 8, 0, 0);
    // Semicolons stand for line breaks at this stage. No reason was given in the document, so its
    // field is left blank after the caption.
    const std::string dpec =
        "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
        "DATA/HORA INÍCIO: 20/05/2024 08:00:00;MOTIVO CONTINGÊNCIA:  ;";
    EXPECT_EQ(danfe.ManterContingencia(nota), dpec);
    nota.InfAdic.infCpl = "Pedido 55;Entrega rápida";
    nota.Dest.ISUF = "123456789";
    // Here the semicolons have become line breaks. The three parts follow each other without a
    // separator, so the SUFRAMA number runs straight into the first word of the additional text.
    EXPECT_EQ(danfe.ManterInformacoesDadosAdicionais(nota),
              "INSCRIÇÃO SUFRAMA: 123456789Pedido 55\r\nEntrega rápida"
              "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL\r\n"
              "DATA/HORA INÍCIO: 20/05/2024 08:00:00\r\nMOTIVO CONTINGÊNCIA:  \r\n");

    for (TpcnTipoEmissao t : {teContingencia, teSCAN, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine}) {
        nota.Ide.tpEmis = t;
        EXPECT_EQ(danfe.ManterContingencia(nota),
                  "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;")
            << t;
    }
    nota.Ide.tpEmis = teNormal;
    EXPECT_EQ(danfe.ManterContingencia(nota), "");
    EXPECT_EQ(danfe.ManterProtocolo(nota), "");
    // The protocol was in the document all along; it is returned for this emission type and not
    // for teNormal. The status then changed to 204 suppresses it again, although the number is
    // still there.
    nota.Ide.tpEmis = teFSDA;
    EXPECT_EQ(danfe.ManterProtocolo(nota), "PROTOCOLO DE AUTORIZAÇÃO DE USO: 135240000054321 20/05/2024 09:31:05");
    nota.procNFe.cStat = 204;
    EXPECT_EQ(danfe.ManterProtocolo(nota), "");
}

TEST_F(ComponenteDANFE, DiscountColumnDiscountAndTaxPercentage)
{
    const struct {
        TpcnImprimeDescAcrescItem modo;
        double desconto;
        // One cent is enough to bring the column back under idaiComValor, while the other two
        // modes ignore the amount.
        bool mostra;
    } colunas[] = {{idaiSempre, 0, true}, {idaiNunca, 5, false}, {idaiComValor, 0, false}, {idaiComValor, 0.01, true}};
    for (const auto& c : colunas) {
        danfe.ImprimeDescAcrescItem = c.modo;
        EXPECT_EQ(danfe.ManterColunaDesconto(c.desconto), c.mostra) << c.modo << " " << c.desconto;
    }

    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 0, 5), 10);
    danfe.ImprimeDescPorPercentual = true;
    // As a percentage the discount is 10 / (20 x 5) = 10%, which happens to equal the amount
    // passed in. A zero in the amount or in either factor gives 0, so there is no division by
    // zero.
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 0, 5), 0);
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 20, 0), 0);
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(0, 20, 5), 0);
    EXPECT_DOUBLE_EQ(danfe.ManterVDesc(10, 20, 5), 10);

    // The same 3,00 is 10% of the second argument, 30, and 5% of the third, 60, once the base is
    // ptValorNF.
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(3, 30, 60), 10);
    danfe.SetTributosPercentual(ptValorNF);
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(3, 30, 60), 5);
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(3, 30, 0), 0);
    // The custom percentage is ignored unless ptPersonalizado is already chosen, so the base must
    // be set first. Leaving that base, as done further down, resets the percentage to 0.
    danfe.SetTributosPercentualPersonalizado(12);
    EXPECT_DOUBLE_EQ(danfe.TributosPercentualPersonalizado(), 0);
    danfe.SetTributosPercentual(ptPersonalizado);
    danfe.SetTributosPercentualPersonalizado(12);
    EXPECT_DOUBLE_EQ(danfe.TributosPercentualPersonalizado(), 12);
    EXPECT_DOUBLE_EQ(danfe.ManterVTribPerc(3, 30, 60), 12);
    danfe.SetTributosPercentual(ptValorProdutos);
    EXPECT_DOUBLE_EQ(danfe.TributosPercentualPersonalizado(), 0);
}

TEST_F(ComponenteDANFE, EanColumnOnlyOutsidePortraitAndTheFontsPart)
{
    danfe.SetExibeEAN(true);
    EXPECT_FALSE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(tiPaisagem);
    // The same call that was refused before works once the layout is landscape, so SetTipoDANFE
    // has to come first. Going back to portrait switches the column off by itself.
    danfe.SetExibeEAN(true);
    EXPECT_TRUE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());
    EXPECT_EQ(danfe.Fonte().Name(), "Fonte");
    EXPECT_EQ(danfe.Fonte().Owner(), &danfe);
}

// A linked NF-e component with two documents and the files the operations write.
class DANFEDoComponente : public PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        nfe = CriarComponente<TQvxNFe>();
        danfe.SetQvxNFE(nfe.get());
        danfe.MostraPreview = false;
        danfe.SetPathPDF(caminho("pdf"));
        // The second document differs in key, number and recipient, so both its file name and its
        // printed text can be told from the first.
        TNFe segunda = nfeAutorizada(1);
        segunda.infNFe.ID = std::string("NFe") + kChaveNFe2;
        segunda.Ide.nNF = 124;
        segunda.Dest.xNome = "SEGUNDO CLIENTE LTDA";
        nfe->NotasFiscais().Add().NFe() = nfeAutorizada(1);
        nfe->NotasFiscais().Add().NFe() = segunda;
    }

    TInfEventoCollectionItem& evento(const std::string& chave, int sequencia)
    {
        auto& e = nfe->EventoNFe().Evento.New();
        e.InfEvento.chNFe = chave;
        e.InfEvento.tpEvento = teCCe;
        e.InfEvento.nSeqEvento = sequencia;
        // The sequence is padded to two digits, so 1 becomes 01. What follows ID here is also the
        // beginning of the event's file name.
        e.InfEvento.id = "ID110110" + chave + (sequencia < 10 ? "0" : "") + std::to_string(sequencia);
        e.InfEvento.detEvento.xCorrecao = "Correção do endereço";
        return e;
    }

    std::unique_ptr<TQvxNFe> nfe;
    TQvxNFeDANFeRL danfe;
};

TEST_F(DANFEDoComponente, OnePdfPerDocumentNamedByTheKey)
{
    danfe.ImprimirDANFEPDF();
    const std::string primeiro = caminho("pdf/") + kChaveDanfe + "-nfe.pdf";
    const std::string segundo = caminho("pdf/") + kChaveNFe2 + "-nfe.pdf";
    EXPECT_EQ(danfe.ArquivoPDF(), primeiro + "\r\n" + segundo);
    EXPECT_NE(paginaPlana(primeiro, 1).find("Nº 000000123"), std::string::npos);
    EXPECT_NE(paginaPlana(segundo, 1).find("SEGUNDO CLIENTE LTDA"), std::string::npos);

    TNFe avulsa = nfeAutorizada(1);
    danfe.ImprimirDANFEPDF(&avulsa);
    // Only the document passed in is printed, and the path replaces the earlier list instead of
    // joining it. It is the first path again because the key is the same.
    EXPECT_EQ(danfe.ArquivoPDF(), primeiro);
}

TEST_F(DANFEDoComponente, EventsPairedWithTheDocumentOfTheirKey)
{
    // The events come in the opposite order to the documents, so pairing by position would fail.
    // The third key belongs to no document: its page is still printed, but without a recipient.
    evento(kChaveNFe2, 1);
    evento(kChaveDanfe, 2);
    evento("35240511222333000181550010000009991123456789", 1);
    danfe.ImprimirEVENTOPDF();
    const std::string pasta = caminho("pdf/");
    const std::vector<std::string> esperados = {
        pasta + "110110" + kChaveNFe2 + "01-procEventoNFe.pdf",
        pasta + "110110" + kChaveDanfe + "02-procEventoNFe.pdf",
        pasta + "11011035240511222333000181550010000009991123456789" + "01-procEventoNFe.pdf"};
    EXPECT_EQ(danfe.ArquivoPDF(), esperados[0] + "\r\n" + esperados[1] + "\r\n" + esperados[2]);
    // The pages are read now because the second print further down writes to the same file names.
    const std::string textos[3] = {paginaPlana(esperados[0], 1), paginaPlana(esperados[1], 1),
                                   paginaPlana(esperados[2], 1)};
    EXPECT_NE(textos[0].find("SEGUNDO CLIENTE LTDA"), std::string::npos);
    EXPECT_NE(textos[1].find("CLIENTE EXEMPLO S.A."), std::string::npos);
    EXPECT_EQ(textos[2].find("DESTINATÁRIO"), std::string::npos);

    // A document given goes with every event.
    TNFe dada = nfeAutorizada(1);
    dada.Dest.xNome = "DADO PELO CHAMADOR";
    // The given document replaces the pairing by key, so even the event that matched the second
    // document shows this recipient.
    danfe.ImprimirEVENTOPDF(&dada);
    for (const std::string& arquivo : esperados)
        EXPECT_NE(paginaPlana(arquivo, 1).find("DADO PELO CHAMADOR"), std::string::npos) << arquivo;
}

TEST_F(DANFEDoComponente, VoidingPdfNamedByItsIdentifier)
{
    nfe->InutNFe().ID = "ID35241122233300018155001000000100000000110";
    nfe->InutNFe().RetInutNFe.cStat = 102;
    nfe->InutNFe().RetInutNFe.xMotivo = "Inutilização de número homologado";
    danfe.ImprimirINUTILIZACAOPDF();
    // The file name is the identifier without its leading ID.
    EXPECT_EQ(danfe.ArquivoPDF(), caminho("pdf/") + "35241122233300018155001000000100000000110-procInutNFe.pdf");
    EXPECT_NE(paginaPlana(danfe.ArquivoPDF(), 1).find("Inutilização de número homologado"), std::string::npos);
}

TEST_F(DANFEDoComponente, BadNamesAndAMissingLinkAreRefused)
{
    TNFe nota = nfeAutorizada(1);
    // SalvarPDF receives a function that builds the layout. The return type is spelled out so that
    // the portrait layout is handed over as its base class.
    const auto layout = [](TQvxNFeDANFeRL& d, const TNFe& n) -> std::unique_ptr<TfrlDANFeRL> {
        return std::make_unique<TfrlDANFeRLRetrato>(d, n);
    };
    EXPECT_EQ(mensagemDe([&] { TfrlDANFeRL::SalvarPDF(layout, danfe, nota, "  "); }),
              "Erro ao gerar PDF. Arquivo não informado");
    gravar("arquivo", "x");
    const std::string bloqueado = caminho("arquivo/sub/nota.pdf");
    EXPECT_EQ(mensagemDe([&] { TfrlDANFeRL::SalvarPDF(layout, danfe, nota, bloqueado); }),
              "Erro ao gerar PDF. Diretório: " + caminho("arquivo/sub") + " não pode ser criado");
    // Neither refused call has left the component's own PDF folder behind, and SetPathPDF in SetUp
    // did not create it either.
    EXPECT_FALSE(std::filesystem::exists(caminho("pdf")));

    TQvxNFeDANFeRL solto;
    EXPECT_EQ(mensagemDe([&] { solto.ImprimirDANFEPDF(); }), "Componente QvxNFe não atribuído");
    EXPECT_EQ(mensagemDe([&] { solto.ImprimirEVENTOPDF(); }), "Componente QvxNFe não atribuído");
}

}  // namespace
}  // namespace qvx::test
