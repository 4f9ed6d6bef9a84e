/*
 * Creates and checks password hashes with OpenSSL. geraHashSenha draws a salt, runs pbkdf2 and
 * joins the parts into one text; confereSenha takes that text apart with interpreta, repeats
 * pbkdf2 with the stored salt and count, and compares. interpreta alone judges the format, so
 * isHashSenha and confereSenha accept the same texts. A malformed stored text gives false, while a
 * failure inside OpenSSL throws.
 */
#include "shell/users/senha_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>
#include <optional>
#include <stdexcept>

namespace qvx {
namespace {

const QString kEsquema = QStringLiteral("pbkdf2-sha256");
// Sizes in bytes before base64, where 16 become 24 characters and 32 become 44. Changing either
// makes interpreta refuse the hashes already stored.
constexpr int kTamanhoSal = 16;
constexpr int kTamanhoHash = 32;
// A stored count above this is refused rather than let one row stall the login.
constexpr int kIteracoesMaximas = 10000000;

struct HashArmazenado {
    int iteracoes = 0;
    QByteArray sal;
    QByteArray hash;
};

QByteArray pbkdf2(const QString& senha, const QByteArray& sal, int iteracoes)
{
    // The hash covers the UTF-8 bytes; another encoding would break stored passwords with accented
    // letters.
    const QByteArray texto = senha.toUtf8();
    QByteArray saida(kTamanhoHash, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(texto.constData(), int(texto.size()),
                          reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()), iteracoes,
                          EVP_sha256(), kTamanhoHash, reinterpret_cast<unsigned char*>(saida.data())) != 1)
        throw std::runtime_error("PBKDF2 falhou");
    return saida;
}

std::optional<QByteArray> base64Estrito(const QString& texto, int tamanho)
{
    const auto decodificado = QByteArray::fromBase64Encoding(
        texto.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The exact size matters as much as the decoding, because confereSenha compares a fixed number
    // of bytes.
    if (!decodificado || decodificado.decoded.size() != tamanho)
        return std::nullopt;
    return decodificado.decoded;
}

std::optional<HashArmazenado> interpreta(const QString& armazenado)
{
    const QStringList partes = armazenado.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != kEsquema)
        return std::nullopt;
    bool ok = false;
    const int iteracoes = partes[1].toInt(&ok);
    // Writing the number back allows one spelling per count: "05000" reads as 5000 but is refused,
    // as 5000 writes "5000".
    if (!ok || iteracoes < 1 || iteracoes > kIteracoesMaximas || partes[1] != QString::number(iteracoes))
        return std::nullopt;
    auto sal = base64Estrito(partes[2], kTamanhoSal);
    auto hash = base64Estrito(partes[3], kTamanhoHash);
    if (!sal || !hash)
        return std::nullopt;
    return HashArmazenado{iteracoes, *sal, *hash};
}

}  // namespace

QString geraHashSenha(const QString& senha, int iteracoes)
{
    if (iteracoes < 1 || iteracoes > kIteracoesMaximas)
        throw std::invalid_argument("contagem de iterações fora da faixa");
    QByteArray sal(kTamanhoSal, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), kTamanhoSal) != 1)
        throw std::runtime_error("gerador aleatório indisponível");
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kEsquema)
        .arg(iteracoes)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(pbkdf2(senha, sal, iteracoes).toBase64()));
}

bool confereSenha(const QString& senha, const QString& armazenado)
{
    if (senha.isEmpty())
        return false;
    const auto hash = interpreta(armazenado);
    if (!hash)
        return false;
    const QByteArray calculado = pbkdf2(senha, hash->sal, hash->iteracoes);
    // Both buffers hold kTamanhoHash bytes here, one sized by pbkdf2 and the other checked by
    // interpreta.
    return CRYPTO_memcmp(calculado.constData(), hash->hash.constData(), kTamanhoHash) == 0;
}

bool isHashSenha(const QString& armazenado)
{
    return interpreta(armazenado).has_value();
}

}  // namespace qvx
