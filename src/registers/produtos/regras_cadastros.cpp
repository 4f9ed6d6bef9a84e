/*
 * Small rules used around the registers of sectors, ingredients and categories: a delete check, a
 * stock lookup, a step after saving and the list of category pictures. The functions share no
 * state and can be called in any order, except that AposSalvarComposicao needs the ingredient
 * already stored.
 */
#include "registers/produtos/regras_cadastros.h"

#include <QDir>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/funcao_db.h"
#include "shell/postings/custo_material.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

bool PodeExcluirSetor(int id_setor)
{
    if (id_setor != kSetorReservado)
        return true;
    informar(kMensagemSetorReservado);
    return false;
}

double EstoqueComposicao(int id_composicao, int id_setor)
{
    // The starting 0 is the answer for a sector in which the ingredient has no row.
    double estoque = 0.0;
    BuscaCampo(estoque,
               QStringLiteral("select coalesce(quantidade, 0) from setor_estoque_composicao "
                              " where id_composicao = :id and id_setor = :setor and id_empresa = :emp"),
               {}, false,
               {{QStringLiteral("id"), id_composicao}, {QStringLiteral("setor"), id_setor},
                {QStringLiteral("emp"), RecProj.iEmp}});
    return estoque;
}

bool AposSalvarComposicao(int id_composicao)
{
    // Starts as false, so product costs are recalculated only when the company's setting says so.
    bool atualiza = false;
    BuscaCampo(atualiza,
               QStringLiteral("select b_atualiza_custo_material_composicao from empresas where emp_001 = :emp"), {},
               false, {{QStringLiteral("emp"), RecProj.iEmp}});
    if (atualiza)
        AtualizaPrecoCustoMaterialPelaComposicao(id_composicao);
    return atualiza;
}

QString pastaImagensCategoria() { return environment::pathUnderBase(QStringLiteral("Imagens/categoria/")); }

QStringList imagensCategoria()
{
    return QDir(pastaImagensCategoria())
        .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);  // any case of the extension
}

}  // namespace qvx::cadastros
