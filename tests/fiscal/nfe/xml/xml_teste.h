#pragma once
// What the writer's tests share: the golden files (kept one element per line and indented,
// joined here into the writer's one-line form), the well-formedness check by xmllint, and
// the pieces of a written document the fragment tests compare.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fiscal/core/fuso_horario.h"
#include "fiscal/nfe/xml/nfe_w.h"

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

// What one GerarXml gave.
struct Escrita {
    bool ok = false;
    std::string xml;
    std::vector<std::string> alertas;
};

// The writer's tests run with the offsets of the issuers' states and a clock on 14/06/2024
// (the foreign-trade numbers are checked against the current year).
class EscritorNFeTeste : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the document with a new writer, after `ajustar` set its options, and checks that
    // the output is well formed.
    Escrita escrever(TNFe& nfe, const std::function<void(TNFeW&)>& ajustar = {});

private:
    TTimeZoneConf fusoAnterior_;
};

}  // namespace qvx::test

#define EXPECT_BEM_FORMADO(xml) EXPECT_EQ(::qvx::test::malFormado(xml), "") << (xml)
