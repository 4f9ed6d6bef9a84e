#include "fiscal/issuing/compacta_xml.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <zip.h>

#include "platform/scope_guard.h"

namespace qvx::issuing {
namespace {

// Level 7 of deflate, as the archives were always made.
constexpr zip_uint32_t kNivelCompressao = 7;

// One "*.xml" of the folder as it will be packed: its name in the zip, its path, and its
// size and time taken from the file itself.
struct XmlDaPasta {
    QByteArray nome;
    QByteArray caminho;
    zip_int64_t tamanho = 0;
    qint64 modificado = 0;
};

[[noreturn]] void recusa(const QString& pasta, const QString& nome, const QString& motivo)
{
    throw ArquivoRecusado(QStringLiteral("O arquivo \"%1\" da pasta \"%2\" %3; nada foi compactado nem enviado.")
                              .arg(nome, pasta, motivo)
                              .toStdString());
}

bool terminaEmXml(const QByteArray& nome)
{
    return nome.size() > 4 && nome.right(4).toLower() == ".xml";
}

// The folder's own "*.xml" files by name (letter case ignored), each checked on the opened
// file: a link could lead outside the folder or to a device that never ends, and a name a
// zip cannot hold safely would unpack elsewhere on another system.
QList<XmlDaPasta> xmlDaPasta(const QString& pasta)
{
    QList<XmlDaPasta> arquivos;
    const QByteArray pastaLocal = QFile::encodeName(pasta);
    DIR* dir = ::opendir(pastaLocal.constData());
    if (!dir)
        return arquivos;
    ScopeExit fecha([dir] { ::closedir(dir); });
    while (const dirent* entrada = ::readdir(dir)) {
        const QByteArray nome(entrada->d_name);
        if (!terminaEmXml(nome))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8(nome);
        if (utf8.hasError())
            recusa(pasta, QString::fromLatin1(nome.toPercentEncoding("/._-")),
                   QStringLiteral("tem um nome que não é UTF-8 válido"));
        if (nome.contains('\\') || nome.contains(':') || nome.contains(".."))
            recusa(pasta, texto, QStringLiteral("tem no nome \"\\\", \":\" ou \"..\""));
        const int fd = ::openat(::dirfd(dir), nome.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat info {};
        const bool lido = fd >= 0 && ::fstat(fd, &info) == 0;
        if (fd >= 0)
            ::close(fd);
        if (fd < 0 && errno == ELOOP)
            recusa(pasta, texto, QStringLiteral("é um link simbólico"));
        if (!lido)
            recusa(pasta, texto, QStringLiteral("não pôde ser lido"));
        if (!S_ISREG(info.st_mode))
            recusa(pasta, texto, QStringLiteral("não é um arquivo comum"));
        arquivos.append({nome, pastaLocal + '/' + nome, zip_int64_t(info.st_size), qint64(info.st_mtim.tv_sec)});
    }
    std::sort(arquivos.begin(), arquivos.end(), [](const XmlDaPasta& a, const XmlDaPasta& b) {
        const int ordem = qstricmp(a.nome.constData(), b.nome.constData());
        return ordem != 0 ? ordem < 0 : a.nome < b.nome;
    });
    return arquivos;
}

[[noreturn]] void falha(const QString& arquivo, const char* motivo)
{
    throw ErroCompactacao(QStringLiteral("%1: %2").arg(arquivo, QString::fromUtf8(motivo)).toStdString());
}

[[noreturn]] void falha(zip_t* zip, const QString& arquivo)
{
    const QByteArray motivo = zip_strerror(zip);
    falha(arquivo, motivo.constData());
}

// Zip entries carry DOS times, two seconds apart: a file counts as newer only past that.
bool maisNovoQueAEntrada(zip_t* zip, zip_int64_t indice, const XmlDaPasta& arquivo)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, zip_uint64_t(indice), 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME))
        return true;
    return arquivo.modificado / 2 > qint64(st.mtime) / 2;
}

}  // namespace

int CompactaXmlDaPasta(const QString& pasta, const QString& arquivo)
{
    const QList<XmlDaPasta> arquivos = xmlDaPasta(pasta);
    if (arquivos.isEmpty())
        return 0;

    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE, &erro);
    if (!zip) {
        zip_error_t detalhe;
        zip_error_init_with_code(&detalhe, erro);
        const QByteArray motivo = zip_error_strerror(&detalhe);
        zip_error_fini(&detalhe);
        falha(arquivo, motivo.constData());
    }
    // Until it is closed, a failure drops every change and leaves the archive as it was.
    ScopeExit descarta([&] {
        if (zip)
            zip_discard(zip);
    });

    for (const XmlDaPasta& xml : arquivos) {
        const zip_int64_t existente = zip_name_locate(zip, xml.nome.constData(), 0);
        if (existente >= 0 && !maisNovoQueAEntrada(zip, existente, xml))
            continue;
        // No more than the size found: a file swapped meanwhile fails the packing instead of
        // growing it without end.
        zip_source_t* fonte = zip_source_file(zip, xml.caminho.constData(), 0, xml.tamanho);
        if (!fonte)
            falha(zip, arquivo);
        const zip_int64_t indice = zip_file_add(zip, xml.nome.constData(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            zip_source_free(fonte);
            falha(zip, arquivo);
        }
        if (zip_set_file_compression(zip, zip_uint64_t(indice), ZIP_CM_DEFLATE, kNivelCompressao) != 0 ||
            zip_file_set_mtime(zip, zip_uint64_t(indice), time_t(xml.modificado), 0) != 0)
            falha(zip, arquivo);
    }

    if (zip_close(zip) != 0)
        falha(zip, arquivo);
    zip = nullptr;
    return int(arquivos.size());
}

}  // namespace qvx::issuing
