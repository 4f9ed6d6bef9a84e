/*
 * Reads one closed sale in four queries and returns it as plain structures. ObterDadosVenda reads
 * the header first, because the closing found there (ENC_001) selects the payment lines; items and
 * receivables need only the sale and company. Linha gives access to a row by column name, and
 * lerCabecalho and lerItem use it to copy the fields, so the names they ask for must match the
 * aliases in the queries. Two statements carry a %1 that takes a fixed expression chosen by
 * document type, while the ids are bound as parameters. No transaction is opened here: the queries
 * run one after another on the caller's connection.
 */
#include "fiscal/issuing/dados_venda.h"

#include <stdexcept>

#include "shell/db/connection.h"

namespace qvx::issuing {
namespace {

// The company's city and state are left-joined: a company without them still reads, and the
// NFC-e then refuses the blank codes with a message naming them.
const QString kCabecalho = QStringLiteral(
    "select 1 as NumCaixa, coalesce(em.numero_nfce, 0) + 1 as NUMERO_NFCE, em.serie_nfce as SERIE_NFCE,"
    " coalesce(ev.ven_cpfconsum, c.cli_004) as CpfCnpjCliente, coalesce(v.nome_cliente, c.cli_002) as Cliente,"
    " em.emp_004 as CpfCnpjLoja, em.emp_005 as InscEst, em.emp_006 as InscMun, em.emp_002 as Razao_social,"
    " em.emp_003 as nome_fantasia, em.emp_013 as telefone, est.est_003 as EMIT_UF, em.cep_002 as EMIT_CEP,"
    " em.cep_004 as EMIT_LOGRADOURO, em.emp_007 as EMIT_END_NUMERO, em.emp_008 as EMIT_END_COMPLEMENTO,"
    " em.cep_003 as EMIT_BAIRRO, cid.cid_002 as EMIT_CIDADE,"
    " replace(cid.cid_003, '.', '') as EMIT_CODMUNICIP_IBGE, coalesce(em.crt_codigo, 0) as Regime,"
    " c.cep_004 as logradouro, c.cli_008 as numero, c.cli_009 as complemento, c.cep_003 as bairro,"
    " c.cidade_desc as municipio, c.uf as estado, replace(cli_cid.cid_003, '.', '') as CODMUNICIP_IBGE,"
    " ev.enc_007 as Descto, ev.enc_006 as Acresc, ev.enc_001 as ENC_001,"
    " %1 as total_venda, fn_total_itens_venda(v.ven_001, v.emp_001) as total_itens"
    " from venda v"
    " join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001"
    " join empresas em on em.emp_001 = v.emp_001"
    " left join cidades cid on cid.cid_001 = em.cid_001"
    " left join estados est on est.est_001 = cid.est_001"
    " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " left join cidades cli_cid on cli_cid.cid_001 = c.cid_001"
    " where v.ven_001 = :VENDA and v.emp_001 = :EMPRESA"
    " order by ev.enc_001 desc limit 1");

// A quantity of 0 gives no unit (null) instead of a division error; the arithmetic refuses
// the item by its number.
const QString kProdutos = QStringLiteral(
    "select m.mat_001 as codigo, i.ite_001 as nItem, null as EAN, m.mat_003 as descricao, m.ncm as NCM,"
    " m.cest as CEST, m.cfop_consumidor as CFOP, u.uni_003 as Unidade, i.ite_002 as Quant,"
    " %1 as Unitario, i.ite_003 as Preco, i.ite_005 as Total,"
    " m.orm_codigo as ICMS_Origem, m.cst_consumidor as ICMS_CST, m.cso_codigo as ICMS_CSOSN,"
    " m.icms as ICMS_Perc, m.pis_codigo_saida as PIS_CST, m.pis as PIS_Perc,"
    " m.cof_codigo_saida as COFINS_CST, m.cofins as COFINS_Perc,"
    " m.redbasecalcicms as RedBc, m.redbasecalcst as RedBcSt,"
    " coalesce((select t.aliqmunicipal from ibpt t where t.ncm = m.ncm limit 1), e.aliqmunicipalpadrao, 0) as ALIQMUNICIPAL,"
    " coalesce((select t.aliqestadual from ibpt t where t.ncm = m.ncm limit 1), e.aliqestadualpadrao, 0) as ALIQESTADUAL,"
    " coalesce((select t.aliqfednacional from ibpt t where t.ncm = m.ncm limit 1), e.aliqfednacionalpadrao, 0) as ALIQFEDERAL,"
    " m.codigo_anp as codigo_anp"
    " from vendaitem i"
    " join empresas e on e.emp_001 = i.emp_001"
    " join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
    " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
    " where i.ven_001 = :VENDA and i.emp_001 = :EMPRESA and i.sit_001 not in (0, 1, 2, 3)"
    " order by i.ite_001");

// The closings keep each line net of its change; the documents declare what was handed over.
const QString kPagtos = QStringLiteral(
    "select f.sfi_codigo as formaPagto, coalesce(p.troco_dinheiro, 0.00) as troco,"
    " p.ite_003 + coalesce(p.troco_dinheiro, 0.00) as Valor,"
    " 999 as admCartao, p.ite_001 as nPagto, coalesce(f.for_002, '') as descricao"
    " from encerravenda ev"
    " join encerravendaitem p on p.enc_001 = ev.enc_001 and p.emp_001 = ev.emp_001"
    " join formapgto f on f.emp_001 = p.emp_001 and f.for_001 = p.id_formapgto"
    " where ev.ven_001 = :VENDA and ev.emp_001 = :EMPRESA and ev.enc_001 = :ENC"
    " order by p.ite_001");

// Goes by the sale, not by one closing as the payments do. id_creceber settles the order of
// receivables due on the same day.
const QString kCReceber = QStringLiteral(
    "select documento, data_vencimento, valor from creceber"
    " where id_empresa = :EMPRESA and id_venda = :VENDA"
    " order by data_vencimento, id_creceber");

// Reads a numeric column as its exact decimal text; NULL is 0.
class Linha {
public:
    Linha(const db::Result& r, int linha) : r_(r), linha_(linha) {}

    QString texto(const char* coluna) const { return r_.text(linha_, indice(coluna)); }
    // Expects whole-number text: "12" gives 12, while an empty text or "3.00" gives 0 without an
    // error.
    int inteiro(const char* coluna) const { return texto(coluna).toInt(); }
    bool nulo(const char* coluna) const { return r_.isNull(linha_, indice(coluna)); }
    Amount valor(const char* coluna) const
    {
        const QString t = texto(coluna);
        if (t.isEmpty())
            return {};
        // Parsed from text and not through a double, so decimals stay exact. Unlike inteiro, a
        // text that does not parse is refused with its column name instead of passing into the
        // sale as 0.
        const auto v = Amount::parse(t.toStdString());
        if (!v)
            throw std::runtime_error("Valor inválido na coluna " + std::string(coluna) + ": " + t.toStdString());
        return *v;
    }
    // A null date comes back as an invalid QDate, not as an error.
    QDate data(const char* coluna) const { return r_.value(linha_, indice(coluna)).toDate(); }

private:
    int indice(const char* coluna) const
    {
        // The aliases are written in mixed case but sought in lower case: "NumCaixa" is looked up
        // as "numcaixa". The lookup happens when a field is read, so a wrong alias goes unnoticed
        // while a query returns no rows.
        const int i = r_.columnIndex(QString::fromLatin1(coluna).toLower());
        if (i < 0)
            throw std::logic_error(std::string("coluna ausente: ") + coluna);
        return i;
    }
    // A reference, so the Result must outlive the Linha; ObterDadosVenda keeps each result in a
    // local variable while its rows are read.
    const db::Result& r_;
    int linha_;
};

CabecalhoVenda lerCabecalho(const Linha& l)
{
    CabecalhoVenda c;
    c.NumCaixa = l.inteiro("NumCaixa");
    // A company whose counter is null gives 1, and a counter of 41 gives 42.
    c.NUMERO_NFCE = l.inteiro("NUMERO_NFCE");
    c.SERIE_NFCE = l.inteiro("SERIE_NFCE");
    // The number given at the closing comes before the one in the customer's record. The coalesce
    // passes over null only, so an empty text stored at the closing stays empty. The name follows
    // the same pattern, with the sale's own name first.
    c.CpfCnpjCliente = l.texto("CpfCnpjCliente");
    c.Cliente = l.texto("Cliente");
    c.CpfCnpjLoja = l.texto("CpfCnpjLoja");
    c.InscEst = l.texto("InscEst");
    c.InscMun = l.texto("InscMun");
    c.Razao_social = l.texto("Razao_social");
    c.nome_fantasia = l.texto("nome_fantasia");
    c.telefone = l.texto("telefone");
    c.EMIT_UF = l.texto("EMIT_UF");
    c.EMIT_CEP = l.texto("EMIT_CEP");
    c.EMIT_LOGRADOURO = l.texto("EMIT_LOGRADOURO");
    c.EMIT_END_NUMERO = l.texto("EMIT_END_NUMERO");
    c.EMIT_END_COMPLEMENTO = l.texto("EMIT_END_COMPLEMENTO");
    c.EMIT_BAIRRO = l.texto("EMIT_BAIRRO");
    c.EMIT_CIDADE = l.texto("EMIT_CIDADE");
    // The query strips the dots, so "35.50308" arrives as "3550308"; PreencheNFCe accepts digits
    // only.
    c.EMIT_CODMUNICIP_IBGE = l.texto("EMIT_CODMUNICIP_IBGE");
    c.Regime = l.inteiro("Regime");
    c.logradouro = l.texto("logradouro");
    c.numero = l.texto("numero");
    c.complemento = l.texto("complemento");
    c.bairro = l.texto("bairro");
    c.municipio = l.texto("municipio");
    c.estado = l.texto("estado");
    c.CODMUNICIP_IBGE = l.texto("CODMUNICIP_IBGE");
    c.Descto = l.valor("Descto");
    c.Acresc = l.valor("Acresc");
    c.ENC_001 = l.inteiro("ENC_001");
    c.total_venda = l.valor("total_venda");
    c.total_itens = l.valor("total_itens");
    return c;
}

ItemVenda lerItem(const Linha& l)
{
    ItemVenda i;
    i.codigo = l.texto("codigo");
    i.nItem = l.inteiro("nItem");
    // The query selects a null here, so the items read by this function carry no barcode.
    i.EAN = l.texto("EAN");
    i.descricao = l.texto("descricao");
    i.NCM = l.texto("NCM");
    i.CEST = l.texto("CEST");
    i.CFOP = l.texto("CFOP");
    i.Unidade = l.texto("Unidade");
    i.Quant = l.valor("Quant");
    i.Unitario = l.valor("Unitario");
    i.Preco = l.valor("Preco");
    // The optional is filled for each item read here: a null column arrives as a present 0, not as
    // an absent total.
    i.Total = l.valor("Total");
    i.ICMS_Origem = l.texto("ICMS_Origem");
    i.ICMS_CST = l.texto("ICMS_CST");
    i.ICMS_CSOSN = l.texto("ICMS_CSOSN");
    i.ICMS_Perc = l.valor("ICMS_Perc");
    i.PIS_CST = l.texto("PIS_CST");
    i.PIS_Perc = l.valor("PIS_Perc");
    i.COFINS_CST = l.texto("COFINS_CST");
    i.COFINS_Perc = l.valor("COFINS_Perc");
    i.RedBc = l.valor("RedBc");
    i.RedBcSt = l.valor("RedBcSt");
    // Each of the three rates is sought first in ibpt by the product's NCM, then in the company's
    // default, and ends as 0. A rate of 0 found in ibpt is kept, since coalesce passes over null
    // only.
    i.ALIQMUNICIPAL = l.valor("ALIQMUNICIPAL");
    i.ALIQESTADUAL = l.valor("ALIQESTADUAL");
    i.ALIQFEDERAL = l.valor("ALIQFEDERAL");
    i.codigo_anp = l.texto("codigo_anp");
    return i;
}

}  // namespace

DadosVenda ObterDadosVenda(db::Connection& conexao, int id_venda, int id_empresa, DocumentoVenda documento)
{
    const bool nfce = documento == DocumentoVenda::NFCe;
    // The names are those used in the queries, which filter on both values, so the same sale
    // number in another company is not read.
    const db::Params chave{{QStringLiteral("VENDA"), id_venda}, {QStringLiteral("EMPRESA"), id_empresa}};
    DadosVenda dados;

    // With several closings the query keeps the one with the highest enc_001: of 7 and 9 it reads
    // 9. For the NFC-e total_venda and total_itens come from the same function; for the CF-e
    // total_venda is the stored ven_009 and the two can differ.
    const db::Result cab = conexao.execPrepared(
        kCabecalho.arg(nfce ? QStringLiteral("fn_total_itens_venda(v.ven_001, v.emp_001)") : QStringLiteral("v.ven_009")),
        chave);
    // Checked before row 0 is read below.
    if (cab.rowCount() == 0)
        throw std::runtime_error(QStringLiteral("Venda %1 não encontrada.").arg(id_venda).toStdString());
    dados.cabecalho = lerCabecalho(Linha(cab, 0));

    // For the NFC-e a total of 10.00 for a quantity of 3 gives a unit price of 3.333, and a
    // quantity of 0 gives null, read as 0. For the CF-e Unitario and Preco are the same stored
    // column.
    const db::Result itens = conexao.execPrepared(
        kProdutos.arg(nfce ? QStringLiteral("round(i.ite_005 / nullif(i.ite_002, 0), 3)") : QStringLiteral("i.ite_003")),
        chave);
    // An item with a null sit_001 is left out as well, because "not in" is not true for null. A
    // sale without live items returns an empty list and is not refused here.
    for (int r = 0; r < itens.rowCount(); ++r)
        dados.produtos << lerItem(Linha(itens, r));

    // A copy with the third parameter, since kPagtos also asks for ENC while chave is used again
    // for the receivables. Only the lines of the closing in the header are read, so payments of an
    // earlier closing do not mix in.
    db::Params doFechamento = chave;
    doFechamento.set(QStringLiteral("ENC"), dados.cabecalho.ENC_001);
    const db::Result pagtos = conexao.execPrepared(kPagtos, doFechamento);
    for (int r = 0; r < pagtos.rowCount(); ++r) {
        const Linha l(pagtos, r);
        // The values follow the member order of PagamentoVenda. A line stored as 80.00 with a
        // change of 20.00 becomes troco 20.00 and Valor 100.00.
        dados.pagtos << PagamentoVenda{l.inteiro("formaPagto"), l.valor("troco"), l.valor("Valor"),
                                       l.inteiro("admCartao"), l.inteiro("nPagto"), l.texto("descricao")};
    }

    const db::Result receber = conexao.execPrepared(kCReceber, chave);
    for (int r = 0; r < receber.rowCount(); ++r) {
        const Linha l(receber, r);
        dados.creceber << ReceberVenda{l.texto("documento"), l.data("data_vencimento"), l.valor("valor")};
    }
    return dados;
}

}  // namespace qvx::issuing
