#pragma once
// A document tree with its writer, for tests of single group writers.

#include <string>

#include <gtest/gtest.h>

#include "fiscal/nfe/xml/nfe_w.h"
#include "support/contem.h"

namespace qvx::teste {

struct DocumentoEmEscrita {
    TNFe NFe;
    TNFeW Escrita{NFe};
    TGerador& Gerador = Escrita.Gerador;

    // Layout version and model; the rate type follows the version as the writer sets it.
    explicit DocumentoEmEscrita(double versao = 4.00, int modelo = 55)
    {
        NFe.infNFe.SetVersao(versao);
        NFe.Ide.modelo = modelo;
        Escrita.Usar_tcDe4 = versao >= 3.10;
        Gerador.FIgnorarTagNivel = "|obsCont|obsFisco|";  // as the writer sets it
    }
    TDetCollectionItem& item() { return NFe.Det.Count() == 0 ? NFe.Det.New() : NFe.Det[0]; }
    const std::string& xml() const { return Gerador.ArquivoFormatoXML; }
    std::string alertas() const
    {
        std::string todos;
        for (const auto& a : Gerador.ListaDeAlertas)
            todos += a + "\n";
        return todos;
    }
};

using test::contem;

// No alert when `alerta` is empty; otherwise an alert that holds it.
inline void esperarAlerta(const DocumentoEmEscrita& doc, const std::string& alerta)
{
    if (alerta.empty()) {
        EXPECT_EQ(doc.alertas(), "");
    } else {
        EXPECT_TRUE(contem(doc.alertas(), alerta)) << doc.alertas();
    }
}

}  // namespace qvx::teste
