/*
 * Fills the NF-e structure of a model 65 document from a sale that was already read and
 * calculated. PreencheNFCe checks the numeric codes, then sets identification, issuer and
 * consumer, adds the items while summing their amounts, and closes with totals, payments and
 * additional information. Line amounts are copied and not calculated again, so items and totals
 * rest on the same figures. Items and payments are added with New(), so the structure should come
 * in without any.
 */
#include "fiscal/issuing/documento_nfce.h"

#include <QRegularExpression>
#include <stdexcept>

#include "fiscal/core/estados.h"
#include "fiscal/core/validadores.h"
#include "fiscal/issuing/pedido_sat.h"
#include "fiscal/issuing/textos_emissao.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx::issuing {
namespace {


[[noreturn]] void recusa(const QString& mensagem) { throw std::runtime_error(s(mensagem)); }

// Accepts one or more digits after trimming: "01234567" gives 1234567, while an empty text or
// "01234-567" throws with the field's name in the message.
int numeroDe(const QString& texto, const QString& campo)
{
    static const QRegularExpression kDigitos(QStringLiteral("^[0-9]+$"));
    const QString t = texto.trimmed();
    if (!kDigitos.match(t).hasMatch())
        recusa(QStringLiteral("%1 inválido: \"%2\". Corrija o cadastro antes de emitir a NFC-e.").arg(campo, t));
    return t.toInt();
}

// The product's codes by the lists the CF-e request is checked against: the same codes,
// refused with the same messages.
void situacaoICMS(TICMS& icms, const QString& codigo)
{
    const SituacaoICMSPedido situacao = SituacaoICMS(s(codigo));
    // One of the two fields is set, by the list the code was found in; the other keeps the value
    // it had.
    if (situacao.csosn)
        icms.CSOSN = situacao.CSOSN;
    else
        icms.CST = situacao.CST;
}

QString gtin(const QString& ean)
{
    // A text of 13 characters is kept as it stands; one of another length must pass ValidarGTIN,
    // or the item goes out as "SEM GTIN".
    return ean.size() == 13 || ValidarGTIN(s(ean)) ? ean : QStringLiteral("SEM GTIN");
}

void preencheItem(TDetCollectionItem& det, int nItem, const LinhaProduto& p)
{
    TProd& prod = det.Prod;
    prod.nItem = nItem;
    prod.cProd = s(p.codigo);
    prod.cEAN = prod.cEANTrib = s(gtin(p.EAN));
    prod.xProd = s(p.descricao);
    prod.NCM = s(p.NCM);
    prod.CFOP = s(p.CFOP);
    prod.uCom = prod.uTrib = s(p.unidade);
    prod.qCom = prod.qTrib = p.quantidade;
    prod.vUnCom = prod.vUnTrib = p.unitario.toDouble();
    // Taken from the line and not from quantity times unit price: 3 at 3.333 would make 9.999
    // where the line's total is 10.00.
    prod.vProd = p.total_item;
    prod.vDesc = p.descto;
    prod.vOutro = p.outros;
    prod.CEST = s(p.CEST);

    TImposto& imp = det.Imposto;
    imp.vTotTrib = p.vTrib12741;
    TICMS& icms = imp.ICMS;
    icms.orig = OrigemPedido(s(p.ICMS_Origem));
    situacaoICMS(icms, p.ICMS_CSTCSOSN);
    // An item without ICMS declares a base of 0, whatever base was calculated; the total in
    // PreencheNFCe follows the same test.
    icms.vBC = p.ICMS_Valor.isZero() ? Amount() : p.ICMS_vBC;
    icms.pRedBC = p.ICMS_pRedBC;
    icms.pICMS = p.ICMS_Perc;
    icms.vICMS = p.ICMS_Valor;

    imp.PIS.CST = CSTPISPedido(s(p.PIS_CST));
    imp.PIS.vBC = p.PIS_vBC;
    imp.PIS.pPIS = p.PIS_Perc;
    imp.PIS.vPIS = p.PIS_Valor;
    imp.PIS.qBCProd = p.PIS_qBC;
    imp.PIS.vAliqProd = p.PIS_vAliqProd;
    imp.COFINS.CST = CSTCOFINSPedido(s(p.COFINS_CST));
    imp.COFINS.vBC = p.COFINS_vBC;
    imp.COFINS.pCOFINS = p.COFINS_Perc;
    imp.COFINS.vCOFINS = p.COFINS_Valor;
    imp.COFINS.qBCProd = p.COFINS_qBC;
    imp.COFINS.vAliqProd = p.COFINS_vAliqProd;
}

}  // namespace

TpcnFormaPagamento FormaPagamentoNFCe(int formaPagto)
{
    switch (formaPagto) {
    case 1: return fpDinheiro;
    case 2: return fpCheque;
    case 3: return fpCartaoCredito;
    case 4: return fpCartaoDebito;
    case 5: return fpCreditoLoja;
    case 6: return fpValeAlimentacao;
    case 7: return fpValeRefeicao;
    case 8: return fpValePresente;
    case 9: return fpValeCombustivel;
    // Type 10 and unknown numbers end here, and this form is the one that gets a description in
    // PreenchePagamentoNFe.
    default: return fpOutro;
    }
}

std::string DescricaoPagamentoNFe(const QString& nome)
{
    // Trimmed again after the cut, because character 60 may be a space. A name with fewer than two
    // characters left, such as "X", becomes "Outros".
    const QString t = nome.simplified().left(60).trimmed();
    return t.size() < 2 ? std::string("Outros") : s(t);
}

void PreenchePagamentoNFe(TpagCollectionItem& pag, TpcnFormaPagamento forma, const QString& descricao, Amount valor)
{
    pag.tPag = forma;
    if (forma == fpOutro)
        pag.xPag = DescricaoPagamentoNFe(descricao);
    pag.vPag = valor;
    pag.tpIntegra = tiPagNaoIntegrado;
}

void PreencheNFCe(TNFe& nfe, const CabecalhoVenda& c, const VendaCalculada& v, const IdentificacaoNFCe& id)
{
    // The codes are converted before nfe is touched, so a refused one leaves the structure as it
    // was.
    const int cMun = numeroDe(c.EMIT_CODMUNICIP_IBGE, QStringLiteral("Código IBGE do município do emitente"));
    const int cep = numeroDe(c.EMIT_CEP, QStringLiteral("CEP do emitente"));
    // The consumer's city code may be blank and then counts as 0. Once filled in it must be
    // numeric, even if the address turns out incomplete and the code is not used.
    const bool consumidorComMunicipio = !c.CODMUNICIP_IBGE.trimmed().isEmpty();
    const int cMunDest = consumidorComMunicipio
                             ? numeroDe(c.CODMUNICIP_IBGE, QStringLiteral("Código IBGE do município do consumidor"))
                             : 0;

    nfe.infNFe.SetVersao(4.0);
    TIde& ide = nfe.Ide;
    ide.cNF = id.cNF;
    ide.natOp = "VENDA";
    ide.indPag = ipVista;
    ide.modelo = 65;
    ide.serie = id.serie;
    ide.nNF = id.numero;
    // model 65 has no exit date and time: the authority refuses them (705)
    ide.dEmi = id.emissao;
    ide.tpNF = tnSaida;
    ide.tpEmis = id.contingencia ? teOffLine : teNormal;
    // The contingency is dated with the moment of emission itself; a normal document leaves both
    // fields alone.
    if (id.contingencia) {
        ide.dhCont = id.emissao;
        ide.xJust = s(id.justificativaContingencia);
    }
    ide.tpAmb = id.ambiente;
    ide.cUF = UFtoCUF(s(c.EMIT_UF));
    ide.cMunFG = cMun;
    ide.finNFe = fnNormal;
    ide.tpImp = tiNFCe;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;

    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = s(c.CpfCnpjLoja);
    emitente.IE = s(c.InscEst);
    emitente.xNome = s(c.Razao_social);
    emitente.xFant = s(c.nome_fantasia);
    emitente.EnderEmit.fone = s(c.telefone);
    emitente.EnderEmit.CEP = cep;
    emitente.EnderEmit.xLgr = s(c.EMIT_LOGRADOURO);
    emitente.EnderEmit.nro = s(c.EMIT_END_NUMERO);
    emitente.EnderEmit.xCpl = s(c.EMIT_END_COMPLEMENTO);
    emitente.EnderEmit.xBairro = s(c.EMIT_BAIRRO);
    emitente.EnderEmit.cMun = cMun;
    emitente.EnderEmit.xMun = s(c.EMIT_CIDADE);
    emitente.EnderEmit.UF = s(c.EMIT_UF);
    emitente.EnderEmit.cPais = 1058;
    emitente.EnderEmit.xPais = "BRASIL";
    emitente.IEST.clear();
    // Regime 1, 2 and 3 become 0, 1 and 2. The clamp keeps other numbers in range: a company
    // without a regime (0) would give -1 and becomes 0, the same as regime 1.
    emitente.CRT = static_cast<TpcnCRT>(std::clamp(c.Regime - 1, 0, 2));

    // the consumer's address only when it is complete; a blank state is the issuer's
    const bool enderecoCompleto = !c.logradouro.trimmed().isEmpty() && !c.numero.trimmed().isEmpty()
                                  && !c.bairro.trimmed().isEmpty() && !c.municipio.trimmed().isEmpty()
                                  && !c.estado.trimmed().isEmpty();
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = s(c.CpfCnpjCliente);
    dest.indIEDest = inNaoContribuinte;
    dest.ISUF.clear();
    dest.xNome = s(c.Cliente);
    TenderDest& end = dest.EnderDest;
    end.fone.clear();
    // One blank part, such as the house number, leaves out the whole address, city code included.
    // The complement is not among the parts required.
    if (enderecoCompleto) {
        end.xLgr = s(c.logradouro);
        end.nro = s(c.numero);
        end.xCpl = s(c.complemento);
        end.xBairro = s(c.bairro);
        end.cMun = cMunDest;
        end.xMun = s(c.municipio);
        end.UF = s(c.estado);
    }
    // Also the case of an incomplete address, whose state was not copied above.
    if (end.UF.empty())
        end.UF = s(c.EMIT_UF);
    end.cPais = 1058;
    end.xPais = "BRASIL";

    // every total is the sum of its items, as the authority adds them
    Amount bcIcms, icms, pis, cofins, desconto, outros;
    for (int i = 0; i < v.produtos.size(); ++i) {
        const LinhaProduto& p = v.produtos[i];
        // Items are numbered from 1 in list order, without gaps, whatever their numbers in the
        // sale.
        preencheItem(nfe.Det.New(), i + 1, p);
        // Must match the test in preencheItem, or the total base would differ from the sum of the
        // items: bases of 100.00 and 50.00 with ICMS of 18.00 and 0 give 100.00.
        if (!p.ICMS_Valor.isZero())
            bcIcms += p.ICMS_vBC;
        icms += p.ICMS_Valor;
        pis += p.PIS_Valor;
        cofins += p.COFINS_Valor;
        desconto += p.descto;
        outros += p.outros;
    }

    TICMSTot& t = nfe.Total.ICMSTot;
    t.vBC = bcIcms;
    t.vICMS = icms;
    t.vProd = v.TotalProdutos();
    t.vDesc = desconto;
    t.vPIS = pis;
    t.vCOFINS = cofins;
    t.vOutro = outros;
    // Products of 100.00 with a discount of 5.00 and other charges of 2.00 give 97.00; ICMS, PIS
    // and COFINS are not added.
    t.vNF = t.vProd - desconto + outros;
    t.vTotTrib = v.vLei12741;
    nfe.Transp.modFrete = mfSemFrete;

    for (const LinhaPagamento& pg : v.pagamentos)  // each as handed over: the change is vTroco
        PreenchePagamentoNFe(nfe.pag.New(), FormaPagamentoNFCe(pg.formaPagto), pg.descricao, pg.valor);
    // A sale of 35.00 paid with a note of 50.00 has a payment of 50.00 and a vTroco of 15.00.
    nfe.pag.vTroco = v.totalTroco;

    nfe.infRespTec.CNPJ = s(id.respTecCNPJ);
    nfe.infRespTec.xContato = s(id.respTecContato);
    nfe.infRespTec.email = s(id.respTecEmail);
    nfe.infRespTec.fone = s(id.respTecTelefone);
    nfe.InfAdic.infCpl = s(v.infAdicCFe);
    nfe.InfAdic.infAdFisco.clear();
}

}  // namespace qvx::issuing
