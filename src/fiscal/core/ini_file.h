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
    void Limpar() { secoes_.clear(); }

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
    struct Secao {
        std::string nome;
        std::vector<std::pair<std::string, std::string>> valores;
    };

    const Secao* acharSecao(std::string_view secao) const;
    Secao* acharSecao(std::string_view secao);
    void adicionarLinha(std::string_view linha, Secao*& atual);

    std::string nome_;
    std::vector<Secao> secoes_;
};

}  // namespace qvx
