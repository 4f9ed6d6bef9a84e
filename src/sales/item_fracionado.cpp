/*
 * Turns the parts of a fractional item into rows of the sale that share one group number. All
 * parts are validated before the sale is locked; numbering and inserts then run together inside
 * GravaComVendaTravadaOuRecusa. A refusal at either stage is shown to the user and returns 0.
 */
#include "sales/item_fracionado.h"

#include "platform/prompt.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

constexpr int kTamanhoObservacao = 200;  // vendaitem.ite_006

// The caller's check goes first, so its message wins when both rules fail. An observation of
// exactly 200 characters passes and 201 is refused.
QString verificaParte(const ParteItemFracionado& parte,
                      const std::function<QString(const ParteItemFracionado&)>& verifica)
{
    const QString erro = verifica(parte);
    if (!erro.isEmpty())
        return erro;
    return parte.observacao.size() > kTamanhoObservacao ? kObservacaoItemLonga : QString();
}

}  // namespace

int InsereItemFracionado(int id_venda, const QList<ParteItemFracionado>& partes,
                         const std::function<QString(const ParteItemFracionado&)>& verifica,
                         const std::function<void(const ParteItemFracionado&, NovoItemVenda&)>& ajusta,
                         const QString& textoNaoAberta)
{
    for (const ParteItemFracionado& parte : partes) {
        const QString erro = verificaParte(parte, verifica);
        if (!erro.isEmpty()) {
            avisar(erro);
            return 0;
        }
    }
    int grupo = 0;
    // The highest item number and the group are read inside the locked write, so another terminal
    // can't take the same numbers between the read and the inserts.
    const std::optional<QString> recusa = GravaComVendaTravadaOuRecusa(id_venda, [&] {
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001 = :venda and emp_001 = :emp"),
            {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
        const int base = r.value(0, 0).toInt();
        grupo = NumeracaoLoteVenda::daVenda(id_venda).grupo(1);
        for (const ParteItemFracionado& parte : partes) {
            NovoItemVenda item;
            item.id_venda = id_venda;
            // base is read once, before the first insert, so the parts need distinct nro_item
            // values. With a highest number of 7, parts 1 and 2 become items 8 and 9.
            item.ite_001 = base + parte.nro_item;
            item.mat_001 = parte.id_material;
            item.quantidade = parte.quantidade;
            item.valor_unitario = parte.valor_unit;
            item.valor_total = parte.valor_linha();
            item.observacao = parte.observacao;
            item.setor_impressao = parte.cod_impressora;
            item.tamanho = parte.tamanho;
            item.item_fracionado = grupo;
            item.quantidade_impressao = parte.quantidade;
            // Runs after every field is filled, so the caller's changes are the ones inserted. The
            // test is needed because calling an empty std::function throws.
            if (ajusta)
                ajusta(parte, item);
            InsereItemVenda(item);
        }
    });
    if (recusa) {
        // Only the not-open refusal is reworded for the screen; other refusals keep their own
        // text.
        avisar(*recusa == kVendaNaoAberta ? textoNaoAberta : *recusa);
        return 0;
    }
    return grupo;
}

}  // namespace qvx
