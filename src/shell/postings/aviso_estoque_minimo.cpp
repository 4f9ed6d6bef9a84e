/*
 * Warns about minimum stock in two steps: the sale kind picks a terminal setting, and only when
 * that is on does one query compare the product's balance with its minimum. Nothing is written and
 * the caller gets no result back.
 */
#include "shell/postings/aviso_estoque_minimo.h"

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/tipo_venda.h"

namespace qvx {

QString ChaveAvisoEstoqueMinimo(const QString& tipo_venda)
{
    // Pdv and Outro leave the switch together and share the key returned after it.
    switch (TipoVendaDoCodigo(tipo_venda.toUpper())) {
    case TipoVenda::Mesa: return QStringLiteral("CKAVISAESTOQUEMINIMOMESA");
    case TipoVenda::Delivery: return QStringLiteral("CKAVISAESTOQUEMINIMODELIVERY");
    case TipoVenda::Comanda: return QStringLiteral("CKAVISAESTOQUEMINIMOCOMANDA");
    case TipoVenda::Balcao: return QStringLiteral("CKAVISAESTOQUEMINIMOBALCAO");
    case TipoVenda::Pdv:
    case TipoVenda::Outro: break;
    }
    return QStringLiteral("CKAVISAESTOQUEMINIMOPDV");
}

void AvisaEsoqueMinimo(int id_material, const QString& tipo_venda, double qtd_mov)
{
    // The setting is read first, so a terminal with the warning off runs no query.
    if (!LerBooleanConfig(ChaveAvisoEstoqueMinimo(tipo_venda), settings::caminhoConfiguracaoTerminal(), false))
        return;
    // The quantity enters the comparison with at most three decimals, as typed.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select m.mat_003, coalesce(s.quantidade, 0.0), coalesce(m.mat_014, 0.0), "
            "       coalesce(m.mat_014, 0.0) > 0.0 "
            "         and coalesce(s.quantidade, 0.0) - :quantidade::numeric <= coalesce(m.mat_014, 0.0) "
            "  from materiais m "
            "  left join setor_estoque_material s "
            "    on s.id_material = m.mat_001 and s.id_setor = m.id_setor and s.id_empresa = m.emp_001 "
            " where m.mat_001 = :id and m.emp_001 = :emp"),
        {{QStringLiteral("quantidade"), br::formatFloatDot(QStringLiteral("0.###"), qtd_mov)},
         {QStringLiteral("id"), id_material},
         {QStringLiteral("emp"), RecProj.iEmp}});
    // Column 3 is the verdict computed in SQL. With balance 10 and minimum 8, a quantity of 2
    // warns (8 <= 8), while 1.999 leaves 8.001 and does not. A product with no stock row counts as
    // balance 0.
    if (r.rowCount() == 0 || !r.value(0, 3).toBool())
        return;
    const QString quebra = QStringLiteral("\r\n");
    // The texts go in through one arg call, so a product name containing something like %2 is not
    // itself taken for a placeholder.
    mostrarErro(QStringLiteral("O produto %1 atingiu seu estoque mínimo!%2Estoque atual: %3%2Estoque mínimo: %4")
                    .arg(r.text(0, 0), quebra, br::formatFloat(QStringLiteral("0.000"), r.value(0, 1).toDouble()),
                         br::formatFloat(QStringLiteral("0.000"), r.value(0, 2).toDouble())));
}

}  // namespace qvx
