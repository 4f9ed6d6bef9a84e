/*
 * Writes the rows of a touch counter sale: opens the sale, adds and cancels items, counts the live
 * ones and moves the sale between typing and hold. Item changes run inside GravaComVendaTravada
 * and recompute the sale's total there, after the rows have changed. The state moves instead rely
 * on one conditional update, whose row count tells whether the move took place. Apart from the
 * opening, the key is the sale number together with the current company in RecProj.
 */
#include "restaurant/toque/balcao_touch.h"

#include "platform/prompt.h"
#include "restaurant/mesas/regras_mesa.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

db::Params balcaoTouchChave(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

// The expected state is part of the where clause, so check and change are a single statement. When
// two terminals move the same sale from 0 to 21, the second one matches no row and gets false.
bool balcaoTouchMudaSituacao(int id_venda, int de, int para)
{
    db::Params p = balcaoTouchChave(id_venda);
    p.set(QStringLiteral("de"), de);
    p.set(QStringLiteral("para"), para);
    return db::mainConnection()
               .exec(QStringLiteral("update venda set sit_001 = :para where ven_001 = :venda and emp_001 = :emp "
                                    "and sit_001 = :de"),
                     p)
               .rowsAffected() > 0;
}

}  // namespace

int IniciaVendaBalcaoTouch(int id_vendedor, db::Connection& conexao)
{
    NovaVenda v;
    v.tipo = TipoVenda::Balcao;
    v.situacao = SituacaoVenda::EmDigitacao;
    v.numero_balcao = true;
    v.id_vendedor = id_vendedor;
    return InsereVenda(v, conexao);
}

int GravaItemBalcaoTouch(int id_venda, const ItemBalcaoTouch& item)
{
    const QString erro = ValidaQuantidadePreco(item.quantidade, item.valor_unit);
    if (!erro.isEmpty()) {
        informar(erro);
        return 0;
    }
    // The add-ons are priced per unit: with add-ons of 1.50 and 0.50 and a quantity of 2, soma is
    // 2 and the surcharge passed on is 4.
    double soma = 0;
    for (const OpcionalEscolhidoTouch& o : item.opcionais)
        soma += o.valor;
    // The percentage is handed over only when a promotion was found, so its absence stays distinct
    // from a percentage of zero.
    double percentual = 0;
    const bool promocao = BuscaPromocao(QStringLiteral("B"), item.id_categoria, percentual);
    const ValoresEntradaTouch v =
        CalculaEntradaTouch(item.quantidade, item.valor_unit, item.quantidade * soma,
                            promocao ? std::optional<double>(percentual) : std::nullopt);
    NovoItemVenda novo;
    novo.id_venda = id_venda;
    novo.mat_001 = item.id_material;
    novo.quantidade = item.quantidade;
    novo.valor_unitario = item.valor_unit;
    novo.desconto = v.desconto;
    novo.acrescimo = v.acrescimo;
    novo.valor_total = v.total;
    novo.observacao = item.observacao;
    novo.setor_impressao = item.cod_impressora;
    novo.tamanho = item.tamanho;
    novo.b_venda_tamanho = item.b_venda_tamanho;
    novo.quantidade_impressao = item.quantidade;
    int ite_001 = 0;
    if (!GravaComVendaTravada(id_venda, [&] {
            db::Connection& c = db::mainConnection();
            ite_001 = InsereItemVenda(novo, c);
            for (const OpcionalEscolhidoTouch& o : item.opcionais)
                c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                      "values (:venda, :emp, :item, :opcional)"),
                       {{QStringLiteral("venda"), id_venda},
                        {QStringLiteral("emp"), RecProj.iEmp},
                        {QStringLiteral("item"), ite_001},
                        {QStringLiteral("opcional"), o.id_opcional}});
            AtualizaTotalVenda(id_venda, c);
        }))
        return 0;
    // Comes after the locked write has succeeded, so a refused item never reaches the minimum
    // stock notice.
    AvisaEsoqueMinimo(item.id_material, QStringLiteral("B"), item.quantidade);
    return ite_001;
}

bool RemoveItemBalcaoTouch(int id_venda, int ite_001, int id_usuario)
{
    int n = 0;
    GravaComVendaTravada(id_venda, [&] {
        db::Params p = balcaoTouchChave(id_venda);
        p.set(QStringLiteral("item"), ite_001);
        p.set(QStringLiteral("usuario"), id_usuario);
        p.set(QStringLiteral("obs"), kObservacaoCancelamentoBalcaoTouch);
        // alvo is the row asked for and i the rows to cancel: alvo itself plus those sharing its
        // nonzero item_fracionado. If items 4 and 5 carry group 7, removing 4 cancels both, while
        // an item with group null or 0 goes alone. Only rows in state 4 change, so removing the
        // same item again counts 0.
        n = db::mainConnection()
                .exec(QStringLiteral(
                          "update vendaitem i set sit_001 = 2, id_usuario_cancelamento = :usuario, ite_006 = :obs "
                          "from vendaitem alvo where alvo.ven_001 = :venda and alvo.emp_001 = :emp "
                          "  and alvo.ite_001 = :item and i.ven_001 = alvo.ven_001 and i.emp_001 = alvo.emp_001 "
                          "  and i.sit_001 = 4 and (i.ite_001 = alvo.ite_001 or (coalesce(alvo.item_fracionado, 0) <> 0 "
                          "    and i.item_fracionado = alvo.item_fracionado))"),
                      p)
                .rowsAffected();
        AtualizaTotalVenda(id_venda);
    });
    return n > 0;
}

// A state outside 0 to 3 counts as live. The sale window's item list filters the same way, so the
// two conditions have to change together.
int ItensVivosBalcaoTouch(int id_venda)
{
    return db::mainConnection()
        .exec(QStringLiteral("select count(*) from vendaitem where ven_001 = :venda and emp_001 = :emp "
                             "and sit_001 not in (0, 1, 2, 3)"),
              balcaoTouchChave(id_venda))
        .value(0, 0)
        .toInt();
}

bool PoeEmEsperaBalcaoTouch(int id_venda) { return balcaoTouchMudaSituacao(id_venda, 0, 21); }

bool RetomaEsperaBalcaoTouch(int id_venda) { return balcaoTouchMudaSituacao(id_venda, 21, 0); }

}  // namespace qvx::restaurante
