#pragma once
// The customer reports and the curves of the back office, without a window: the sales
// chart's rows, the customer sales history with its items and totals, the customer account
// movements, the birthdays of a month, and the ABC curves of products and of payment forms.
// Every query is the login company's; a period runs from its first day at 00:00 up to, not
// including, the day after its last. Each report's statement (Sql…) is what its screen reads
// beside the window (ConsultaRelatorioAoLado); Consulta… runs it here.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/desenho_lista.h"
#include "shell/db/result.h"

class QWidget;

namespace qvx::backoffice {

// ---- Sales chart -------------------------------------------------------------------------

enum class GraficoVendas { MaisVendidos = 0, MenosVendidos, ClientesFrequentes, Lucro, Taxas };

struct FiltroGraficoVendas {
    QDate inicio;
    QDate fim;
    QString tipoVenda;  // venda.ven_024, empty for every type
    bool porValor = false;  // "Analisar por": "Valor" (true) or "Quantidade"
    int limite = 20;        // "Número de registros"
};

// Rows `descricao` (the slice's label) and `qtdevenda` (its value), at most `limite`.
ConsultaSql SqlGraficoVendas(GraficoVendas grafico, const FiltroGraficoVendas& filtro);
db::Result ConsultaGraficoVendas(GraficoVendas grafico, const FiltroGraficoVendas& filtro);

// ---- Customer sales history --------------------------------------------------------------

enum class SituacaoHistorico { Todas = 0, EmAberto, Encerradas };
enum class TipoHistorico { Resumido = 0, Detalhado, Somatoria };

struct FiltroHistoricoVendas {
    QDate inicio;
    QDate fim;
    QString tipoVenda;  // empty for every type
    SituacaoHistorico situacao = SituacaoHistorico::Todas;
    int cliente = 0;    // 0 for every customer
    TipoHistorico tipo = TipoHistorico::Resumido;
};

// One row per sale (Resumido, Detalhado) or per customer and state (Somatória).
ConsultaSql SqlHistoricoVendas(const FiltroHistoricoVendas& filtro);
db::Result ConsultaHistoricoVendas(const FiltroHistoricoVendas& filtro);
// The live items of the same sales (`ven_001` links them), only with `flag_exibe_itens`;
// of one of them when `venda` is given.
ConsultaSql SqlItensHistorico(const FiltroHistoricoVendas& filtro, bool flag_exibe_itens, int venda = 0);
db::Result ConsultaItensHistorico(const FiltroHistoricoVendas& filtro, bool flag_exibe_itens, int venda = 0);
// total, total_desconto, total_acrescimo of the same rows.
ConsultaSql SqlTotaisHistoricoVendas(const FiltroHistoricoVendas& filtro);
db::Result TotaisHistoricoVendas(const FiltroHistoricoVendas& filtro);

// What the screen's "Filtrar" shows: the sales, their items when "Detalhado", and the totals,
// read together beside the window under the progress dialog with its cancel; nothing when the
// user cancelled.
struct HistoricoVendas {
    db::Result vendas;
    db::Result itens;
    db::Result totais;
};
// Read beside the window (ConsultaRelatorioAoLado): `aoLer` later, on the window's thread, with
// nothing when the user cancelled or the read failed.
void ConsultaHistoricoVendasAoLado(const FiltroHistoricoVendas& filtro, QWidget& owner,
                                   std::function<void(std::optional<HistoricoVendas> lido)> aoLer);

// "Mês anterior" and the other date buttons: the period they set on `hoje`.
struct PeriodoDatas {
    QDate inicio;
    QDate fim;
};
PeriodoDatas PeriodoHoje(const QDate& hoje);
PeriodoDatas PeriodoOntem(const QDate& hoje);
PeriodoDatas PeriodoMesAtual(const QDate& hoje);
PeriodoDatas PeriodoMesAnterior(const QDate& hoje);

report::Document DocumentoHistoricoVendas(const FiltroHistoricoVendas& filtro, const db::Result& vendas,
                                          const db::Result& itens);

// ---- Customer account movements and birthdays --------------------------------------------

// The manual movements of one customer (0: every customer) in the period.
ConsultaSql SqlMovimentoContaCliente(const QDate& inicio, const QDate& fim, int cliente);
db::Result ConsultaMovimentoContaCliente(const QDate& inicio, const QDate& fim, int cliente);
DesenhoLista DesenhoMovimentoContaCliente(const QDate& inicio, const QDate& fim);

// The customers born in `mes` (1 to 12), by day of birth.
ConsultaSql SqlAniversariantes(int mes);
db::Result ConsultaAniversariantes(int mes);
DesenhoLista DesenhoAniversariantes(int mes);
QString NomeMes(int mes);  // "Janeiro" ... "Dezembro"

// ---- ABC curves --------------------------------------------------------------------------

enum class AnaliseABC { Quantidade = 0, Lucro, ValorVenda };
enum class AgrupamentoABC { Produto = 0, Categoria };

// Its statement, with :id_empresa, :data_inicio and :data_fim (the day after the last).
QString SqlABCProdutos(AnaliseABC analise, AgrupamentoABC grupo);
ConsultaSql SqlABCProdutos(const QDate& inicio, const QDate& fim, AnaliseABC analise, AgrupamentoABC grupo);
db::Result ConsultaABCProdutos(const QDate& inicio, const QDate& fim, AnaliseABC analise, AgrupamentoABC grupo);
QString TextoAnaliseABC(AnaliseABC analise);  // "Quantidade", "Lucro", "Valor de venda"
DesenhoLista DesenhoABCProdutos(const QDate& inicio, const QDate& fim, AnaliseABC analise, AgrupamentoABC grupo);

ConsultaSql SqlABCPagamentos(const QDate& inicio, const QDate& fim);
db::Result ConsultaABCPagamentos(const QDate& inicio, const QDate& fim);
DesenhoLista DesenhoABCPagamentos(const QDate& inicio, const QDate& fim);

}  // namespace qvx::backoffice
