#pragma once
// A closed sale as the fiscal generators read it: the header (issuer, consumer, closing
// totals), the live items with their tax data, the payments and the store-credit
// receivables. The NFC-e and the CF-e read the same four queries with a few differences,
// chosen by DocumentoVenda.

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

#include "fiscal/core/amount.h"

namespace qvx::db {
class Connection;
}

namespace qvx::issuing {

enum class DocumentoVenda {
    NFCe,  // total of the live items, unit = item total over quantity
    CFe,   // the sale's stored total, the stored unit price
};

struct CabecalhoVenda {
    int NumCaixa = 1;
    int NUMERO_NFCE = 0;  // counter + 1; the issuer takes the number itself under lock
    int SERIE_NFCE = 0;
    QString CpfCnpjCliente;
    QString Cliente;
    QString CpfCnpjLoja;
    QString InscEst;
    QString InscMun;
    QString Razao_social;
    QString nome_fantasia;
    QString telefone;
    QString EMIT_UF;
    QString EMIT_CEP;
    QString EMIT_LOGRADOURO;
    QString EMIT_END_NUMERO;
    QString EMIT_END_COMPLEMENTO;
    QString EMIT_BAIRRO;
    QString EMIT_CIDADE;
    QString EMIT_CODMUNICIP_IBGE;
    int Regime = 0;  // 1 Simples Nacional, 2 Simples over the limit, 3 normal regime
    QString logradouro;
    QString numero;
    QString complemento;
    QString bairro;
    QString municipio;
    QString estado;
    QString CODMUNICIP_IBGE;
    Amount Descto;
    Amount Acresc;
    int ENC_001 = 0;
    Amount total_venda;
    Amount total_itens;  // the live items' stored totals, in cents
};

struct ItemVenda {
    QString codigo;
    int nItem = 0;
    QString EAN;
    QString descricao;
    QString NCM;
    QString CEST;
    QString CFOP;
    QString Unidade;
    Amount Quant;
    Amount Unitario;  // three decimals
    Amount Preco;     // the unit price charged, before the item's own discount
    std::optional<Amount> Total;  // the item's stored total, when the sale has it
    QString ICMS_Origem;
    QString ICMS_CST;    // empty when the product has none
    QString ICMS_CSOSN;
    Amount ICMS_Perc;
    QString PIS_CST;
    Amount PIS_Perc;
    QString COFINS_CST;
    Amount COFINS_Perc;
    Amount RedBc;
    Amount RedBcSt;
    Amount ALIQMUNICIPAL;
    Amount ALIQESTADUAL;
    Amount ALIQFEDERAL;
    QString codigo_anp;
};

struct PagamentoVenda {
    int formaPagto = 0;  // fiscal payment type 1 to 10
    Amount troco;
    Amount Valor;  // handed over: the stored amount plus its change
    int admCartao = 999;
    int nPagto = 0;
    QString descricao{};  // the payment form's name
};

struct ReceberVenda {
    QString documento;
    QDate data_vencimento;
    Amount valor;
};

struct DadosVenda {
    CabecalhoVenda cabecalho;
    QVector<ItemVenda> produtos;   // live items by item number
    QVector<PagamentoVenda> pagtos; // by payment line number
    QVector<ReceberVenda> creceber; // by due date
};

// Reads the sale of the company. Throws std::runtime_error "Venda <n> não encontrada." when
// the sale has no closing row; database errors pass as DbError.
DadosVenda ObterDadosVenda(db::Connection& conexao, int id_venda, int id_empresa,
                           DocumentoVenda documento = DocumentoVenda::NFCe);

}  // namespace qvx::issuing
