#pragma once
// The content of a non-fiscal receipt or pre-bill: the sale and its totals, the customer,
// the items with their options, the fractional items, the payments and the store-credit
// instalments, with the company's header data. Field names are the columns the receipt
// reads; the loader fills them from the sale's rows.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvx {

struct CupomPOSEmpresa {
    QString emp_003;  // trade name
    QString emp_004;  // CNPJ
    QString cep_004;  // street
    QString emp_007;  // number
    QString cep_003;  // district
    QString emp_013;  // phone
};

struct CupomPOSVenda {
    QString tipo_venda;  // "M" table, "C" tab, "D" delivery, "P" point of sale, "B" counter
    QString descricao_mesa;
    QDateTime data_abertura;
    QDateTime data_atual;
    QString nro_venda;
    QString numero_cupom;
    int id_venda = 0;  // the sale's code ("Cód. Venda" of the reprint screen); names the job only
    QString nome_vendedor;
    bool b_taxa_entrega = false;  // delivery: false for a pick-up at the counter
    QString nome_cliente;
    QString endereco;
    QString observacoes;
    double total_itens = 0;
    double valor_desconto_itens = 0;
    double desconto = 0;
    double valor_tx = 0;
    double total_couvert = 0;
    double nro_pessoas = 0;
    double valor_pessoa = 0;
    double valor_total_venda = 0;
    double nro_itens = 0;
    double valor_troco = 0;
};

struct CupomPOSCliente {
    QString nome;
    QString endereco;
    QString bairro;
    QString cidade_desc;
    QString telefone1;
    QString cpf;
    QString endereco_numero;
    QString endereco_complemento;
    QString endereco_referencia;
    QString telefone2;
    QString celular1;
};

struct CupomPOSItem {
    QString descricao_item;
    double vlrvenda = 0;  // unit price
    double qtdevenda = 0;
    double valor_total = 0;
    QStringList opcionais;  // `descricao` of each option
};

struct CupomPOSItemFracionado {
    int item_fracionado = 0;  // group number
    QString descricao_item;
    double vlrvenda = 0;
    QString qtd_fracao;  // printed as it stands ("1/2")
    double valor_total = 0;
    QStringList opcionais;
};

struct CupomPOSPagamento {
    QString desc_formapag;
    double valor = 0;
};

struct CupomPOSParcela {
    QString documento;
    QDate data_vencimento;
    double valor = 0;
};

struct CupomPOS {
    CupomPOSEmpresa empresa;
    CupomPOSVenda venda;
    std::optional<CupomPOSCliente> cliente;  // absent, or no row
    QList<CupomPOSItem> itens;
    QList<CupomPOSItemFracionado> itensFracionados;
    QList<CupomPOSPagamento> pagamentos;
    QList<CupomPOSParcela> parcelasFiado;
};

// The arguments of the receipt routine besides its content and its printing place.
struct OpcoesCupomPOS {
    int variacao_relatorio = 1;  // 1 description first, otherwise quantity first
    QString mensagem_couvert;    // label of the cover-charge line of tables and tabs
    QString mensagem_final;
    QString mensagem_comanda;    // large message at the end
    bool suprimir_cabecalho_rodape_cupom = false;
    QString entregador_delivery;
    bool Pre_Fechamento = false;
};

// What the receipt takes from the login state and the program.
struct CupomPOSAmbiente {
    QString operador;       // RecProj.sUsuario
    QString bannerSistema;  // RecProj.sInfoDevSistema2
    QString versao;         // file version of the program
};

// A receipt named with what the reprint screen lists its sale by, so the clerk finds it there:
// "Cupom da venda 2 (Cód. Venda 5, Nº Cupom 1)"; `prefixo` names it as the clerk knows it (the
// counter's number the password shows, the table). Without the sale's code, `prefixo` alone.
inline QString NomeDoCupomPOS(const CupomPOSVenda& v, const QString& prefixo)
{
    if (v.id_venda <= 0)
        return prefixo;
    QString nome = prefixo + QStringLiteral(" (Cód. Venda %1").arg(v.id_venda);
    if (!v.numero_cupom.isEmpty())
        nome += QStringLiteral(", Nº Cupom ") + v.numero_cupom;
    return nome + QLatin1Char(')');
}

}  // namespace qvx
