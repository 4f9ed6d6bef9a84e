/*
 * Narrows GoogleTest's filter to the tests of one group. The group's name comes from the arguments
 * and its source list from the program's table; each registered test is kept when its file is
 * among those sources and its full name passes the filter already set. The names kept, joined with
 * colons, become the new filter, so this must run after the tests are registered and before they
 * are run.
 */
#include "support/grupos_de_testes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace qvx::test {
namespace {

constexpr std::string_view kOpcaoDoGrupo = "--qvx-grupo=";
constexpr auto kNenhum = std::string_view::npos;

// One pattern of a GoogleTest filter: '*' stands for any run of characters, '?' for one.
bool casaPadraoDoFiltro(std::string_view nome, std::string_view padrao)
{
    // On a mismatch after a star, that star takes one more character and matching resumes behind
    // it; only the latest star needs remembering. With "abcb" against "a*b", the star first takes
    // nothing and "b" matches too early, at index 1; retomada then moves to 2, where "c" fails,
    // and to 3, where the last "b" ends both strings.
    size_t n = 0, p = 0, estrela = kNenhum, retomada = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && (padrao[p] == '?' || padrao[p] == nome[n])) {
            ++n;
            ++p;
        } else if (p < padrao.size() && padrao[p] == '*') {
            estrela = p++;
            retomada = n;
        } else if (estrela != kNenhum) {
            p = estrela + 1;
            n = ++retomada;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, each standing for an
    // empty run.
    while (p < padrao.size() && padrao[p] == '*')
        ++p;
    return p == padrao.size();
}

bool casaAlgumPadraoDoFiltro(std::string_view nome, std::string_view padroes)
{
    for (size_t inicio = 0;;) {
        const size_t fim = padroes.find(':', inicio);
        if (casaPadraoDoFiltro(nome, padroes.substr(inicio, fim == kNenhum ? kNenhum : fim - inicio)))
            return true;
        if (fim == kNenhum)
            return false;
        inicio = fim + 1;
    }
}

// A test's full name against a whole filter, "POSITIVE[-NEGATIVE]", read as GoogleTest reads it.
bool passaNoFiltro(std::string_view nome, std::string_view filtro)
{
    // Only the first dash separates: "A.*-A.x:A.y" accepts the suite A except x and y, and "-A.x"
    // accepts everything except A.x.
    const size_t traco = filtro.find('-');
    std::string_view positivos = filtro.substr(0, traco);
    const std::string_view negativos = traco == kNenhum ? std::string_view{} : filtro.substr(traco + 1);
    if (positivos.empty())
        positivos = "*";
    return casaAlgumPadraoDoFiltro(nome, positivos) && (negativos.empty() || !casaAlgumPadraoDoFiltro(nome, negativos));
}

// A test's file as the compiler named it (absolute, or relative to the build folder) is the
// source `fonte`, relative to the project's root.
bool ehAFonte(std::string_view arquivo, std::string_view fonte)
{
    // An empty line in the source list would be a suffix of every path, so it is refused here.
    if (fonte.empty() || !arquivo.ends_with(fonte))
        return false;
    // The match must begin at a folder boundary: "tests/a.cpp" fits "/p/tests/a.cpp" but not
    // "/p/mytests/a.cpp".
    return arquivo.size() == fonte.size() || arquivo[arquivo.size() - fonte.size() - 1] == '/';
}

bool vemDoGrupo(const char* arquivo, const GrupoDeTestes& grupo)
{
    if (!arquivo)
        return false;
    const std::string_view fontes = grupo.fontes;
    for (size_t inicio = 0; inicio <= fontes.size();) {
        const size_t fim = fontes.find('\n', inicio);
        if (ehAFonte(arquivo, fontes.substr(inicio, fim == kNenhum ? kNenhum : fim - inicio)))
            return true;
        if (fim == kNenhum)
            break;
        inicio = fim + 1;
    }
    return false;
}

const GrupoDeTestes* grupoChamado(std::string_view nome)
{
    for (const GrupoDeTestes* grupo = kGruposDoPrograma; grupo->nome; ++grupo)
        if (nome == grupo->nome)
            return grupo;
    return nullptr;
}

}  // namespace

bool aplicaGrupoDeTestes(int argc, char** argv)
{
    std::string_view nome;
    // When the option is repeated, the last one counts.
    for (int i = 1; i < argc; ++i)
        if (std::string_view argumento = argv[i]; argumento.starts_with(kOpcaoDoGrupo))
            nome = argumento.substr(kOpcaoDoGrupo.size());
    if (nome.empty())
        return true;
    const GrupoDeTestes* grupo = grupoChamado(nome);
    if (!grupo) {
        std::fprintf(stderr, "This test program holds no test \"%.*s\"; it holds:\n", int(nome.size()), nome.data());
        for (const GrupoDeTestes* g = kGruposDoPrograma; g->nome; ++g)
            std::fprintf(stderr, "  %s\n", g->nome);
        return false;
    }

    const std::string pedido = GTEST_FLAG_GET(filter);
    std::string filtro;
    int testesDoGrupo = 0;
    const ::testing::UnitTest& unidade = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unidade.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unidade.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& teste = *suite.GetTestInfo(t);
            if (!vemDoGrupo(teste.file(), *grupo))
                continue;
            // Counted before the requested filter is applied, so a filter that excludes the whole
            // group is not mistaken for a group without tests.
            ++testesDoGrupo;
            const std::string nomeCompleto = std::string(suite.name()) + '.' + teste.name();
            if (passaNoFiltro(nomeCompleto, pedido))
                filtro += (filtro.empty() ? "" : ":") + nomeCompleto;
        }
    }
    if (testesDoGrupo == 0) {
        // a test that silently ran nothing would pass: its sources and the program disagree
        std::fprintf(stderr, "None of this program's tests is defined in the sources of \"%s\":\n%s\n", grupo->nome,
                     grupo->fontes);
        return false;
    }
    // When no name was kept, "-*" excludes every test, so the run is empty yet still succeeds.
    GTEST_FLAG_SET(filter, filtro.empty() ? std::string("-*") : filtro);
    return true;
}

}  // namespace qvx::test
