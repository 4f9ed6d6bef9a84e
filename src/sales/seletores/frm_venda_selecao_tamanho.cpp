/*
 * Lets the cashier pick one of a product's priced sizes and keeps its code in tamanho. A table of
 * sizes drives the query, which yields a row only for a size priced above 0. Create explains an
 * empty result and returns null, or else opens the grid on the default size; Confirma then reads
 * the code from the current row.
 */
#include "sales/seletores/frm_venda_selecao_tamanho.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

// Follows the select list of sqlTamanhos position by position; the trailing ordem column serves
// only the sort and has no entry.
enum Coluna { kDesc, kPadrao, kTamanho, kDescTamanho, kValor };

struct Tamanho {
    const char* codigo;
    const char* legenda;  // desc_tamanho_material
    const char* preco;    // materiais
};
// Each entry ties a size code to its caption and price columns. The order here is the order in the
// grid.
constexpr Tamanho kTamanhos[] = {
    {"P", "tamanho_p", "valor_tam_p"},
    {"M", "tamanho_m", "valor_tam_m"},
    {"G", "tamanho_g", "valor_tam_g"},
    {"GG", "tamanho_gg", "valor_tam_gg"},
    {"E", "tamanho_extra", "valor_tam_extra"},
};

// One select for each size, in the order above; a size without a price is not offered.
QString sqlTamanhos()
{
    QStringList selects;
    int ordem = 0;
    for (const Tamanho& t : kTamanhos) {
        // The first arg call fills %1 to %3 together and the second fills the %4 left over. For
        // the first entry that gives code 'P', caption d.tamanho_p, price m.valor_tam_p and "1 as
        // ordem".
        selects << QStringLiteral(
                       "select m.mat_003 as \"desc\", coalesce(m.tamanho_padrao = '%1', false) as padrao, "
                       "'%1'::varchar(2) as tamanho, d.%2 as desc_tamanho, coalesce(m.%3, 0) as valor, %4 as ordem\n"
                       "  from materiais m join desc_tamanho_material d on d.id_empresa = m.emp_001\n"
                       " where m.mat_001 = :mat and m.emp_001 = :emp and coalesce(m.%3, 0) > 0")
                       .arg(QLatin1String(t.codigo), QLatin1String(t.legenda), QLatin1String(t.preco))
                       .arg(++ordem);
    }
    // A union promises no row order, hence the explicit sort on ordem.
    return selects.join(QStringLiteral("\nunion all\n")) + QStringLiteral("\norder by ordem");
}

}  // namespace

TfrmVendaSelecaoTamanho* TfrmVendaSelecaoTamanho::Create(QWidget* sender, int id_material)
{
    const db::Result tamanhos = db::mainConnection().exec(
        sqlTamanhos(), {{QStringLiteral("mat"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (tamanhos.rowCount() == 0) {
        // An empty result does not tell a missing product from one without priced sizes, so a
        // second query picks the message.
        const bool existe = db::mainConnection()
                                .exec(QStringLiteral("select 1 from materiais where mat_001 = :mat and emp_001 = :emp"),
                                      {{QStringLiteral("mat"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}})
                                .rowCount() > 0;
        informar(existe ? QStringLiteral("Nenhum tamanho deste produto possui preço!")
                        : QStringLiteral("Produto não encontrado!"));
        return nullptr;
    }
    auto* dialogo = new TfrmVendaSelecaoTamanho(sender, tamanhos.text(0, kDesc));
    dialogo->dsGrade->mostra(tamanhos);
    configuraGrade(*dialogo->cxGrid1, *dialogo->dsGrade, {kDescTamanho, kValor},
                   {QStringLiteral("Tamanho"), QStringLiteral("Valor")});
    int padrao = 0;
    // Walking backwards leaves the first flagged row in padrao: with rows 1 and 3 flagged it ends
    // at 1. When the default size has no price, no row is flagged and the grid opens on row 0.
    for (int r = tamanhos.rowCount() - 1; r >= 0; --r)
        if (tamanhos.value(r, kPadrao).toBool())
            padrao = r;
    dialogo->posicionaLinha(padrao);
    return dialogo;
}

TfrmVendaSelecaoTamanho::TfrmVendaSelecaoTamanho(QWidget* sender, const QString& descricao)
    : TfrmSelecaoGrade(sender, QStringLiteral("Confirmar"), QStringLiteral("Cancelar"))
{
    setObjectName(QStringLiteral("frmVendaSelecaoTamanho"));
    setWindowTitle(QStringLiteral("Seleção de tamanho"));
    lbDescricao = new QLabel(descricao, pnPrincipal);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    conteudo()->insertWidget(0, lbDescricao);
    dsGrade->setColunaMoeda(kValor);
    confirmaComEnter();
    resize(380, 280);
}

void TfrmVendaSelecaoTamanho::Confirma()
{
    // No price check is needed, as the query already dropped sizes at 0 or less. The code comes
    // from a column that is not among the two given to configuraGrade.
    const int linha = linhaAtual();
    if (linha >= 0)
        tamanho = dsGrade->valor(linha, kTamanho).toString();
    accept();
}

}  // namespace qvx
