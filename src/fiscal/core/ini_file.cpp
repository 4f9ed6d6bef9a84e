/*
 * Parses INI text line by line into sections and answers lookups by name. Both Carregar overloads
 * clear the document and feed adicionarLinha, which carries the current section from one line to
 * the next. Sections and keys sit in vectors that keep their order, each beside an index from the
 * upper-case name to a position. Vector and index must grow together; since entries are not
 * removed singly, a stored position holds until Limpar.
 */
#include "fiscal/core/ini_file.h"

#include "fiscal/core/texto_util.h"

#include <utility>

namespace qvx {

void DocumentoIni::Carregar(std::string_view texto)
{
    Limpar();
    // Points into secoes_, whose growth can move the sections. It stays valid because a section is
    // added in the same step that makes this pointer refer to the new one.
    Secao* atual = nullptr;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        adicionarLinha(texto.substr(0, fim), atual);
        if (fim == std::string_view::npos)
            break;
        texto.remove_prefix(fim + 1);
    }
}

void DocumentoIni::Carregar(const std::vector<std::string>& linhas)
{
    Limpar();
    Secao* atual = nullptr;
    for (const auto& linha : linhas)
        adicionarLinha(linha, atual);
}

void DocumentoIni::adicionarLinha(std::string_view linhaBruta, Secao*& atual)
{
    // Left in place, the mark would keep a first line such as "[A]" from starting with '[', and
    // the keys under it would be ignored or join no section.
    constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";  // files saved by some editors begin with it
    if (linhaBruta.starts_with(kMarcaUtf8))
        linhaBruta.remove_prefix(kMarcaUtf8.size());
    const std::string linha = Trim(linhaBruta);  // also drops the CR of CR LF
    if (linha.empty() || linha.front() == ';')
        return;
    // Tested before the search for '=', so "[a=b]" opens a section named "a=b".
    if (linha.front() == '[' && linha.back() == ']') {
        std::string nome = Trim(std::string_view(linha).substr(1, linha.size() - 2));
        atual = acharSecao(nome);
        if (!atual)
            atual = &adicionarSecao(std::move(nome));
        return;
    }
    // The first '=' divides the line: "k=a=b" gives key "k" and value "a=b".
    const auto igual = linha.find('=');
    if (!atual || igual == std::string::npos)
        return;
    std::string chave = Trim(std::string_view(linha).substr(0, igual));
    if (chave.empty())
        return;
    atual->adicionar(std::move(chave), Trim(std::string_view(linha).substr(igual + 1)));
}

const std::string* DocumentoIni::Secao::valor(std::string_view chave) const
{
    const auto achado = indice.find(UpperCaseAscii(chave));
    return achado == indice.end() ? nullptr : &valores[achado->second].second;
}

bool DocumentoIni::Secao::adicionar(std::string chave, std::string valor)
{
    // The size before the append is the position the new pair will take. On a repeated key
    // try_emplace changes nothing, and the vector must then stay untouched too.
    if (!indice.try_emplace(UpperCaseAscii(chave), valores.size()).second)
        return false;
    valores.emplace_back(std::move(chave), std::move(valor));
    return true;
}

const DocumentoIni::Secao* DocumentoIni::acharSecao(std::string_view secao) const
{
    const auto achado = indice_.find(UpperCaseAscii(secao));
    return achado == indice_.end() ? nullptr : &secoes_[achado->second];
}

DocumentoIni::Secao& DocumentoIni::adicionarSecao(std::string nome)
{
    // The index entry is made first, while nome still holds its text and the size is still the new
    // section's position.
    indice_.emplace(UpperCaseAscii(nome), secoes_.size());
    secoes_.push_back({std::move(nome), {}, {}});
    return secoes_.back();
}

DocumentoIni::Secao* DocumentoIni::acharSecao(std::string_view secao)
{
    // std::as_const selects the const overload; without it this function would call itself without
    // end.
    return const_cast<Secao*>(std::as_const(*this).acharSecao(secao));
}

bool DocumentoIni::ExisteSecao(std::string_view secao) const { return acharSecao(secao) != nullptr; }

std::optional<std::string> DocumentoIni::Valor(std::string_view secao, std::string_view chave) const
{
    if (const Secao* s = acharSecao(secao))
        if (const std::string* valor = s->valor(chave))
            return *valor;
    return std::nullopt;
}

std::string DocumentoIni::Ler(std::string_view secao, std::string_view chave, std::string_view padrao) const
{
    auto valor = Valor(secao, chave);
    return valor ? std::move(*valor) : std::string(padrao);
}

std::vector<std::string> DocumentoIni::Chaves(std::string_view secao) const
{
    std::vector<std::string> chaves;
    if (const Secao* s = acharSecao(secao))
        for (const auto& [nome, valor] : s->valores)
            chaves.push_back(nome);
    return chaves;
}

std::vector<std::string> DocumentoIni::Secoes() const
{
    std::vector<std::string> nomes;
    for (const auto& s : secoes_)
        nomes.push_back(s.nome);
    return nomes;
}

// Unlike loading, writing to an existing key replaces its value; the key keeps its place and its
// first spelling.
void DocumentoIni::Escrever(std::string_view secao, std::string_view chave, std::string valor)
{
    Secao* s = acharSecao(secao);
    if (!s)
        s = &adicionarSecao(std::string(secao));
    const auto achado = s->indice.find(UpperCaseAscii(chave));
    if (achado != s->indice.end())
        s->valores[achado->second].second = std::move(valor);
    else
        s->adicionar(std::string(chave), std::move(valor));
}

// Rebuilt from the stored entries, so comments and ignored lines of a loaded text do not come
// back, while a section without keys still gets its header.
std::string DocumentoIni::Texto() const
{
    std::string texto;
    for (const auto& s : secoes_) {
        texto += "[" + s.nome + "]\r\n";
        for (const auto& [nome, valor] : s.valores)
            texto += nome + "=" + valor + "\r\n";
    }
    return texto;
}

}  // namespace qvx
