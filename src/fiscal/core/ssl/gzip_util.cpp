/*
 * Compresses and expands byte strings in memory with zlib, one z_stream per call and no state
 * between calls. Both directions first check that the input fits zlib's counters. Compression
 * sizes the output up front and finishes in one call, while expansion works block by block so that
 * the caller's limit is tested as the result grows. Each exit after a successful init ends the
 * stream before it returns or throws.
 */
#include "fiscal/core/ssl/gzip_util.h"

#include <zlib.h>

#include <limits>

#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {
namespace {

constexpr int kJanelaGZip = 15 + 16;        // windowBits for a gzip header and trailer
constexpr int kJanelaAutomatica = 15 + 32;  // windowBits that accept gzip and zlib alike
constexpr std::size_t kBloco = 64 * 1024;

void conferirTamanho(std::string_view dados)
{
    // zlib counts its input in uInt; a larger size would lose its high bits in the casts below and
    // only part of the data would be processed.
    if (dados.size() > std::numeric_limits<uInt>::max())
        throw EQvxDFeException("Dados grandes demais para compactar.");
}

}  // namespace

std::string CompactarGZip(std::string_view dados)
{
    conferirTamanho(dados);
    z_stream fluxo{};
    if (deflateInit2(&fluxo, Z_BEST_COMPRESSION, Z_DEFLATED, kJanelaGZip, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EQvxDFeException("Falha ao iniciar a compactação gzip.");
    // deflateBound depends on the parameters given to deflateInit2, so it comes after it; with
    // this much room a single Z_FINISH call can reach Z_STREAM_END.
    std::string saida(deflateBound(&fluxo, static_cast<uLong>(dados.size())), '\0');
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    fluxo.avail_in = static_cast<uInt>(dados.size());
    fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
    fluxo.avail_out = static_cast<uInt>(saida.size());
    const int estado = deflate(&fluxo, Z_FINISH);
    const std::size_t escrito = fluxo.total_out;
    deflateEnd(&fluxo);
    if (estado != Z_STREAM_END)
        throw EQvxDFeException("Falha na compactação gzip.");
    saida.resize(escrito);
    return saida;
}

std::string DescompactarGZip(std::string_view dados, std::size_t limite)
{
    conferirTamanho(dados);
    z_stream fluxo{};
    if (inflateInit2(&fluxo, kJanelaAutomatica) != Z_OK)
        throw EQvxDFeException("Falha ao iniciar a descompactação.");
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    fluxo.avail_in = static_cast<uInt>(dados.size());

    std::string saida;
    char bloco[kBloco];
    int estado = Z_OK;
    while (estado != Z_STREAM_END) {
        fluxo.next_out = reinterpret_cast<Bytef*>(bloco);
        fluxo.avail_out = sizeof bloco;
        // A stream cut short ends in Z_BUF_ERROR: no input left to go on with.
        estado = inflate(&fluxo, Z_NO_FLUSH);
        // Z_NEED_DICT also ends here, since no dictionary is ever supplied.
        if (estado != Z_OK && estado != Z_STREAM_END) {
            inflateEnd(&fluxo);
            throw EQvxDFeException("Dados compactados inválidos ou incompletos.");
        }
        const std::size_t produzido = sizeof bloco - fluxo.avail_out;
        // Tested before the append, so saida never grows past limite. With a limit of 100000, a
        // first block of 65536 is kept and a second of 40000 is refused, as 105536 is too many.
        if (saida.size() + produzido > limite) {
            inflateEnd(&fluxo);
            throw EQvxDFeLimiteDescompactado("Dados descompactados excedem o limite de " + std::to_string(limite) +
                                   " bytes.");
        }
        saida.append(bloco, produzido);
    }
    inflateEnd(&fluxo);
    return saida;
}

}  // namespace qvx
