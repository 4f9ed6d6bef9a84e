#pragma once
// An element written out as text, its content as given (escaped by the caller): the
// protocol group is written so both with the document and in its rebuilt proc.

#include <string>
#include <string_view>

namespace qvx {

inline std::string ElementoXml(std::string_view tag, std::string_view conteudo)
{
    const std::string nome(tag);
    return "<" + nome + ">" + std::string(conteudo) + "</" + nome + ">";
}

}  // namespace qvx
