// The items of the document: one det per item with its product group and the product detail
// groups (import declarations, export, batches, vehicle, medicines, weapons, fuel).

#include "fiscal/core/comercio_exterior.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validador_documentos.h"
#include "fiscal/nfe/xml/impostos_item.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {
namespace {

// Writes the items of the document as det elements, taking each product and its detail lists from
// the tree NFe and sending them to the engine Gerador, which collects both text and alerts.
// GerarDet drives the loop and GerarDetProd calls the detail writers, so the order of the calls is
// the order of the elements in the XML. The methods share no state besides the writer's fields:
// they receive list indexes and look the data up again. The layout version chooses fields, sizes
// and decimals. A group opened with wGrupo must be closed on the same path, so early returns stand
// before the opening.
constexpr int kCodigoANPdoGLP = 210203001;
// Shared by the count alerts of all the lists here, so an excess is told apart by the ID and tag
// passed beside it, not by this text.
constexpr std::string_view kDescricaoItem = "Numero do item";
constexpr std::string_view kSemGTIN = "SEM GTIN";
// Takes the place of the product's description in the XML only; the description in the tree stays
// as it was.
constexpr std::string_view kXProdHomologacao = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
constexpr std::string_view kDescricaoDrawback = "Número do Drawback";
constexpr std::string_view kDescricaoUFCons = "Sigla da UF de consumo";

// fromRaw takes the amount in its smallest units, so the factor kEscala is what makes this one
// hundred whole units. It is compared with the LPG shares in GerarDetProdComb.
const Amount kCem = Amount::fromRaw(100 * Amount::kEscala);

}  // namespace

// Runs through the items in list order and counts them only after the loop, so an excess costs an
// alert and no item: with 991 items all 991 are written and one alert is raised. An empty list
// writes nothing and raises no alert here.
void TNFeW::GerarDet()
{
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        const auto& item = NFe.Det[i];
        // The item number is the one the product holds, not its place in the list.
        Gerador.wGrupo("det nItem=\"" + std::to_string(item.Prod.nItem) + "\"", "H01");
        // The product comes first, then the taxes, the returned goods and the additional text,
        // because the layout fixes this sequence inside det.
        GerarDetProd(i);
        GerarDetImposto(*this, i);
        // A default Amount is zero, so the returned-goods group appears only for a percentage
        // above zero.
        if (item.pDevol > Amount())
            GerarDetDevol(*this, i);
        // The product and tax groups have passed their own IDs to the engine since det was opened.
        // The level is set back to the item's because infAdProd is a direct child of det.
        Gerador.IDNivel = "H01";
        Gerador.wCampo(tcStr, "V01", "infAdProd", 1, 500, 0, item.infAdProd, "Informações adicionais do Produto");
        Gerador.wGrupo("/det");
    }
    AlertarOcorrencias("H02", "nItem", kDescricaoItem, NFe.Det.Count(), 990);
}

// Adds alerts only; the caller has already written the field. The text is compared as it stands,
// without trimming, so a value of blanks goes to the check instead of being skipped. The check's
// answer is handed to wAlerta as the alert's reason.
void TNFeW::ValidarGTINDoCampo(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                               std::string_view valor)
{
    if (valor.empty() || valor == kSemGTIN)
        return;
    Gerador.wAlerta(ID, TAG, Descricao, validador::GTIN(valor));
}

// Writes prod from top to bottom in the layout's sequence, with the detail groups called at their
// places between the plain fields. Moving a line moves the element in the XML. Version tests
// decide which fields exist, and the 0 or 1 before each value says whether the field is optional
// or required.
void TNFeW::GerarDetProd(int i)
{
    const auto& p = NFe.Det[i].Prod;
    const double v = versao();
    // Unit prices get ten decimals from 2.00 and four before, so that price times quantity can
    // match the total. For 3000 units costing 1000.00, a price of 0.3333333333 leads back to
    // 1000.00, while 0.3333 gives 999.90.
    const TpcnTipoCampo tipoUnitario = v >= 2.00 ? tcDe10 : tcDe4;

    Gerador.wGrupo("prod", "I01");
    Gerador.wCampo(tcStr, "I02", "cProd", 1, 60, 1, p.cProd, "Código do produto ou serviço");
    // Required as an element but with a minimum size of 0, so an item without a barcode is not a
    // size problem.
    Gerador.wCampo(tcStr, "I03", "cEAN", 0, 14, 1, p.cEAN, "Código de Barra do Item");
    ValidarGTINDoCampo("I03", "cEAN", "Código de Barra do Item", p.cEAN);
    // The NFC-e marks homologation in its first item; the NF-e does it in dest.
    const bool homologacao = p.nItem == 1 && NFe.Ide.tpAmb == taHomologacao && NFe.Ide.modelo == 65;
    Gerador.wCampo(tcStr, "I04", "xProd", 1, 120, 1, homologacao ? std::string(kXProdHomologacao) : p.xProd,
                   "Descrição do Produto ou Serviço");
    // The NCM is required from 2.00 and optional before. Sizes from 2 to 8 are accepted.
    Gerador.wCampo(tcStr, "I05", "NCM", 2, 8, v >= 2.00 ? 1 : 0, p.NCM, "Código NCM");
    GerarDetProdNVE(i);

    constexpr std::string_view descricaoCEST = "Código Identificador da Substitução Tributária";
    // Punctuation is dropped before the size test: "01.001.00" becomes "0100100", the seven
    // characters the field demands.
    const std::string cest = OnlyNumber(p.CEST);
    // Below 4.00 the CEST stands alone as an optional field. From 4.00 it has another ID and leads
    // the production scale and the manufacturer's CNPJ, so an item whose CEST holds no digits gets
    // none of the three, even when the other two are filled.
    if (v < 4.00) {
        Gerador.wCampo(tcStr, "I05w", "CEST", 7, 7, 0, cest, descricaoCEST);
    } else if (!cest.empty()) {
        Gerador.wCampo(tcStr, "I05c", "CEST", 7, 7, 1, cest, descricaoCEST);
        Gerador.wCampo(tcStr, "I05d", "indEscala", 1, 1, 0, IndEscalaToStr(p.indEscala),
                       "Indicador de Escala de Produção");
        Gerador.wCampo(tcStr, "I05e", "CNPJFab", 14, 14, 0, p.CNPJFab, "CNPJ do Fabricante da Mercadoria");
    }
    // Kept outside the CEST test because the benefit code does not depend on a CEST being present.
    if (v >= 4.00)
        Gerador.wCampo(tcStr, "I05f", "cBenef", 8, 10, 0, p.cBenef,
                       "Código de Benefício Fiscal na UF aplicado ao item");

    Gerador.wCampo(tcStr, "I06", "EXTIPI", 2, 3, 0, p.EXTIPI, "EX_TIPI");
    // Only digits are written, so a CFOP held as "5.102" goes out as "5102" and fits the fixed
    // size of four.
    Gerador.wCampo(tcEsp, "I08", "CFOP", 4, 4, 1, OnlyNumber(p.CFOP), "CFOP");
    Gerador.wCampo(tcStr, "I09", "uCom", 1, 6, 1, p.uCom, "Unidade Comercial");
    Gerador.wCampo(tcDe4, "I10", "qCom", 0, 15, 1, p.qCom, "Quantidade Comercial");
    Gerador.wCampo(tipoUnitario, "I10a", "vUnCom", 0, 21, 1, p.vUnCom, "Valor Unitário de Comercialização");
    Gerador.wCampo(tcDe2, "I11", "vProd", 0, 15, 1, p.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    Gerador.wCampo(tcStr, "I12", "cEANTrib", 0, 14, 1, p.cEANTrib, "Código de Barra do Item Tributação");
    // The taxable unit may have a barcode different from the commercial one, so it gets a check of
    // its own with its own ID.
    ValidarGTINDoCampo("I12", "cEANTrib", "Código de Barra do Item Tributação", p.cEANTrib);
    Gerador.wCampo(tcStr, "I13", "uTrib", 1, 6, 1, p.uTrib, "Unidade Tributável");
    Gerador.wCampo(tcDe4, "I14", "qTrib", 0, 15, 1, p.qTrib, "Quantidade Tributável");
    Gerador.wCampo(tipoUnitario, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib, "Valor unitário de Tributação");
    // Freight, insurance, discount and other expenses are optional, unlike the quantities, prices
    // and total above.
    Gerador.wCampo(tcDe2, "I15", "vFrete", 0, 15, 0, p.vFrete, "Valor Total do Frete");
    Gerador.wCampo(tcDe2, "I16", "vSeg", 0, 15, 0, p.vSeg, "Valor Total do Seguro");
    Gerador.wCampo(tcDe2, "I17", "vDesc", 0, 15, 0, p.vDesc, "Valor do desconto");
    Gerador.wCampo(tcDe2, "I17a", "vOutro", 0, 15, 0, p.vOutro, "Outras Despesas Acessórias");
    if (v >= 2.00)
        Gerador.wCampo(tcStr, "I17b", "indTot", 1, 1, 1, indTotToStr(p.IndTot), "Indicador de soma no total da NFe");

    // Import declarations and export details have to come before the order fields, and the batches
    // and specific products after them.
    GerarDetProdDI(i);
    GerarDetProddetExport(i);
    Gerador.wCampo(tcStr, "I30", "xPed", 1, 15, 0, p.xPed, "Pedido");
    Gerador.wCampo(tcStr, "I31", "nItemPed", 1, 6, 0, OnlyNumber(p.nItemPed), "Item do Pedido de Compra da DI – adição");
    Gerador.wCampo(tcStr, "I70", "nFCI", 36, 36, 0, p.nFCI, "Número de Controle da FCI");
    // Batches have a group of their own only from 4.00. In earlier layouts GerarDetProdMed writes
    // the batch data inside med.
    if (v >= 4.00)
        GerarDetProdRastro(i);
    // The four calls are made for every item, and each writer decides whether there is anything to
    // write: by the chassis, by an empty list or by the ANP code.
    GerarDetProdVeicProd(i);
    GerarDetProdMed(i);
    GerarDetProdArma(i);
    GerarDetProdComb(i);
    Gerador.wCampo(tcStr, "L109", "nRECOPI", 20, 20, 0, p.nRECOPI, "Número do RECOPI");
    // The number is optional, so a blank one is not sent to the validator. The trimming serves
    // this test only; the validator gets the text as the tree holds it.
    if (!Trim(p.nRECOPI).empty())
        AlertarSeInvalido(ValidaRECOPI(p.nRECOPI), "L109", "nRECOPI", "Número do RECOPI");
    Gerador.wGrupo("/prod");
}

// NVE is a plain element repeated once per entry, with no group around it. Each entry is both
// written and validated, and more than eight raise one alert after the loop.
void TNFeW::GerarDetProdNVE(int i)
{
    const auto& lista = NFe.Det[i].Prod.NVE;
    constexpr std::string_view descricao = "Nomenclatura de Valor Aduaneiro e Estatística";
    for (int j = 0; j < lista.Count(); ++j) {
        Gerador.wCampo(tcStr, "I05a", "NVE", 6, 6, 0, lista[j].NVE, descricao);
        AlertarSeInvalido(ValidaNVE(lista[j].NVE), "I05a", "NVE", descricao);
    }
    AlertarOcorrencias("I05a", "NVE", kDescricaoItem, lista.Count(), 8);
}

// Writes one DI group per import declaration, with its additions nested inside through
// GerarDetProdDIadi. No declaration means no element.
void TNFeW::GerarDetProdDI(int i)
{
    const auto& lista = NFe.Det[i].Prod.DI;
    const double v = versao();
    for (int j = 0; j < lista.Count(); ++j) {
        const auto& di = lista[j];
        Gerador.wGrupo("DI", "I18");
        constexpr std::string_view descricaoDI = "Numero do Documento de Importação DI/DSI/DA";
        // The number is written as the declaration gives it ("21/1302780-0"): the layout asks
        // only for its size, 15 characters from 4.00 on (room for a DUImp), 12 before.
        Gerador.wCampo(tcStr, "I19", "nDI", 1, v >= 4.00 ? 15 : 12, 1, di.nDi, descricaoDI);
        Gerador.wCampo(tcDat, "I20", "dDI", 10, 10, 1, di.dDi, "Data de registro da DI/DSI/DA");
        Gerador.wCampo(tcStr, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de Desembaraço");
        constexpr std::string_view descricaoUF = "Sigla da UF onde ocorreu o Desembaraço Aduaneiro";
        Gerador.wCampo(tcStr, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, descricaoUF);
        // The state is required here, so it is validated without asking first whether it is
        // filled, unlike UFTerceiro below.
        AlertarSeInvalido(ValidarUF(di.UFDesemb), "I22", "UFDesemb", descricaoUF);
        Gerador.wCampo(tcDat, "I23", "dDesemb", 10, 10, 1, di.dDesemb, "Data do Desembaraço Aduaneiro");
        // Of the layouts 2.00, 3.10 and 4.00, this lets in the last two. The transport route, the
        // charge and the form of import do not exist in the text below that.
        if (v >= 3.00) {
            Gerador.wCampo(tcStr, "I23a", "tpViaTransp", 1, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
                           "Via de Transporte Internacional");
            // A maritime import always carries the merchant-navy charge, 0.00 included.
            Gerador.wCampo(tcDe2, "I23b", "vAFRMM", 0, 15,
                           OcorrenciaLida(di.vAFRMMPresenca, di.tpViaTransp == tvMaritima ? 1 : 0), di.vAFRMM,
                           "Valor da AFRMM");
            Gerador.wCampo(tcStr, "I23c", "tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
                           "Forma de Importação");
            Gerador.wCampo(tcStr, "I23d", "CNPJ", 14, 14, 0, di.CNPJ, "CNPJ(MF)");
            Gerador.wCampo(tcStr, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF");
            // The third party's state is optional, and an empty one must not be reported as
            // invalid.
            if (!di.UFTerceiro.empty())
                AlertarSeInvalido(ValidarUF(di.UFTerceiro), "I23e", "UFTerceiro", "Sigla da UF");
        }
        Gerador.wCampo(tcStr, "I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador");
        // Must run before the DI group is closed, since adi is its child.
        GerarDetProdDIadi(i, j);
        Gerador.wGrupo("/DI");
    }
    AlertarOcorrencias("I18", "DI", kDescricaoItem, lista.Count(), 100);
}

// Needs both indexes: i for the item and j for the declaration within it. The limit of 100
// therefore counts the additions of one declaration, not those of the whole item.
void TNFeW::GerarDetProdDIadi(int i, int j)
{
    const auto& lista = NFe.Det[i].Prod.DI[j].adi;
    for (int k = 0; k < lista.Count(); ++k) {
        const auto& adi = lista[k];
        Gerador.wGrupo("adi", "I25");
        Gerador.wCampo(tcInt, "I26", "nAdicao", 1, 3, 1, adi.nAdicao, "Numero da Adição");
        Gerador.wCampo(tcInt, "I27", "nSeqAdic", 1, 3, 1, adi.nSeqAdi, "Numero seqüencial do item dentro da adição");
        Gerador.wCampo(tcStr, "I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Fabricante");
        Gerador.wCampo(tcDe2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI, "Valor do desconto do item da DI – adição");
        Gerador.wCampo(tcStr, "I29a", "nDraw", 9, 11, 0, adi.nDraw, kDescricaoDrawback);
        // Drawback numbers are optional: a value made only of blanks skips the validator, while
        // any other is checked in full.
        if (!Trim(adi.nDraw).empty())
            AlertarSeInvalido(ValidaDrawback(adi.nDraw), "I29a", "nDraw", kDescricaoDrawback);
        Gerador.wGrupo("/adi");
    }
    AlertarOcorrencias("I25", "adi", kDescricaoItem, lista.Count(), 100);
}

// Writes one detExport per entry, even when the entry has no drawback number. The indirect export
// data form a nested group that appears only when needed.
void TNFeW::GerarDetProddetExport(int i)
{
    const auto& lista = NFe.Det[i].Prod.detExport;
    for (int j = 0; j < lista.Count(); ++j) {
        const auto& exp = lista[j];
        Gerador.wGrupo("detExport", "I50");
        Gerador.wCampo(tcStr, "I51", "nDraw", 9, 11, 0, exp.nDraw, kDescricaoDrawback);
        if (!Trim(exp.nDraw).empty())
            AlertarSeInvalido(ValidaDrawback(exp.nDraw), "I51", "nDraw", kDescricaoDrawback);
        // Either the export registration or the key is enough to open the group, and then both are
        // written as required and both are validated. A quantity alone does not open it.
        if (!exp.nRE.empty() || !exp.chNFe.empty()) {
            Gerador.wGrupo("exportInd", "I52");
            constexpr std::string_view descricaoRE = "Número do Registro de Exportação";
            Gerador.wCampo(tcStr, "I53", "nRE", 12, 12, 1, exp.nRE, descricaoRE);
            AlertarSeInvalido(ValidaRE(exp.nRE), "I53", "nRE", descricaoRE);
            constexpr std::string_view descricaoChave = "Chave de acesso das NF-e referenciadas";
            // The key is reduced to its digits so that separators do not count against the size of
            // 44.
            Gerador.wCampo(tcEsp, "I54", "chNFe", 44, 44, 1, OnlyNumber(exp.chNFe), descricaoChave);
            AlertarSeInvalido(ValidarChave(exp.chNFe), "I54", "chNFe", descricaoChave);
            Gerador.wCampo(tcDe4, "I55", "qExport", 0, 15, 1, exp.qExport, "Qtde Exportada");
            Gerador.wGrupo("/exportInd");
        }
        Gerador.wGrupo("/detExport");
    }
    AlertarOcorrencias("I50", "detExport", kDescricaoItem, lista.Count(), 500);
}

// Writes the batches of the item; GerarDetProd calls it only from 4.00. Quantities have three
// decimals here, unlike the four of the commercial quantity, and the aggregation code is the only
// optional field.
void TNFeW::GerarDetProdRastro(int i)
{
    const auto& lista = NFe.Det[i].Prod.rastro;
    for (int j = 0; j < lista.Count(); ++j) {
        const auto& lote = lista[j];
        Gerador.wGrupo("rastro", "I80");
        Gerador.wCampo(tcStr, "I81", "nLote", 1, 20, 1, lote.nLote, "Número do Lote do medicamento");
        Gerador.wCampo(tcDe3, "I82", "qLote", 0, 11, 1, lote.qLote, "Quantidade de produto no Lote do medicamento");
        Gerador.wCampo(tcDat, "I83", "dFab", 10, 10, 1, lote.dFab, "Data de fabricação");
        Gerador.wCampo(tcDat, "I84", "dVal", 10, 10, 1, lote.dVal, "Data de validade");
        Gerador.wCampo(tcStr, "I85", "cAgreg", 1, 20, 0, lote.cAgreg, "Código de Agregação");
        Gerador.wGrupo("/rastro");
    }
    AlertarOcorrencias("I80", "rastro", kDescricaoItem, lista.Count(), 500);
}

// A product has one vehicle structure, not a list, and the chassis is what marks it as used. With
// a blank chassis nothing is written, whatever the other fields hold.
void TNFeW::GerarDetProdVeicProd(int i)
{
    const auto& veic = NFe.Det[i].Prod.veicProd;
    if (Trim(veic.chassi).empty())
        return;
    // Before 2.00 two elements had other names, CM3 for cilin and CMKG for CMT, with the same IDs,
    // sizes and data, and the last three fields did not exist.
    const bool layoutAntigo = versao() < 2.00;
    Gerador.wGrupo("veicProd", "J01");
    Gerador.wCampo(tcStr, "J02", "tpOp", 1, 1, 1, tpOPToStr(veic.tpOP), "Tipo da operação");
    Gerador.wCampo(tcStr, "J03", "chassi", 17, 17, 1, veic.chassi, "Número do chassi");
    Gerador.wCampo(tcStr, "J04", "cCor", 4, 4, 1, veic.cCor, "Cor do Veículo");
    Gerador.wCampo(tcStr, "J05", "xCor", 1, 40, 1, veic.xCor, "Descrição da Cor");
    Gerador.wCampo(tcStr, "J06", "pot", 1, 4, 1, veic.pot, "Potência Motor");
    Gerador.wCampo(tcStr, "J07", layoutAntigo ? "CM3" : "cilin", 4, 4, 1, veic.Cilin, "Cilindradas");
    Gerador.wCampo(tcStr, "J08", "pesoL", 0, 9, 1, veic.pesoL, "Peso Líquido (em kg)");
    Gerador.wCampo(tcStr, "J09", "pesoB", 0, 9, 1, veic.pesoB, "Peso Bruto (em kg)");
    Gerador.wCampo(tcStr, "J10", "nSerie", 0, 9, 1, veic.nSerie, "Número de série");
    Gerador.wCampo(tcStr, "J11", "tpComb", 2, 2, 1, veic.tpComb, "Tipo de combustível");
    Gerador.wCampo(tcStr, "J12", "nMotor", 0, 21, 1, veic.nMotor, "Número de Motor");
    Gerador.wCampo(tcStr, "J13", layoutAntigo ? "CMKG" : "CMT", 9, 9, 1, veic.CMT, "Capacidade Máxima de Tração");
    Gerador.wCampo(tcStr, "J14", "dist", 0, 4, 1, veic.dist, "Distância entre os eixos");
    Gerador.wCampo(tcInt, "J16", "anoMod", 0, 4, 1, veic.anoMod, "Ano do Modelo de Fabricação");
    Gerador.wCampo(tcInt, "J17", "anoFab", 0, 4, 1, veic.anoFab, "Ano de Fabricação");
    Gerador.wCampo(tcStr, "J18", "tpPint", 0, 1, 1, veic.tpPint, "Tipo de Pintura");
    Gerador.wCampo(tcInt, "J19", "tpVeic", 0, 2, 1, veic.tpVeic, "Tipo de Veículo");
    Gerador.wCampo(tcInt, "J20", "espVeic", 0, 1, 1, veic.espVeic, "Espécie de veículo");
    Gerador.wCampo(tcStr, "J21", "VIN", 0, 1, 1, veic.VIN, "Condição do VIN");
    Gerador.wCampo(tcStr, "J22", "condVeic", 0, 1, 1, condVeicToStr(veic.condVeic), "Condições do Veículo");
    Gerador.wCampo(tcStr, "J23", "cMod", 0, 6, 1, veic.cMod, "Modelo do Veículo");
    if (!layoutAntigo) {
        Gerador.wCampo(tcStr, "J24", "cCorDENATRAN", 0, 2, 1, veic.cCorDENATRAN, "Código da Cor DENATRAN");
        Gerador.wCampo(tcInt, "J25", "lota", 1, 3, 1, veic.lota, "Indicador de lotação");
        Gerador.wCampo(tcInt, "J26", "tpRest", 1, 1, 1, veic.tpRest, "Restrição");
    }
    Gerador.wGrupo("/veicProd");
}

// Writes med in one of two shapes: from 4.00 the ANVISA code with an optional reason for
// exemption, before that the batch with its quantity and dates. The maximum consumer price closes
// both.
void TNFeW::GerarDetProdMed(int i)
{
    const auto& lista = NFe.Det[i].Prod.med;
    const bool layout400 = versao() >= 4.00;
    for (int j = 0; j < lista.Count(); ++j) {
        const auto& med = lista[j];
        Gerador.wGrupo("med", "K01");
        if (layout400) {
            constexpr std::string_view descricao = "Código de Produto da ANVISA";
            Gerador.wCampo(tcStr, "K01a", "cProdANVISA", 6, 13, 1, med.cProdANVISA, descricao);
            // Of the six-character values only "ISENTO" is accepted; other lengths pass.
            if (med.cProdANVISA.size() == 6 && med.cProdANVISA != "ISENTO")
                Gerador.wAlerta("K01a", "cProdANVISA", descricao, "Valor inválido.");
            // Optional and not tied to the code above: the reason is written whenever it is
            // filled, whether or not the code is "ISENTO".
            Gerador.wCampo(tcStr, "K01b", "xMotivoIsencao", 1, 255, 0, med.xMotivoIsencao, descricao);
        } else {
            Gerador.wCampo(tcStr, "K02", "nLote", 1, 20, 1, med.nLote, "Número do Lote do medicamento");
            Gerador.wCampo(tcDe3, "K03", "qLote", 0, 11, 1, med.qLote, "Quantidade de produto no Lote do medicamento");
            Gerador.wCampo(tcDat, "K04", "dFab", 10, 10, 1, med.dFab, "Data de fabricação");
            Gerador.wCampo(tcDat, "K05", "dVal", 10, 10, 1, med.dVal, "Data de validade");
        }
        Gerador.wCampo(tcDe2, "K06", "vPMC", 0, 15, 1, med.vPMC, "Preço Máximo ao Consumidor");
        Gerador.wGrupo("/med");
    }
    // From 4.00 the batches moved to rastro and an item carries one medicine.
    AlertarOcorrencias("K01", "med", kDescricaoItem, lista.Count(), layout400 ? 1 : 500);
}

// Writes one group per weapon, since each has its own serial and barrel numbers. All four fields
// are required, and an item without weapons writes nothing.
void TNFeW::GerarDetProdArma(int i)
{
    const auto& lista = NFe.Det[i].Prod.arma;
    for (int j = 0; j < lista.Count(); ++j) {
        const auto& arma = lista[j];
        Gerador.wGrupo("arma", "L01");
        Gerador.wCampo(tcStr, "L02", "tpArma", 1, 1, 1, tpArmaToStr(arma.tpArma), "Indicador do tipo de arma de fogo");
        Gerador.wCampo(tcStr, "L03", "nSerie", 1, 15, 1, arma.nSerie, "Número de série");
        Gerador.wCampo(tcStr, "L04", "nCano", 1, 15, 1, arma.nCano, "Numero de série do cano");
        Gerador.wCampo(tcStr, "L05", "descr", 1, 256, 1, arma.descr, "Descrição completa");
        Gerador.wGrupo("/arma");
    }
    AlertarOcorrencias("L01", "arma", kDescricaoItem, lista.Count(), 500);
}

// Writes the fuel group, for which a positive ANP code is the mark of presence: with zero or less,
// the rest of the fuel data is ignored. The version and the old ICMS amounts then choose between
// two endings of the group.
void TNFeW::GerarDetProdComb(int i)
{
    const auto& c = NFe.Det[i].Prod.comb;
    if (c.cProdANP <= 0)
        return;
    const double v = versao();
    Gerador.wGrupo("comb", "L01");
    Gerador.wCampo(tcInt, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código do produto ANP");
    // The natural gas percentage belongs to the layouts before 4.00. From 4.00 a required
    // description takes its place, and the LPG code adds the shares by origin.
    if (v < 4.00) {
        Gerador.wCampo(tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de Gás Natural");
    } else {
        Gerador.wCampo(tcStr, "LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP");
        if (c.cProdANP == kCodigoANPdoGLP) {
            // A share of exactly 100% is written with two decimals, any other with four.
            const auto percentual = [this](std::string_view ID, std::string_view TAG, Amount valor,
                                           std::string_view descricao) {
                // The size limit is seven characters. 33.3333 fits it exactly, but 100.0000 would
                // have eight, so the full share goes out as 100.00. In the other branch the field
                // is required, so a share of zero is still passed on as a required value.
                if (valor == kCem)
                    Gerador.wCampo(tcDe2, ID, TAG, 1, 7, 0, valor, descricao);
                else
                    Gerador.wCampo(tcDe4, ID, TAG, 1, 7, 1, valor, descricao);
            };
            percentual("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
            percentual("LA03b", "pGNn", c.pGNn, "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            percentual("LA03c", "pGNi", c.pGNi, "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            Gerador.wCampo(tcDe2, "LA03d", "vPart", 1, 15, 1, c.vPart, "Valor de partida");
        }
    }
    if (!Trim(c.CODIF).empty())
        Gerador.wCampo(tcEsp, "L103", "CODIF", 0, 21, 1, c.CODIF, "Código de autorização / registro do CODIF");
    // The test is for a value other than zero, not for a positive one, so a negative quantity is
    // passed to the engine too.
    if (!c.qTemp.isZero())
        Gerador.wCampo(tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp,
                       "Quantidade de combustível faturada à temperatura ambiente.");

    // Before 2.00 the fuel's ICMS had groups of its own; a document that fills them keeps them.
    const Amount zero;
    // One amount above zero in any of the three old groups is enough. A consumption state filled
    // without amounts does not count.
    const bool icmsAntigo = c.ICMS.vBCICMS > zero || c.ICMS.vICMS > zero || c.ICMS.vBCICMSST > zero
                            || c.ICMS.vICMSST > zero || c.ICMSInter.vBCICMSSTDest > zero
                            || c.ICMSInter.vICMSSTDest > zero || c.ICMSCons.vBCICMSSTCons > zero
                            || c.ICMSCons.vICMSSTCons > zero;
    // From 2.00 the old amounts are not looked at: a 2.00 document with an ICMS base of 500.00
    // still gets UFCons and no ICMSComb. Below 2.00 the same amount leads to the old groups, and a
    // document without such amounts takes the newer form.
    if (v >= 2.00 || !icmsAntigo) {
        Gerador.wCampo(tcStr, "L120", "UFCons", 2, 2, 1, c.UFcons, kDescricaoUFCons);
        AlertarSeInvalido(ValidarUF(c.UFcons), "L120", "UFcons", kDescricaoUFCons);
        GerarDetProdCombCIDE(i);
        // The pump readings need a nozzle number; zero means the sale did not record one, and the
        // group is left out.
        if (c.encerrante.nBico > 0)
            GerarDetProdCombencerrante(i);
    } else {
        // CIDE is written in both branches but at another place: here it comes first, above it
        // follows UFCons.
        GerarDetProdCombCIDE(i);
        // ICMSComb is written without a test of its own, zeros included, while the two groups
        // after it check their own data. When only the interstate amounts are filled, it still
        // comes before them.
        GerarDetProdCombICMS(i);
        GerarDetProdCombICMSInter(i);
        GerarDetProdCombICMSCons(i);
    }
    Gerador.wGrupo("/comb");
}

// Any one of the three amounts above zero brings the whole group, and the other two are then
// written as required. With none of them above zero the group is left out.
void TNFeW::GerarDetProdCombCIDE(int i)
{
    const auto& cide = NFe.Det[i].Prod.comb.CIDE;
    const Amount zero;
    if (!(cide.qBCProd > zero || cide.vAliqProd > zero || cide.vCIDE > zero))
        return;
    Gerador.wGrupo("CIDE", "L105");
    Gerador.wCampo(tcDe4, "L106", "qBCProd", 1, 16, 1, cide.qBCProd, "BC da CIDE");
    Gerador.wCampo(tcDe4, "L107", "vAliqProd", 1, 15, 1, cide.vAliqProd, "Valor da alíquota (em reais)");
    Gerador.wCampo(tcDe2, "L108", "vCIDE", 1, 15, 1, cide.vCIDE, "Valor da CIDE");
    Gerador.wGrupo("/CIDE");
}

// Makes no test itself and relies on GerarDetProdComb to call it only with a positive nozzle
// number. The pump number is the only optional field. The two readings are written with three
// decimals and are not compared with each other.
void TNFeW::GerarDetProdCombencerrante(int i)
{
    const auto& e = NFe.Det[i].Prod.comb.encerrante;
    Gerador.wGrupo("encerrante", "LA11");
    Gerador.wCampo(tcInt, "LA12", "nBico", 1, 3, 1, e.nBico, "Número de identificação do bico");
    Gerador.wCampo(tcInt, "LA13", "nBomba", 1, 3, 0, e.nBomba, "Número de identificação da bomba");
    Gerador.wCampo(tcInt, "LA14", "nTanque", 1, 3, 1, e.nTanque, "Número de identificação do tanque");
    Gerador.wCampo(tcDe3, "LA15", "vEncIni", 1, 15, 1, e.vEncIni, "Valor do Encerrante no início do abastecimento");
    Gerador.wCampo(tcDe3, "LA16", "vEncFin", 1, 15, 1, e.vEncFin, "Valor do Encerrante no final do abastecimento");
    Gerador.wGrupo("/encerrante");
}

void TNFeW::GerarDetProdCombICMS(int i)
{
    const auto& icms = NFe.Det[i].Prod.comb.ICMS;
    Gerador.wGrupo("ICMSComb", "L109");
    Gerador.wCampo(tcDe2, "L110", "vBCICMS", 1, 15, 1, icms.vBCICMS, "BC do ICMS");
    Gerador.wCampo(tcDe2, "L111", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
    Gerador.wCampo(tcDe2, "L112", "vBCICMSST", 1, 15, 1, icms.vBCICMSST, "BC do ICMS ST retido");
    Gerador.wCampo(tcDe2, "L113", "vICMSST", 1, 15, 1, icms.vICMSST, "Valor do ICMS Substituição Tributaria");
    Gerador.wGrupo("/ICMSComb");
}

// Written only when the destination state's base or tax is above zero. Both are then required, so
// a base of 200.00 with no tax still writes the two elements.
void TNFeW::GerarDetProdCombICMSInter(int i)
{
    const auto& inter = NFe.Det[i].Prod.comb.ICMSInter;
    const Amount zero;
    if (!(inter.vBCICMSSTDest > zero || inter.vICMSSTDest > zero))
        return;
    Gerador.wGrupo("ICMSInter", "L114");
    Gerador.wCampo(tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, inter.vBCICMSSTDest, "BC do ICMS ST da UF de destino");
    Gerador.wCampo(tcDe2, "L116", "vICMSSTDest", 1, 15, 1, inter.vICMSSTDest,
                   "Valor do ICMS Substituição Tributaria da UF de Destino");
    Gerador.wGrupo("/ICMSInter");
}

// Unlike the interstate group, this one also opens for a consumption state alone, in which case
// the two amounts are zero.
void TNFeW::GerarDetProdCombICMSCons(int i)
{
    const auto& cons = NFe.Det[i].Prod.comb.ICMSCons;
    const Amount zero;
    if (!(cons.vBCICMSSTCons > zero || cons.vICMSSTCons > zero || !Trim(cons.UFcons).empty()))
        return;
    Gerador.wGrupo("ICMSCons", "L117");
    Gerador.wCampo(tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, cons.vBCICMSSTCons, "Valor do ICMS ST da UF de consumo");
    Gerador.wCampo(tcDe2, "L119", "vICMSSTCons", 1, 15, 1, cons.vICMSSTCons,
                   "Valor do ICMS Substituição Tributaria da UF de Consumo");
    // In the old form the consumption state lives inside this group, while in the newer one it is
    // a direct child of comb with the same ID and description.
    Gerador.wCampo(tcStr, "L120", "UFCons", 2, 2, 1, cons.UFcons, kDescricaoUFCons);
    AlertarSeInvalido(ValidarUF(cons.UFcons), "L120", "UFcons", kDescricaoUFCons);
    Gerador.wGrupo("/ICMSCons");
}

}  // namespace qvx
