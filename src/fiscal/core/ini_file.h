#pragma once
// An INI document held in memory: sections in square brackets, "key=value" lines, comment
// lines beginning with ";". Section and key names are compared without regard to ASCII
// letter case; sections and keys keep the order in which they first appear. Names and values
// are trimmed; a section met twice adds its keys to the first one; a repeated key keeps its
// first value. Lines before the first section and lines without "=" are ignored.
// A document can also be built key by key and rendered as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvx {

class DocumentoIni {
public:
    explicit DocumentoIni(std::string nome = {}) : nome_(std::move(nome)) {}

    // The name the document goes by (the file it stands for); it is never opened.
    const std::string& Nome() const { return nome_; }

    // Replaces the content with the text (LF or CR LF line ends) or the lines.
    void Carregar(std::string_view texto);
    void Carregar(const std::vector<std::string>& linhas);
    void Limpar()
    {
        secoes_.clear();
        indice_.clear();
    }

    bool ExisteSecao(std::string_view secao) const;
    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> Valor(std::string_view secao, std::string_view chave) const;
    // The value, or `padrao` when missing.
    std::string Ler(std::string_view secao, std::string_view chave, std::string_view padrao = {}) const;
    // The key names of the section in their order; empty for a missing section.
    std::vector<std::string> Chaves(std::string_view secao) const;
    std::vector<std::string> Secoes() const;

    // Sets the key, adding the section and the key at the end when they are new.
    void Escrever(std::string_view secao, std::string_view chave, std::string valor);
    // Each section's "[name]" line followed by its "key=value" lines, in the order of first
    // writing, every line ended by CR LF; no empty lines.
    std::string Texto() const;

private:
    // Names are looked up by their upper-case form, so that a document of many sections or
    // keys is read and queried in time proportional to its size.
    using Indice = std::unordered_map<std::string, std::size_t>;
    struct Secao {
        std::string nome;
        std::vector<std::pair<std::string, std::string>> valores;
        Indice indice;  // key name -> position in valores

        const std::string* valor(std::string_view chave) const;
        // False, leaving the first value, when the key is already there.
        bool adicionar(std::string chave, std::string valor);
    };

    const Secao* acharSecao(std::string_view secao) const;
    Secao* acharSecao(std::string_view secao);
    Secao& adicionarSecao(std::string nome);
    void adicionarLinha(std::string_view linha, Secao*& atual);

    std::string nome_;
    std::vector<Secao> secoes_;
    Indice indice_;  // section name -> position in secoes_
};

}  // namespace qvx
