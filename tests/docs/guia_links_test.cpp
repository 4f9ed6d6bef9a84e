// The README is the front page and docs/ the guide it leads to: every relative link of
// README.md and docs/*.md names a file of the tree (and, with "#", a heading of that page),
// the README stays short, links every page of the guide, and every picture of docs/ is shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kRaiz = QVX_SOURCE_DIR;

std::string leArquivo(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> linhas(const std::string& texto)
{
    std::vector<std::string> v;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// The lines that are prose, one for each line of the text: fenced and indented code blocks
// blank, and inline code too unless `comCodigo` (a heading's anchor keeps its words).
std::vector<std::string> linhasDeTexto(const std::string& texto, bool comCodigo = false)
{
    std::vector<std::string> v;
    bool cerca = false;
    for (std::string l : linhas(texto)) {
        const bool marca = l.rfind("```", 0) == 0;
        if (marca)
            cerca = !cerca;
        if (marca || cerca || l.rfind("    ", 0) == 0) {
            v.emplace_back();
            continue;
        }
        if (!comCodigo)
            l = std::regex_replace(l, std::regex("`[^`]*`"), "``");
        v.push_back(l);
    }
    return v;
}

// A heading's anchor as the usual Markdown renderers make it: lower case, spaces to "-",
// punctuation dropped (letters beyond ASCII kept as they are).
std::string ancora(const std::string& titulo)
{
    std::string a;
    for (const unsigned char c : titulo) {
        if (std::isalnum(c))
            a += char(std::tolower(c));
        else if (c == ' ')
            a += '-';
        else if (c == '-' || c == '_' || c >= 0x80)
            a += char(c);
    }
    return a;
}

std::set<std::string> ancorasDe(const fs::path& pagina)
{
    std::set<std::string> r;
    std::map<std::string, int> vistas;
    for (const std::string& l : linhasDeTexto(leArquivo(pagina), true)) {
        std::smatch m;
        if (!std::regex_match(l, m, std::regex("#{1,6} +(.*?) *")))
            continue;
        const std::string a = ancora(std::regex_replace(m[1].str(), std::regex("`"), ""));
        const int n = vistas[a]++;
        r.insert(n == 0 ? a : a + "-" + std::to_string(n));
    }
    return r;
}

struct Link {
    int linha;
    std::string alvo;
};

std::vector<Link> linksDe(const std::string& texto)
{
    std::vector<Link> r;
    const std::regex link(R"(\]\(([^)\s]+)(?:\s+"[^"]*")?\))");
    int n = 0;
    for (const std::string& l : linhasDeTexto(texto)) {
        ++n;
        for (std::sregex_iterator i(l.begin(), l.end(), link), fim; i != fim; ++i)
            r.push_back({n, (*i)[1].str()});
    }
    return r;
}

// What is wrong with the relative links of one page, one line per fault.
std::vector<std::string> linksQuebrados(const fs::path& pagina)
{
    std::vector<std::string> falhas;
    for (const Link& l : linksDe(leArquivo(pagina))) {
        if (std::regex_search(l.alvo, std::regex("^[a-z][a-z0-9+.-]*:")))  // http:, mailto: ...
            continue;
        const auto cerquilha = l.alvo.find('#');
        const std::string caminho = l.alvo.substr(0, cerquilha);
        const std::string ancoraAlvo = cerquilha == std::string::npos ? std::string() : l.alvo.substr(cerquilha + 1);
        const fs::path alvo = caminho.empty() ? pagina : pagina.parent_path() / caminho;
        const std::string onde = pagina.filename().string() + ":" + std::to_string(l.linha) + " " + l.alvo;
        if (!fs::exists(alvo)) {
            falhas.push_back(onde + ": o arquivo não existe");
            continue;
        }
        if (!ancoraAlvo.empty() && (alvo.extension() != ".md" || !ancorasDe(alvo).count(ancoraAlvo)))
            falhas.push_back(onde + ": a seção não existe");
    }
    return falhas;
}

std::vector<fs::path> paginasDoGuia()
{
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(kRaiz / "docs"))
        if (e.path().extension() == ".md")
            r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

std::string junta(const std::vector<std::string>& v)
{
    std::string r;
    for (const std::string& s : v)
        r += s + "\n";
    return r;
}

TEST(GuiaLinks, EveryRelativeLinkOfTheReadmeAndTheGuideResolves)
{
    std::vector<fs::path> paginas = paginasDoGuia();
    ASSERT_FALSE(paginas.empty());
    paginas.insert(paginas.begin(), kRaiz / "README.md");
    for (const fs::path& p : paginas) {
        EXPECT_FALSE(linksDe(leArquivo(p)).empty()) << p;
        const std::vector<std::string> falhas = linksQuebrados(p);
        EXPECT_TRUE(falhas.empty()) << junta(falhas);
    }
}

TEST(GuiaLinks, TheReadmeIsShortAndLeadsToEveryPageAndPicture)
{
    const std::string readme = leArquivo(kRaiz / "README.md");
    EXPECT_LT(linhas(readme).size(), 200u);
    std::set<std::string> alvos;
    for (const Link& l : linksDe(readme))
        alvos.insert(l.alvo.substr(0, l.alvo.find('#')));
    for (const fs::path& p : paginasDoGuia())
        EXPECT_TRUE(alvos.count("docs/" + p.filename().string())) << "o README não aponta " << p.filename();
    for (const char* comando : {"    scripts/run.sh", "    scripts/test.sh"})
        EXPECT_NE(readme.find(comando), std::string::npos) << comando;

    // each picture of docs/ is shown by the README or by a page of the guide
    std::string todas = readme;
    for (const fs::path& p : paginasDoGuia())
        todas += leArquivo(p);
    for (const auto& e : fs::directory_iterator(kRaiz / "docs")) {
        if (e.path().extension() != ".png")
            continue;
        EXPECT_NE(todas.find(e.path().filename().string() + ")"), std::string::npos) << e.path().filename();
    }
}

// The check itself on a small tree: what it must refuse and what it must let through.
TEST(GuiaLinks, TheCheckFindsAMissingFileAndAMissingSection)
{
    const fs::path pasta = fs::temp_directory_path() / ("guia_links_" + std::to_string(::getpid()));
    fs::create_directories(pasta / "docs");
    std::ofstream(pasta / "docs" / "pagina.md") << "# Página\n\n## Caixa e `PDV`, o início\n\n## Notas\n\n## Notas\n";
    std::ofstream(pasta / "README.md")
        << "# Leia\n\n"
           "[ok](docs/pagina.md) [seção](docs/pagina.md#caixa-e-pdv-o-início) [repetida](docs/pagina.md#notas-1)\n"
           "[fora](https://exemplo.com.br/x) `[código](nada.md)`\n\n"
           "    [bloco](nada.md)\n\n"
           "[falta](docs/outra.md) [sem seção](docs/pagina.md#fechamento)\n"
           "![figura](docs/figura.png)\n";
    const std::vector<std::string> falhas = linksQuebrados(pasta / "README.md");
    EXPECT_EQ(falhas, (std::vector<std::string>{"README.md:8 docs/outra.md: o arquivo não existe",
                                                "README.md:8 docs/pagina.md#fechamento: a seção não existe",
                                                "README.md:9 docs/figura.png: o arquivo não existe"}))
        << junta(falhas);
    fs::remove_all(pasta);
}

}  // namespace
