#pragma once
// What the item tax groups and the closing groups of the NF-e writer read of the writer:
// the engine they write into, the document tree, the writer's options and its CSRT fields.
// The writer builds one for each document it writes and calls the group writers with it.

#include <string>
#include <string_view>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

struct OpcoesGruposNFe {
    bool GerarTagIPIparaNaoTributado = true;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
};

struct EscritaNFe {
    TGerador& Gerador;
    TNFe& NFe;
    OpcoesGruposNFe Opcoes;
    bool Usar_tcDe4 = false;  // layout 3.10 or later: rates with four decimals
    int IdCSRT = 0;
    std::string CSRT;
    std::string ChaveNFe;

    // The layout version of the document (2.00 when the tree holds none).
    double versao() const { return NFe.infNFe.GetVersao(); }
    bool ehNFe() const { return NFe.Ide.modelo == 55; }

    // A percentage written with the rate type: four decimals from layout 3.10, two before.
    void wTaxa(std::string_view ID, std::string_view TAG, int ocorrencias, Amount valor,
               std::string_view Descricao)
    {
        if (Usar_tcDe4)
            Gerador.wCampo(tcDe4, ID, TAG, 1, 7, ocorrencias, valor, Descricao);
        else
            Gerador.wCampo(tcDe2, ID, TAG, 1, 5, ocorrencias, valor, Descricao);
    }
    // "Número de ocorrências maior que o máximo permitido - Máximo N" when quantidade > maximo.
    void AlertarOcorrencias(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                            int quantidade, int maximo)
    {
        if (quantidade > maximo)
            Gerador.wAlerta(ID, TAG, Descricao,
                            "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
    }
};

}  // namespace qvx
