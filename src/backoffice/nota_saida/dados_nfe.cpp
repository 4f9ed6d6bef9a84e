/*
 * Reads from the database what an outgoing invoice's document is built from: the header with its
 * customer and carrier, the issuing company, the items, referenced documents and instalments and,
 * where they apply, the interstate rates. Each reader copies columns by name into plain structs,
 * and the last function calls the readers in turn, header and company first because they decide
 * whether the rates are needed. A missing invoice, company or rate stops the reading with a
 * message, while missing items, documents or instalments just give empty lists. Nothing is written
 * to the database.
 */
#include "backoffice/nota_saida/dados_nfe.h"

#include <stdexcept>

#include "backoffice/nota_saida/documento_nfe.h"
#include "shell/db/connection.h"

namespace qvx::backoffice {
namespace {

// The text travels as UTF-8 in a runtime_error, the type GerarNFe promises for its stops. Since it
// never returns, the code after a call may rely on the refused condition being false.
[[noreturn]] void recusaDadosNfe(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

// One row read by column name.
class Linha {
public:
    // Keeps a reference to the result, not a copy, so the result must outlive this object. The
    // readers below build one per row, in the scope that holds the result, and check rowCount()
    // first, as the row number is not checked here.
    Linha(const db::Result& r, int linha) : r_(r), linha_(linha) {}

    QString texto(const char* coluna) const { return r_.text(linha_, indice(coluna)); }
    // Keeps a null apart from a stored blank: null gives no value, a blank gives an empty text.
    std::optional<QString> talvez(const char* coluna) const
    {
        const int i = indice(coluna);
        if (r_.isNull(linha_, i))
            return std::nullopt;
        return r_.text(linha_, i);
    }
    int inteiro(const char* coluna) const { return r_.value(linha_, indice(coluna)).toInt(); }
    // A null stays without a value instead of turning into a 0 that could pass for a real code.
    std::optional<int> inteiroOuNulo(const char* coluna) const
    {
        const int i = indice(coluna);
        if (r_.isNull(linha_, i))
            return std::nullopt;
        return r_.value(linha_, i).toInt();
    }
    double numero(const char* coluna) const { return r_.value(linha_, indice(coluna)).toDouble(); }
    QDate data(const char* coluna) const { return r_.value(linha_, indice(coluna)).toDate(); }

private:
    // A name the query did not return is a mistake in the SQL or in the spelling, not in the data,
    // hence logic_error rather than the runtime_error of the refusals. It shows only when a row is
    // read; a query with no rows hides it.
    int indice(const char* coluna) const
    {
        const int i = r_.columnIndex(QLatin1String(coluna));
        if (i < 0)
            throw std::logic_error(std::string("coluna ausente na consulta: ") + coluna);
        return i;
    }

    const db::Result& r_;
    int linha_;
};

// Binds :nota and :empresa, the names used by the four queries that look up by invoice. The
// company goes along with the key, so an invoice id belonging to another company finds nothing.
db::Params chaveNota(int id_nota_saida, int id_empresa)
{
    return {{QStringLiteral("nota"), id_nota_saida}, {QStringLiteral("empresa"), id_empresa}};
}

}  // namespace

// The customer is an inner join on the invoice's own company, so an invoice whose customer is not
// registered there is not read at all. City, CFOP and carrier are left joins: without them the
// invoice is still read and their columns come back null.
NotaSaidaNFe LerNotaSaidaNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    // Two columns are shaped in the SQL. The dots leave the city's code, so "12.34567" arrives as
    // "1234567". The carrier's street and number are joined with a space after each null becomes
    // blank, because in SQL a null operand would make the whole address null; the trim then drops
    // the space left when one of them is missing.
    const db::Result r = conexao.exec(
        QStringLiteral(
            "select ns.*, c.cli_002 as nome_cliente, c.cli_004 as cpfcnpj_cliente, c.cli_005 as ie,"
            "  c.cep_004 as logradouro_cliente, c.cli_008 as numero_end_cliente, c.cli_009 as complemento_end_cliente,"
            "  c.cep_003 as bairro_cliente, c.cidade_desc as municipio_cliente,"
            "  replace(cid.cid_003, '.', '') as codmunicip_ibge_cliente, c.uf as estado_cliente, c.tipo_pessoa,"
            "  c.situacao_ie, c.cep_002 as cep_cliente, c.email as email_cliente, cf.cfop_descricao,"
            "  coalesce(ns.carta_correcao_sequencial, 0) as carta_sequencial,"
            "  t.nome_fantasia as transp_nome, t.cnpj as transp_cnpj, t.inscricao_estadual as transp_ie,"
            "  trim(coalesce(t.endereco_logradouro, '') || ' ' || coalesce(t.endereco_numero, '')) as transp_endereco,"
            "  t.endereco_uf as transp_uf, t.endereco_cidade as transp_cidade"
            "  from nota_saida ns"
            "  join clientes c on c.cli_001 = ns.id_cliente and c.emp_001 = ns.id_empresa"
            "  left join cidades cid on cid.cid_001 = c.cid_001"
            "  left join cfop cf on cf.cfop_codigo = ns.cfop"
            "  left join fornecedor t on t.id_fornecedor = ns.id_transportador and t.id_empresa = ns.id_empresa"
            " where ns.id_nota_saida = :nota and ns.id_empresa = :empresa"),
        chaveNota(id_nota_saida, id_empresa));
    // No row means an unknown id, an invoice of another company or a customer missing from this
    // one; the message is the same for the three.
    if (r.rowCount() == 0)
        recusaDadosNfe(QStringLiteral("Nota fiscal de saída %1 não encontrada!").arg(id_nota_saida));
    const Linha l(r, 0);
    NotaSaidaNFe n;
    n.id_nota_saida = l.inteiro("id_nota_saida");
    n.id_empresa = l.inteiro("id_empresa");
    n.id_cliente = l.inteiro("id_cliente");
    n.numero = l.inteiro("numero");
    n.serie = l.inteiro("serie");
    n.finalidade = l.inteiro("finalidade");
    n.tipo_pagamento = l.inteiro("tipo_pagamento");
    // Read as nullable, so whoever builds the document can tell a field never filled in from a
    // chosen 0.
    n.ind_pres = l.inteiroOuNulo("ind_pres");
    n.ind_pag = l.inteiroOuNulo("ind_pag");
    n.cfop = l.texto("cfop");
    n.cfop_descricao = l.texto("cfop_descricao");
    n.tipo_consumidor = l.texto("tipo_consumidor");
    n.info_complementar = l.texto("info_complementar");
    n.numero_fatura = l.talvez("numero_fatura");
    // Read through the query's alias, which has nulls turned into 0. The plain column name is also
    // in the result, through ns.*, and would bring the raw value.
    n.carta_correcao_sequencial = l.inteiro("carta_sequencial");
    n.valor_produtos = l.numero("valor_produtos");
    n.valor_desconto = l.numero("valor_desconto");
    n.valor_despesas = l.numero("valor_despesas");
    n.valor_frete = l.numero("valor_frete");
    n.valor_seguro = l.numero("valor_seguro");
    n.valor_base_icms = l.numero("valor_base_icms");
    n.valor_icms = l.numero("valor_icms");
    n.valor_base_icms_sub = l.numero("valor_base_icms_sub");
    n.valor_icms_sub = l.numero("valor_icms_sub");
    n.valor_ipi = l.numero("valor_ipi");
    n.valor_pis = l.numero("valor_pis");
    n.valor_cofins = l.numero("valor_cofins");
    n.valor_total = l.numero("valor_total");
    n.nome_cliente = l.texto("nome_cliente");
    n.cpfcnpj_cliente = l.texto("cpfcnpj_cliente");
    n.ie = l.texto("ie");
    n.tipo_pessoa = l.texto("tipo_pessoa");
    n.situacao_ie = l.texto("situacao_ie");
    n.cep_cliente = l.texto("cep_cliente");
    n.email_cliente = l.texto("email_cliente");
    // Most of the customer's address is read as nullable, so a part never registered can be told
    // from one stored blank when the document is built.
    n.logradouro_cliente = l.talvez("logradouro_cliente");
    n.numero_end_cliente = l.talvez("numero_end_cliente");
    n.complemento_end_cliente = l.texto("complemento_end_cliente");
    n.bairro_cliente = l.talvez("bairro_cliente");
    n.codmunicip_ibge_cliente = l.talvez("codmunicip_ibge_cliente");
    n.municipio_cliente = l.talvez("municipio_cliente");
    n.estado_cliente = l.talvez("estado_cliente");
    n.transp_modalidade = l.inteiro("transp_modalidade");
    n.transp_nome = l.texto("transp_nome");
    n.transp_cnpj = l.texto("transp_cnpj");
    n.transp_ie = l.texto("transp_ie");
    n.transp_endereco = l.texto("transp_endereco");
    n.transp_cidade = l.texto("transp_cidade");
    n.transp_uf = l.texto("transp_uf");
    n.transp_quantidade_volumes = l.inteiro("transp_quantidade_volumes");
    n.transp_especie = l.texto("transp_especie");
    n.transp_marca = l.texto("transp_marca");
    n.transp_numero_volumes = l.texto("transp_numero_volumes");
    n.transp_peso_liquido = l.numero("transp_peso_liquido");
    n.transp_peso_bruto = l.numero("transp_peso_bruto");
    n.transp_placa_numero = l.texto("transp_placa_numero");
    n.transp_placa_uf = l.texto("transp_placa_uf");
    n.transp_rntc = l.texto("transp_rntc");
    return n;
}

// City and state are inner joins, so a company without a registered city gives no row and is
// refused, as the message says. The state and the city's code have no other source here.
EmpresaNFe LerEmpresaNFe(db::Connection& conexao, int id_empresa)
{
    // The translate call has no replacement characters, so it deletes hyphens, dots and spaces:
    // "12.345-678" becomes "12345678". The cast then cuts whatever goes beyond nine characters
    // without an error, and a null code comes out blank.
    const db::Result r = conexao.exec(
        QStringLiteral("select e.emp_004 as cnpj, e.emp_005 as ie, e.emp_002 as razao_social, e.emp_003 as nome_fantasia,"
                       "  e.emp_013 as telefone, e.emp_006 as inscmun, est.est_003 as emit_uf,"
                       "  cast(translate(coalesce(e.cep_002, ''), '-. ', '') as varchar(9)) as emit_cep,"
                       "  e.cep_004 as emit_logradouro, e.emp_007 as emit_end_numero, e.emp_008 as emit_end_complemento,"
                       "  e.cep_003 as emit_bairro, cid.cid_002 as emit_cidade,"
                       "  replace(cid.cid_003, '.', '') as emit_codmunicip_ibge, e.crt_codigo,"
                       "  e.aliquota_credito_sn"
                       "  from empresas e"
                       "  join cidades cid on cid.cid_001 = e.cid_001"
                       "  join estados est on est.est_001 = cid.est_001"
                       " where e.emp_001 = :empresa"),
        {{QStringLiteral("empresa"), id_empresa}});
    if (r.rowCount() == 0)
        recusaDadosNfe(QStringLiteral("Empresa %1 não encontrada ou sem cidade cadastrada!").arg(id_empresa));
    const Linha l(r, 0);
    EmpresaNFe e;
    e.cnpj = l.texto("cnpj");
    e.ie = l.texto("ie");
    e.razao_social = l.texto("razao_social");
    e.nome_fantasia = l.texto("nome_fantasia");
    e.telefone = l.texto("telefone");
    e.inscmun = l.texto("inscmun");
    e.emit_uf = l.texto("emit_uf");
    e.emit_cep = l.texto("emit_cep");
    e.emit_logradouro = l.texto("emit_logradouro");
    e.emit_end_numero = l.texto("emit_end_numero");
    e.emit_end_complemento = l.texto("emit_end_complemento");
    e.emit_bairro = l.texto("emit_bairro");
    e.emit_cidade = l.texto("emit_cidade");
    e.emit_codmunicip_ibge = l.texto("emit_codmunicip_ibge");
    // A company with no regime code stays without one instead of reading as 0.
    e.crt_codigo = l.inteiroOuNulo("crt_codigo");
    e.aliquota_credito_sn = l.numero("aliquota_credito_sn");
    return e;
}

// The query returns i.* beside computed columns, so those that correct an item's own column carry
// another name (ncm_item, unidade_item, cst_pis_texto, cst_cofins_texto). Reading the plain name
// instead would silently bring the uncorrected value.
QVector<ItemNotaSaidaNFe> LerItensNotaSaidaNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    // Left joins throughout: an item whose product lost its unit is still an item of the
    // invoice. The burden rates: the NCM's row of ibpt, else the company's defaults.
    const db::Result r = conexao.exec(
        QStringLiteral(
            "select i.*, coalesce(nullif(trim(i.ncm), ''), m.ncm) as ncm_item, coalesce(u.uni_003, i.unidade) as unidade_item,"
            "  m.mat_003 as descricao_material, m.mat_004 as codigo_material, m.orm_codigo::text as icms_origem,"
            "  lpad(i.cst_pis::text, 2, '0') as cst_pis_texto, lpad(i.cst_cofins::text, 2, '0') as cst_cofins_texto,"
            "  coalesce(ib.aliqmunicipal, e.aliqmunicipalpadrao, 0) * i.valor_total * 0.01 as aliqmunicipal,"
            "  coalesce(ib.aliqestadual, e.aliqestadualpadrao, 0) * i.valor_total * 0.01 as aliqestadual,"
            "  coalesce(ib.aliqfednacional, e.aliqfednacionalpadrao, 0) * i.valor_total * 0.01 as aliqfederal"
            "  from nota_saida_item i"
            "  join empresas e on e.emp_001 = i.id_empresa"
            "  left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa"
            "  left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
            "  left join lateral (select b.aliqmunicipal, b.aliqestadual, b.aliqfednacional from ibpt b"
            "                      where b.ncm = m.ncm limit 1) ib on true"
            " where i.id_nota_saida = :nota and i.id_empresa = :empresa"
            " order by i.item"),
        chaveNota(id_nota_saida, id_empresa));
    QVector<ItemNotaSaidaNFe> itens;
    // One row is one item. The lateral subquery on ibpt stops at one row because an NCM listed
    // several times there would otherwise repeat the item, and its totals, in the document. Its
    // "on true" keeps the items for which ibpt has nothing.
    for (int row = 0; row < r.rowCount(); ++row) {
        const Linha l(r, row);
        ItemNotaSaidaNFe i;
        i.item = l.inteiro("item");
        i.codigo_material = l.texto("codigo_material");
        i.descricao_material = l.texto("descricao_material");
        // The item's own NCM wins, trimmed; only when it is null or blank does the product's take
        // its place.
        i.ncm = l.texto("ncm_item");
        i.cfop = l.texto("cfop");
        // The preference runs the other way here: the unit registered for the product wins, and
        // the item's own text serves when the product or its unit is gone.
        i.unidade = l.texto("unidade_item");
        i.cest = l.texto("cest");
        i.complemento_descricao = l.texto("complemento_descricao");
        i.codigo_anp = l.texto("codigo_anp");
        i.icms_origem = l.texto("icms_origem");
        i.cst = l.inteiro("cst");
        i.csosn = l.inteiro("csosn");
        // Padded to two digits in the query, so a stored 1 arrives as "01".
        i.cst_pis = l.texto("cst_pis_texto");
        i.cst_cofins = l.texto("cst_cofins_texto");
        i.quantidade = l.numero("quantidade");
        i.valor_unitario = l.numero("valor_unitario");
        i.valor_total = l.numero("valor_total");
        i.valor_despesas = l.numero("valor_despesas");
        i.valor_desconto = l.numero("valor_desconto");
        i.valor_frete = l.numero("valor_frete");
        i.valor_seguro = l.numero("valor_seguro");
        i.valor_base_icms = l.numero("valor_base_icms");
        i.icms_aliq_reducao = l.numero("icms_aliq_reducao");
        i.icms_aliq = l.numero("icms_aliq");
        i.valor_icms = l.numero("valor_icms");
        i.mvast = l.numero("mvast");
        i.valor_base_icms_sub = l.numero("valor_base_icms_sub");
        i.icms_aliq_sub = l.numero("icms_aliq_sub");
        i.valor_icms_sub = l.numero("valor_icms_sub");
        i.valor_base_pis_cofins = l.numero("valor_base_pis_cofins");
        i.pis_aliq = l.numero("pis_aliq");
        i.valor_pis = l.numero("valor_pis");
        i.cofins_aliq = l.numero("cofins_aliq");
        i.valor_cofins = l.numero("valor_cofins");
        i.tipo_ipi = l.inteiroOuNulo("tipo_ipi");
        i.valor_base_ipi = l.numero("valor_base_ipi");
        i.ipi_aliq = l.numero("ipi_aliq");
        i.valor_ipi = l.numero("valor_ipi");
        // Despite their names these three hold amounts of money, not rates: the query has already
        // applied the percentage to the item's total, so 4.5 on 200.00 arrives as 9.00. Each falls
        // back separately, from ibpt to the company's default and then to 0; a 0 stored in ibpt is
        // a value and stops the fallback.
        i.aliqmunicipal = l.numero("aliqmunicipal");
        i.aliqestadual = l.numero("aliqestadual");
        i.aliqfederal = l.numero("aliqfederal");
        itens.push_back(i);
    }
    return itens;
}

// An invoice that refers to no other document gives an empty list, not a refusal.
QVector<DocReferenciadoNFe> LerDocsReferenciadosNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    const db::Result r = conexao.exec(
        QStringLiteral("select item, tipo_doc, chave_nfe, numero_ecf, numero_cupom_ecf from nota_saida_doc_referenciado"
                       " where id_nota_saida = :nota and id_empresa = :empresa order by item"),
        chaveNota(id_nota_saida, id_empresa));
    QVector<DocReferenciadoNFe> docs;
    for (int row = 0; row < r.rowCount(); ++row) {
        const Linha l(r, row);
        // Filled by position, so the order here must follow the fields of DocReferenciadoNFe. The
        // last two are both integers, and swapping them would still compile.
        docs.push_back({l.inteiro("item"), l.texto("tipo_doc"), l.texto("chave_nfe"), l.inteiro("numero_ecf"),
                        l.inteiro("numero_cupom_ecf")});
    }
    return docs;
}

QVector<DuplicataNFe> LerDuplicatasNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    const db::Result r = conexao.exec(
        QStringLiteral("select item, numero_duplicata, data_vencimento, valor from nota_saida_duplicata"
                       " where id_nota_saida = :nota and id_empresa = :empresa order by item"),
        chaveNota(id_nota_saida, id_empresa));
    QVector<DuplicataNFe> duplicatas;
    for (int row = 0; row < r.rowCount(); ++row) {
        const Linha l(r, row);
        // Also filled by position, in the field order of DuplicataNFe; a due date that does not
        // convert becomes an invalid QDate.
        duplicatas.push_back({l.inteiro("item"), l.texto("numero_duplicata"), l.data("data_vencimento"), l.numero("valor")});
    }
    return duplicatas;
}

// The table aliquotas has one row per state of origin and one column per state of destination,
// named "c" and the state in lower case. For an issuer in SP and a customer in RJ both rates come
// from the column crj: the interstate one from the row SP, the internal one from the row RJ.
AliquotasDIFAL LerAliquotasDIFAL(db::Connection& conexao, const QString& uf_emitente, const QString& uf_destino)
{
    const QString destino = uf_destino.trimmed().toUpper();
    // The typed state is trimmed and put in upper case, then compared exactly, so est_003 has to
    // be stored in upper case to match.
    const db::Result estado = conexao.exec(QStringLiteral("select est_003 from estados where est_003 = :uf"),
                                           {{QStringLiteral("uf"), destino}});
    if (estado.rowCount() == 0)
        recusaDadosNfe(QStringLiteral("Estado do cliente inválido para o cálculo do DIFAL: \"%1\".").arg(uf_destino));
    const QString coluna = QStringLiteral("c") + destino.toLower();
    // A column name cannot be bound as a parameter, so it goes into the SQL text below. The state
    // must therefore be found in estados, and the column confirmed in the table, before any query
    // is put together with it.
    conexao.requireColumn(QStringLiteral("aliquotas"), coluna);
    // Reads the rate of one origin row in the destination's column. A missing row and a null rate
    // are refused with separate messages naming what to register; taking either as 0 would carry a
    // wrong tax into the document. A stored 0 is accepted.
    const auto aliquota = [&](const QString& linha) {
        const db::Result r =
            conexao.exec(QStringLiteral("select %1 from aliquotas where upper(uf) = :uf").arg(coluna),
                         {{QStringLiteral("uf"), linha.trimmed().toUpper()}});
        if (r.rowCount() == 0)
            recusaDadosNfe(QStringLiteral("O estado %1 não está cadastrado na tabela de alíquotas de ICMS (aliquotas)!")
                       .arg(linha.trimmed().toUpper()));
        if (r.isNull(0, 0))
            recusaDadosNfe(QStringLiteral("A alíquota de ICMS para %1 não está cadastrada na linha do estado %2 da tabela de "
                                  "alíquotas (aliquotas)!")
                       .arg(destino, linha.trimmed().toUpper()));
        return r.value(0, 0).toDouble();
    };
    AliquotasDIFAL a;
    a.interestadual = aliquota(uf_emitente);
    a.interna = aliquota(destino);
    return a;
}

// The order matters for the first two reads: AplicaDIFAL needs both the invoice and the company.
// It also sets which message appears first, since the first refusal ends the reading and no
// partial result is returned.
DadosNFe LerDadosNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    DadosNFe d;
    d.nota = LerNotaSaidaNFe(conexao, id_nota_saida, id_empresa);
    d.empresa = LerEmpresaNFe(conexao, id_empresa);
    d.itens = LerItensNotaSaidaNFe(conexao, id_nota_saida, id_empresa);
    d.documentos = LerDocsReferenciadosNFe(conexao, id_nota_saida, id_empresa);
    d.duplicatas = LerDuplicatasNFe(conexao, id_nota_saida, id_empresa);
    // The rates are read only when the rule applies, so a gap in the rates table does not stop
    // other invoices; for those, aliquotasDIFAL stays as constructed. A customer with a null state
    // is looked up as blank text, so the value is never taken from an empty optional.
    if (AplicaDIFAL(d.nota, d.empresa))
        d.aliquotasDIFAL = LerAliquotasDIFAL(conexao, d.empresa.emit_uf, d.nota.estado_cliente.value_or(QString()));
    return d;
}

}  // namespace qvx::backoffice
