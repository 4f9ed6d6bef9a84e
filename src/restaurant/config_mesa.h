#pragma once
// The restaurant's settings that come in a table key and a tab key: one table of them and
// one accessor by sale type ("M" a table, any other type a tab), so that every screen
// applies the key of the current sale's type the same way.

#include <QString>

namespace qvx::restaurante {

enum class ConfigMesa {
    GarcomLancaItem,         // waiter mode: items collected and written at sending
    AgruparItensIguais,
    Exigir70pcValorUnit,
    Fracionado70pcCatDiff,
    FracionadoMaiorValor,
    AlterarValorUnitario,
    TaxaAdicional,
    SenhaCancelamentoItens,
    ExigePreFechamento,
    SenhaPreFechamento,
    SenhaFechamento,
    SenhaReabrir,
    SenhaJuntar,
    OcultarValores,
    ImprimirCupomCancItem,   // no tab-less types: "B" and the others read it as off
    JustificativaCancItem,
    Couvert,
    ValorCouvertMasc,
    ValorCouvertFem,
    MensagemTxServico,
    MensagemCouvert,
    AgruparItensImpressao,
};

struct ParConfigMesa {
    ConfigMesa config;
    const char* chaveMesa;
    const char* chaveComanda;
    const char* padrao;  // the value read when the key is missing
};

// Every pair, in the order of ConfigMesa.
const ParConfigMesa& ParConfig(ConfigMesa config);

// The key of the sale type: the table key for "M", the tab key for any other type.
QString ChaveConfig(ConfigMesa config, const QString& tipoVenda);

// The terminal's value of the key of the sale type.
bool LerConfigMesaBool(ConfigMesa config, const QString& tipoVenda);
double LerConfigMesaNumero(ConfigMesa config, const QString& tipoVenda);
QString LerConfigMesaTexto(ConfigMesa config, const QString& tipoVenda);

}  // namespace qvx::restaurante
