// Password hashes: the round trip, fresh salts, the stored form and what is refused.

#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

#include "shell/users/senha_hash.h"

namespace qvx {
namespace {

// Works on the stored text of a password hash: geraHashSenha makes it, confereSenha checks a
// password against it and isHashSenha judges its form. The first test hashes one password twice
// and splits the text at its '$' signs into scheme, iteration count, salt and hash. The second
// takes a good text, alters, adds or drops parts of it and expects each result to be refused.
TEST(SenhaHash, RoundTripWithDistinctSalts)
{
    QElapsedTimer relogio;
    relogio.start();
    const QString primeiro = geraHashSenha(QStringLiteral("Fogão#2024"));
    const qint64 msHash = relogio.elapsed();
    const QString segundo = geraHashSenha(QStringLiteral("Fogão#2024"));

    EXPECT_NE(primeiro, segundo);  // a fresh salt each time
    const QStringList partes = primeiro.split('$');
    ASSERT_EQ(partes.size(), 4);
    EXPECT_EQ(partes[0], "pbkdf2-sha256");
    EXPECT_EQ(partes[1].toInt(), kIteracoesSenha);
    // The salt part is compared by itself, so the two texts are known to differ in the salt and
    // not just in the hash that follows from it.
    EXPECT_NE(partes[2], segundo.split('$')[2]);
    EXPECT_FALSE(primeiro.contains(QStringLiteral("Fogão")));

    relogio.restart();
    EXPECT_TRUE(confereSenha(QStringLiteral("Fogão#2024"), primeiro));
    const qint64 msConfere = relogio.elapsed();
    EXPECT_TRUE(confereSenha(QStringLiteral("Fogão#2024"), segundo));
    // Case and a trailing space both count: the password is neither folded nor trimmed before it
    // is checked.
    EXPECT_FALSE(confereSenha(QStringLiteral("fogão#2024"), primeiro));
    EXPECT_FALSE(confereSenha(QStringLiteral("Fogão#2024 "), primeiro));
    EXPECT_FALSE(confereSenha(QString(), primeiro));
    std::printf("[ hash   ] %d iterations: %lld ms to hash, %lld ms to check\n", kIteracoesSenha,
                static_cast<long long>(msHash), static_cast<long long>(msConfere));
}

TEST(SenhaHash, OnlyWellFormedHashesAreAccepted)
{
    // The count goes into the text itself, so confereSenha needs no argument to repeat these 1000
    // iterations.
    const QString bom = geraHashSenha(QStringLiteral("abc"), 1000);
    ASSERT_TRUE(isHashSenha(bom));
    ASSERT_TRUE(confereSenha(QStringLiteral("abc"), bom));
    const QStringList p = bom.split('$');
    // Well formed, but derived from another password with another salt, so it doesn't belong with
    // p[2].
    const QString outroHash = geraHashSenha(QStringLiteral("xyz"), 1000).split('$')[3];

    const QList<std::pair<const char*, QString>> casos = {
        {"clear password", QStringLiteral("abc")},
        {"empty", QString()},
        {"other scheme", QStringList{"pbkdf2-sha1", p[1], p[2], p[3]}.join('$')},
        {"zero iterations", QStringList{p[0], "0", p[2], p[3]}.join('$')},
        {"iterations with sign", QStringList{p[0], "+1000", p[2], p[3]}.join('$')},
        {"too many iterations", QStringList{p[0], "99999999", p[2], p[3]}.join('$')},
        {"short salt", QStringList{p[0], p[1], "AAAA", p[3]}.join('$')},
        {"bad base64", QStringList{p[0], p[1], p[2], "!!" + p[3].mid(2)}.join('$')},
        {"extra part", bom + "$x"},
        {"other password's hash", QStringList{p[0], p[1], p[2], outroHash}.join('$')},
        {"other iteration count", QStringList{p[0], "1001", p[2], p[3]}.join('$')},
    };
    for (const auto& [nome, texto] : casos)
        EXPECT_FALSE(confereSenha(QStringLiteral("abc"), texto)) << nome;
    // The first nine cases are malformed. The last two, at positions 9 and 10, have a valid form
    // and fail only when the password is checked, so isHashSenha is not asked about them.
    for (const auto& [nome, texto] : casos.mid(0, 9))
        EXPECT_FALSE(isHashSenha(texto)) << nome;
}

}  // namespace
}  // namespace qvx
