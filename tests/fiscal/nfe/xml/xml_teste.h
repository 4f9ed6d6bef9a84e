#pragma once
// What the writer's tests share: the golden files (kept one element per line and indented,
// joined here into the writer's one-line form), the well-formedness check by xmllint, and
// the pieces of a written document the fragment tests compare.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qvx::test {

// The golden file golden/<nome> with every line's indentation and line break removed.
std::string golden(const std::string& nome);

// Empty when `xml` is a well-formed XML document for `xmllint --noout --nonet`; otherwise
// xmllint's complaint.
std::string malFormado(const std::string& xml);

// From the first det element to the end of the last one; empty without items.
std::string itens(std::string_view xml);
// The first element `tag` with its content, from "<tag" to the first "</tag>"; empty when absent.
std::string elemento(std::string_view xml, std::string_view tag);
// How many times `trecho` occurs in `xml`.
int ocorrencias(std::string_view xml, std::string_view trecho);

// The check digit of the first 43 digits of a key (modulo 11, weights 2 to 9 from the right),
// computed here on its own so that the writer's key is checked against a second opinion.
int digitoVerificador(std::string_view chave43);

}  // namespace qvx::test

#define EXPECT_BEM_FORMADO(xml) EXPECT_EQ(::qvx::test::malFormado(xml), "") << (xml)
