/*
 * Turns the plain values read for one outgoing invoice into the NF-e document object, refusing bad
 * registration data with a Portuguese message before the document goes any further. PreencheNFe
 * drives it: it checks the tax regime, writes the header, issuer and client, then passes the items
 * one by one to preencheItem, which builds their tax groups. The totals are summed from those
 * groups, and the invoice, payment and closing text are then derived from the totals, so the order
 * of these stages matters. Items share a TotaisDIFAL accumulator, which ends up in the totals and
 * in the complementary text.
 */
#include "backoffice/nota_saida/documento_nfe.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "backoffice/notas/imposto_item.h"
#include "fiscal/core/amount.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/validadores.h"
#include "fiscal/issuing/documento_nfce.h"
#include "fiscal/nfe/model/nfe.h"
#include "platform/brformat.h"
#include "platform/ean13_check_digit.h"

namespace qvx::backoffice {
namespace {

// Texts enter the document as UTF-8, which is what QString::toStdString yields.
std::string textoDocNfe(const QString& t) { return t.toStdString(); }
// Doubles from the database become Amount here, so that the sums and differences below run on
// Amount and not on binary fractions.
Amount a(double valor) { return Amount::fromDouble(valor); }

// Throws the same exception type as the database readers. Because it is [[noreturn]], callers can
// go on after a refusal branch as if the value were good.
[[noreturn]] void recusa(const QString& mensagem) { throw std::runtime_error(textoDocNfe(mensagem)); }

// An empty text does not pass, since the pattern asks for at least one digit; signs, dots and
// inner blanks fail too.
bool soDigitos(const QString& t)
{
    // Static, so the pattern is built once and not at every call.
    static const QRegularExpression kDigitos(QStringLiteral("^[0-9]+$"));
    return kDigitos.match(t).hasMatch();
}

// A number the document takes as an integer: anything else stops, naming the field.
int numeroDe(const QString& texto, const QString& campo)
{
    const QString t = texto.trimmed();
    // Nine digits at most: 999999999 still fits a 32-bit int, while ten digits might not, and
    // toInt would then return 0 without a word.
    if (!soDigitos(t) || t.size() > 9)
        recusa(QStringLiteral("%1 inválido: \"%2\". Corrija o cadastro antes de emitir a NF-e.").arg(campo, t));
    return t.toInt();
}

// A barcode only when it is a whole EAN-13 with its check digit right.
QString gtin(const QString& codigo)
{
    // The length is tested first because left(12) and at(12) count on 13 characters. The first
    // twelve digits give the expected check digit, which has to equal the thirteenth.
    if (codigo.size() == 13 && soDigitos(codigo) && ean13CheckDigit(codigo.left(12)) == codigo.at(12).digitValue())
        return codigo;
    // The literal text stands in the barcode field for products whose code is an internal one,
    // such as "123".
    return QStringLiteral("SEM GTIN");
}

// Codes are compared as text, so leading zeros count: "0" does not match "00". Callers pad their
// numbers before asking.
bool em(const QString& codigo, std::initializer_list<const char*> lista)
{
    return std::any_of(lista.begin(), lista.end(), [&](const char* c) { return codigo == QLatin1String(c); });
}

// Under the normal regime (3) and above the Simples sub-limit (2) the company issues with the
// CST; only the Simples Nacional (1) with the CSOSN.
void situacaoICMS(TICMS& icms, const EmpresaNFe& empresa, const ItemNotaSaidaNFe& i)
{
    // The CST is padded to two digits, so 0 becomes "00" and is accepted. The CSOSN is not padded:
    // an unset 0 becomes "0", which is in neither list, and the item is refused.
    const QString codigo = empresa.regime() != 1 ? QStringLiteral("%1").arg(i.cst, 2, 10, QLatin1Char('0'))
                                                 : QString::number(i.csosn);
    // The lists decide which codes pass, so ok is not read after the conversion. A new code has to
    // be added to its list, or it ends in the refusal.
    bool ok = false;
    if (em(codigo, {"00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90"}))
        icms.CST = StrToCSTICMS(ok, textoDocNfe(codigo));
    else if (em(codigo, {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"}))
        icms.CSOSN = StrToCSOSNIcms(ok, textoDocNfe(codigo));
    else
        recusa(QStringLiteral("CST/CSOSN do Produto não cadastrado [%1].").arg(codigo));
}

void grupoIPI(TIPI& ipi, const ItemNotaSaidaNFe& i)
{
    // No IPI type with zero amounts means no IPI group. With an amount present the item is
    // refused, because the total sums the groups and this IPI would otherwise drop out of the
    // invoice value unnoticed.
    if (!i.tipo_ipi) {
        if (i.valor_ipi != 0 || i.valor_base_ipi != 0)
            recusa(QStringLiteral("CST do IPI do Produto não cadastrado [] no item %1: informe o tipo de IPI do item.")
                       .arg(i.item));
        return;
    }
    // Padded like the CST of the ICMS: type 0 is looked up as "00", type 5 as "05".
    const QString codigo = QStringLiteral("%1").arg(*i.tipo_ipi, 2, 10, QLatin1Char('0'));
    if (!em(codigo, {"00", "01", "02", "03", "04", "05", "49", "50", "51", "52", "53", "54", "55", "99"}))
        recusa(QStringLiteral("CST do IPI do Produto não cadastrado [%1].").arg(codigo));
    bool ok = false;
    ipi.CST = StrToCSTIPI(ok, textoDocNfe(codigo));
    ipi.cEnq = "999";  // no framing code of its own: the general one
    ipi.vBC = a(i.valor_base_ipi);
    ipi.pIPI = a(i.ipi_aliq);
    ipi.vIPI = a(i.valor_ipi);
}

// Takes the code with its leading zero: "01" passes, "1" fails on its length. "00" and the gaps
// between the ranges, such as 10 to 48 or 57 to 59, are refused.
bool cstPisCofinsValido(const QString& codigo)
{
    if (codigo.size() != 2 || !soDigitos(codigo))
        return false;
    const int n = codigo.toInt();
    return (n >= 1 && n <= 9) || n == 49 || (n >= 50 && n <= 56) || (n >= 60 && n <= 67) || (n >= 70 && n <= 75)
           || n == 98 || n == 99;
}

// The running figures of the difference owed to the destination state.
struct TotaisDIFAL {
    // Sums of amounts already rounded to cents, so that they agree with what the items show.
    Amount fcp, destino, origem;
    // Stays 0 until difal handles an item, and the complementary text then prints it as 0.
    double percentualPartilha = 0;
};

// Fills the destination state's group of one item and adds it to the running totals. It reads the
// product values and the IPI already written to det, so both must be filled before the call.
void difal(TDetCollectionItem& det, const AliquotasDIFAL& aliquotas, TotaisDIFAL& totais)
{
    const TProd& p = det.Prod;
    TICMSUFDest& d = det.Imposto.ICMSUFDest;
    const Amount interna = a(aliquotas.interna);
    const Amount interestadual = a(aliquotas.interestadual);
    const Amount aliquotaFCP;
    // The destination state takes the whole difference, which is why the origin's share below is
    // left at its default.
    totais.percentualPartilha = 100;
    const Amount diferenca = interna - interestadual;
    // the value of the operation to a final consumer: its IPI included, as in its ICMS base
    const Amount base = p.vProd + p.vFrete + p.vSeg + p.vOutro - p.vDesc + det.Imposto.IPI.vIPI;
    // The rate owed is the gap between the two states' rates. With an internal rate of 18, an
    // interstate rate of 12 and a base of 1000.00, the gap is 6 and the amount 60.00.
    const Amount icmsDiferenca = a(base.toDouble() / 100 * diferenca.toDouble());
    const Amount fcp = a(base.toDouble() / 100 * aliquotaFCP.toDouble());
    const Amount destino = a(icmsDiferenca.toDouble() / 100 * totais.percentualPartilha + fcp.toDouble());
    const Amount origem;
    d.vBCUFDest = base;
    d.vBCFCPUFDest = base;
    d.pFCPUFDest = aliquotaFCP;
    d.pICMSUFDest = interna;
    d.pICMSInter = interestadual;
    d.pICMSInterPart = a(totais.percentualPartilha);
    d.vFCPUFDest = fcp;
    d.vICMSUFDest = destino;
    d.vICMSUFRemet = origem;
    // Rounded before adding, not after: two items of 10.004 add up to 20.00, while rounding the
    // sum 20.008 would give 20.01 and disagree with the items.
    totais.fcp += fcp.rounded(2);
    totais.destino += destino.rounded(2);
    totais.origem += origem.rounded(2);
}

// What the authority refuses of a recipient in the country (274, 275, 210), told before
// anything leaves.
void recusaDestinatario(const TDest& dest)
{
    // Works on the finished recipient, so the city code, the state and the IE must be in dest
    // before the call.
    const TenderDest& end = dest.EnderDest;
    const std::string uf = QString::fromStdString(end.UF).toUpper().toStdString();
    // A foreign recipient has no Brazilian city or state registration to check.
    if (uf == UF_EXTERIOR)
        return;
    if (!ValidarMunicipio(end.cMun))
        recusa(QStringLiteral("O código IBGE do município do cliente (%1) é inválido: confira o seu dígito.").arg(end.cMun));
    // The first two of the seven digits of an IBGE city code are its state: 3550308 / 100000 gives
    // 35, the code of SP.
    if (end.cMun / 100000 != UFparaCodigo(uf))
        recusa(QStringLiteral("O código IBGE do município do cliente (%1) não é do estado %2.")
                   .arg(end.cMun)
                   .arg(QString::fromStdString(end.UF)));
    // The IE is empty for a client who is not a contributor, and then there is nothing to check.
    // The state goes along because each one has its own format and check digits.
    if (!dest.IE.empty() && !ValidarIE(dest.IE, uf))
        recusa(QStringLiteral("A inscrição estadual do cliente (%1) é inválida para o estado %2.")
                   .arg(QString::fromStdString(dest.IE), QString::fromStdString(end.UF)));
}

// Builds one item from its row. The ICMS code comes first because the clearing and the credit
// below depend on it, and the IPI comes before the DIFAL, whose base includes it. Any code outside
// the accepted lists throws, which abandons the whole document.
void preencheItem(TDetCollectionItem& det, const ItemNotaSaidaNFe& i, const DadosNFe& dados,
                  bool calculaDIFAL, TotaisDIFAL& totais)
{
    TProd& prod = det.Prod;
    prod.nItem = i.item;
    prod.cProd = textoDocNfe(i.codigo_material);
    prod.cEAN = prod.cEANTrib = textoDocNfe(gtin(i.codigo_material));
    prod.xProd = textoDocNfe(i.descricao_material);
    prod.NCM = textoDocNfe(i.ncm);
    prod.EXTIPI.clear();
    prod.CFOP = textoDocNfe(i.cfop);
    // The item is sold and taxed in the same unit, so the commercial and taxable unit, quantity
    // and price are equal pairs.
    prod.uCom = prod.uTrib = textoDocNfe(i.unidade);
    prod.qCom = prod.qTrib = a(i.quantidade);
    prod.vUnCom = prod.vUnTrib = i.valor_unitario;
    // The stored total already has the expenses added and the discount taken off, so both are
    // undone to get the gross value. A total of 105 with 10 of expenses and 5 of discount gives
    // 100; vNF later applies them again and returns to 105.
    prod.vProd = a(i.valor_total - i.valor_despesas + i.valor_desconto);
    prod.vOutro = a(i.valor_despesas);
    prod.vFrete = a(i.valor_frete);
    prod.vSeg = a(i.valor_seguro);
    prod.vDesc = a(i.valor_desconto);
    prod.CEST = textoDocNfe(i.cest);
    det.infAdProd = textoDocNfe(i.complemento_descricao);

    TImposto& imp = det.Imposto;
    TICMS& icms = imp.ICMS;
    // With the length fixed at one character, the two text comparisons leave just the digits 0 to
    // 8. An empty origin fails on the length.
    if (i.icms_origem.size() != 1 || i.icms_origem < QLatin1String("0") || i.icms_origem > QLatin1String("8"))
        recusa(QStringLiteral("Origem do Produto não cadastrada [%1].").arg(i.icms_origem));
    bool ok = false;
    icms.orig = StrToOrig(ok, textoDocNfe(i.icms_origem));
    situacaoICMS(icms, dados.empresa, i);
    icms.modBC = dbiValorOperacao;
    icms.vBC = a(i.valor_base_icms);
    icms.pRedBC = a(i.icms_aliq_reducao);
    icms.pICMS = a(i.icms_aliq);
    icms.vICMS = a(i.valor_icms);
    icms.modBCST = dbisMargemValorAgregado;
    icms.pMVAST = a(i.mvast);
    icms.pRedBCST = Amount();
    icms.vBCST = a(i.valor_base_icms_sub);
    icms.pICMSST = a(i.icms_aliq_sub);
    icms.vICMSST = a(i.valor_icms_sub);
    // the group keeps only what its code carries, so that the totals are the sums of what the
    // groups state
    const GrupoICMS grupo = GrupoICMSItem(dados.empresa.regime(), i.cst, i.csosn);
    // Clears the base and the amount that PreencheNFe sums; left in place, they would enter the
    // totals for a code whose group does not state them.
    if (!grupo.proprio)
        icms.vBC = icms.vICMS = Amount();
    if (!grupo.st)
        icms.vBCST = icms.vICMSST = Amount();
    // the credit a Simples Nacional sale passes on, at the company's rate, on the value of the
    // item's operation, which its stored base (0 for these codes) does not hold; a base typed
    // on an item that does not compute its taxes stands
    if (dados.empresa.regime() == 1 && (icms.CSOSN == csosn101 || icms.CSOSN == csosn201)) {
        // Reached after situacaoICMS has set the CSOSN; the regime is tested as well because under
        // the other regimes the company issues with a CST.
        icms.pCredSN = a(dados.empresa.aliquota_credito_sn);
        const AcrescimosBaseICMS acrescimos =
            AcrescimosBaseICMSItem(dados.nota.transp_modalidade, dados.nota.tipo_consumidor == QLatin1String("SIM"),
                                   a(i.valor_frete), a(i.valor_seguro), a(i.valor_ipi));
        const double base = i.valor_base_icms > 0
                                ? i.valor_base_icms
                                : BaseOperacaoICMS(a(i.valor_total), acrescimos).rounded(2).toDouble();
        // A base of 200.00 at 1.25 percent passes on a credit of 2.50, rounded to cents per item.
        icms.vCredICMSSN = a(base * dados.empresa.aliquota_credito_sn / 100).rounded(2);
    }
    // Must stay ahead of difal, which reads the IPI amount written here.
    grupoIPI(imp.IPI, i);

    if (calculaDIFAL && dados.aliquotasDIFAL)
        difal(det, *dados.aliquotasDIFAL, totais);
    else
        imp.ICMSUFDest = TICMSUFDest();

    if (!cstPisCofinsValido(i.cst_pis))
        recusa(QStringLiteral("PIS CST do Produto não cadastrado [%1].").arg(i.cst_pis));
    imp.PIS.CST = StrToCSTPIS(ok, textoDocNfe(i.cst_pis));
    // PIS and COFINS share one stored base; only their rates and amounts differ.
    imp.PIS.vBC = a(i.valor_base_pis_cofins);
    imp.PIS.pPIS = a(i.pis_aliq);
    imp.PIS.vPIS = a(i.valor_pis);
    // The tax is stated by percentage, so the fields for tax per quantity are zeroed.
    imp.PIS.qBCProd = imp.PIS.vAliqProd = Amount();
    imp.PISST = TPISST();

    if (!cstPisCofinsValido(i.cst_cofins))
        recusa(QStringLiteral("COFINS CST do Produto não cadastrado [%1].").arg(i.cst_cofins));
    imp.COFINS.CST = StrToCSTCOFINS(ok, textoDocNfe(i.cst_cofins));
    imp.COFINS.vBC = a(i.valor_base_pis_cofins);
    imp.COFINS.pCOFINS = a(i.cofins_aliq);
    imp.COFINS.vCOFINS = a(i.valor_cofins);
    imp.COFINS.qBCProd = imp.COFINS.vAliqProd = Amount();
    imp.COFINSST = TCOFINSST();

    // rounded once per item, so that the total is the sum of what the items state
    imp.vTotTrib = a(i.aliqfederal + i.aliqestadual + i.aliqmunicipal).rounded(2);

    // a fuel code that is no number leaves the item without the fuel group
    const QString anp = i.codigo_anp.trimmed();
    // The limit of nine digits keeps toInt within range.
    if (!anp.isEmpty() && soDigitos(anp) && anp.size() <= 9) {
        prod.comb.cProdANP = anp.toInt();
        prod.comb.UFcons = textoDocNfe(dados.nota.estado_cliente.value_or(QString()));
    }
}

QString textoOuVazio(const std::optional<QString>& v) { return v.value_or(QString()); }

// Null and blank count alike, so a client saved with spaces in the street is treated as having
// none.
bool faltando(const std::optional<QString>& v) { return !v || v->trimmed().isEmpty(); }

// The caller must look at conhecida: for an unknown number the returned fpDinheiro is just a
// filler and not a payment in cash.
TpcnFormaPagamento formaPagamento(int ind_pag, bool& conhecida)
{
    conhecida = true;
    switch (ind_pag) {
    case 0: return fpDinheiro;
    case 1: return fpCheque;
    case 2: return fpCartaoCredito;
    case 3: return fpCartaoDebito;
    case 4: return fpDuplicataMercantil;
    case 5: return fpOutro;
    case 6: return fpSemPagamento;
    default: conhecida = false; return fpDinheiro;
    }
}

}  // namespace

// Case does not matter: "sp" and "SP" are the same state. An empty destination differs from the
// issuer's state and comes out as interstate, so callers need the client's state to be present.
TpcnDestinoOperacao DestinoOperacaoNFe(const QString& uf_emitente, const QString& uf_destino)
{
    if (uf_emitente.toUpper() == uf_destino.toUpper())
        return doInterna;
    if (uf_destino.toUpper() == QLatin1String("EX"))
        return doExterior;
    return doInterestadual;
}

// All the conditions must hold. An issuer in SP under regime 3 selling to a final consumer in RJ
// whose situacao_ie is neither "C" nor "I" qualifies; the same sale within SP, or to "EX", does
// not.
bool AplicaDIFAL(const NotaSaidaNFe& nota, const EmpresaNFe& empresa)
{
    // a contributor (or an exempt one) pays the difference itself: the group is only for a
    // non-contributor (indIEDest 9)
    return nota.tipo_consumidor == QLatin1String("SIM") && nota.situacao_ie != QLatin1String("C")
           && nota.situacao_ie != QLatin1String("I")
           && DestinoOperacaoNFe(empresa.emit_uf, textoOuVazio(nota.estado_cliente)) == doInterestadual
           && empresa.regime() != 1;
}

// Tests the optional itself, since regime() turns a missing CRT into 0 and the two cases have
// different messages.
void VerificaRegimeNFe(const EmpresaNFe& empresa)
{
    if (!empresa.crt_codigo)
        recusa(QStringLiteral("O regime tributário (CRT) da empresa não foi informado! Informe-o nas configurações "
                              "da empresa antes de emitir a NF-e."));
    if (*empresa.crt_codigo < 1 || *empresa.crt_codigo > 3)
        recusa(QStringLiteral("O regime tributário (CRT) %1 da empresa não é aceito na NF-e! Corrija-o nas "
                              "configurações da empresa.")
                   .arg(*empresa.crt_codigo));
}

// Expects a fresh nfe: items, references, volumes, instalments and payments are appended with
// New(), while the totals start from zero. It throws at the first refusal, possibly after filling
// part of the document, so a document whose build threw must be discarded.
void PreencheNFe(TNFe& nfe, const DadosNFe& dados, const IdentificacaoNFe& id)
{
    const NotaSaidaNFe& n = dados.nota;
    const EmpresaNFe& e = dados.empresa;
    VerificaRegimeNFe(e);

    TIde& ide = nfe.Ide;
    ide.tpNF = n.finalidade == 7 || n.finalidade == 8 ? tnEntrada : tnSaida;
    ide.cNF = id.cNF;
    // The schema limits this field to 60 characters.
    ide.natOp = textoDocNfe(n.cfop_descricao.left(60));
    ide.indPag = n.tipo_pagamento == 1 ? ipPrazo : ipVista;
    ide.modelo = 55;
    ide.serie = n.serie;
    ide.nNF = n.numero;
    ide.dEmi = ide.dSaiEnt = id.agora;  // the moment of issue, not the day's midnight
    ide.hSaiEnt = id.agora;
    ide.tpEmis = id.tpEmis;
    ide.tpAmb = id.tpAmb;
    ide.verProc = textoDocNfe(id.verProc.trimmed());
    ide.cUF = UFtoCUF(textoDocNfe(e.emit_uf));
    const int cMunEmitente = numeroDe(e.emit_codmunicip_ibge, QStringLiteral("Código IBGE do município do emitente"));
    ide.cMunFG = cMunEmitente;
    // The kinds 0, 8 and 9 are normal invoices; what remains, such as 3 and 7, is a return. Kind 8
    // is therefore a normal invoice but an incoming one, by the test on tpNF above.
    ide.finNFe = n.finalidade == 0 || n.finalidade == 8 || n.finalidade == 9 ? fnNormal : fnDevolucao;
    if (id.tpImp)
        ide.tpImp = *id.tpImp;
    const bool consumidorFinal = n.tipo_consumidor == QLatin1String("SIM");
    ide.indFinal = consumidorFinal ? cfConsumidorFinal : cfNao;
    // An empty optional equals no number, so a null ind_pres leaves the field as the document had
    // it, as does a value other than 0 or 1.
    if (n.ind_pres == 0)
        ide.indPres = pcPresencial;
    else if (n.ind_pres == 1)
        ide.indPres = pcNao;
    // A missing state would count as interstate here, but the address check further down then
    // stops the build.
    ide.idDest = DestinoOperacaoNFe(e.emit_uf, textoOuVazio(n.estado_cliente));

    // an empty accountant's CNPJ would be an empty entry, which the schema refuses
    if (!id.cnpjContabil.trimmed().isEmpty())
        nfe.autXML.New().CNPJCPF = textoDocNfe(id.cnpjContabil.trimmed());

    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = textoDocNfe(e.cnpj);
    emitente.IE = textoDocNfe(e.ie);
    emitente.xNome = textoDocNfe(e.razao_social);
    emitente.xFant = textoDocNfe(e.nome_fantasia);
    TenderEmit& ender = emitente.EnderEmit;
    ender.fone = textoDocNfe(e.telefone);
    ender.CEP = numeroDe(e.emit_cep, QStringLiteral("CEP do emitente"));
    ender.xLgr = textoDocNfe(e.emit_logradouro);
    ender.nro = textoDocNfe(e.emit_end_numero);
    ender.xCpl = textoDocNfe(e.emit_end_complemento);
    ender.xBairro = textoDocNfe(e.emit_bairro);
    ender.cMun = cMunEmitente;
    ender.xMun = textoDocNfe(e.emit_cidade);
    ender.UF = textoDocNfe(e.emit_uf);
    ender.cPais = 1058;
    ender.xPais = "BRASIL";
    emitente.IEST.clear();
    emitente.IM.clear();
    emitente.CNAE.clear();
    // The enumeration starts at 0 while the CRT starts at 1, so 1, 2 and 3 become 0, 1 and 2.
    // VerificaRegimeNFe has already ruled out other values.
    emitente.CRT = static_cast<TpcnCRT>(e.regime() - 1);

    TDest& dest = nfe.Dest;
    // The IE is sent only for a contributor; an exempt client or a non-contributor goes without
    // it, even if the register holds one.
    if (n.situacao_ie == QLatin1String("C")) {
        dest.IE = textoDocNfe(n.ie);
        dest.indIEDest = inContribuinte;
    } else {
        dest.IE.clear();
        dest.indIEDest = n.situacao_ie == QLatin1String("I") ? inIsento : inNaoContribuinte;
    }
    dest.CNPJCPF = textoDocNfe(n.cpfcnpj_cliente);
    dest.ISUF.clear();
    dest.xNome = textoDocNfe(n.nome_cliente);
    QString faltas;
    // Collects the missing parts instead of stopping at the first, so the user sees them all in
    // one message.
    const auto confere = [&faltas](const std::optional<QString>& valor, const char* linha) {
        if (faltando(valor))
            faltas += QString::fromUtf8(linha) + QLatin1Char('\n');
    };
    confere(n.logradouro_cliente, "- Logradouro não informado");
    confere(n.numero_end_cliente, "- Número não informado");
    confere(n.bairro_cliente, "- Bairro não informado");
    confere(n.codmunicip_ibge_cliente, "- Código IBGE do municio não informado");
    confere(n.municipio_cliente, "- Município não informado");
    confere(n.estado_cliente, "- Estado não informado");
    // Past this point the address optionals are known to hold a value, which is what allows them
    // to be dereferenced below.
    if (!faltas.trimmed().isEmpty())
        recusa(QStringLiteral("Dados de endereço do cliente inválidos ou insuficientes:\n") + faltas);
    TenderDest& end = dest.EnderDest;
    end.fone.clear();
    end.xLgr = textoDocNfe(*n.logradouro_cliente);
    end.nro = textoDocNfe(*n.numero_end_cliente);
    end.xCpl = textoDocNfe(n.complemento_end_cliente);
    end.xBairro = textoDocNfe(*n.bairro_cliente);
    end.cMun = numeroDe(*n.codmunicip_ibge_cliente, QStringLiteral("Código IBGE do município do cliente"));
    end.xMun = textoDocNfe(*n.municipio_cliente);
    end.UF = textoDocNfe(*n.estado_cliente);
    end.cPais = 1058;
    end.xPais = "BRASIL";
    recusaDestinatario(dest);
    // the digits of the postal code, however it was typed
    QString cep = n.cep_cliente;
    cep.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // Unlike the issuer's postal code, a bad one here does not stop the build: no digits, or more
    // than nine, gives 0. "12.345-678" becomes 12345678.
    end.CEP = cep.isEmpty() || cep.size() > 9 ? 0 : cep.toInt();

    const bool calculaDIFAL = AplicaDIFAL(n, e);
    TotaisDIFAL difal;
    TICMSTot& t = nfe.Total.ICMSTot;
    // The totals are rebuilt from the items; the header's stored totals are not used.
    t = TICMSTot();
    for (const ItemNotaSaidaNFe& item : dados.itens) {
        TDetCollectionItem& det = nfe.Det.New();
        preencheItem(det, item, dados, calculaDIFAL, difal);
        // every total is the sum of what the items' groups state
        const TProd& p = det.Prod;
        const TImposto& imp = det.Imposto;
        t.vBC += imp.ICMS.vBC;
        t.vICMS += imp.ICMS.vICMS;
        t.vBCST += imp.ICMS.vBCST;
        t.vST += imp.ICMS.vICMSST;
        t.vProd += p.vProd;
        t.vFrete += p.vFrete;
        t.vSeg += p.vSeg;
        t.vDesc += p.vDesc;
        t.vOutro += p.vOutro;
        t.vIPI += imp.IPI.vIPI;
        t.vPIS += imp.PIS.vPIS;
        t.vCOFINS += imp.COFINS.vCOFINS;
        t.vTotTrib += imp.vTotTrib;
    }
    t.vII = Amount();
    // ICMS, PIS and COFINS are left out because they are contained in the prices, while the
    // ICMS-ST and the IPI are charged on top. Products of 100, discount 5, expenses 10 and IPI 8
    // give 113.
    t.vNF = t.vProd - t.vDesc + t.vST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI;
    if (calculaDIFAL) {
        t.vFCPUFDest = difal.fcp;
        t.vICMSUFDest = difal.destino;
        t.vICMSUFRemet = Amount();
    }

    for (const DocReferenciadoNFe& d : dados.documentos) {
        TNFrefCollectionItem& ref = ide.NFref.New();
        if (d.tipo_doc == QLatin1String("NFE")) {
            ref.refNFe = textoDocNfe(d.chave_nfe);
        } else {
            ref.RefECF.modelo = ECFModRef2D;
            ref.RefECF.nECF = std::to_string(d.numero_ecf);
            ref.RefECF.nCOO = std::to_string(d.numero_cupom_ecf);
        }
    }

    TTransp& transp = nfe.Transp;
    switch (n.transp_modalidade) {
    case 0: transp.modFrete = mfContaEmitente; break;
    case 1: transp.modFrete = mfContaDestinatario; break;
    case 2: transp.modFrete = mfContaTerceiros; break;
    default: transp.modFrete = mfSemFrete; break;
    }
    transp.Transporta.CNPJCPF = textoDocNfe(n.transp_cnpj);
    transp.Transporta.xNome = textoDocNfe(n.transp_nome);
    transp.Transporta.IE = textoDocNfe(n.transp_ie);
    transp.Transporta.xEnder = textoDocNfe(n.transp_endereco);
    transp.Transporta.xMun = textoDocNfe(n.transp_cidade);
    transp.Transporta.UF = textoDocNfe(n.transp_uf);
    TVolCollectionItem& vol = transp.Vol.New();
    vol.qVol = n.transp_quantidade_volumes;
    vol.esp = textoDocNfe(n.transp_especie);
    vol.marca = textoDocNfe(n.transp_marca);
    vol.nVol = textoDocNfe(n.transp_numero_volumes);
    vol.pesoL = a(n.transp_peso_liquido);
    vol.pesoB = a(n.transp_peso_bruto);
    transp.veicTransp.placa = textoDocNfe(n.transp_placa_numero);
    transp.veicTransp.UF = textoDocNfe(n.transp_placa_uf);
    transp.veicTransp.RNTC = textoDocNfe(n.transp_rntc);

    // Uses the total just computed, so it has to follow the item loop. A null number leaves the
    // invoice block alone, yet the instalments below are still written.
    if (n.numero_fatura) {
        TFat& fat = nfe.Cobr.Fat;
        fat.nFat = textoDocNfe(*n.numero_fatura);
        fat.vOrig = t.vNF;
        fat.vDesc = Amount();
        fat.vLiq = t.vNF;
    }
    for (const DuplicataNFe& d : dados.duplicatas) {
        TDupCollectionItem& dup = nfe.Cobr.Dup.New();
        dup.nDup = textoDocNfe(d.numero_duplicata.trimmed());
        // an instalment without a number takes its place in the order, as the authority asks
        // ("001", "002", ...)
        if (dup.nDup.empty())
            dup.nDup = QStringLiteral("%1").arg(nfe.Cobr.Dup.Count(), 3, 10, QLatin1Char('0')).toStdString();
        dup.dVenc = EncodeDate(d.data_vencimento.year(), d.data_vencimento.month(), d.data_vencimento.day());
        dup.vDup = a(d.valor);
    }

    TpagCollectionItem& pag = nfe.pag.New();
    bool conhecida = false;
    // A null form is passed as -1, which no case matches, so it is handled like an unknown number.
    TpcnFormaPagamento forma = formaPagamento(n.ind_pag.value_or(-1), conhecida);
    if (!conhecida)
        forma = pag.tPag;
    // a return or an adjustment moves no money, whatever form the header holds
    if (ide.finNFe == fnDevolucao || ide.finNFe == fnAjuste)
        forma = fpSemPagamento;
    // No payment goes with a zero amount; any other form covers the whole invoice value, in cents.
    issuing::PreenchePagamentoNFe(pag, forma, QStringLiteral("Outros"),
                                  forma == fpSemPagamento ? Amount() : t.vNF.rounded(2));

    TinfRespTec& resp = nfe.infRespTec;
    resp.CNPJ = textoDocNfe(id.respTecCNPJ);
    resp.xContato = textoDocNfe(id.respTecContato);
    resp.email = textoDocNfe(id.respTecEmail);
    resp.fone = textoDocNfe(id.respTecTelefone);
    if (em(e.emit_uf.toUpper(), {"BA", "AM", "MS", "PE", "PR", "SC", "TO"})) {
        resp.idCSRT = 0;
        resp.hashCSRT.clear();
    }

    nfe.InfAdic.infAdFisco.clear();
    // The DIFAL sentence is added to every invoice. With the 60.00 of the example in difal it
    // shows 100 percent and 60; where no item went through difal, its figures are zeros.
    nfe.InfAdic.infCpl = textoDocNfe(n.info_complementar + QStringLiteral(";** EC 87/2015 DIFAL ")
                           + QStringLiteral("valor GNRE UF destinatário ")
                           + br::formatFloat(QStringLiteral("#0.00"), difal.percentualPartilha) + QStringLiteral("% R$ ")
                           + br::formatFloat(QStringLiteral("####,##0.00"), difal.destino.toDouble())
                           + QStringLiteral(", ") + QStringLiteral("valor FCP R$ ")
                           + br::formatFloat(QStringLiteral("####,##0.00"), difal.fcp.toDouble())
                           + QStringLiteral(" **"));

    nfe.exporta.UFembarq.clear();
    nfe.exporta.xLocEmbarq.clear();
    nfe.compra.xNEmp.clear();
    nfe.compra.xPed.clear();
    nfe.compra.xCont.clear();
}

}  // namespace qvx::backoffice
