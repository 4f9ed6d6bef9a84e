#pragma once
// The row a closing works on (cdsVenda): the sale with its items' totals, its table, its
// customer and seller, and the cash session open on this terminal.

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvx::fechamento {

struct VendaFechamento {
    int id_venda = 0;
    int nro_venda = 0;
    QString tipo_venda;
    int cli_001 = 0;
    QString cpf_cliente;
    int numero_cupom = 0;
    int id_orcamento = 0;
    int id_mesa = 0;
    QString descricao_mesa;
    QString obs_mesa;
    QDateTime data_abertura;
    double valor_venda = 0;
    double desconto = 0;
    double acrescimo = 0;
    double total_itens = 0;
    double valor_desconto_itens = 0;
    int nro_itens = 0;
    int id_caixa = 0;
    QString nome_cliente;
    QString nome_vendedor;
    int id_formapgto_orcamento = 0;
    // the company's closing flags, read with the sale (empresa_lida) so the screen need not
    // ask for them again
    bool empresa_lida = false;
    bool utiliza_controle_cliente = false;
    bool permite_troco_todas_formas = false;
    double valor_total_venda = 0;
    double total_pago = 0;
    double valor_restante = 0;
    double valor_troco = 0;
};

// The sale with at least one live item, for the cash session `id_caixa` of the company (any
// session, or none, when `id_caixa` is 0 and `exigeCaixa` is off). Nothing when the sale has
// no live item or the session is not the company's.
std::optional<VendaFechamento> CarregaVendaFechamento(int id_venda, int id_caixa, bool exigeCaixa);

// cli_002 of the customer, empty when there is none.
QString NomeCliente(int id_cliente);

}  // namespace qvx::fechamento
