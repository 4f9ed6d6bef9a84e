/*
 * Turns a supplier's NF-e file into a purchase invoice of the company. CarregaNotaXML reads and
 * checks the file without touching the database and answers a NotaImportacao, the state that the
 * later steps read and fill in. The matching functions write into it the ids of the supplier, the
 * carrier and the products already registered, ImportaCadastros creates those still missing, and
 * ImportaNFe stores the invoice and hands it to LancarNota. Refusals come back as text and stop
 * the import; doubts come back as questions the caller must put to the user before ImportaNFe,
 * which does not look at them. Both writing functions take an advisory lock and keep their work in
 * one transaction.
 */
#include "backoffice/nota_entrada/importacao_nota_entrada.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "backoffice/nota_entrada/certificado_emitente.h"
#include "backoffice/nota_entrada/consulta_sefaz_importacao.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/documentos_formatados.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "fiscal/issuing/perfil_nfce.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/nfe.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/rounding.h"
#include "shell/db/db_error.h"
#include "platform/report/report_error.h"
#include "shell/funcao_db.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/ufuncoes.h"

namespace qvx::backoffice {
namespace {

// With tamanho left out, or not above zero, the text comes back whole. The cut is made after the
// conversion from UTF-8, so it counts characters of the QString and an accented letter is not
// split in the middle of its bytes.
QString imTexto(const std::string& s, int tamanho = -1)
{
    const QString t = QString::fromStdString(s);
    return tamanho > 0 ? t.left(tamanho) : t;
}

// From here on the document's figures are doubles. That is why later comparisons do not test them
// for plain equality: imRecusaValores sums instalments in whole cents, and DefineCodigoInterno
// compares costs with a tolerance.
double imValor(const Amount& a)
{
    return a.toDouble();
}

// The published two-digit PIS/COFINS code, 0 for anything else.
int imCodigoDoisDigitos(const std::string& texto)
{
    // The conversion drops a leading zero, so "01" gives 1. An empty text or one with letters
    // fails the conversion and gives 0, as does a number outside 1 to 99.
    bool ok = false;
    const int n = QString::fromStdString(texto).toInt(&ok);
    return ok && n >= 1 && n <= 99 ? n : 0;
}

// A barcode of 8 to 13 characters is used to match and as a created product's code. "SEM
// GTIN" is the document's own word for no barcode, and has 8 characters: taken as a code,
// every item without one would match the first product created for one of them.
bool imEanUtil(const QString& ean)
{
    // A 14-digit code falls outside the upper bound. Its item is then matched by the supplier's
    // own code, and a product created for it gets its new id as code.
    return ean.size() >= 8 && ean.size() <= 13 && ean != QLatin1String("SEM GTIN");
}

// A base64 text without the blanks and line breaks it may be written with.
QString imBase64(const std::string& s)
{
    // imConteudoAutorizado decodes strictly and stops at the first character outside the Base64
    // alphabet. A digest broken over two lines would name no content at all if its line break
    // stayed in.
    QString t = QString::fromStdString(s);
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return t;
}

QVariant imNulo(const QVariant& v)
{
    return v.isValid() ? v : QVariant();
}

// For optional columns: a tag the document leaves out is stored as NULL and not as an empty text.
QVariant imTextoOuNulo(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Why the access key, as the infNFe's Id gives it, is not the key of the document's own
// fields: each field that differs named with both values; empty when every one matches. The
// key is what the authority is asked about and what the invoice is stored under: one that
// names another emitter, number or check digit is another document's.
QString imRecusaChave(const TNFe& nfe)
{
    // The prefix is taken off only when it is there, so an Id written as bare digits is still
    // compared field by field below.
    const QString id = QString::fromStdString(nfe.infNFe.ID);
    const QString chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
    static const QRegularExpression kQuarentaEQuatro(QStringLiteral("^[0-9]{44}$"));
    // The fields below are cut from the key by position, which means nothing when the length is
    // another. This refusal therefore comes alone, before any field is compared.
    if (!kQuarentaEQuatro.match(chave).hasMatch())
        return QStringLiteral("A chave de acesso desta nota (o Id do infNFe) não tem 44 dígitos: %1").arg(id);
    // Pads with zeros on the left to the width the field has in the key: number 1234 in nine
    // digits is "000001234". A number wider than its field is not cut, so it cannot match and is
    // reported.
    const auto digitos = [](long long n, int largura) { return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')); };
    // When the document carries the Avulsa group with a CNPJ, the key is compared with that CNPJ
    // and not with the one of Emit.
    const std::string avulsa = OnlyNumber(nfe.Avulsa.CNPJ);
    const QString emitente = QString::fromStdString(avulsa.empty() ? OnlyNumber(nfe.Emit.CNPJCPF) : avulsa);
    const QDateTime emissao = issuing::DataHoraQt(nfe.Ide.dEmi);
    struct Campo {
        QString nome;
        int de, tamanho;
        QString esperado;
    };
    // The rows cover the 44 digits without gap or overlap: each start plus its length is the next
    // start, from 0+2 to 43+1. A CPF has 11 digits and is padded to the 14 of the CNPJ's place
    // with three zeros in front. An emission date that cannot be read gives an empty expected
    // text, which matches no digits, so it is reported as a difference.
    const Campo campos[] = {
        {QStringLiteral("a UF (cUF)"), 0, 2, digitos(nfe.Ide.cUF, 2)},
        {QStringLiteral("o ano e mês de emissão (AAMM)"), 2, 4, emissao.isValid() ? emissao.toString(QStringLiteral("yyMM")) : QString()},
        {emitente.size() == 11 ? QStringLiteral("o CPF do emitente") : QStringLiteral("o CNPJ do emitente"), 6, 14,
         emitente.rightJustified(14, QLatin1Char('0'))},
        {QStringLiteral("o modelo (mod)"), 20, 2, digitos(nfe.Ide.modelo, 2)},
        {QStringLiteral("a série (serie)"), 22, 3, digitos(nfe.Ide.serie, 3)},
        {QStringLiteral("o número (nNF)"), 25, 9, digitos(nfe.Ide.nNF, 9)},
        {QStringLiteral("o tipo de emissão (tpEmis)"), 34, 1, QString::fromStdString(TpEmisToStr(nfe.Ide.tpEmis))},
        {QStringLiteral("o código numérico (cNF)"), 35, 8, digitos(nfe.Ide.cNF, 8)},
        {QStringLiteral("o dígito verificador (cDV)"), 43, 1, digitos(nfe.Ide.cDV, 1)},
    };
    // Differences are gathered and not answered at the first one, so the message shows at once
    // whether a single field is off or the key belongs to another document.
    QStringList diferentes;
    for (const Campo& c : campos)
        if (chave.mid(c.de, c.tamanho) != c.esperado)
            diferentes << QStringLiteral("%1: na chave %2, na nota %3").arg(c.nome, chave.mid(c.de, c.tamanho), c.esperado);
    // The cDV row above only compares the key with the document's own field, and both may carry
    // the same wrong digit. Here the digit is computed from the first 43 and compared with the
    // last one of the key.
    int digito = 0;
    GerarDigito(digito, chave.left(43).toStdString());
    if (chave.right(1) != QString::number(digito))
        diferentes << QStringLiteral("o dígito verificador da chave é %1, e o calculado dos outros 43 dígitos é %2")
                          .arg(chave.right(1))
                          .arg(digito);
    if (diferentes.isEmpty())
        return {};
    return QStringLiteral("A chave de acesso desta nota não confere com o documento: %1").arg(diferentes.join(QStringLiteral("; ")));
}

// Copies what the import needs out of the parsed document, so the result stands on its own once
// the reader component is gone. It judges nothing except the key. The digests, the signature's
// outcome and the authority's answer are filled in afterwards by CarregaNotaXML.
NotaImportacao imCopia(const TNFe& nfe)
{
    NotaImportacao n;
    const TProcNFe& prot = nfe.procNFe;
    // One filled field is enough. A protocol that carries nothing but a status, for instance,
    // still counts as present and has to pass the protocol checks of RecusaDocumentoNFe, instead
    // of being asked about as a missing one.
    n.protocolo.presente = prot.cStat != 0 || !prot.chNFe.empty() || !prot.nProt.empty();
    n.protocolo.cstat = prot.cStat;
    n.protocolo.motivo = imTexto(prot.xMotivo);
    // Reduced to digits because RecusaDocumentoNFe compares it character by character with the key
    // of the invoice.
    n.protocolo.chave = QString::fromStdString(OnlyNumber(prot.chNFe));
    n.protocolo.digest = imBase64(prot.digVal);
    n.protocolo.homologacao = prot.tpAmb == taHomologacao;
    // Kept as a text and not thrown: the file still loads, and RecusaDocumentoNFe gives this text
    // back later as its reason to refuse.
    n.recusa_chave = imRecusaChave(nfe);
    n.homologacao = nfe.Ide.tpAmb == taHomologacao;
    CabecalhoImportacao& c = n.cabecalho;
    c.numero = nfe.Ide.nNF;
    c.serie = nfe.Ide.serie;
    c.natureza_operacao = imTexto(nfe.Ide.natOp, 500);
    c.data_emissao = issuing::DataHoraQt(nfe.Ide.dEmi);
    // The Id is "NFe" followed by the 44 digits, so skipping three characters leaves the key. This
    // is the value sent to the authority, compared with the protocol's key and stored with the
    // invoice.
    c.chave_autorizacao = imTexto(nfe.infNFe.ID).mid(3, 50);
    c.cnpj_destinatario = imTexto(nfe.Dest.CNPJCPF);
    // The totals are the ones the document states. They are not summed again from the items, so a
    // difference between the two stays as the supplier wrote it.
    const TICMSTot& t = nfe.Total.ICMSTot;
    c.valor_icms = imValor(t.vICMS);
    c.valor_base_icms = imValor(t.vBC);
    c.valor_base_icms_sub = imValor(t.vBCST);
    c.valor_icms_sub = imValor(t.vST);
    c.valor_produtos = imValor(t.vProd);
    c.valor_frete = imValor(t.vFrete);
    c.valor_seguro = imValor(t.vSeg);
    c.valor_desconto = imValor(t.vDesc);
    c.valor_ipi = imValor(t.vIPI);
    c.valor_pis = imValor(t.vPIS);
    c.valor_cofins = imValor(t.vCOFINS);
    c.valor_despesas = imValor(t.vOutro);
    c.valor_total = imValor(t.vNF);
    c.info_complementar = imTexto(nfe.InfAdic.infCpl);
    c.fornecedor_ie = imTexto(nfe.Emit.IE);
    c.fornecedor_razao = imTexto(nfe.Emit.xNome, 100);
    c.fornecedor_nome_fantasia = imTexto(nfe.Emit.xFant, 100);
    c.fornecedor_cnpj = imTexto(nfe.Emit.CNPJCPF);
    const TenderEmit& e = nfe.Emit.EnderEmit;
    c.fornecedor_telefone = imTexto(e.fone);
    c.fornecedor_cep = QString::number(e.CEP);
    c.fornecedor_logradouro = imTexto(e.xLgr, 100);
    c.fornecedor_end_numero = imTexto(e.nro);
    c.fornecedor_end_complemento = imTexto(e.xCpl);
    c.fornecedor_bairro = imTexto(e.xBairro);
    c.fornecedor_cod_ibge = e.cMun;
    c.fornecedor_cidade = imTexto(e.xMun);
    c.fornecedor_uf = imTexto(e.UF, 2);
    const TTransporta& tr = nfe.Transp.Transporta;
    // A transport group without CNPJ or CPF leaves every carrier field as it was. Later steps read
    // an empty transportador_cnpj as "no carrier in this invoice" and neither look one up nor
    // create one.
    if (!tr.CNPJCPF.empty()) {
        c.transportador_ie = imTexto(tr.IE);
        c.transportador_razao = imTexto(tr.xNome, 100);
        c.transportador_cnpj = imTexto(tr.CNPJCPF);
        c.transportador_endereco = imTexto(tr.xEnder);
        c.transportador_cidade = imTexto(tr.xMun);
        c.transportador_uf = imTexto(tr.UF, 2);
    }
    // The invoice header has room for one set of volumes. Of a document with several volume groups
    // only the first is copied.
    if (nfe.Transp.Vol.Count() > 0) {
        const TVolCollectionItem& v = nfe.Transp.Vol[0];
        c.transp_quantidade_volumes = v.qVol;
        c.transp_especie = imTexto(v.esp, 50);
        c.transp_marca = imTexto(v.marca, 50);
        c.transp_numero_volumes = imTexto(v.nVol, 50);
        c.transp_peso_liquido = imValor(v.pesoL);
        c.transp_peso_bruto = imValor(v.pesoB);
    }
    // Goes through the text of the code, so the number stored is the one the document uses and not
    // the position of the value in the enum. The payment type two lines below is stored as the
    // enum's position.
    c.transp_modalidade = QString::fromStdString(modFreteToStr(nfe.Transp.modFrete)).toInt();
    c.numero_fatura = imTexto(nfe.Cobr.Fat.nFat, 50);
    c.tipo_pagamento = static_cast<int>(nfe.Ide.indPag);

    // The regime of the emitter decides which of two codes an item gets. Any regime other than the
    // normal one fills csosn, and the normal one fills cst_icms. The field of the other regime is
    // not touched here.
    const bool simples = nfe.Emit.CRT != crtRegimeNormal;
    for (int k = 0; k < nfe.Det.Count(); ++k) {
        const TDetCollectionItem& d = nfe.Det[k];
        const TProd& p = d.Prod;
        const TICMS& icms = d.Imposto.ICMS;
        ItemImportacao i;
        // The document's own item number, used in messages to the user. The stored rows are
        // numbered afresh by ImportaNFe.
        i.item = p.nItem;
        i.codigo = imTexto(p.cProd, 50);
        i.codigo_ean = imTexto(p.cEAN, 50);
        i.descricao = imTexto(p.xProd, 100);
        i.ncm = imTexto(p.NCM);
        i.cfop = imTexto(p.CFOP, 4);
        // Three characters are kept, so "CAIXA" becomes "CAI". That short form is what imUnidade
        // looks up and, when it is missing, creates.
        i.unidade = imTexto(p.uCom, 3);
        i.quantidade = imValor(p.qCom);
        i.valor_unitario = p.vUnCom;
        i.valor_despesas = imValor(p.vOutro);
        i.valor_frete = imValor(p.vFrete);
        i.valor_seguro = imValor(p.vSeg);
        i.valor_desconto = imValor(p.vDesc);
        i.cest = imTexto(p.CEST);
        i.complemento_descricao = imTexto(d.infAdProd, 100);
        i.valor_produto = imValor(p.vProd);
        // Computed on the amounts before they become doubles: 100,00 with a discount of 10,00 and
        // other expenses of 5,00 gives 95,00. Freight, insurance, IPI and ICMS ST are not part of
        // it.
        i.valor_total = imValor(p.vProd - p.vDesc + p.vOutro);
        i.icms_origem = static_cast<int>(icms.orig);
        i.icms_aliq = imValor(icms.pICMS);
        i.valor_icms = imValor(icms.vICMS);
        i.valor_base_icms = imValor(icms.vBC);
        i.mvast = imValor(icms.pMVAST);
        i.valor_base_icms_sub = imValor(icms.vBCST);
        i.icms_aliq_sub = imValor(icms.pICMSST);
        i.valor_icms_sub = imValor(icms.vICMSST);
        i.icms_aliq_reducao = imValor(icms.pRedBC);
        i.valor_base_ipi = imValor(d.Imposto.IPI.vBC);
        i.ipi_aliq = imValor(d.Imposto.IPI.pIPI);
        i.valor_ipi = imValor(d.Imposto.IPI.vIPI);
        // One field serves both taxes and takes the base of the PIS; the base of the COFINS is not
        // copied.
        i.valor_base_pis_cofins = imValor(d.Imposto.PIS.vBC);
        i.pis_aliq = imValor(d.Imposto.PIS.pPIS);
        i.valor_pis = imValor(d.Imposto.PIS.vPIS);
        i.cofins_aliq = imValor(d.Imposto.COFINS.pCOFINS);
        i.valor_cofins = imValor(d.Imposto.COFINS.vCOFINS);
        i.cst_pis = imCodigoDoisDigitos(CSTPISToStr(d.Imposto.PIS.CST));
        i.cst_cofins = imCodigoDoisDigitos(CSTCOFINSToStr(d.Imposto.COFINS.CST));
        if (simples)
            i.csosn = CsosnImportacao(icms.CSOSN);
        else
            i.cst_icms = CstImportacao(icms.CST);
        // Starting point until something better is known: no margin, so the sale price is the unit
        // cost. DefineCodigoInterno replaces both when the item matches a product, and the user
        // may change them through MudaMargem or MudaValorVenda.
        i.margem = 0;
        i.valor_venda = p.vUnCom;
        n.itens.push_back(i);
    }
    // The header has a single CFOP and takes the one of the first item, even when later items
    // carry others.
    if (!n.itens.empty())
        c.cfop = n.itens.front().cfop;

    // A reference counts as an NF-e when it has a key, and as a fiscal printer coupon only when
    // both the printer number and the coupon number are there. Any other kind is passed over and
    // takes no number, so the stored references stay numbered without gaps.
    for (int k = 0; k < nfe.Ide.NFref.Count(); ++k) {
        const TNFrefCollectionItem& r = nfe.Ide.NFref[k];
        DocRefImportacao doc;
        if (!QString::fromStdString(r.refNFe).trimmed().isEmpty()) {
            doc.tipo_doc = QStringLiteral("NFE");
            doc.chave_nfe = imTexto(r.refNFe, 100);
        } else if (!r.RefECF.nECF.empty() && !r.RefECF.nCOO.empty()) {
            doc.tipo_doc = QStringLiteral("ECF");
            doc.numero_ecf = QString::fromStdString(r.RefECF.nECF).toInt();
            doc.numero_cupom_ecf = QString::fromStdString(r.RefECF.nCOO).toInt();
        } else {
            continue;
        }
        n.documentos.push_back(doc);
    }
    // Only the date of the due moment is kept. Whether the values make sense is judged later by
    // imRecusaValores.
    for (int k = 0; k < nfe.Cobr.Dup.Count(); ++k) {
        const TDupCollectionItem& d = nfe.Cobr.Dup[k];
        n.duplicatas.push_back(
            {imTexto(d.nDup, 50), issuing::DataHoraQt(d.dVenc).date(), imValor(d.vDup)});
    }
    // Set at the very end. ImportaCadastros does nothing, and RecusaDocumentoNFe refuses, for a
    // NotaImportacao that lacks this mark.
    n.carregada = true;
    return n;
}

// Answers an invalid QVariant when the number is empty or nobody has it. When several suppliers of
// the company share the number, the one with the lowest id is taken, so repeated calls agree. The
// comparison is on the exact text, digits as the document has them.
QVariant imFornecedorPorCnpj(db::Connection& conexao, int id_empresa, const QString& cnpj)
{
    if (cnpj.isEmpty())
        return {};
    const db::Result r = conexao.exec(QStringLiteral("select id_fornecedor from fornecedor where cnpj = :cnpj"
                                                     " and id_empresa = :empresa and cnpj <> '' order by id_fornecedor"),
                                      {{QStringLiteral("cnpj"), cnpj}, {QStringLiteral("empresa"), id_empresa}});
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

// codigo stays invalid when nothing matched, which DefineCodigoInterno takes as "not found".
struct imAchado {
    QVariant codigo;
    double margem = 0;
};

// Looks for the company's record in two steps: first by barcode, then, for products only, by the
// code the supplier uses for it. The first step that finds something wins, so a barcode match goes
// before an older link to another product. The second step needs the supplier's id, so
// VerificaFornecedores has to run before.
imAchado imProcuraItem(db::Connection& conexao, int id_empresa, const ItemImportacao& i, const QVariant& fornecedor)
{
    const db::Params base{{QStringLiteral("empresa"), id_empresa}};
    // The barcode is compared with the record's own code, because imCriaProduto uses a usable
    // barcode as the code of what it creates. Raw materials (type "C") are looked up in
    // composicao, everything else in materiais.
    if (imEanUtil(i.codigo_ean)) {
        db::Params p = base;
        p.set(QStringLiteral("ean"), i.codigo_ean);
        // Both queries answer the code and a margin in the same two places. A raw material has no
        // margin, so a constant stands there.
        const db::Result r =
            i.tipo_item == QLatin1String("C")
                ? conexao.execPrepared(QStringLiteral("select codigo_ref, 0.0 from composicao where codigo_ref = :ean"
                                              " and id_empresa = :empresa order by id_composicao"),
                               p)
                : conexao.execPrepared(QStringLiteral("select mat_004, mat_018 from materiais where mat_004 = :ean"
                                              " and emp_001 = :empresa order by mat_001"),
                               p);
        if (r.rowCount())
            return {r.value(0, 0), r.value(0, 1).toDouble()};
    }
    // Codes given by a supplier mean something only together with that supplier: two suppliers may
    // both use "001" for different goods. Without a known supplier there is nothing to look up.
    // Raw materials have no such link and stop at the barcode.
    if (i.tipo_item != QLatin1String("C") && !fornecedor.isNull() && fornecedor.isValid()) {
        db::Params p = base;
        p.set(QStringLiteral("fornecedor"), fornecedor).set(QStringLiteral("codigo"), i.codigo);
        // Two key lookups: the link by its primary key, then its product by its own. As a join
        // the planner, on statistics taken before the import created its products, walks the
        // company's products for every item.
        const db::Result r = conexao.execPrepared(
            QStringLiteral("select m.mat_004, m.mat_018 from materiais m"
                           " where m.emp_001 = :empresa and m.mat_001 = (select mf.id_material"
                           " from materiais_fornecedor mf where mf.id_empresa = :empresa"
                           " and mf.id_fornecedor = :fornecedor and mf.codigo_fornecedor = :codigo)"),
            p);
        if (r.rowCount())
            return {r.value(0, 0), r.value(0, 1).toDouble()};
    }
    return {};
}

// The code is bound as text to be compared with cid_003. An unknown one answers an invalid
// QVariant, and the supplier is then created without a city id.
QVariant imCidadePorIbge(db::Connection& conexao, int codigo)
{
    const db::Result r = conexao.exec(QStringLiteral("select cid_001 from cidades where cid_003 = :codigo order by cid_001"),
                                      {{QStringLiteral("codigo"), QString::number(codigo)}});
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

// Shared by supplier and carrier. The caller binds every placeholder, with an empty QVariant for
// what the document does not state, and holds the transaction. The record is marked in its remarks
// as coming from an import.
int imInsereFornecedor(db::Connection& conexao, const db::Params& valores)
{
    return conexao
        .exec(QStringLiteral(
                  "insert into fornecedor (nome_fantasia, id_cidade, razao_social, id_usuario_cadastro, id_empresa,"
                  " endereco_logradouro, endereco_numero, endereco_bairro, endereco_cidade, endereco_uf, endereco_cep,"
                  " id_situacao, endereco_complemento, telefone1, cnpj, data_cadastro, tipo_pessoa, codigo_ibge,"
                  " inscricao_estadual, observacoes)"
                  " values (:fantasia, :cidade, :razao, :usuario, :empresa, :logradouro, :numero, :bairro,"
                  " :nome_cidade, :uf, :cep, 4, :complemento, :telefone, :cnpj, localtimestamp, 'J', :ibge, :ie,"
                  " 'Fornecedor cadastrado através de importação de NFe') returning id_fornecedor"),
              valores)
        .value(0, 0)
        .toInt();
}

// Creates the supplier and the carrier that the last VerificaFornecedores did not find, so that
// one must have run on this nota just before. The invoice is not changed here: the caller runs
// VerificaFornecedores again to pick up the new ids.
void imCriaFornecedores(db::Connection& conexao, int id_empresa, int id_usuario, const NotaImportacao& nota)
{
    const CabecalhoImportacao& c = nota.cabecalho;
    if (c.id_fornecedor_interno.isNull()) {
        db::Transaction t(conexao);
        // Number, district, city, CEP, complement, phone, CNPJ and state registration were copied
        // whole by imCopia and are cut only here, on their way to the table. The invoice in memory
        // keeps the full texts.
        imInsereFornecedor(conexao, {{QStringLiteral("fantasia"), c.fornecedor_nome_fantasia},
                                     {QStringLiteral("cidade"), imCidadePorIbge(conexao, c.fornecedor_cod_ibge)},
                                     {QStringLiteral("razao"), c.fornecedor_razao},
                                     {QStringLiteral("usuario"), id_usuario},
                                     {QStringLiteral("empresa"), id_empresa},
                                     {QStringLiteral("logradouro"), c.fornecedor_logradouro},
                                     {QStringLiteral("numero"), c.fornecedor_end_numero.left(20)},
                                     {QStringLiteral("bairro"), c.fornecedor_bairro.left(100)},
                                     {QStringLiteral("nome_cidade"), c.fornecedor_cidade.left(100)},
                                     {QStringLiteral("uf"), c.fornecedor_uf},
                                     {QStringLiteral("cep"), c.fornecedor_cep.left(9)},
                                     {QStringLiteral("complemento"), c.fornecedor_end_complemento.left(100)},
                                     {QStringLiteral("telefone"), c.fornecedor_telefone.left(20)},
                                     {QStringLiteral("cnpj"), c.fornecedor_cnpj.left(14)},
                                     {QStringLiteral("ibge"), QString::number(c.fornecedor_cod_ibge)},
                                     {QStringLiteral("ie"), c.fornecedor_ie.left(20)}});
        t.commit();
    }
    // An invoice without a carrier is normal, so a missing id alone creates nothing: the document
    // must also name one.
    if (c.id_transportador_interno.isNull() && !c.transportador_cnpj.isEmpty()) {
        db::Transaction t(conexao);
        // The carrier's address comes with the names of city and state but without a city code.
        // The city is therefore searched by name within the state, without regard to case, and the
        // row found gives both its code (first column) and its id (second). With no match the
        // carrier is created without either.
        const db::Result cid = conexao.exec(
            QStringLiteral("select c.cid_003, c.cid_001 from cidades c join estados e on c.est_001 = e.est_001"
                           " where upper(e.est_003) = upper(:uf) and upper(c.cid_002) = upper(:cidade)"
                           " order by c.cid_001"),
            {{QStringLiteral("uf"), c.transportador_uf}, {QStringLiteral("cidade"), c.transportador_cidade}});
        // The document gives one name for a carrier, so it serves as trade name and as legal name.
        // House number, district, CEP, complement and phone are not stated separately and are
        // bound empty.
        imInsereFornecedor(conexao, {{QStringLiteral("fantasia"), c.transportador_razao},
                                     {QStringLiteral("cidade"), cid.rowCount() ? cid.value(0, 1) : QVariant()},
                                     {QStringLiteral("razao"), c.transportador_razao},
                                     {QStringLiteral("usuario"), id_usuario},
                                     {QStringLiteral("empresa"), id_empresa},
                                     {QStringLiteral("logradouro"), c.transportador_endereco.left(100)},
                                     {QStringLiteral("numero"), QVariant()},
                                     {QStringLiteral("bairro"), QVariant()},
                                     {QStringLiteral("nome_cidade"), c.transportador_cidade.left(100)},
                                     {QStringLiteral("uf"), c.transportador_uf},
                                     {QStringLiteral("cep"), QVariant()},
                                     {QStringLiteral("complemento"), QVariant()},
                                     {QStringLiteral("telefone"), QVariant()},
                                     {QStringLiteral("cnpj"), c.transportador_cnpj.left(14)},
                                     {QStringLiteral("ibge"), cid.rowCount() ? cid.value(0, 0) : QVariant()},
                                     {QStringLiteral("ie"), c.transportador_ie.left(20)}});
        t.commit();
    }
}

// The unit of the abbreviation, created (its key under the numbering lock) when missing.
int imUnidade(db::Connection& conexao, int id_empresa, int id_usuario, const QString& unidade)
{
    // Upper and lower case are the same unit here, so "un" finds "UN". When the company has the
    // abbreviation more than once, the lowest id is used.
    const auto procura = [&] {
        return conexao.execPrepared(QStringLiteral("select uni_001 from unidades where upper(uni_003) = upper(:unidade)"
                                           " and emp_001 = :empresa order by uni_001"),
                            {{QStringLiteral("unidade"), unidade}, {QStringLiteral("empresa"), id_empresa}});
    };
    db::Result r = procura();
    if (r.rowCount())
        return r.value(0, 0).toInt();
    // Answers the id it numbered the new row with. The abbreviation serves as description too, in
    // upper case in both columns, since the document gives no longer name for the unit.
    return InsereComNovoId(
        QStringLiteral("unidades"), QStringLiteral("uni_001"), id_empresa, QStringLiteral("emp_001"),
        [&](int id) {
            conexao.exec(QStringLiteral("insert into unidades (uni_001, emp_001, uni_002, uni_003, sit_001, usu_001_1,"
                                        " dat_001_1) values (:id, :empresa, :unidade, :unidade, 4, :usuario,"
                                        " localtimestamp)"),
                         {{QStringLiteral("id"), id},
                          {QStringLiteral("empresa"), id_empresa},
                          {QStringLiteral("unidade"), unidade.toUpper()},
                          {QStringLiteral("usuario"), id_usuario}});
        },
        {}, {}, conexao);
}

// Answers the new record's code (mat_004, or the raw material's codigo_ref).
QString imCriaProduto(db::Connection& conexao, int id_empresa, int id_usuario, const ItemImportacao& i,
                      const QVariant& fornecedor, bool custos_impostos)
{
    // The unit is settled first because both kinds of record store its id. It may create the unit,
    // so this function can write even before the product itself.
    const int unidade = imUnidade(conexao, id_empresa, id_usuario, i.unidade);
    // Decides the code of the new record. A usable barcode becomes the code, and the next import
    // finds the record by it; otherwise the code is the new id as text, for example "512" for id
    // 512.
    const bool porEan = imEanUtil(i.codigo_ean);
    if (i.tipo_item == QLatin1String("C")) {
        // Raw materials keep the unit value of the document as their cost, whatever
        // custos_impostos says, and get no link to the supplier.
        const int id = InsereComNovoId(
            QStringLiteral("composicao"), QStringLiteral("id_composicao"), id_empresa, QStringLiteral("id_empresa"),
            [&](int id) {
                conexao.exec(QStringLiteral("insert into composicao (id_composicao, descricao, valor_custo,"
                                            " estoque_minimo, id_situacao, id_empresa, id_unidade, codigo_ref)"
                                            " values (:id, :descricao, :custo, 0, 4, :empresa, :unidade, :codigo)"),
                             {{QStringLiteral("id"), id},
                              {QStringLiteral("descricao"), i.descricao},
                              {QStringLiteral("custo"), i.valor_unitario},
                              {QStringLiteral("empresa"), id_empresa},
                              {QStringLiteral("unidade"), unidade},
                              {QStringLiteral("codigo"), porEan ? i.codigo_ean : QString::number(id)}});
            },
            {}, {}, conexao);
        return porEan ? i.codigo_ean : QString::number(id);
    }
    // The category chosen for the item wins. Without one, the company's first category with
    // sit_001 = 4 is used, and none at all when there is no such row. RecusaProdutosSemCategoria
    // lets a caller stop before this fallback is reached.
    QVariant categoria = i.id_categoria;
    if (categoria.isNull() || !categoria.isValid()) {
        const db::Result r = conexao.execPrepared(QStringLiteral("select cat_001 from categoria where emp_001 = :empresa"
                                                         " and sit_001 = 4 order by cat_001 limit 1"),
                                          {{QStringLiteral("empresa"), id_empresa}});
        categoria = r.rowCount() ? r.value(0, 0) : QVariant();
    }
    // Rounded to cents before it is stored. With custos_impostos the cost carries the unit's share
    // of IPI and ICMS ST; without it, it is the plain unit value.
    const double custo = roundCents(custos_impostos ? CustoUnitarioImportacao(i, true) : i.valor_unitario);
    // imCopia fills either the CST or the CSOSN of an item, so the other one goes into the product
    // as 0 and not as NULL. The supplier's id gets the same treatment.
    const auto zero = [](const QVariant& v) { return v.isNull() || !v.isValid() ? QVariant(0) : v; };
    // the product and its supplier link in one transaction: no product without its link
    const int id = InsereComNovoId(
        QStringLiteral("materiais"), QStringLiteral("mat_001"), id_empresa, QStringLiteral("emp_001"),
        [&](int id) {
            conexao.exec(
                QStringLiteral(
                    "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, mat_008, mtp_001, mat_009,"
                    " usu_001_1, usu_001_2, dat_001_1, dat_001_2, mat_006, mat_012, cat_001, mat_021, orm_codigo,"
                    " cfop_consumidor, icms, cst_consumidor, pis, cofins, pis_codigo_saida, cof_codigo_saida, ncm,"
                    " cso_codigo, tipo_producao, valor_tabela2, cest, sit_001, mat_018, id_fornecedor, id_setor)"
                    " values (:id, :empresa, :descricao, :codigo, :unidade, :custo, 1, 1, :usuario, null,"
                    " localtimestamp, null, 0.00, :custo, :categoria, 0, :origem, :cfop, :icms, :cst, :pis, :cofins,"
                    " :cst_pis, :cst_cofins, :ncm, :csosn, 'T', :custo, :cest, 4, :margem, :fornecedor, 1)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("empresa"), id_empresa},
                 {QStringLiteral("descricao"), i.descricao.left(100)},
                 {QStringLiteral("codigo"), porEan ? i.codigo_ean : QString::number(id)},
                 {QStringLiteral("unidade"), unidade},
                 {QStringLiteral("custo"), custo},
                 {QStringLiteral("usuario"), id_usuario},
                 {QStringLiteral("categoria"), categoria},
                 {QStringLiteral("origem"), i.icms_origem},
                 {QStringLiteral("cfop"), imTextoOuNulo(i.cfop)},
                 {QStringLiteral("icms"), i.icms_aliq},
                 {QStringLiteral("cst"), zero(i.cst_icms)},
                 {QStringLiteral("pis"), i.pis_aliq},
                 {QStringLiteral("cofins"), i.cofins_aliq},
                 {QStringLiteral("cst_pis"), i.cst_pis},
                 {QStringLiteral("cst_cofins"), i.cst_cofins},
                 {QStringLiteral("ncm"), i.ncm},
                 {QStringLiteral("csosn"), zero(i.csosn)},
                 {QStringLiteral("cest"), imTextoOuNulo(i.cest)},
                 {QStringLiteral("margem"), i.margem},
                 {QStringLiteral("fornecedor"), zero(fornecedor)}});
            // The link lets imProcuraItem find this product by the supplier's code next time,
            // which is the only way for one without a barcode. A link that already exists under
            // the same key is left pointing where it did, and the insert then does nothing.
            if (!fornecedor.isNull() && fornecedor.isValid())
                conexao.exec(QStringLiteral("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor,"
                                            " codigo_fornecedor) values (:id, :empresa, :fornecedor, :codigo)"
                                            " on conflict do nothing"),
                             {{QStringLiteral("id"), id},
                              {QStringLiteral("empresa"), id_empresa},
                              {QStringLiteral("fornecedor"), fornecedor},
                              {QStringLiteral("codigo"), i.codigo}});
        },
        {}, {}, conexao);
    return porEan ? i.codigo_ean : QString::number(id);
}

// An invoice is a repeat in either of two ways: same supplier, number, series and year of
// emission, or same access key. The first also catches one entered without a key. The year is part
// of it, so the same number and series in another year is not a repeat by that rule. It relies on
// id_fornecedor_interno, which VerificaFornecedores fills.
bool imNotaRepetida(db::Connection& conexao, int id_empresa, const NotaImportacao& nota)
{
    const CabecalhoImportacao& c = nota.cabecalho;
    return conexao
               .exec(QStringLiteral("select 1 from nota_entrada where id_empresa = :empresa"
                                    " and id_fornecedor = :fornecedor and numero = :numero and serie = :serie"
                                    " and date_part('year', data_emissao) = :ano"),
                     {{QStringLiteral("empresa"), id_empresa},
                      {QStringLiteral("fornecedor"), c.id_fornecedor_interno},
                      {QStringLiteral("numero"), c.numero},
                      {QStringLiteral("serie"), c.serie},
                      {QStringLiteral("ano"), c.data_emissao.date().year()}})
               .rowCount()
           > 0
        || (!c.chave_autorizacao.isEmpty()
            && conexao
                   .exec(QStringLiteral("select 1 from nota_entrada where id_empresa = :empresa and chave_autorizacao = :chave"),
                         {{QStringLiteral("empresa"), id_empresa}, {QStringLiteral("chave"), c.chave_autorizacao}})
                   .rowCount());
}

// The largest magnitude a numeric(precision, scale) column holds.
double imLimiteColuna(int precisao, int escala)
{
    // The bound itself no longer fits, so callers refuse from it upwards. For numeric(15,2) it is
    // 10 to the 13th, one cent above the largest value the column takes.
    return std::pow(10.0, precisao - escala);
}

// One figure to check. precisao and escala are those of the column it will be stored in. nome must
// begin with its article, because imRecusaCampo takes the gender of the message from it.
struct imCampo {
    const char* nome;  // as the message names it, with its tag
    double valor;
    int precisao, escala;
    int casas;  // shown with
};

// A figure the column it goes to cannot hold, or a negative one where the document's schema
// takes none: the message naming field and where it stands; empty when it is fine.
QString imRecusaCampo(const imCampo& f, const QString& onde)
{
    // Comes first because a NaN is neither below zero nor above any limit: both tests below would
    // let it through.
    if (!std::isfinite(f.valor))
        return QStringLiteral("%1%2 não é um valor válido").arg(QString::fromUtf8(f.nome), onde);
    // The adjective follows the article in the name: "As outras despesas" gives "negativas", "A
    // base" gives "negativa" and "O frete" gives "negativo".
    if (f.valor < 0) {
        const QString nome = QString::fromUtf8(f.nome);
        const QString negativo = nome.startsWith(QLatin1String("As ")) ? QStringLiteral("negativas")
                                 : nome.startsWith(QLatin1String("A ")) ? QStringLiteral("negativa")
                                                                        : QStringLiteral("negativo");
        return QStringLiteral("%1%2 é %3: %4").arg(nome, onde, negativo, br::number(f.valor, f.casas));
    }
    // For numeric(7,2) the limit is 100000: that value is refused, and the message names 99999,99
    // as the largest one, which is the limit less one unit of the last decimal.
    if (f.valor >= imLimiteColuna(f.precisao, f.escala))
        return QStringLiteral("%1%2 excede o maior valor que o campo comporta (%3): %4")
            .arg(QString::fromUtf8(f.nome), onde,
                 br::number(imLimiteColuna(f.precisao, f.escala) - std::pow(10.0, -f.escala), f.escala),
                 // beyond a double's exact cents only the whole part is shown
                 br::number(f.valor, f.valor >= 1e11 ? 0 : f.casas));
    return {};
}

// A purchase never takes stock out nor costs less than nothing, every figure fits the column
// it is stored in, and its instalments are payables. Checked at reading, so nothing of such a
// file is ever written.
QString imRecusaValores(const NotaImportacao& nota)
{
    const CabecalhoImportacao& c = nota.cabecalho;
    if (c.numero <= 0)
        return QStringLiteral("O número da nota (nNF) deve ser maior que zero: %1").arg(c.numero);
    if (c.serie < 0)
        return QStringLiteral("A série da nota (serie) é negativa: %1").arg(c.serie);
    // Items are checked before the totals and the instalments, and the first refusal ends the
    // search. The message names the item by the document's number, so the user can find it in the
    // file.
    for (const ItemImportacao& i : nota.itens) {
        if (i.quantidade < 0)
            return QStringLiteral("A quantidade (qCom) do item %1 é negativa: %2").arg(i.item).arg(br::number(i.quantidade, 4));
        if (i.valor_unitario < 0)
            return QStringLiteral("O valor unitário (vUnCom) do item %1 é negativo: %2").arg(i.item).arg(br::number(i.valor_unitario, 4));
        const QString onde = QStringLiteral(" do item %1").arg(i.item);
        // After the value come the precision and scale of the target column, then the decimals
        // shown in a message. The same kind of figure can differ between item and total: an item's
        // freight is held to numeric(15,4), so below 10 to the 11th, while the invoice's freight
        // is held to numeric(15,2).
        const imCampo campos[] = {
            {"A quantidade (qCom)", i.quantidade, 15, 3, 4},
            {"O valor unitário (vUnCom)", i.valor_unitario, 15, 4, 4},
            {"O valor do produto (vProd)", i.valor_produto, 15, 2, 2},
            {"O desconto (vDesc)", i.valor_desconto, 15, 2, 2},
            {"O frete (vFrete)", i.valor_frete, 15, 4, 2},
            {"O seguro (vSeg)", i.valor_seguro, 15, 4, 2},
            {"As outras despesas (vOutro)", i.valor_despesas, 15, 2, 2},
            {"A alíquota do ICMS (pICMS)", i.icms_aliq, 7, 2, 2},
            {"A redução da base do ICMS (pRedBC)", i.icms_aliq_reducao, 7, 2, 2},
            {"A base do ICMS (vBC)", i.valor_base_icms, 15, 2, 2},
            {"O valor do ICMS (vICMS)", i.valor_icms, 15, 2, 2},
            {"A margem do ICMS ST (pMVAST)", i.mvast, 7, 2, 2},
            {"A alíquota do ICMS ST (pICMSST)", i.icms_aliq_sub, 7, 2, 2},
            {"A base do ICMS ST (vBCST)", i.valor_base_icms_sub, 15, 2, 2},
            {"O valor do ICMS ST (vICMSST)", i.valor_icms_sub, 15, 2, 2},
            {"A alíquota do IPI (pIPI)", i.ipi_aliq, 7, 2, 2},
            {"A base do IPI (vBC)", i.valor_base_ipi, 15, 2, 2},
            {"O valor do IPI (vIPI)", i.valor_ipi, 15, 2, 2},
            {"A alíquota do PIS (pPIS)", i.pis_aliq, 7, 4, 4},
            {"A alíquota da COFINS (pCOFINS)", i.cofins_aliq, 7, 4, 4},
            {"A base do PIS/COFINS (vBC)", i.valor_base_pis_cofins, 15, 2, 2},
            {"O valor do PIS (vPIS)", i.valor_pis, 15, 2, 2},
            {"O valor da COFINS (vCOFINS)", i.valor_cofins, 15, 2, 2},
        };
        for (const imCampo& f : campos)
            if (const QString r = imRecusaCampo(f, onde); !r.isEmpty())
                return r;
        // With 100,00 of product and 120,00 of discount the goods would cost less than nothing. By
        // this point the table above has shown both figures to be finite and not negative, so the
        // comparison can be relied on.
        if (i.valor_desconto > i.valor_produto)
            return QStringLiteral("O desconto (vDesc) do item %1 é maior que o valor do produto (vProd): %2 > %3")
                .arg(i.item)
                .arg(br::number(i.valor_desconto), br::number(i.valor_produto));
        if (const QString r = imRecusaCampo({"O valor total", i.valor_total, 15, 2, 2}, onde); !r.isEmpty())
            return r;
    }
    // The same rules for the figures of the header, each held to its own column. Weights have
    // three decimals, the amounts of money two.
    const imCampo totais[] = {
        {"O valor dos produtos (vProd)", c.valor_produtos, 15, 2, 2},
        {"O desconto (vDesc)", c.valor_desconto, 15, 2, 2},
        {"O frete (vFrete)", c.valor_frete, 15, 2, 2},
        {"O seguro (vSeg)", c.valor_seguro, 15, 2, 2},
        {"As outras despesas (vOutro)", c.valor_despesas, 15, 2, 2},
        {"A base do ICMS (vBC)", c.valor_base_icms, 15, 2, 2},
        {"O valor do ICMS (vICMS)", c.valor_icms, 15, 2, 2},
        {"A base do ICMS ST (vBCST)", c.valor_base_icms_sub, 15, 2, 2},
        {"O valor do ICMS ST (vST)", c.valor_icms_sub, 15, 2, 2},
        {"O valor do IPI (vIPI)", c.valor_ipi, 15, 2, 2},
        {"O valor do PIS (vPIS)", c.valor_pis, 15, 2, 2},
        {"O valor da COFINS (vCOFINS)", c.valor_cofins, 15, 2, 2},
        {"O valor total (vNF)", c.valor_total, 15, 2, 2},
        {"O peso líquido (pesoL)", c.transp_peso_liquido, 15, 3, 3},
        {"O peso bruto (pesoB)", c.transp_peso_bruto, 15, 3, 3},
    };
    for (const imCampo& f : totais)
        if (const QString r = imRecusaCampo(f, QStringLiteral(" da nota")); !r.isEmpty())
            return r;
    // each instalment becomes a payable, which must be worth something, and together they
    // are never more than the document is worth
    long long centavos = 0;
    // Zero is refused here before imRecusaCampo, which would accept it. An invoice without
    // instalments skips the loop and passes with a sum of zero.
    for (const DuplicataImportacao& d : nota.duplicatas) {
        if (d.valor <= 0)
            return QStringLiteral("O valor (vDup) da duplicata %1 deve ser maior que zero: %2")
                .arg(d.numero_duplicata, br::number(d.valor, 2));
        if (const QString r = imRecusaCampo({"O valor (vDup)", d.valor, 15, 2, 2},
                                            QStringLiteral(" da duplicata %1").arg(d.numero_duplicata));
            !r.isEmpty())
            return r;
        // Summed in whole cents so that adding doubles leaves no residue: 33,33 + 33,33 + 33,34 is
        // exactly 10000. The value has passed imRecusaCampo, so it is finite and below 10 to the
        // 13th, which keeps its cents well inside a long long.
        centavos += std::llround(d.valor * 100);
    }
    // Only a sum above the invoice total is refused. A smaller one is accepted, for instance when
    // part was paid at once.
    if (centavos > std::llround(c.valor_total * 100))
        return QStringLiteral("As duplicatas (vDup) somam %1, mais que o valor total da nota (vNF): %2")
            .arg(br::number(centavos / 100.0, 2), br::number(c.valor_total, 2));
    return {};
}

// What libxml2 and xmlsec1 said about a refused file goes to the program's log, never to the
// user, who is told a sentence of ours.
void imRegistraDetalhesNoLog()
{
    // CarregaNotaXML calls this at each reading, but the handler is installed once for the whole
    // process. call_once also covers two readings that start at the same time in different
    // threads.
    static std::once_flag uma;
    std::call_once(uma, [] {
        DefinirRegistroDetalhesXml(
            [](const std::string& detalhe) { RegistraDetalheImportacao(QString::fromStdString(detalhe)); });
    });
}

// The emission as a moment: the offset the document states, else Brasília's.
std::time_t imMomentoEmissao(const TNFe& nfe)
{
    // dEmi holds the clock time as the document writes it, and the offset comes apart from it in
    // dEmiFuso. Both certificate checks need the two joined: 10:00 with "-04:00" is 14:00 UTC, not
    // 13:00 as the default would give.
    const QDateTime local = issuing::DataHoraQt(nfe.Ide.dEmi);
    int deslocamento = -3 * 3600;
    const QString fuso = QString::fromStdString(nfe.Ide.dEmiFuso);
    // Expects a sign, two digits, a separator and two digits, as in "-03:30". The sign goes over
    // hours and minutes together: that text gives -(3 x 3600 + 30 x 60) = -12600 seconds. Any
    // other shape leaves the default of three hours behind UTC.
    if (fuso.size() == 6 && (fuso[0] == QLatin1Char('+') || fuso[0] == QLatin1Char('-')))
        deslocamento = (fuso[0] == QLatin1Char('-') ? -1 : 1) * (fuso.mid(1, 2).toInt() * 3600 + fuso.mid(4, 2).toInt() * 60);
    // The date and the time are taken apart and joined again with the explicit offset, so the time
    // zone set on this terminal has no say in the result.
    return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, deslocamento).toSecsSinceEpoch();
}

// Whether a digVal (the digest an authorisation names) is the digest of the infNFe the file
// holds: its length tells the digest (20 bytes SHA-1, 32 SHA-256); anything else, or a text
// that is not Base64, names no content of this file.
bool imConteudoAutorizado(const NotaImportacao& nota, const QString& digval)
{
    // Decoding is strict, so one invalid character makes the whole digest unusable instead of
    // being skipped. Blanks are removed first because they may be there legitimately.
    const auto lido = QByteArray::fromBase64Encoding(imBase64(digval.toStdString()).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!lido || lido.decoded.isEmpty())
        return false;
    // A digest that is neither 20 nor 32 bytes long is compared with the SHA-256 and differs by
    // its length alone. When the file's own digests were not computed they are empty, and then no
    // digest is accepted.
    const QByteArray& resumo = lido.decoded.size() == 20 ? nota.resumo_sha1 : nota.resumo_sha256;
    return !resumo.isEmpty() && lido.decoded == resumo;
}

// What the authority answered about the key, when it answered: only an authorisation of the
// very content that was read lets the goods in.
std::optional<QString> imRecusaDaSefaz(const NotaImportacao& nota)
{
    const ConsultaSefazImportacao& s = nota.sefaz;
    // No answer is not a refusal. PerguntaAutenticidadeNFe turns it into a question to the user
    // instead.
    if (s.estado != ConsultaSefazImportacao::Estado::Respondeu)
        return std::nullopt;
    const QString resposta = QStringLiteral("%1 – %2").arg(s.cstat).arg(s.motivo);
    switch (s.situacao) {
    // The authority knows the key, not the file. Its digest must also be that of the content read
    // here, or a file with the right key and other items would pass as authorised.
    case SituacaoDaChave::Autorizada:
        if (!imConteudoAutorizado(nota, s.digest))
            return kSefazOutroConteudo;
        return std::nullopt;
    case SituacaoDaChave::Cancelada:
        return QStringLiteral("A SEFAZ informa que esta nota foi cancelada: %1").arg(resposta);
    case SituacaoDaChave::Denegada:
        return QStringLiteral("A SEFAZ informa que o uso desta nota foi denegado: %1").arg(resposta);
    case SituacaoDaChave::Desconhecida:
        return QStringLiteral("A SEFAZ não conhece esta nota: %1").arg(resposta);
    // Adds no refusal of its own; the function ends with an empty result, as for an authorised
    // invoice.
    case SituacaoDaChave::SemResposta: break;
    }
    return std::nullopt;
}

}  // namespace

// Takes the enum value as a number and answers the code as a number. The code's text loses its
// leading zero, so "00" gives 0, which is also the answer for a value outside the enum's range.
// The range is tested before the cast, so no value outside the enum is converted.
int CstImportacao(int tpcn_cst)
{
    if (tpcn_cst < cst00 || tpcn_cst > cst90)
        return 0;
    return QString::fromStdString(CSTICMSToStr(static_cast<TpcnCSTIcms>(tpcn_cst))).toInt();
}

// Whatever lies outside the range is answered as 101, including the values that come before
// csosn101 in the enum. csosn101 itself takes the same way out, with the same result.
int CsosnImportacao(int tpcn_csosn)
{
    if (tpcn_csosn <= csosn101 || tpcn_csosn > csosn900)
        return 101;
    return QString::fromStdString(CSOSNIcmsToStr(static_cast<TpcnCSOSNIcms>(tpcn_csosn))).toInt();
}

// Reads one file from disk to a complete NotaImportacao: parse, copy, check the values, compute
// the digests, verify the signature and its certificate chain, then ask the authority. Values that
// cannot be stored stop it, whereas a doubtful signature, an unconfirmed chain or a missing answer
// are only noted in the result. A failure reaches the caller as ErroImportacaoNFe, a cancel as
// ReportCancelled.
NotaImportacao CarregaNotaXML(const QString& caminho, const std::function<bool()>& interrompido)
{
    imRegistraDetalhesNoLog();
    // Called between the slow steps, so a cancel takes effect at the next step and not in the
    // middle of one. Without a callback the reading cannot be cancelled.
    const auto seguir = [&interrompido] {
        if (interrompido && interrompido())
            throw report::ReportCancelled();
    };
    try {
        if (!QFileInfo::exists(caminho))
            throw std::runtime_error("Arquivo não encontrado: " + caminho.toStdString());
        // a component that only reads files: no certificate, no security back end, no network
        std::unique_ptr<TQvxNFe> leitor = CriarComponente<TQvxNFe>();
        leitor->Configuracoes().Geral().SetSSLXmlSignLib(xsLibXml2);  // only to verify the supplier's signature
        TNotasFiscais& notas = leitor->NotasFiscais();
        notas.Clear();
        // The whole file is one document from outside: read as one text, so that a second NF-e
        // in it is refused instead of being another item, and held to what a genuine one is.
        NotaFiscal& documento = notas.Add();
        const std::string texto = LerArquivo(caminho.toStdString(), TLeitor::kTamanhoMaximo);
        seguir();
        documento.LerXMLDeFora(texto);
        documento.NomeArq = caminho.toStdString();
        seguir();
        const TNFe& nfe = documento.NFe();
        // Checked before the copy, because an invoice without items has no goods to match or to
        // receive.
        if (nfe.Det.Count() == 0)
            throw std::runtime_error("A NF-e do arquivo não tem itens.");
        NotaImportacao nota = imCopia(nfe);
        if (const QString recusa = imRecusaValores(nota); !recusa.isEmpty())
            throw std::runtime_error(recusa.toStdString());
        // The content's own digests, over the very bytes a reference to the infNFe digests: a
        // file changed after signing keeps its old DigestValue, but not these.
        if (const PartesNFe* partes = documento.PartesLidas()) {
            // Both digests are computed now, from the bytes as they were read, because the length
            // of the digest they will be compared with is not known yet. Without the parts of the
            // document they stay empty, and imConteudoAutorizado then accepts nothing.
            const QByteArray conteudo = QByteArray::fromStdString(partes->infNFeAssinado);
            nota.resumo_sha1 = QCryptographicHash::hash(conteudo, QCryptographicHash::Sha1);
            nota.resumo_sha256 = QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256);
        }
        // Verified with the certificate the document carries, which counts only when it is the
        // emitter's and was valid at the emission; a failure is asked about before the import,
        // not refused here. The certificate and the digest are those the verification covered,
        // over the very infNFe that was read.
        if (documento.VerificarAssinatura()) {
            // Dereferenced only inside this branch, after the verification has succeeded.
            const TConteudoAssinado& coberto = *documento.ConteudoAssinado();
            const std::string motivo =
                RecusaCertificadoEmitente(coberto.certificados, nfe.Emit.CNPJCPF, imMomentoEmissao(nfe));
            // An empty text means the signature counts. PerguntaAssinaturaNFe and
            // PerguntaAutenticidadeNFe both decide by it.
            nota.falha_assinatura = QString::fromStdString(motivo);
            // The chain is judged at the moment of emission and not today, so an older invoice is
            // not doubted merely because its certificate has expired since. The outcome is only
            // recorded here; PerguntaAutenticidadeNFe uses it.
            const CadeiaCertificado cadeia = VerificaCadeiaCertificado(
                coberto.certificados, PastaRaizesConfiaveis().toStdString(), imMomentoEmissao(nfe));
            nota.cadeia_confirmada = cadeia.confirmada;
            nota.sem_raizes = cadeia.sem_raizes;
            nota.falha_cadeia = QString::fromStdString(cadeia.falha);
            nota.emissor_certificado = QString::fromStdString(cadeia.emissor);
        } else {
            // The first line of the error text is dropped and the rest kept as the reason. A text
            // of a single line is kept whole.
            const std::string erro = documento.ErroValidacao();
            const std::size_t quebra = erro.find('\n');
            nota.falha_assinatura =
                QString::fromStdString(quebra == std::string::npos ? erro : erro.substr(quebra + 1)).trimmed();
            // The reason must not stay empty on this branch: an empty falha_assinatura would be
            // read as a signature that counts, and no question would be asked.
            if (nota.falha_assinatura.isEmpty())
                nota.falha_assinatura = QStringLiteral("assinatura inválida");
        }
        // The last chance to cancel before the query to the authority, which may have to wait for
        // an answer.
        seguir();
        // The outcome is stored whatever it is. imRecusaDaSefaz and PerguntaAutenticidadeNFe read
        // it later, so the query is not repeated for each check.
        nota.sefaz = ConsultaChaveNaSefaz(nota.cabecalho.chave_autorizacao);
        return nota;
    } catch (const report::ReportCancelled&) {
        // Caught ahead of the general handler so that a cancel reaches the caller as a cancel and
        // is not reported as a file that failed to load.
        throw;
    } catch (const std::exception& e) {
        // Every other failure is given the same opening words and one exception type, so callers
        // have a single case to handle.
        throw ErroImportacaoNFe(kFalhaCarregarXML + QString::fromUtf8(e.what()));
    }
}

// Writes both ids anew at each call, so an id that no longer matches is cleared. It has to run
// before VerificaProdutos, whose search by the supplier's code depends on the supplier found here.
void VerificaFornecedores(db::Connection& conexao, int id_empresa, NotaImportacao& nota)
{
    nota.cabecalho.id_fornecedor_interno = imFornecedorPorCnpj(conexao, id_empresa, nota.cabecalho.fornecedor_cnpj);
    nota.cabecalho.id_transportador_interno =
        imFornecedorPorCnpj(conexao, id_empresa, nota.cabecalho.transportador_cnpj);
}

// With ignora_preenchido, items already matched are left alone, including those whose record was
// picked by hand. Without it every item is searched again, and for each one found the margin and
// the sale price are reset to those of the product.
void VerificaProdutos(db::Connection& conexao, int id_empresa, NotaImportacao& nota, bool ignora_preenchido)
{
    for (ItemImportacao& i : nota.itens) {
        if (ignora_preenchido && i.flag_encontrado)
            continue;
        const imAchado a = imProcuraItem(conexao, id_empresa, i, nota.cabecalho.id_fornecedor_interno);
        DefineCodigoInterno(conexao, id_empresa, i, a.codigo);
    }
}

// Ties an item to the record with this code, or unties it. Both the automatic search and a code
// given directly can come through here, so the record is read again from the code and nothing but
// the code is taken from the caller.
void DefineCodigoInterno(db::Connection& conexao, int id_empresa, ItemImportacao& i, const QVariant& codigo)
{
    // Only the tie to the internal record is cleared. Category, margin and sale price stay, so
    // what was entered for a product still to be created survives another search.
    const auto limpa = [&i] {
        i.cod_ref_interno = QVariant();
        i.descricao_interna.clear();
        i.id_produto_interno = QVariant();
        i.flag_encontrado = false;
    };
    if (codigo.isNull() || !codigo.isValid() || codigo.toString().isEmpty()) {
        limpa();
        return;
    }
    const db::Params p{{QStringLiteral("codigo"), codigo.toString()}, {QStringLiteral("empresa"), id_empresa}};
    // Id, description and margin come in the same first three places for both kinds. The further
    // columns (cost, sale price and the company's tax setting) exist only for products, so they
    // are read only after the type test below.
    const db::Result r =
        i.tipo_item == QLatin1String("C")
            ? conexao.execPrepared(QStringLiteral("select id_composicao, descricao, 0.0 from composicao"
                                          " where codigo_ref = :codigo and id_empresa = :empresa order by id_composicao"),
                           p)
            : conexao.execPrepared(QStringLiteral("select mat_001, mat_003, mat_018, mat_012, mat_008,"
                                          " (select coalesce(e.inserir_custos_impostos_importacao_nfe, false)"
                                          " from empresas e where e.emp_001 = :empresa)"
                                          " from materiais where mat_004 = :codigo and emp_001 = :empresa order by mat_001"),
                           p);
    // A code that names nothing leaves the item unmatched, just as an empty one does. The former
    // match is not kept.
    if (r.rowCount() == 0) {
        limpa();
        return;
    }
    i.cod_ref_interno = codigo.toString().left(40);
    i.id_produto_interno = r.value(0, 0);
    i.descricao_interna = r.value(0, 1).toString().left(100);
    i.flag_encontrado = true;
    // Must come before the price check below: it computes a price from the margin, which that
    // check may then replace with the price the product already has.
    MudaMargem(i, r.value(0, 2).toDouble());
    // A product bought at the cost it has keeps the price it has: its margin is kept rounded
    // to two decimals, and the cost times that margin is seldom the price set (6,50 at 84,62 %
    // is 12,0003 for a price of 12,00). The cost compared is the one the import will store,
    // with the taxes per unit where the company's setting adds them.
    if (i.tipo_item != QLatin1String("C") && !r.value(0, 3).isNull() && !r.value(0, 4).isNull()) {
        const double custo = r.value(0, 3).toDouble(), venda = r.value(0, 4).toDouble();
        // The tolerance is half a unit of the fourth decimal: a cost of 6,50004 counts as 6,50,
        // one of 6,5001 does not. A product without a sale price keeps the one computed from the
        // margin.
        if (venda > 0 && std::abs(custo - CustoUnitarioImportacao(i, r.value(0, 5).toBool())) < 0.00005)
            i.valor_venda = venda;
    }
}

// Sets the margin and the sale price that follows from it: 10,00 at 35 % gives 13,50. The base is
// the unit value of the document, without the taxes. Answers an empty text when done; a negative
// margin is answered with a message and leaves the item as it was.
QString MudaMargem(ItemImportacao& i, double margem)
{
    if (margem < 0)
        return QStringLiteral("Margem Inválida, deve ser maior ou igual a Zero!");
    i.margem = margem;
    i.valor_venda = i.valor_unitario * (margem / 100 + 1);
    return {};
}

// The reverse of MudaMargem: the price is given and the margin follows, so 13,50 over a unit value
// of 10,00 gives 35 %. A price below the unit value is answered with a message and changes
// nothing, which keeps the margin from going negative.
QString MudaValorVenda(ItemImportacao& i, double valor_venda)
{
    if (valor_venda < i.valor_unitario)
        return QStringLiteral("Valor de Venda Inválido, deve ser maior ou igual a Valor Unitário!");
    i.valor_venda = valor_venda;
    if (i.valor_unitario != 0)  // a free item has no margin to compute: the one it had stays
        i.margem = (valor_venda / i.valor_unitario - 1) * 100;
    return {};
}

void AplicaMargemTodos(NotaImportacao& nota, double margem)
{
    // Zero means that no common margin was given. It does not set the items' margins to zero.
    if (margem == 0)
        return;
    // Applies to every item, matched or not. A negative margin is turned down by MudaMargem for
    // each of them, so nothing changes.
    for (ItemImportacao& i : nota.itens)
        MudaMargem(i, margem);
}

// Tells what still has to be created or picked, after searching again for whatever is not matched
// yet. It therefore changes nota: both ids are refreshed and items may become matched.
PendenciasImportacao CadastrosPendentes(db::Connection& conexao, int id_empresa, NotaImportacao& nota)
{
    VerificaFornecedores(conexao, id_empresa, nota);
    VerificaProdutos(conexao, id_empresa, nota, true);
    PendenciasImportacao p;
    // A supplier is required for every invoice, while a carrier is pending only when the document
    // names one. For the products a single unmatched item is enough.
    p.fornecedor = nota.cabecalho.id_fornecedor_interno.isNull();
    p.transportador = !nota.cabecalho.transportador_cnpj.isEmpty() && nota.cabecalho.id_transportador_interno.isNull();
    for (const ItemImportacao& i : nota.itens)
        p.produtos = p.produtos || !i.flag_encontrado;
    return p;
}

namespace {

// A message box fits the screen: the first lines, then how many more the grid shows.
QString imLinhasQueCabem(const QStringList& linhas)
{
    constexpr qsizetype kLinhasNaMensagem = 8;
    if (linhas.size() <= kLinhasNaMensagem)
        return linhas.join(QStringLiteral("\r\n"));
    // With ten lines the message shows eight and then says that two more are in the grid.
    return linhas.mid(0, kLinhasNaMensagem).join(QStringLiteral("\r\n"))
           + QStringLiteral("\r\n… e mais %1 (veja a grade de itens)").arg(linhas.size() - kLinhasNaMensagem);
}

}  // namespace

// Lists the products ImportaCadastros would create, for the user to confirm. It trusts the match
// marks as they stand, so CadastrosPendentes or VerificaProdutos should have run. Raw materials
// are left out.
QList<ProdutoACadastrar> ProdutosACadastrar(db::Connection& conexao, int id_empresa, const NotaImportacao& nota)
{
    QList<ProdutoACadastrar> produtos;
    QSet<QString> vistos;  // an item repeated in the invoice creates one product
    for (const ItemImportacao& i : nota.itens) {
        if (i.flag_encontrado || i.tipo_item == QLatin1String("C"))
            continue;
        // The same goods are recognised by barcode or else by the supplier's code. The prefix
        // keeps the two apart: a supplier code of "12345678" is not taken for a barcode with the
        // same digits.
        const QString chave = imEanUtil(i.codigo_ean) ? i.codigo_ean : QStringLiteral("cod:") + i.codigo;
        if (vistos.contains(chave))
            continue;
        vistos.insert(chave);
        // Category, margin and price are those of the first item of its kind. A repeated item
        // further down may show others, but they are not in this list.
        ProdutoACadastrar p{i.item, i.descricao.left(100), i.id_categoria, {}, i.margem, i.valor_venda};
        // The name is looked up only for the message. A category id that the company does not have
        // gives an empty name.
        if (!i.id_categoria.isNull() && i.id_categoria.isValid()) {
            const db::Result r = conexao.execPrepared(
                QStringLiteral("select cat_002 from categoria where emp_001 = :empresa and cat_001 = :categoria"),
                {{QStringLiteral("empresa"), id_empresa}, {QStringLiteral("categoria"), i.id_categoria}});
            p.categoria = r.rowCount() ? r.text(0, 0) : QString();
        }
        produtos << p;
    }
    return produtos;
}

// Answers nothing when each product has its category. Asked before ImportaCadastros, it keeps
// imCriaProduto from falling back on the first category it finds.
std::optional<QString> RecusaProdutosSemCategoria(const QList<ProdutoACadastrar>& produtos)
{
    QStringList semCategoria;
    for (const ProdutoACadastrar& p : produtos)
        if (p.id_categoria.isNull() || !p.id_categoria.isValid())
            semCategoria << QStringLiteral("Item %1 – %2").arg(p.item).arg(p.descricao);
    if (semCategoria.isEmpty())
        return std::nullopt;
    return QStringLiteral("Informe a categoria dos produtos a cadastrar na coluna \"Categoria\" (F2 mostra as "
                          "categorias) e confira a margem de cada um; nada foi cadastrado:\r\n")
           + imLinhasQueCabem(semCategoria);
}

QString DescreveProdutosACadastrar(const QList<ProdutoACadastrar>& produtos)
{
    QStringList linhas;
    // The texts go in with one call that fills several places at once. In chained calls a
    // description that happens to contain "%5" would have the next value put into it.
    for (const ProdutoACadastrar& p : produtos)
        linhas << QStringLiteral("Item %1 – %2: categoria %3 – %4, margem %5 %, venda %6%7")
                      .arg(p.item)
                      .arg(p.descricao, p.id_categoria.toString(), p.categoria, br::number(p.margem, 2),
                           br::money(p.valor_venda),
                           p.margem == 0 ? QStringLiteral(" (sem margem: vendido pelo custo)") : QString());
    return imLinhasQueCabem(linhas);
}

// The unit cost to be stored. IPI and ICMS ST come as amounts for the whole line, so each is
// divided by the quantity before it is added. A quantity of zero would mean dividing by zero, so
// the plain unit value is answered then, as it is when the taxes are not wanted.
double CustoUnitarioImportacao(const ItemImportacao& i, bool custos_impostos)
{
    if (!custos_impostos || i.quantidade == 0)
        return i.valor_unitario;
    // Four units at 10,00 with 8,00 of IPI and 2,00 of ICMS ST cost 10,00 + 2,00 + 0,50 = 12,50
    // each. Only this result is rounded to cents; the plain unit value above keeps its decimals.
    return roundCents(i.valor_ipi / i.quantidade + i.valor_unitario + i.valor_icms_sub / i.quantidade);
}

namespace {
void importaCadastrosNaUnidade(db::Connection& conexao, int id_empresa, int id_usuario, NotaImportacao& nota,
                               bool custos_impostos, const std::function<void()>& seguir);
}  // namespace

// Creates the supplier, the carrier, the units and the products this invoice needs and does not
// find, then ties the items to them. Either everything is created or nothing is. A cancel arrives
// as ImportacaoCadastrosCancelada, and a failure as the exception that caused it.
void ImportaCadastros(db::Connection& conexao, int id_empresa, int id_usuario, NotaImportacao& nota,
                      bool custos_impostos, const std::function<bool()>& cancelado)
{
    if (!nota.carregada)
        return;
    // A cancel is asked between statements (a server-side cancel only reaches one under way)
    // and takes everything back with it.
    const auto seguir = [&cancelado] {
        // Thrown inside the try block below, so a cancel takes the same way back as any failure.
        if (cancelado && cancelado())
            throw ImportacaoCadastrosCancelada();
    };
    // What the screen matched before, kept to give back when nothing is written.
    const NotaImportacao antes = nota;
    try {
        // The advisory lock taken next belongs to this transaction and is released by the database
        // when it ends, by commit or by rollback. No separate unlock is needed on any path.
        db::Transaction t(conexao);
        // Two imports of master data queue per company, and the pending records are read
        // after the lock: the second finds what the first created instead of creating it again.
        conexao.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('importa_cadastros'), :empresa)"),
                     {{QStringLiteral("empresa"), id_empresa}});
        // Taking the lock may have meant waiting for another terminal's import, and the user may
        // have cancelled meanwhile.
        seguir();
        importaCadastrosNaUnidade(conexao, id_empresa, id_usuario, nota, custos_impostos, seguir);
        // The last point where a cancel still undoes everything; after the commit the records
        // stay.
        seguir();
        t.commit();
    } catch (...) {
        // By now nota may hold ids and marks of records that were rolled back. Without this, a
        // later import would refer to suppliers and products that do not exist.
        nota = antes;
        throw;
    }
}

namespace {

// Does the work of ImportaCadastros inside its transaction and under its lock. The order matters:
// the supplier is created and its id read back before any product, because each product stores
// that id and is linked to it.
void importaCadastrosNaUnidade(db::Connection& conexao, int id_empresa, int id_usuario, NotaImportacao& nota,
                               bool custos_impostos, const std::function<void()>& seguir)
{
    const PendenciasImportacao p = CadastrosPendentes(conexao, id_empresa, nota);
    // imCriaFornecedores creates only what is missing and does not report the new ids, so they are
    // looked up right after. From there on nota carries the supplier id the products need.
    if (p.fornecedor || p.transportador) {
        seguir();
        imCriaFornecedores(conexao, id_empresa, id_usuario, nota);
        VerificaFornecedores(conexao, id_empresa, nota);
    }
    if (p.produtos) {
        // A new record can be found only through its code (by barcode) or its supplier code
        // (by the link): only the items still missing that carry one of them are matched
        // again, the rest would find nothing new. An item repeated in the invoice is thus
        // found and creates nothing more. The items are indexed by both codes once, so each
        // record created looks up its own instead of passing over the whole list.
        QMultiHash<QString, std::size_t> porCodigo, porEan;
        // Positions are stored and not pointers, and only for items still unmatched. Barcodes that
        // cannot be used are indexed as well, but that does no harm: the index only suggests
        // candidates, and imProcuraItem decides on each.
        for (std::size_t k = 0; k < nota.itens.size(); ++k)
            if (!nota.itens[k].flag_encontrado) {
                porCodigo.insert(nota.itens[k].codigo, k);
                porEan.insert(nota.itens[k].codigo_ean, k);
            }
        for (ItemImportacao& i : nota.itens) {
            // Tested afresh at every turn, because a product created for an earlier item may have
            // matched this one in the meantime. If the second and the fifth item share a supplier
            // code, the second creates the product and the fifth is skipped here.
            if (i.flag_encontrado)
                continue;
            seguir();
            const QString criado =
                imCriaProduto(conexao, id_empresa, id_usuario, i, nota.cabecalho.id_fornecedor_interno, custos_impostos);
            // Candidates are the items with the same supplier code and those whose barcode is the
            // code just created. The current item is among them through its own code, so it gets
            // its match on the same path as the repeated ones.
            QList<std::size_t> mesmos = porCodigo.values(i.codigo) + porEan.values(criado);
            // An item may come up by both codes. Sorting puts the copies side by side, which
            // std::unique needs to remove them.
            std::sort(mesmos.begin(), mesmos.end());  // in the invoice's order, each once
            mesmos.erase(std::unique(mesmos.begin(), mesmos.end()), mesmos.end());
            for (std::size_t k : mesmos) {
                ItemImportacao& j = nota.itens[k];
                // Each candidate is searched in the database and not simply given the new code,
                // since sharing a supplier code does not settle it: a barcode of its own may lead
                // to another product.
                if (!j.flag_encontrado)
                    DefineCodigoInterno(conexao, id_empresa, j,
                                        imProcuraItem(conexao, id_empresa, j, nota.cabecalho.id_fornecedor_interno).codigo);
            }
        }
    }
    // A closing look at the database, still inside the transaction, so that nota leaves with the
    // ids as they are stored. Items already matched are not read again.
    VerificaFornecedores(conexao, id_empresa, nota);
    VerificaProdutos(conexao, id_empresa, nota, true);
}

}  // namespace

// Answers the first reason why this document cannot be imported, or nothing. The state of the
// company's own records is not part of it, except for a repeated invoice. It leaves nota
// untouched. What is merely doubtful, such as a missing protocol, is left to
// PerguntasDocumentoNFe.
std::optional<QString> RecusaDocumentoNFe(db::Connection& conexao, int id_empresa, const NotaImportacao& nota)
{
    if (!nota.carregada)
        return QStringLiteral("Nenhuma nota selecionada para importar!");
    // Both numbers are reduced to digits, so punctuation in the company's record makes no
    // difference.
    const QString destinatario = QString::fromStdString(OnlyNumber(nota.cabecalho.cnpj_destinatario.toStdString()));
    const QString empresa = QString::fromStdString(OnlyNumber(
        conexao.exec(QStringLiteral("select coalesce(emp_004, '') from empresas where emp_001 = :empresa"),
                     {{QStringLiteral("empresa"), id_empresa}})
            .text(0, 0)
            .toStdString()));
    // a company without its CNPJ cannot tell; every other recipient is another company's
    if (!empresa.isEmpty() && destinatario != empresa)
        return QStringLiteral("Esta nota foi emitida para outro destinatário (%1 %2)")
            .arg(destinatario.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
                 QString::fromStdString(FormatarCNPJouCPF(destinatario.toStdString())));
    // A protocol vouches only for the key it names, and only an authorisation (100, or 150
    // out of time) lets the goods in; a denial (302, ...) or a cancellation does not.
    const ProtocoloImportacao& p = nota.protocolo;
    // a purchase in the authority's test environment is no purchase, unless the company itself
    // works there
    if ((nota.homologacao || (p.presente && p.homologacao)) && !issuing::EmiteEmHomologacao())
        return kNotaDeHomologacao;
    // Comes before the authority's answer and the protocol, because both speak about the key. They
    // say something about this document only once the key is known to be its own.
    if (!nota.recusa_chave.isEmpty())
        return nota.recusa_chave;
    if (const std::optional<QString> recusa = imRecusaDaSefaz(nota))
        return recusa;
    // A file without a protocol is not refused here; PerguntasDocumentoNFe asks the user about it.
    if (p.presente) {
        if (p.chave != nota.cabecalho.chave_autorizacao)
            return kProtocoloOutraChave;
        // the protocol authorises the content whose digest it names, and no other
        if (!imConteudoAutorizado(nota, p.digest))
            return kProtocoloOutroConteudo;
        // Tested after the key and the digest, so the status quoted to the user is known to belong
        // to this very document.
        if (p.cstat != 100 && p.cstat != 150)
            return QStringLiteral("Esta nota não foi autorizada pela SEFAZ: %1 – %2").arg(p.cstat).arg(p.motivo);
    }
    // CarregaNotaXML has checked these already, but nota has been in the caller's hands since
    // then. Checking again keeps a figure that does not fit from reaching the inserts.
    if (const QString recusa = imRecusaValores(nota); !recusa.isEmpty())
        return recusa;
    // Gives an early answer. In RecusaImportacaoNFe the supplier's id is refreshed only after
    // this, and another terminal may still store the same invoice, so ImportaNFe asks once more
    // under its lock.
    if (imNotaRepetida(conexao, id_empresa, nota))
        return kNotaJaCadastrada;
    return std::nullopt;
}

// The full gate before storing: first the document itself, then the records it needs. The second
// part searches again for what is unmatched and so may change nota. Each kind of missing record
// adds its own line to one message, so the user sees them together.
std::optional<QString> RecusaImportacaoNFe(db::Connection& conexao, int id_empresa, NotaImportacao& nota)
{
    if (auto recusa = RecusaDocumentoNFe(conexao, id_empresa, nota))
        return recusa;
    const PendenciasImportacao p = CadastrosPendentes(conexao, id_empresa, nota);
    if (p.algum()) {
        QString m = QStringLiteral("Impossível fazer a importação!\r\n");
        if (p.fornecedor)
            m += QStringLiteral("Fornecedor não encontrado no cadastro!\r\n");
        if (p.transportador)
            m += QStringLiteral("Transportador não encontrado no cadastro!\r\n");
        if (p.produtos)
            m += QStringLiteral("Produto(s) não encontrado(s) no cadastro! Faça a importação dos cadastros ou "
                                "selecione os registros correspondentes para cada item!\r\n");
        return m;
    }
    return std::nullopt;
}

// Doubts that do not forbid the import but need the user's consent. An empty list means nothing to
// ask. Of the last two questions at most one comes up, because a signature that does not count
// silences the one about authenticity.
QStringList PerguntasDocumentoNFe(const NotaImportacao& nota)
{
    QStringList perguntas;
    if (!nota.protocolo.presente)
        perguntas << kNotaSemProtocolo;
    if (const QString assinatura = PerguntaAssinaturaNFe(nota); !assinatura.isEmpty())
        perguntas << assinatura;
    if (const QString autenticidade = PerguntaAutenticidadeNFe(nota); !autenticidade.isEmpty())
        perguntas << autenticidade;
    return perguntas;
}

QString PerguntaAutenticidadeNFe(const NotaImportacao& nota)
{
    // a signature that does not count is asked about by itself; one the authority vouched for
    // is authentic, and the authority's other answers were refusals
    if (!nota.falha_assinatura.isEmpty() || nota.sefaz.estado == ConsultaSefazImportacao::Estado::Respondeu)
        return {};
    QStringList motivos;
    // Both reasons may apply at once and are joined in a single question. When the chain check
    // left no reason of its own, the general one about the installed authorities is used.
    if (!nota.cadeia_confirmada)
        motivos << (nota.falha_cadeia.isEmpty()
                        ? QStringLiteral("o certificado da assinatura não foi emitido por uma autoridade certificadora "
                                         "confiável instalada neste terminal")
                        : nota.falha_cadeia);
    // nothing but the authority vouches for the protocol a file carries
    if (nota.sefaz.estado == ConsultaSefazImportacao::Estado::NaoConsultada)
        motivos << kSemConsultaSefaz;
    // The authority was asked and gave no usable answer; its reason is quoted. This excludes the
    // case above, where it was not asked at all.
    if (nota.sefaz.estado == ConsultaSefazImportacao::Estado::SemResposta)
        motivos << QStringLiteral("a chave de acesso não foi confirmada com a SEFAZ (%1)").arg(nota.sefaz.motivo);
    if (motivos.isEmpty())
        return {};
    return QStringLiteral("A autenticidade desta nota não foi confirmada: %1. O certificado da assinatura foi emitido "
                          "por \"%2\". Deseja importá-la assim mesmo?")
        .arg(motivos.join(QStringLiteral("; ")), nota.emissor_certificado);
}

// The folder comes from the terminal's settings. A relative path is taken from the program's base
// folder, so it does not depend on the directory the program was started in. An empty setting is
// answered as empty and not turned into a path.
QString PastaRaizesConfiaveis()
{
    const QString pasta =
        LerStringConfig(kChavePastaRaizesNFe, settings::caminhoConfiguracaoTerminal(), {}).trimmed();
    if (pasta.isEmpty() || QFileInfo(pasta).isAbsolute())
        return pasta;
    return environment::pathUnderBase(pasta);
}

// Answers an empty text when the signature counts, and PerguntasDocumentoNFe then adds no
// question.
QString PerguntaAssinaturaNFe(const NotaImportacao& nota)
{
    if (nota.falha_assinatura.isEmpty())
        return {};
    return QStringLiteral("A assinatura desta nota não confere (%1); deseja importá-la assim mesmo?")
        .arg(nota.falha_assinatura);
}

// Stores the invoice with its items, references and instalments and hands it to LancarNota, all in
// one transaction: an exception anywhere leaves nothing behind. It checks everything that forbids
// the import by itself, but puts no question, so the answers to PerguntasDocumentoNFe must have
// been obtained before.
ImportacaoConcluida ImportaNFe(db::Connection& conexao, int id_empresa, int id_usuario, NotaImportacao& nota,
                               bool custos_impostos)
{
    if (const auto recusa = RecusaImportacaoNFe(conexao, id_empresa, nota))
        throw ErroImportacaoNFe(*recusa);

    // Taken after the check above, which has just refreshed the ids of supplier and carrier that
    // the insert uses.
    const CabecalhoImportacao& c = nota.cabecalho;
    db::Transaction t(conexao);
    // two terminals importing one file: the second waits here and then finds the first's
    conexao.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('nota_entrada_importacao'), :chave)"),
                 {{QStringLiteral("chave"), id_empresa * 1000003 + c.id_fornecedor_interno.toInt()}});
    if (imNotaRepetida(conexao, id_empresa, nota))
        throw ErroImportacaoNFe(kNotaJaCadastrada);

    // The header goes first because its id is the parent of all the rows that follow. It is
    // inserted with situation 0, and only the date of the emission is kept, while the entry gets
    // the present moment.
    const int id = conexao
                       .exec(QStringLiteral(
                                 "insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, id_situacao, numero,"
                                 " data_emissao, data_entrada, cfop, serie, valor_icms, valor_base_icms, valor_icms_sub,"
                                 " valor_base_icms_sub, valor_frete, valor_seguro, valor_ipi, valor_despesas,"
                                 " valor_desconto, valor_total, valor_produtos, valor_pis, valor_cofins,"
                                 " valor_icms_retido, chave_autorizacao, info_complementar, numero_fatura,"
                                 " tipo_pagamento, id_transportador, transp_numero_volumes, transp_quantidade_volumes,"
                                 " transp_especie, transp_marca, transp_peso_liquido, transp_peso_bruto,"
                                 " transp_modalidade, transp_placa_numero, transp_placa_uf, transp_rntc)"
                                 " values (:empresa, :fornecedor, :usuario, 0, :numero, :emissao, localtimestamp,"
                                 " :cfop, :serie, :icms, :base, :st, :base_st, :frete, :seguro, :ipi, :despesas,"
                                 " :desconto, :total, :produtos, :pis, :cofins, 0, :chave, :info, :fatura,"
                                 " :pagamento, :transportador, :numero_volumes, :volumes, :especie, :marca, :peso_l,"
                                 " :peso_b, :modalidade, :placa, :placa_uf, :rntc) returning id_nota_entrada"),
                             {{QStringLiteral("empresa"), id_empresa},
                              {QStringLiteral("fornecedor"), c.id_fornecedor_interno},
                              {QStringLiteral("usuario"), id_usuario},
                              {QStringLiteral("numero"), c.numero},
                              {QStringLiteral("emissao"), c.data_emissao.date()},
                              {QStringLiteral("cfop"), c.cfop},
                              {QStringLiteral("serie"), c.serie},
                              {QStringLiteral("icms"), c.valor_icms},
                              {QStringLiteral("base"), c.valor_base_icms},
                              {QStringLiteral("st"), c.valor_icms_sub},
                              {QStringLiteral("base_st"), c.valor_base_icms_sub},
                              {QStringLiteral("frete"), c.valor_frete},
                              {QStringLiteral("seguro"), c.valor_seguro},
                              {QStringLiteral("ipi"), c.valor_ipi},
                              {QStringLiteral("despesas"), c.valor_despesas},
                              {QStringLiteral("desconto"), c.valor_desconto},
                              {QStringLiteral("total"), c.valor_total},
                              {QStringLiteral("produtos"), c.valor_produtos},
                              {QStringLiteral("pis"), c.valor_pis},
                              {QStringLiteral("cofins"), c.valor_cofins},
                              {QStringLiteral("chave"), imTextoOuNulo(c.chave_autorizacao)},
                              {QStringLiteral("info"), c.info_complementar},
                              {QStringLiteral("fatura"), imTextoOuNulo(c.numero_fatura)},
                              {QStringLiteral("pagamento"), c.tipo_pagamento},
                              {QStringLiteral("transportador"), imNulo(c.id_transportador_interno)},
                              {QStringLiteral("numero_volumes"), imTextoOuNulo(c.transp_numero_volumes)},
                              {QStringLiteral("volumes"), c.transp_quantidade_volumes},
                              {QStringLiteral("especie"), imTextoOuNulo(c.transp_especie)},
                              {QStringLiteral("marca"), imTextoOuNulo(c.transp_marca)},
                              {QStringLiteral("peso_l"), c.transp_peso_liquido},
                              {QStringLiteral("peso_b"), c.transp_peso_bruto},
                              {QStringLiteral("modalidade"), c.transp_modalidade},
                              {QStringLiteral("placa"), imTextoOuNulo(c.transp_placa)},
                              {QStringLiteral("placa_uf"), imTextoOuNulo(c.transp_placa_uf)},
                              {QStringLiteral("rntc"), imTextoOuNulo(c.transp_rntc)}})
                       .value(0, 0)
                       .toInt();

    // Every item in one statement: each value travels as the text a parameter of its own
    // would carry, so the rows are what one insert per item stored.
    QJsonArray linhas;
    // One counter numbers items, references and instalments in turn, set back to zero before each
    // list. Items are thus stored as 1, 2, 3 in list order, whatever numbers the document gave
    // them.
    int n = 0;
    for (const ItemImportacao& i : nota.itens) {
        const bool produto = i.tipo_item != QLatin1String("C");
        QJsonObject o;
        // Values are written as JSON strings and get their types from the column list of the
        // recordset below. A null or invalid value becomes a JSON null and so a NULL in the table,
        // not an empty text. The name must be spelled as in that list: the database ignores an
        // unknown key and reads a missing one as NULL.
        const auto poe = [&o](const char* nome, const QVariant& v) {
            o.insert(QLatin1String(nome), v.isNull() || !v.isValid() ? QJsonValue(QJsonValue::Null)
                                                                      : QJsonValue(QString::fromUtf8(db::parameterText(v))));
        };
        poe("item", ++n);
        poe("tipo", produto ? QStringLiteral("M") : QStringLiteral("C"));
        // An item points to a product or to a raw material, never to both: the type decides which
        // of the two columns gets the id, and the other is NULL.
        poe("material", produto ? i.id_produto_interno : QVariant());
        poe("composicao", produto ? QVariant() : i.id_produto_interno);
        poe("codigo", i.codigo);
        poe("descricao", i.descricao);
        poe("ean", i.codigo_ean.left(20));
        poe("cst", imNulo(i.cst_icms));
        poe("cfop", i.cfop);
        poe("quantidade", i.quantidade);
        // With custos_impostos the unit cost includes IPI and ICMS ST, but the total on the next
        // line stays the one copied from the document. Quantity times unit cost therefore need not
        // give the total.
        poe("unitario", CustoUnitarioImportacao(i, custos_impostos));
        poe("total", i.valor_total);
        poe("frete", i.valor_frete);
        poe("seguro", i.valor_seguro);
        poe("despesas", i.valor_despesas);
        poe("icms_aliq", i.icms_aliq);
        poe("reducao", i.icms_aliq_reducao);
        poe("base", i.valor_base_icms);
        poe("icms", i.valor_icms);
        poe("st_aliq", i.icms_aliq_sub);
        poe("base_st", i.valor_base_icms_sub);
        poe("st", i.valor_icms_sub);
        poe("desconto", i.valor_desconto);
        poe("ipi_aliq", i.ipi_aliq);
        poe("pis_aliq", i.pis_aliq);
        poe("cofins_aliq", i.cofins_aliq);
        poe("base_ipi", i.valor_base_ipi);
        poe("base_pis", i.valor_base_pis_cofins);
        poe("ipi", i.valor_ipi);
        poe("ncm", i.ncm.left(10));
        poe("pis", i.valor_pis);
        poe("cofins", i.valor_cofins);
        poe("unidade", i.unidade);
        poe("complemento", imTextoOuNulo(i.complemento_descricao));
        poe("cest", imTextoOuNulo(i.cest.left(7)));
        poe("csosn", imNulo(i.csosn));
        poe("cst_pis", i.cst_pis);
        poe("cst_cofins", i.cst_cofins);
        poe("mvast", i.mvast);
        poe("margem", i.margem);
        poe("venda", i.valor_venda);
        linhas.append(o);
    }
    // Values are matched to columns by position. A new column needs its place in the insert list,
    // the same place in the select list, an entry in the recordset's column list and a call to poe
    // above.
    if (!linhas.isEmpty())
        conexao.execPrepared(
            QStringLiteral(
                "insert into nota_entrada_item (id_nota_entrada, id_empresa, item, tipo_item, id_material,"
                " id_composicao, codigo_fornecedor, descricao_fornecedor, codigo_ean, cst, cfop, quantidade,"
                " peso_unitario_liquido, peso_unitario_bruto, valor_unitario, valor_total, valor_frete, valor_seguro,"
                " valor_despesas, icms_aliq, icms_aliq_reducao, valor_base_icms, valor_icms, icms_aliq_sub,"
                " valor_base_icms_sub, valor_icms_sub, valor_desconto, ipi_aliq, pis_aliq, cofins_aliq,"
                " valor_base_ipi, valor_base_pis_cofins, valor_ipi, ncm, valor_pis, valor_cofins, unidade,"
                " complemento_descricao, cest, csosn, cst_pis, cst_cofins, mvast, margem, valor_venda,"
                " valor_icms_isento, valor_icms_nao_trib, tipo_ipi, serial, numeracao, id_situacao)"
                " select :id::int, :empresa::int, x.item, x.tipo, x.material, x.composicao, x.codigo, x.descricao,"
                " x.ean, x.cst, x.cfop, x.quantidade, 0, 0, x.unitario, x.total, x.frete, x.seguro, x.despesas,"
                " x.icms_aliq, x.reducao, x.base, x.icms, x.st_aliq, x.base_st, x.st, x.desconto, x.ipi_aliq,"
                " x.pis_aliq, x.cofins_aliq, x.base_ipi, x.base_pis, x.ipi, x.ncm, x.pis, x.cofins, x.unidade,"
                " x.complemento, x.cest, x.csosn, x.cst_pis, x.cst_cofins, x.mvast, x.margem, x.venda, 0, 0, 0,"
                " null, null, 4"
                " from jsonb_to_recordset(:itens::jsonb) as x(item int, tipo text, material int, composicao int,"
                " codigo text, descricao text, ean text, cst int, cfop text, quantidade numeric, unitario numeric,"
                " total numeric, frete numeric, seguro numeric, despesas numeric, icms_aliq numeric,"
                " reducao numeric, base numeric, icms numeric, st_aliq numeric, base_st numeric, st numeric,"
                " desconto numeric, ipi_aliq numeric, pis_aliq numeric, cofins_aliq numeric, base_ipi numeric,"
                " base_pis numeric, ipi numeric, ncm text, pis numeric, cofins numeric, unidade text,"
                " complemento text, cest text, csosn int, cst_pis int, cst_cofins int, mvast numeric,"
                " margem numeric, venda numeric)"
                " order by x.item"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("empresa"), id_empresa},
             {QStringLiteral("itens"), QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact))}});
    // References are numbered from 1 again. Each row has either the key of an NF-e or the two
    // numbers of a coupon, and the fields of the other kind are stored as NULL where empty.
    n = 0;
    for (const DocRefImportacao& d : nota.documentos)
        conexao.exec(QStringLiteral("insert into nota_entrada_doc_referenciado (id_nota_entrada, id_empresa, item,"
                                    " tipo_doc, chave_nfe, numero_ecf, numero_cupom_ecf, id_situacao)"
                                    " values (:id, :empresa, :item, :tipo, :chave, :ecf, :coo, 4)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("empresa"), id_empresa},
                      {QStringLiteral("item"), ++n},
                      {QStringLiteral("tipo"), d.tipo_doc},
                      {QStringLiteral("chave"), imTextoOuNulo(d.chave_nfe)},
                      {QStringLiteral("ecf"), imNulo(d.numero_ecf)},
                      {QStringLiteral("coo"), imNulo(d.numero_cupom_ecf)}});
    // Instalments are numbered from 1 as well, in the document's order; their own number from the
    // document is stored beside it as text.
    n = 0;
    for (const DuplicataImportacao& d : nota.duplicatas)
        conexao.exec(QStringLiteral("insert into nota_entrada_duplicata (id_nota_entrada, id_empresa, item,"
                                    " numero_duplicata, data_vencimento, valor, id_situacao)"
                                    " values (:id, :empresa, :item, :numero, :vencimento, :valor, 4)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("empresa"), id_empresa},
                      {QStringLiteral("item"), ++n},
                      {QStringLiteral("numero"), d.numero_duplicata},
                      {QStringLiteral("vencimento"), d.data_vencimento},
                      {QStringLiteral("valor"), d.valor}});

    // Runs last because it works from the stored invoice by its id, so header, items and
    // instalments must be there. It runs before the commit, so if it throws, the invoice is not
    // kept either.
    const LancamentoNotaEntrada l = LancarNota(conexao, id, id_empresa, id_usuario);
    t.commit();
    // Passes on the mark LancarNota sets in sem_conta_padrao, so the caller can act on it. The
    // invoice is already committed by then.
    return {id, l.sem_conta_padrao};
}

}  // namespace qvx::backoffice
