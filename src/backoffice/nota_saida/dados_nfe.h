#pragma once
// What an outgoing NF-e is built from, read from the database: the invoice header with its
// client, CFOP and carrier, the issuing company, the items with their product data and
// approximate tax burden, the referenced documents, the instalments and, for an interstate
// sale to a final consumer, the two ICMS rates of the difference between the states.
// Every query is bound and scoped by the company; the structs are plain values the builder
// (documento_nfe.h) turns into the document, so it can be exercised without a database.

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

// The invoice row (nota_saida) as the invoice list shows it, with the client's, the CFOP's
// and the carrier's columns under the names the builder reads.
struct NotaSaidaNFe {
    int id_nota_saida = 0;
    int id_empresa = 0;
    int id_cliente = 0;
    int numero = 0;
    int serie = 0;
    int finalidade = 0;      // 0, 3, 7, 8, 9
    int tipo_pagamento = 0;  // 0 cash, 1 term
    std::optional<int> ind_pres;
    std::optional<int> ind_pag;
    QString cfop;
    QString cfop_descricao;
    QString tipo_consumidor;  // "SIM" final consumer
    QString info_complementar;
    std::optional<QString> numero_fatura;
    int carta_correcao_sequencial = 0;

    double valor_produtos = 0, valor_desconto = 0, valor_despesas = 0, valor_frete = 0, valor_seguro = 0;
    double valor_base_icms = 0, valor_icms = 0, valor_base_icms_sub = 0, valor_icms_sub = 0;
    double valor_ipi = 0, valor_pis = 0, valor_cofins = 0, valor_total = 0;

    // the client; an address part that is null (or blank) stops the build
    QString nome_cliente, cpfcnpj_cliente, ie, tipo_pessoa, situacao_ie, cep_cliente, email_cliente;
    std::optional<QString> logradouro_cliente, numero_end_cliente, bairro_cliente;
    std::optional<QString> codmunicip_ibge_cliente;  // the city's IBGE code without dots
    std::optional<QString> municipio_cliente, estado_cliente;
    QString complemento_end_cliente;

    // transport and volumes
    int transp_modalidade = 9;
    QString transp_nome, transp_cnpj, transp_ie, transp_endereco, transp_cidade, transp_uf;
    int transp_quantidade_volumes = 0;
    QString transp_especie, transp_marca, transp_numero_volumes;
    double transp_peso_liquido = 0, transp_peso_bruto = 0;
    QString transp_placa_numero, transp_placa_uf, transp_rntc;
};

// The issuing company (empresas with its city and state).
struct EmpresaNFe {
    QString cnpj, ie, razao_social, nome_fantasia, telefone, inscmun;
    QString emit_uf;
    QString emit_cep;  // without "-", "." and blanks
    QString emit_logradouro, emit_end_numero, emit_end_complemento, emit_bairro, emit_cidade;
    QString emit_codmunicip_ibge;  // without dots
    std::optional<int> crt_codigo;  // 1 Simples Nacional, 2 over the limit, 3 normal regime
    double aliquota_credito_sn = 0;  // percent of ICMS credit a Simples Nacional sale gives (CSOSN 101, 201)
    int regime() const { return crt_codigo.value_or(0); }
};

// One item (nota_saida_item) with its product's code, description, unit, origin and NCM.
struct ItemNotaSaidaNFe {
    int item = 0;
    QString codigo_material, descricao_material;
    QString ncm;  // the item's, or the product's when the item has none
    QString cfop, unidade, cest, complemento_descricao, codigo_anp;
    QString icms_origem;  // the product's origin code as text; empty when unset
    int cst = 0, csosn = 0;
    QString cst_pis, cst_cofins;  // two digits
    double quantidade = 0, valor_unitario = 0, valor_total = 0;
    double valor_despesas = 0, valor_desconto = 0, valor_frete = 0, valor_seguro = 0;
    double valor_base_icms = 0, icms_aliq_reducao = 0, icms_aliq = 0, valor_icms = 0;
    double mvast = 0, valor_base_icms_sub = 0, icms_aliq_sub = 0, valor_icms_sub = 0;
    double valor_base_pis_cofins = 0, pis_aliq = 0, valor_pis = 0, cofins_aliq = 0, valor_cofins = 0;
    std::optional<int> tipo_ipi;  // the IPI CST; none: the item has no IPI group
    double valor_base_ipi = 0, ipi_aliq = 0, valor_ipi = 0;
    // approximate tax burden as amounts: the NCM's rates in ibpt, else the company's default
    // rates, else 0, of the item's net total
    double aliqmunicipal = 0, aliqestadual = 0, aliqfederal = 0;
};

struct DocReferenciadoNFe {
    int item = 0;
    QString tipo_doc;  // "NFE" a key, anything else a fiscal coupon
    QString chave_nfe;
    int numero_ecf = 0;
    int numero_cupom_ecf = 0;
};

struct DuplicataNFe {
    int item = 0;
    QString numero_duplicata;
    QDate data_vencimento;
    double valor = 0;
};

// The rates (percent) of the difference owed to the destination state: the interstate one
// from the issuer's row of aliquotas, the destination's internal one from its own row, both
// in the destination's column.
struct AliquotasDIFAL {
    double interestadual = 0;
    double interna = 0;
};

struct DadosNFe {
    NotaSaidaNFe nota;
    EmpresaNFe empresa;
    QVector<ItemNotaSaidaNFe> itens;
    QVector<DocReferenciadoNFe> documentos;
    QVector<DuplicataNFe> duplicatas;
    std::optional<AliquotasDIFAL> aliquotasDIFAL;  // read only when the difference applies
};

// Each reader throws std::runtime_error with a Portuguese message when its row is missing.
NotaSaidaNFe LerNotaSaidaNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);
EmpresaNFe LerEmpresaNFe(db::Connection& conexao, int id_empresa);
QVector<ItemNotaSaidaNFe> LerItensNotaSaidaNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);
QVector<DocReferenciadoNFe> LerDocsReferenciadosNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);
QVector<DuplicataNFe> LerDuplicatasNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);
// The destination state must be one of the 27 of `estados` (its column name reaches the
// SQL text); an unknown state, a missing row or an empty rate stops with a message naming it.
AliquotasDIFAL LerAliquotasDIFAL(db::Connection& conexao, const QString& uf_emitente, const QString& uf_destino);

// Everything above for one invoice of the company.
DadosNFe LerDadosNFe(db::Connection& conexao, int id_nota_saida, int id_empresa);

}  // namespace qvx::backoffice
