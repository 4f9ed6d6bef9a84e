#pragma once
// Data files built into the program (the service endpoint tables), turned into byte arrays
// at build time by cmake/embed_resources.cmake.

#include <optional>
#include <span>
#include <string_view>

namespace qvx {

struct RecursoEmbutido {
    std::string_view nome;
    std::string_view conteudo;
};

// Every resource of the program, defined by the source generated at build time.
std::span<const RecursoEmbutido> RecursosEmbutidos();

// The content of the resource of that name (ASCII letter case ignored), or nothing.
std::optional<std::string_view> LerRecursoEmbutido(std::string_view nome);

}  // namespace qvx
