/*
 * Finds a web service's address in an INI table, choosing by version within a section and then
 * moving from section to section. ResolverServico drives the search and runs LerServicoChave for
 * the URL, the namespace and the SOAP action of a section. The version goes by reference, so each
 * of these lookups starts from the one the lookup before it left. Nothing is kept between calls.
 */
#include "fiscal/core/component/webservices_table.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

std::string EntreAspas(std::string_view texto) { return "\"" + std::string(texto) + "\""; }

}  // namespace

// Rounds instead of cutting off, because 1.15 * 100 falls just below 115 in binary floating point
// and would become 114.
long long VersaoEmCentesimos(double versao) { return std::llround(versao * 100); }

std::string FormatarVersao(double versao)
{
    char texto[32];
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, versao, std::chars_format::fixed, 2);
    return erro == std::errc() ? std::string(texto, fim) : std::string();
}

double LerVersao(std::string_view texto)
{
    const std::string limpo = Trim(texto);
    double versao = 0;
    const auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), versao);
    // The whole trimmed text must be a number: "3.10" gives 3.1, while "3.10x" and an empty text
    // give 0.
    return erro == std::errc() && fim == limpo.data() + limpo.size() ? versao : 0;
}

void LerServicoChave(const DocumentoIni& ini, std::string_view NomeSessao, std::string_view NomeServico,
                     double& Versao, std::string& URL)
{
    URL.clear();
    if (!ini.ExisteSecao(NomeSessao))
        return;

    const std::string base = UpperCaseAscii(NomeServico) + "_";
    std::string chaveAchada = base + FormatarVersao(Versao);
    double versaoAchada = ini.Ler(NomeSessao, chaveAchada).empty() ? 0 : Versao;

    if (VersaoEmCentesimos(versaoAchada) == 0) {
        // The highest version not above the one asked; the first key on a tie.
        for (const auto& chave : ini.Chaves(NomeSessao)) {
            if (!UpperCaseAscii(chave).starts_with(base))
                continue;
            // Changing letter case keeps the length, so base.size() also fits the key as written.
            // A suffix that is not a number reads as 0 and cannot pass the test below.
            const double versao = LerVersao(std::string_view(chave).substr(base.size()));
            const long long centesimos = VersaoEmCentesimos(versao);
            // With 4.00 asked and keys for 2.00, 3.10 and 5.00, first 2.00 is taken, then 3.10
            // replaces it, and 5.00 is over the limit.
            if (centesimos > VersaoEmCentesimos(versaoAchada) && centesimos <= VersaoEmCentesimos(Versao)) {
                versaoAchada = versao;
                chaveAchada = chave;
            }
        }
    }

    Versao = versaoAchada;
    URL = VersaoEmCentesimos(versaoAchada) > 0 ? ini.Ler(NomeSessao, chaveAchada)
                                               : ini.Ler(NomeSessao, NomeServico);
}

EnderecoServico ResolverServico(const DocumentoIni& ini, std::string_view ResourceName, std::string NomeSessao,
                                std::string_view NomeServico, double Versao)
{
    EnderecoServico r;
    const auto lerNaSessao = [&] {
        // Needed on every redirect, since the section before may have left r.Versao at 0.
        r.Versao = Versao;
        LerServicoChave(ini, NomeSessao, NomeServico, r.Versao, r.URL);
        LerServicoChave(ini, ini.Ler(NomeSessao, "WSDL"), NomeServico, r.Versao, r.Servico);
        LerServicoChave(ini, ini.Ler(NomeSessao, "SoapAction"), NomeServico, r.Versao, r.SoapAction);
    };

    std::vector<std::string> visitadas;
    lerNaSessao();
    while (r.URL.empty()) {
        // Without this check, a section A that uses B, which in turn uses A, would keep the loop
        // running forever.
        for (const auto& visitada : visitadas)
            if (SameTextAscii(visitada, NomeSessao))
                throw EQvxDFeException("Redirecionamento circular detectado: Sessão " + EntreAspas(NomeSessao) +
                                       " no arquivo " + EntreAspas(ResourceName));
        visitadas.push_back(NomeSessao);

        if (!ini.ExisteSecao(NomeSessao))
            throw EQvxDFeException("Sessão " + EntreAspas(NomeSessao) + ", não encontrada no arquivo " +
                                   EntreAspas(ResourceName));
        const std::string usar = ini.Ler(NomeSessao, "Usar");
        if (usar.empty())
            throw EQvxDFeException("URL para o serviço " + EntreAspas(NomeServico) + " não encontrada na sessão " +
                                   EntreAspas(NomeSessao) + " no arquivo " + EntreAspas(ResourceName));
        NomeSessao = usar;
        // The lambda holds NomeSessao by reference, so it now reads the section just assigned.
        lerNaSessao();
    }
    return r;
}

}  // namespace qvx
