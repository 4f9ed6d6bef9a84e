#pragma once
// The incoming invoice's arithmetic and checks without a window or a database: the item's
// taxes by its own codes and rules, the item's, header's, referenced document's and
// instalment's save checks, and the list's texts. The editor and the XML import share them;
// the database side (nota_entrada.h) feeds them the stored rows.

#include <QString>
#include <QVariantMap>

#include "backoffice/notas/imposto_item.h"

namespace qvx::backoffice {

enum SituacaoNotaEntrada { kNotaEntradaEmDigitacao = 0, kNotaEntradaLancada = 1 };
QString TextoSituacaoNotaEntrada(int situacao);  // "EM DIGITAÇÃO", "LANÇADA"

// The ICMS codes an incoming item taxes: CST 00, 20 and 90 and CSOSN 101; the base is reduced
// under 20 and 90.
const issuing::CodigosICMS& CodigosICMSNotaEntrada();

// The item's subtotal, discount percentage, total, ICMS (by the CST under the normal regime,
// else the CSOSN; a missing code reads 0, "00" or "000"), PIS and COFINS (whatever their
// codes, on the total). The bases follow the total (not the reduced base) only while
// `calcula_bases` holds; otherwise they stay as typed. `efetuar_calculos` is not read.
CalculoItemNota CalculaItemNotaEntrada(CalculoItemNota linha, int regime, bool calcula_bases);

// An item before saving: empty, or the first message (weights, discount with expenses, the
// product or raw material the kind names).
struct ItemNotaEntradaChecado {
    QString tipo_item = QStringLiteral("M");
    int id_material = 0, id_composicao = 0;
    double peso_liquido = 0, peso_bruto = 0, valor_desconto = 0, valor_despesas = 0;
};
QString RecusaItemNotaEntrada(const ItemNotaEntradaChecado& item);

// The header's required fields ("O campo obrigatório … não foi preenchido!") and the plate's
// state, on the columns of nota_entrada; empty when it may be saved.
QString RecusaCabecalhoNotaEntrada(const QVariantMap& campos);

inline const QString kMsgNotaEntradaLancada = QStringLiteral("Esta nota já foi lançada!");
inline const QString kNotaEntradaSemItens = QStringLiteral("Esta nota não possui itens!");
inline const QString kNotaEntradaSemContaPadrao = QStringLiteral(
    "Não foi definida nas configurações a conta padrão para lançamento das contas a pagar, as duplicatas "
    "dessa nota não foram lançadas!");
inline const QString kNotaEntradaExclusaoLancada =
    QStringLiteral("Esta nota já foi lançada, não será possível sua exclusão!");
inline const QString kNotaEntradaNumeroRepetido =
    QStringLiteral("Já existe uma nota com esse número para este fornecedor!");

}  // namespace qvx::backoffice
