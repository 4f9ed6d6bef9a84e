/*
 * Encrypts short texts with a key kept in a file of the current user and decrypts them again.
 * protectSecret and unprotectSecret both obtain the key through loadKey, which refuses a folder
 * under the program's own, then reads the file and, only when protecting, creates a missing one.
 * The two must agree on the byte layout and on the authenticated data, marker plus context, or
 * nothing opens. Failures leave as SecretError through fail. The folder override is one
 * unsynchronised value for the whole process, so it has to be set before the first secret is
 * handled.
 */
#include "shell/settings/secret_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"

namespace qvx::settings {
namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kMarker = QStringLiteral("QVXAES1:");
const QString kKeyFileName = QStringLiteral("chave-segredos");

[[noreturn]] void fail(const char* reason) { throw SecretError(reason); }

// Holds the folder given to setSecretKeyFolder; nullopt means the default is worked out from the
// environment at each call.
std::optional<QString>& chosenFolder()
{
    static std::optional<QString> folder;
    return folder;
}

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return QString::fromLocal8Bit(home);
    // With HOME unset or empty, the password database entry of the effective user gives the
    // folder.
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_dir) : QString();
}

// The key bytes, wiped when released.
class Key {
public:
    Key() : bytes_(kKeySize, '\0') {}
    // OPENSSL_cleanse is used because a plain memset on memory about to be released may be
    // optimised away.
    ~Key() { OPENSSL_cleanse(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    // Copying is forbidden so that the destructor's wipe covers the one buffer this object fills.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(bytes_.data()); }

private:
    QByteArray bytes_;
};

QString keyFilePath() { return QDir(secretKeyFolder()).filePath(kKeyFileName); }

void checkOutsideProgramFolder(const QString& folder)
{
    // The slash added to both paths makes the prefix test stop at a folder name: with /opt/app as
    // base, /opt/app/x and /opt/app itself are refused, while /opt/app2 is accepted.
    const QString base = QDir::cleanPath(QFileInfo(environment::baseFolder()).absoluteFilePath()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    if (clean.startsWith(base))
        fail("a chave de proteção não pode ficar na pasta do programa");
}

// Returns false only when the file does not exist; every other failure throws. loadKey relies on
// this to create a key only when there is none, never over one that is unreadable or damaged.
bool readKey(const QString& path, Key& key)
{
    // O_NOFOLLOW makes the open fail when the key file's name is a symbolic link. The checks below
    // use the open descriptor, so they concern the same file that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        fail("a chave de proteção desta máquina não pôde ser aberta");
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_uid != geteuid()) {
        ::close(fd);
        fail("a chave de proteção desta máquina pertence a outro usuário");
    }
    // The size must be exactly 32 bytes; a shorter or longer file counts as damaged and is not
    // padded or cut.
    const bool sized = regular && st.st_size == kKeySize;
    const bool read = sized && ::read(fd, key.data(), kKeySize) == kKeySize;
    if (read && (st.st_mode & 077))
        (void)::fchmod(fd, 0600);  // only the owner may read the key
    ::close(fd);
    if (!read)
        fail("a chave de proteção desta máquina está danificada");
    return true;
}

void ensureFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        fail("a pasta da chave de proteção não pôde ser criada");
    // mkpath also succeeds on an existing folder and leaves its mode alone, so the mode is set in
    // both cases.
    if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        fail("a pasta da chave de proteção não pôde ser restrita ao dono");
}

// Writes a new key to a private temporary file and links it into place, so a key file
// is never seen half-written and a key made meanwhile by another process wins.
void createKey(const QString& path, Key& key)
{
    ensureFolder(QFileInfo(path).absolutePath());
    if (RAND_bytes(key.data(), kKeySize) != 1)
        fail("não foi possível gerar a chave de proteção");
    // mkstemp overwrites the six X in this buffer, which then names the real file for link and
    // unlink. It lies beside the final path because a hard link cannot cross file systems.
    QByteArray temp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        fail("a chave de proteção não pôde ser gravada");
    // fsync comes before the link, so the final name is given only to a key whose bytes were
    // flushed.
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), kKeySize) == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    // link fails with EEXIST when the name is taken, where rename would replace the other
    // process's key.
    const bool linked = written && ::link(temp.constData(), QFile::encodeName(path).constData()) == 0;
    // errno must be read before unlink below, which may change it.
    const bool raced = written && !linked && errno == EEXIST;
    ::unlink(temp.constData());
    // readKey overwrites the key generated here with the winner's, so both processes go on with
    // the same one.
    if (raced && readKey(path, key))
        return;
    if (!linked)
        fail("a chave de proteção não pôde ser gravada");
}

void loadKey(Key& key, bool createWhenMissing)
{
    checkOutsideProgramFolder(secretKeyFolder());
    const QString path = keyFilePath();
    if (readKey(path, key))
        return;
    // Reading never creates a key, since a new one could not open a value protected earlier.
    if (!createWhenMissing)
        fail("a chave de proteção desta máquina não existe (o valor foi gravado em outro computador?)");
    createKey(path, key);
}

struct CipherContext {
    CipherContext() : ctx(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    EVP_CIPHER_CTX* ctx;
};

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

QString secretKeyFolder()
{
    if (chosenFolder())
        return *chosenFolder();
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QString config = xdg.isEmpty() ? QDir(homeFolder()).filePath(QStringLiteral(".config")) : QString::fromLocal8Bit(xdg);
    return QDir(config).filePath(QStringLiteral("quorvix"));
}

void setSecretKeyFolder(const QString& folder)
{
    if (folder.isEmpty())
        chosenFolder().reset();
    else
        chosenFolder() = QDir::cleanPath(folder);
}

bool isProtectedSecret(const QString& stored) { return stored.startsWith(kMarker); }

QString protectSecret(const QString& clear, const QString& context)
{
    Key key;
    loadKey(key, true);
    QByteArray plain = clear.toUtf8();
    // The context is authenticated but not stored in the result, so unprotectSecret must be given
    // the same text again.
    const QByteArray aad = (kMarker + context).toUtf8();
    // The layout is nonce, cipher text, tag. GCM keeps the length of the text, so 10 bytes of
    // UTF-8 give 12 + 10 + 16 = 38 bytes before base64.
    QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
    unsigned char* nonce = bytes(out);
    unsigned char* cipher = nonce + kNonceSize;
    int len = 0;
    int tail = 0;
    CipherContext c;
    // The order is fixed: nonce, key setup, authenticated data, text, final, tag. The nonce is
    // drawn anew for each call because GCM must not repeat one under the same key, so protecting
    // one value twice gives different texts.
    const bool ok = c.ctx && RAND_bytes(nonce, kNonceSize) == 1
                    && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
                    && EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(aad), static_cast<int>(aad.size())) == 1
                    && EVP_EncryptUpdate(c.ctx, cipher, &len, bytes(plain), static_cast<int>(plain.size())) == 1
                    && EVP_EncryptFinal_ex(c.ctx, cipher + len, &tail) == 1
                    && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) == 1;
    // Wiped before the result is checked, so the failure path clears the UTF-8 copy too.
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    if (!ok)
        fail("não foi possível proteger o valor");
    return kMarker + QString::fromLatin1(out.toBase64());
}

QString unprotectSecret(const QString& stored, const QString& context)
{
    if (!isProtectedSecret(stored))
        return stored;
    const QByteArray encoded = stored.mid(kMarker.size()).toLatin1();
    // Without this option the decoder would skip invalid characters instead of reporting them.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        fail("o valor protegido foi alterado e não pode ser lido");
    const QByteArray& data = decoded.decoded;
    // Exactly 28 bytes is valid and gives 0 here, the protected form of an empty text.
    const int plainSize = static_cast<int>(data.size()) - kNonceSize - kTagSize;
    const unsigned char* nonce = bytes(data);
    const unsigned char* cipher = nonce + kNonceSize;
    QByteArray tag = data.right(kTagSize);

    Key key;
    loadKey(key, false);
    const QByteArray aad = (kMarker + context).toUtf8();
    QByteArray plain(plainSize, '\0');
    int len = 0;
    int tail = 0;
    CipherContext c;
    // DecryptUpdate already writes clear bytes, but only DecryptFinal compares the tag, which must
    // be set before it. Until ok is true, plain holds unverified data and must not be used.
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
                    && EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(aad), static_cast<int>(aad.size())) == 1
                    && EVP_DecryptUpdate(c.ctx, bytes(plain), &len, cipher, plainSize) == 1
                    && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) == 1
                    && EVP_DecryptFinal_ex(c.ctx, bytes(plain) + len, &tail) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
        fail("o valor protegido foi alterado ou foi gravado com a chave de outro computador");
    }
    const QString clear = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    return clear;
}

}  // namespace qvx::settings
