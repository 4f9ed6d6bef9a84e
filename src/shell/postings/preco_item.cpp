#include "shell/postings/preco_item.h"

#include <cmath>

#include "platform/rounding.h"
#include "platform/valor_produto.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/tipo_venda.h"

namespace qvx {
namespace {

// Products of prices and quantities carry a few decimals; the binary noise of the double
// (2.675 arriving as 2.67499999...) is dropped before rounding to cents.
double semRuido(double valor) { return roundDecimal(valor, 10); }

QString colunaTipoVenda(const QString& tipoVenda)
{
    switch (TipoVendaDoCodigo(tipoVenda.toUpper())) {
    case TipoVenda::Mesa: return QStringLiteral("tipo_mesa");
    case TipoVenda::Comanda: return QStringLiteral("tipo_comanda");
    case TipoVenda::Delivery: return QStringLiteral("tipo_delivery");
    case TipoVenda::Balcao: return QStringLiteral("tipo_balcao");
    case TipoVenda::Pdv:
    case TipoVenda::Outro: break;
    }
    return QStringLiteral("tipo_pdv");
}

}  // namespace

void CalculaDescontoItem(double desconto_percent, double quantidade, double valor_unitario, double acrescimo,
                         double& desconto_valor, double& valor_total)
{
    // the line's value as its document states it (vProd): the discount is taken on that
    const double bruto = ValorProduto(quantidade, valor_unitario);
    const double desconto = roundCents(semRuido((bruto + acrescimo) * desconto_percent * 0.01));
    const double total = roundCents(semRuido(acrescimo + (bruto - desconto)));
    const double diferenca = semRuido(roundCents(total / quantidade) * quantidade - total);
    // the difference moves into the discount only in whole cents: a fractional quantity would
    // leave a discount of a fraction of a cent, which no document states
    const bool emCentavos = std::abs(roundCents(diferenca) - diferenca) < 1e-9;
    if ((diferenca >= 0.005 || diferenca <= -0.005) && emCentavos) {
        desconto_valor = semRuido(desconto - diferenca);
        valor_total = semRuido(total + diferenca);
    } else {
        desconto_valor = desconto;
        valor_total = total;
    }
}

QString SqlDescontoPromocao(const QString& tipo_venda, const QString& categoria)
{
    // The weekday is the server's (isodow: Monday 1 ... Sunday 7), in the same statement.
    return QStringLiteral(
               "select desconto from promocao "
               " where id_empresa = :emp and id_categoria = %1 and id_situacao = :ativa "
               "   and %2 "
               "   and case extract(isodow from now()) "
               "         when 1 then dia_seg when 2 then dia_ter when 3 then dia_qua when 4 then dia_qui "
               "         when 5 then dia_sex when 6 then dia_sab else dia_dom end "
               " order by id_promocao limit 1")
        .arg(categoria, colunaTipoVenda(tipo_venda));
}

bool BuscaPromocao(const QString& tipo_venda, int id_categoria, double& desconto_percent)
{
    const db::Result r = db::mainConnection().exec(SqlDescontoPromocao(tipo_venda, QStringLiteral(":categoria")),
                                                   {{QStringLiteral("emp"), RecProj.iEmp},
                                                    {QStringLiteral("categoria"), id_categoria},
                                                    {QStringLiteral("ativa"), situacao::kAtivo}});
    if (r.rowCount() == 0)
        return false;
    desconto_percent = r.value(0, 0).toDouble();
    return true;
}

}  // namespace qvx
