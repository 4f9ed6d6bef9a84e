// gzip on zlib: what is compressed comes back, gzip and zlib streams are both read, and
// outside data that is damaged, cut short or larger than the cap is refused.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/gzip_util.h"

namespace qvx {
namespace {

// Turns the outcome into text that can be compared: the exception's message, or a fixed phrase
// when nothing was raised, which then fails the comparison. Other exception types pass through to
// the test.
std::string falhaDe(const std::string& dados, std::size_t limite)
{
    try {
        DescompactarGZip(dados, limite);
    } catch (const EQvxDFeException& e) {
        return e.what();
    }
    return "(nada levantado)";
}

// Repetitive text compresses well, which the size check relies on, and the changing item number
// keeps the lines from being identical.
std::string textoRepetido()
{
    std::string texto;
    for (int i = 0; i < 5000; ++i)
        texto += "<det nItem=\"" + std::to_string(i) + "\"><prod>PRODUTO DE TESTE Ç</prod></det>";
    return texto;
}

TEST(GZip, WhatIsCompressedComesBackAndZlibStreamsAreReadToo)
{
    const std::string texto = textoRepetido();
    const std::string gzip = CompactarGZip(texto);
    // Stops the test here if the output is too short for the two bytes read next, the gzip
    // signature 1f 8b.
    ASSERT_GE(gzip.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gzip[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gzip[1]), 0x8b);
    EXPECT_LT(gzip.size(), texto.size() / 10);
    // The limit equals the exact size, so reaching the cap is allowed; an empty text even fits a
    // cap of 0.
    EXPECT_EQ(DescompactarGZip(gzip, texto.size()), texto);
    EXPECT_EQ(DescompactarGZip(CompactarGZip(""), 0), "");

    // compressBound gives the worst-case size for the buffer. compress then writes the real length
    // into tamanho, and the resize drops the unused tail.
    uLongf tamanho = compressBound(static_cast<uLong>(texto.size()));
    std::string zlib(tamanho, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlib.data()), &tamanho, reinterpret_cast<const Bytef*>(texto.data()),
                       static_cast<uLong>(texto.size())),
              Z_OK);
    zlib.resize(tamanho);
    EXPECT_EQ(DescompactarGZip(zlib, texto.size()), texto);
}

TEST(GZip, DamagedShortOrOversizedDataIsRefused)
{
    const std::string texto = textoRepetido();
    const std::string gzip = CompactarGZip(texto);
    std::string danificado = gzip;
    // XOR with a nonzero value is certain to change the byte.
    danificado[gzip.size() / 2] ^= 0x55;

    // One byte less than the text needs is enough for refusal, and the message quotes the limit
    // that was passed.
    EXPECT_EQ(falhaDe(gzip, texto.size() - 1),
              "Dados descompactados excedem o limite de " + std::to_string(texto.size() - 1) + " bytes.");
    EXPECT_EQ(falhaDe(gzip.substr(0, gzip.size() / 2), texto.size()), "Dados compactados inválidos ou incompletos.");
    EXPECT_EQ(falhaDe(danificado, texto.size()), "Dados compactados inválidos ou incompletos.");
    EXPECT_EQ(falhaDe("<retConsSitNFe/>", texto.size()), "Dados compactados inválidos ou incompletos.");
}

}  // namespace
}  // namespace qvx
