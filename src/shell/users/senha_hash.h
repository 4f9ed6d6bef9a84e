#pragma once
// User passwords are kept only as salted slow hashes, in one self-describing text:
//
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
//
// PBKDF2-HMAC-SHA256 with a fresh 16-byte random salt and a 32-byte result. The
// iteration count travels with the hash, so raising it later leaves older hashes valid.

#include <QString>

namespace qvx {

// About 150 ms per hash on the machines the system runs on.
inline constexpr int kIteracoesSenha = 600000;

// A fresh salt on every call: hashing the same password twice gives two different texts.
// Throws std::runtime_error when the system cannot give random bytes or run the hash.
QString geraHashSenha(const QString& senha, int iteracoes = kIteracoesSenha);

// Recomputes the hash with the stored salt and count and compares in constant time.
// False for an empty password and for any stored text that is not a hash of this kind
// (a clear password of an older database never matches: it is converted first).
bool confereSenha(const QString& senha, const QString& armazenado);

// The stored text is a hash of the kind above (well formed, count in range).
bool isHashSenha(const QString& armazenado);

}  // namespace qvx
