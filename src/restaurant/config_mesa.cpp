/*
 * Finds which configuration key a restaurant setting uses for a sale type and reads it from the
 * terminal's configuration. Each reader gets its key from ChaveConfig and its default from
 * ParConfig, so both come from the same table row. The enum's value is the row's index, which ties
 * the table to the enum's order. Nothing is kept here between calls.
 */
#include "restaurant/config_mesa.h"

#include <iterator>

#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::restaurante {
namespace {

// ParConfig goes by position and not by the config field: AgruparItensIguais has value 1 and gets
// the second row, so swapping two rows would swap their keys. The table keys follow no single
// pattern (some end in MESA, others have no suffix), so both are written out.
constexpr ParConfigMesa kParesConfigMesa[] = {
    {ConfigMesa::GarcomLancaItem, "CKEXIGIRGARCOMLANCARITEM", "CKEXIGIRGARCOMLANCARITEMCOMANDA", "0"},
    {ConfigMesa::AgruparItensIguais, "CKAGRUPARITENSIGUAISMESA", "CKAGRUPARITENSIGUAISCOMANDA", "0"},
    {ConfigMesa::Exigir70pcValorUnit, "CKEXIGIR70PCVALORUNITMESA", "CKEXIGIR70PCVALORUNITCOMANDA", "0"},
    {ConfigMesa::Fracionado70pcCatDiff, "CKFRACIONADO70PCCATDIFFMESA", "CKFRACIONADO70PCCATDIFFCOMANDA", "0"},
    {ConfigMesa::FracionadoMaiorValor, "CKFACIONADOMAIORVALORMESA", "CKFACIONADOMAIORVALORCOMANDA", "0"},
    {ConfigMesa::AlterarValorUnitario, "CKHABILITARALTERARVALORUNITARIO", "CKHABILITARALTERARVALORUNITARIOCOMANDA",
     "0"},
    {ConfigMesa::TaxaAdicional, "TAXAADICIONAL", "TAXAADICIONALCOMANDA", "0"},
    {ConfigMesa::SenhaCancelamentoItens, "CKEXIGIRSENHACANCELAMENTOITENS", "CKEXIGIRSENHACANCELAMENTOITENSCOMANDA",
     "0"},
    {ConfigMesa::ExigePreFechamento, "CKEXIGEPREFECHAMENTOMESA", "CKEXIGEPREFECHAMENTOCOMANDA", "0"},
    {ConfigMesa::SenhaPreFechamento, "CKEXIGIRSENHAPREFECHAMENTOMESA", "CKEXIGIRSENHAPREFECHAMENTOCOMANDA", "0"},
    {ConfigMesa::SenhaFechamento, "CKEXIGIRSENHAFECHAMENTOMESA", "CKEXIGIRSENHAFECHAMENTOCOMANDA", "0"},
    {ConfigMesa::SenhaReabrir, "CKEXIGIRSENHAREABRIRMESA", "CKEXIGIRSENHAREABRIRCOMANDA", "0"},
    {ConfigMesa::SenhaJuntar, "CKEXIGIRSENHAJUNTARMESA", "CKEXIGIRSENHAJUNTARCOMANDA", "0"},
    {ConfigMesa::OcultarValores, "CKOCULTARVALORESMESA", "CKOCULTARVALORESCOMANDA", "0"},
    {ConfigMesa::ImprimirCupomCancItem, "CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA", "CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA",
     "0"},
    {ConfigMesa::JustificativaCancItem, "CKEXIGEJUSTIFICATIVACANCITEMMESA", "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", "0"},
    {ConfigMesa::Couvert, "CKCOUVERTMESA", "CKCOUVERTCOMANDA", "0"},
    {ConfigMesa::ValorCouvertMasc, "EDVALORCOUVERTMASC", "EDVALORCOUVERTMASCCOMANDA", "0"},
    {ConfigMesa::ValorCouvertFem, "EDVALORCOUVERTFEM", "EDVALORCOUVERTFEMCOMANDA", "0"},
    {ConfigMesa::MensagemTxServico, "EDMENSAGEMTXSERVICO", "EDMENSAGEMTXSERVICOCOMANDA", ""},
    {ConfigMesa::MensagemCouvert, "EDMENSAGEMCOUVERTMESA", "EDMENSAGEMCOUVERTCOMANDA", ""},
    {ConfigMesa::AgruparItensImpressao, "CKAGRUPARITENSIGUAISIMPRESSAOMESA", "CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA",
     "0"},
};

// This compares the count only: the last setting has value 21, so 22 rows are needed. A setting
// added at the end of the enum must also replace the name used here.
static_assert(std::size(kParesConfigMesa) == static_cast<size_t>(ConfigMesa::AgruparItensImpressao) + 1);

}  // namespace

const ParConfigMesa& ParConfig(ConfigMesa config)
{
    // The table is written in the enum's order, which the static_assert above and the test
    // of every pair hold.
    return kParesConfigMesa[static_cast<int>(config)];
}

QString ChaveConfig(ConfigMesa config, const QString& tipoVenda)
{
    // The comparison is exact, so a lower-case "m" takes the tab key. SenhaJuntar gives
    // CKEXIGIRSENHAJUNTARMESA for "M" and CKEXIGIRSENHAJUNTARCOMANDA for "D".
    const ParConfigMesa& par = ParConfig(config);
    return QString::fromLatin1(tipoVenda == QLatin1String("M") ? par.chaveMesa : par.chaveComanda);
}

bool LerConfigMesaBool(ConfigMesa config, const QString& tipoVenda)
{
    // Only a default of exactly "1" counts as true; the "0" of the on/off rows makes a missing key
    // read as off.
    return LerBooleanConfig(ChaveConfig(config, tipoVenda), settings::caminhoConfiguracaoTerminal(),
                            QLatin1String(ParConfig(config).padrao) == QLatin1String("1"));
}

double LerConfigMesaNumero(ConfigMesa config, const QString& tipoVenda)
{
    return LerFloatConfig(ChaveConfig(config, tipoVenda), settings::caminhoConfiguracaoTerminal(),
                          QString::fromLatin1(ParConfig(config).padrao).toDouble());
}

QString LerConfigMesaTexto(ConfigMesa config, const QString& tipoVenda)
{
    // The default goes through as text, unconverted: TaxaAdicional read this way gives "0" when
    // its key is missing.
    return LerStringConfig(ChaveConfig(config, tipoVenda), settings::caminhoConfiguracaoTerminal(),
                           QString::fromLatin1(ParConfig(config).padrao));
}

}  // namespace qvx::restaurante
