#pragma once
// What the tab joining screen computes without its window: the items of an open tab, the
// state of its actions, its totals and the bill of the joined tabs.

#include <QList>
#include <QString>

#include "shell/printing/cupom_pos.h"

namespace qvx::restaurante {

// One item of a loaded tab, as the screen's buffer holds it (every item state).
struct LinhaComanda {
    int id_venda = 0;
    double valor_venda = 0;  // ven_009
    QString tipo_venda;
    int numero_venda = 0;    // ven_029
    int id_vendaitem = 0;    // ite_001
    int id_material = 0;
    QString descricao_produto;
    double quantidade = 0;
    double valor_unitario = 0;
    double valor_total = 0;
    double desconto = 0;
    double acrescimo = 0;
    int id_garcom = 0;
    int cod_impressora = 0;
    int id_situacao = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    int item_fracionado = 0;
    double quantidade_impressao = 0;
    QString codigo_material;
    int numero_comanda = 0;  // ven_026
    QString observacoes;
    QString nome_garcom;
    bool b_70pc_valor_unit = false;
    QString item_impresso;       // ite_008
    QString pendente_impressao;  // ite_011
    bool b_producao = false;
    bool b_entregue = false;
    int numero_pedido = 0;
    QString justificativa_cancelamento;
};

// qrConsultacomanda: the items of the company's open tab (8 or 21) with that number, by
// sale and item number.
QList<LinhaComanda> qrConsultacomanda(int numero_comanda);

// The rows shown: the live ones (state 4).
QList<LinhaComanda> LinhasVisiveis(const QList<LinhaComanda>& buffer);

// The sales of the buffer in the order first met.
QList<int> VendasDoBuffer(const QList<LinhaComanda>& buffer);

struct EstadoAcoesJuncao {
    bool pesquisaProduto = false;  // F2
    bool excluirItem = false;      // F3
    bool transferencia = false;    // F4
    bool solicitacaoConta = false; // F5
    bool fecharConta = false;      // F6
    bool gravarVenda = false;      // F7
    bool operator==(const EstadoAcoesJuncao&) const = default;
};

// No main sale: all off. Only the main sale's rows: adding, cancelling, transferring and
// closing. Another sale's rows too: the bill and the join only.
EstadoAcoesJuncao EstadoAcoes(int venda_principal, const QList<LinhaComanda>& buffer);

struct TotaisJuncao {
    double produtos = 0;
    double servicos = 0;
    double descontos = 0;
    double total = 0;
};

// Over the live rows; the service fee is 10 % of the products when it is on.
TotaisJuncao TotaisComandas(const QList<LinhaComanda>& buffer, bool taxa_adicional);

// The column count the bill lays out for: a profile without COLUNAS counts as 48 and one
// below 26 as 26, the narrowest layout whose columns all have a width.
int ColunasConta(int colunas_perfil);

// The bill of the joined tabs in the receipt printer's tag language: a block per tab with
// its total, then the totals of all, for `colunas` characters per line.
QString TextoContaComandas(const QList<LinhaComanda>& buffer, const TotaisJuncao& totais,
                           const CupomPOSEmpresa& empresa, int colunas, const QString& mensagem_taxa,
                           const QString& versao);

}  // namespace qvx::restaurante
