#pragma once
// The writer's engine, tree, options and CSRT fields as the tax and closing group writers
// take them.

#include "fiscal/nfe/xml/escrita_nfe.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

inline EscritaNFe EscritaDe(TNFeW& w)
{
    const OpcoesGruposNFe opcoes{w.Opcoes.GerarTagIPIparaNaoTributado, w.Opcoes.ValidarInscricoes,
                                 w.Opcoes.ValidarListaServicos, w.Opcoes.CamposFatObrigatorios,
                                 w.Opcoes.ForcarGerarTagRejeicao938};
    return {w.Gerador, w.NFe, opcoes, w.Usar_tcDe4, w.IdCSRT, w.CSRT, w.ChaveNFe};
}

}  // namespace qvx
