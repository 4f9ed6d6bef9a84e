#pragma once
// The supplier NF-e XML import without a window: the file read through a file-only NF-e
// component into four plain datasets (header, items, referenced documents, instalments), the
// matching of supplier, carrier and items against the company's registers, margin and sale
// price, the pending master data and their creation, and the import itself: header, items,
// references, instalments and the launch in one transaction. Every value of the file reaches
// SQL bound, never spliced into the text.

#include <QDate>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "backoffice/nota_entrada/consulta_sefaz_importacao.h"
#include "shell/db/connection.h"

namespace qvx::backoffice {

class ErroImportacaoNFe : public std::runtime_error {
public:
    explicit ErroImportacaoNFe(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

struct CabecalhoImportacao {
    int numero = 0, serie = 0;
    QDateTime data_emissao;
    QString cfop, natureza_operacao, chave_autorizacao;
    double valor_icms = 0, valor_base_icms = 0, valor_icms_sub = 0, valor_base_icms_sub = 0, valor_frete = 0,
           valor_seguro = 0, valor_ipi = 0, valor_despesas = 0, valor_desconto = 0, valor_total = 0,
           valor_produtos = 0, valor_pis = 0, valor_cofins = 0;
    QString info_complementar, numero_fatura;
    int tipo_pagamento = 0;
    QString fornecedor_cnpj, fornecedor_razao, fornecedor_nome_fantasia, fornecedor_ie, fornecedor_telefone,
        fornecedor_cep, fornecedor_logradouro, fornecedor_end_numero, fornecedor_end_complemento, fornecedor_bairro;
    int fornecedor_cod_ibge = 0;
    QString fornecedor_cidade, fornecedor_uf;
    QString cnpj_destinatario;
    QString transportador_cnpj, transportador_razao, transportador_ie, transportador_endereco,
        transportador_cidade, transportador_uf;
    int transp_modalidade = 9, transp_quantidade_volumes = 0;
    QString transp_numero_volumes, transp_especie, transp_marca;
    double transp_peso_liquido = 0, transp_peso_bruto = 0;
    QString transp_placa, transp_placa_uf, transp_rntc;
    QVariant id_fornecedor_interno, id_transportador_interno;  // null when not found
};

struct ItemImportacao {
    int item = 0;
    QString codigo, codigo_ean, descricao, ncm, cfop, unidade;
    double quantidade = 0, valor_unitario = 0, valor_total = 0, valor_despesas = 0, valor_seguro = 0,
           valor_desconto = 0, valor_frete = 0;
    double valor_produto = 0;  // vProd, before discount and other expenses
    QString cest, complemento_descricao;
    int icms_origem = 0;
    QVariant cst_icms, csosn;  // one of them, by the supplier's regime; the other null
    double icms_aliq = 0, icms_aliq_reducao = 0, valor_base_icms = 0, valor_icms = 0, mvast = 0, icms_aliq_sub = 0,
           valor_base_icms_sub = 0, valor_icms_sub = 0, ipi_aliq = 0, valor_base_ipi = 0, valor_ipi = 0;
    int cst_pis = 0, cst_cofins = 0;
    double pis_aliq = 0, cofins_aliq = 0, valor_base_pis_cofins = 0, valor_pis = 0, valor_cofins = 0;
    // the user's choices
    QString tipo_item = QStringLiteral("M");
    QVariant id_categoria;
    double margem = 0, valor_venda = 0;
    // the matching
    QVariant cod_ref_interno, id_produto_interno;
    QString descricao_interna;
    bool flag_encontrado = false;
};

struct DocRefImportacao {
    QString tipo_doc, chave_nfe;
    QVariant numero_ecf, numero_cupom_ecf;
};
struct DuplicataImportacao {
    QString numero_duplicata;
    QDate data_vencimento;
    double valor = 0;
};

// The authority's protocol a processed document carries (protNFe).
struct ProtocoloImportacao {
    bool presente = false;
    int cstat = 0;
    QString motivo, chave;
    QString digest;            // digVal: the DigestValue of the document the authority authorised
    bool homologacao = false;  // tpAmb 2: issued in the authority's test environment
};

struct NotaImportacao {
    bool carregada = false;
    // why the supplier's signature does not count (it does not verify, or its certificate is
    // not the emitter's or was not valid at the emission); empty when it does
    QString falha_assinatura;
    // The digests of the infNFe as the file holds it (the canonical bytes a signature's
    // reference to it digests), by both digests an authorisation's digVal may be in: what the
    // authority authorised is compared with these, never with the DigestValue the file claims,
    // which a file changed after signing keeps as it was.
    QByteArray resumo_sha1, resumo_sha256;
    bool homologacao = false;  // the document's tpAmb is 2: it has no fiscal value
    // Why the access key (the infNFe's Id) does not match the document's own fields, naming
    // the field; empty when it matches.
    QString recusa_chave;
    // Whether the signer's certificate descends from a root the shop trusts (none installed:
    // `sem_raizes`), why not (`falha_cadeia`, one text per kind of failure), and who issued
    // it; and what the authority said of the key.
    bool cadeia_confirmada = false;
    bool sem_raizes = false;
    QString falha_cadeia;
    QString emissor_certificado;
    ConsultaSefazImportacao sefaz;
    ProtocoloImportacao protocolo;
    CabecalhoImportacao cabecalho;
    std::vector<ItemImportacao> itens;
    std::vector<DocRefImportacao> documentos;
    std::vector<DuplicataImportacao> duplicatas;
};

// Reads the file's NF-e through a component that only reads files (no certificate, no
// network, no entities) and copies it into the datasets: the file is parsed once, and its
// figures, its signature and its certificate are those of the one infNFe it may hold
// (partes_nfe.h). Any failure throws ErroImportacaoNFe with "Não foi possível carregar este
// arquivo, …" and the reason (a second NF-e or infNFe in the file among them); nothing is
// half filled, since the result is only returned whole. The file is held to what a genuine
// document from outside is (TOrigemNFe::DeFora) and its signature verified in the fiscal
// profile only. Runs beside the window: `interrompido`, asked between its steps, stops it with
// report::ReportCancelled.
NotaImportacao CarregaNotaXML(const QString& caminho, const std::function<bool()>& interrompido = {});
inline const QString kFalhaCarregarXML =
    QStringLiteral("Não foi possível carregar este arquivo, certifique-se de que o XML é de uma nota válida!\r\n"
                   "Detalhes do erro: \r\n");

// The published ICMS codes: the CST under the normal regime (any other value 0), the CSOSN
// under the Simples (101 for 101 and for none).
int CstImportacao(int tpcn_cst);
int CsosnImportacao(int tpcn_csosn);

// Supplier and carrier by CNPJ in the company (an empty CNPJ never matches).
void VerificaFornecedores(db::Connection& conexao, int id_empresa, NotaImportacao& nota);
// Every item by a barcode of 8 to 13 characters, else (a product of a known supplier) by the
// supplier's code link; found rows already matched are left when `ignora_preenchido`.
void VerificaProdutos(db::Connection& conexao, int id_empresa, NotaImportacao& nota, bool ignora_preenchido);
// The internal code set on an item (typed, chosen or matched): found, the product or raw
// material's description, key and margin; null or not found, the item is cleared.
void DefineCodigoInterno(db::Connection& conexao, int id_empresa, ItemImportacao& item, const QVariant& codigo);

// Margin and sale price follow each other: empty when applied, else the message (the typed
// value stays, the other is not recomputed). A unit value of 0 leaves the margin as it is.
QString MudaMargem(ItemImportacao& item, double margem);
QString MudaValorVenda(ItemImportacao& item, double valor_venda);
// The current row's margin on every row; 0 applies nothing.
void AplicaMargemTodos(NotaImportacao& nota, double margem);

struct PendenciasImportacao {
    bool fornecedor = false, transportador = false, produtos = false;
    bool algum() const { return fornecedor || transportador || produtos; }
};
PendenciasImportacao CadastrosPendentes(db::Connection& conexao, int id_empresa, NotaImportacao& nota);

// A product the import of the registers will create, as it will be created: the category
// and margin its row of the import holds, and the sale price that margin gives.
struct ProdutoACadastrar {
    int item = 0;
    QString descricao;
    QVariant id_categoria;  // null: the row names none
    QString categoria;      // its description
    double margem = 0, valor_venda = 0;
};
// The products (not the raw materials) still missing, in the invoice's order, each once.
QList<ProdutoACadastrar> ProdutosACadastrar(db::Connection& conexao, int id_empresa, const NotaImportacao& nota);
// Why the products to create cannot be created as they stand: some name no category (the
// import guesses none); empty when every one names its own.
std::optional<QString> RecusaProdutosSemCategoria(const QList<ProdutoACadastrar>& produtos);
// The products to create, one line each with the category, the margin and the sale price
// they will get: shown with the question, before "Sim".
QString DescreveProdutosACadastrar(const QList<ProdutoACadastrar>& produtos);

// The unit cost stored: with the company setting, IPI and ST per unit added and rounded to
// cents; without, the unit value as it is.
double CustoUnitarioImportacao(const ItemImportacao& item, bool custos_impostos);

// "Importar cadastros" cancelled (or its window closed) before its end: nothing was written.
class ImportacaoCadastrosCancelada : public std::runtime_error {
public:
    ImportacaoCadastrosCancelada()
        : std::runtime_error("A importação dos cadastros foi cancelada; nenhum cadastro foi gravado.") {}
};

// Creates the pending supplier, carrier and products (units, raw materials, products with
// their supplier link), then matches everything again: all of it in one transaction, after
// the company's lock of master-data imports, so two terminals importing one file create each
// record once. `cancelado` is asked between statements; true (or any failure): nothing
// written, `nota` as it was, ImportacaoCadastrosCancelada (or the failure) raised.
void ImportaCadastros(db::Connection& conexao, int id_empresa, int id_usuario, NotaImportacao& nota,
                      bool custos_impostos, const std::function<bool()>& cancelado = {});

// Why the loaded document itself cannot be imported, whatever the registers hold, in the
// order the user is told: none loaded, addressed to another company (the recipient's CNPJ or
// CPF is not the company's), issued in the authority's test environment while the company
// issues in production, the authority's answer to the query of the key (denied, cancelled,
// unknown, or authorised for another content), an access key that does not match the
// document's fields, a protocol for another access key, for another content (its digVal is
// not the digest of the infNFe the file holds) or that does not authorise the use,
// an impossible figure,
// already stored (same supplier, number and series in the year, or the same access key). Told
// before any question and before any register is created.
std::optional<QString> RecusaDocumentoNFe(db::Connection& conexao, int id_empresa, const NotaImportacao& nota);
// RecusaDocumentoNFe, then pending master data. Told before anything else.
std::optional<QString> RecusaImportacaoNFe(db::Connection& conexao, int id_empresa, NotaImportacao& nota);
// The question to ask before importing a document whose signature does not count; empty
// when it does.
QString PerguntaAssinaturaNFe(const NotaImportacao& nota);
// The question to ask before importing a document whose authenticity nothing confirmed: its
// signer's chain reaches no root the shop trusts (saying why), the terminal cannot ask the
// authority (it has no NF-e certificate), or, set up to ask, got no answer about the key. It
// names the certificate's issuer; empty only when the authority vouched for the document.
QString PerguntaAutenticidadeNFe(const NotaImportacao& nota);
// The questions, in order, to ask about a document that is not refused before importing it or
// creating its registers: no authorisation protocol, a signature that does not count, an
// authenticity nothing confirmed.
QStringList PerguntasDocumentoNFe(const NotaImportacao& nota);
// The terminal setting naming the folder of the roots the shop trusts (the ICP-Brasil
// certificates), absolute or under the base folder; empty: none installed.
inline const QString kChavePastaRaizesNFe = QStringLiteral("NFE_PASTA_AC_CONFIAVEIS");
QString PastaRaizesConfiaveis();
inline const QString kSefazOutroConteudo =
    QStringLiteral("A SEFAZ autorizou esta chave de acesso para outro conteúdo: o conteúdo deste arquivo não é o que "
                   "ela autorizou (o arquivo foi alterado ou é de outra nota)");
inline const QString kNotaSemProtocolo =
    QStringLiteral("Esta nota não traz o protocolo de autorização; deseja importá-la assim mesmo?");
inline const QString kProtocoloOutraChave = QStringLiteral("O protocolo desta nota é de outra chave de acesso");
inline const QString kProtocoloOutroConteudo =
    QStringLiteral("O protocolo desta nota autoriza outro conteúdo: o conteúdo deste arquivo não é o que o protocolo "
                   "autorizou (o arquivo foi alterado ou o protocolo é de outra nota)");
inline const QString kSemConsultaSefaz =
    QStringLiteral("este terminal não consulta a SEFAZ (não há certificado da NF-e configurado nele), então a situação "
                   "da chave de acesso não foi confirmada");
inline const QString kNotaDeHomologacao =
    QStringLiteral("Esta nota foi emitida no ambiente de homologação (teste) da SEFAZ e não tem valor fiscal: "
                   "ela não pode ser importada por uma empresa que emite em produção");

// Stores the invoice and launches it, all or nothing; answers its key. Refusals (no invoice,
// pending master data, already stored) are ErroImportacaoNFe with the text to show; the
// duplicate check runs again inside the transaction under a lock on company and supplier.
struct ImportacaoConcluida {
    int id_nota_entrada = 0;
    bool sem_conta_padrao = false;
};
ImportacaoConcluida ImportaNFe(db::Connection& conexao, int id_empresa, int id_usuario, NotaImportacao& nota,
                               bool custos_impostos);
inline const QString kNotaJaCadastrada = QStringLiteral("Esta nota já foi cadastrada!");

}  // namespace qvx::backoffice
