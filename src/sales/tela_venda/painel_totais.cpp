/*
 * Builds the labels for a sale's customer, CPF, seller and total in a column the screen supplies,
 * then sets the total and empties them all. The labels are children of the screen, so the panel
 * holds only pointers and can be copied freely.
 */
#include "sales/tela_venda/painel_totais.h"

#include <QFont>
#include <QLabel>

#include "platform/brformat.h"
#include "sales/tela_venda/entrada_item.h"

namespace qvx::tela_venda {

QFont FonteDestaque(const QWidget* tela, int pontos)
{
    // A copy of the window's font: the window's own type stays as it is.
    QFont f = tela->font();
    f.setPointSize(pontos);
    f.setBold(true);
    return f;
}

PainelTotais PainelTotais::Monta(QWidget* tela, ColunaCampos& coluna, const FormatoTotais& formato)
{
    auto rotulo = [&](const char* nome) {
        auto* l = new QLabel(tela);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    PainelTotais p;
    p.lbCliente = rotulo("lbCliente");
    coluna.campo(QStringLiteral("Cliente"), p.lbCliente);
    if (formato.comCpf) {
        p.lbCpf = rotulo("lbCpf");
        coluna.campo(QStringLiteral("CPF"), p.lbCpf);
    }
    p.lbVendedor = rotulo("lbVendedor");
    coluna.campo(QStringLiteral("Vendedor"), p.lbVendedor);
    p.lbTotal = rotulo(formato.nomeTotal);
    p.lbTotal->setFont(FonteDestaque(tela, formato.pontosTotal));
    coluna.campo(QStringLiteral("Total da venda"), p.lbTotal);
    return p;
}

void PainelTotais::mostraTotal(double total) const { lbTotal->setText(br::money(total)); }

void PainelTotais::limpa() const
{
    // A panel built without `comCpf` has a null `lbCpf`, which is skipped here.
    for (QLabel* l : {lbCliente, lbCpf, lbVendedor, lbTotal})
        if (l)
            l->clear();
}

}  // namespace qvx::tela_venda
