#include "fiscal/issuing/compacta_xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include "platform/scope_guard.h"

namespace qvx::issuing {
namespace {

// Level 7 of deflate, as the archives were always made.
constexpr zip_uint32_t kNivelCompressao = 7;

QFileInfoList xmlDaPasta(const QString& pasta)
{
    return QDir(pasta).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden,
                                     QDir::Name | QDir::IgnoreCase);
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
bool maisNovoQueAEntrada(zip_t* zip, zip_int64_t indice, const QFileInfo& arquivo)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, zip_uint64_t(indice), 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME))
        return true;
    return arquivo.lastModified().toSecsSinceEpoch() / 2 > qint64(st.mtime) / 2;
}

}  // namespace

int CompactaXmlDaPasta(const QString& pasta, const QString& arquivo)
{
    const QFileInfoList arquivos = xmlDaPasta(pasta);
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

    for (const QFileInfo& xml : arquivos) {
        const QByteArray nome = xml.fileName().toUtf8();
        const zip_int64_t existente = zip_name_locate(zip, nome.constData(), 0);
        if (existente >= 0 && !maisNovoQueAEntrada(zip, existente, xml))
            continue;
        zip_source_t* fonte = zip_source_file(zip, QFile::encodeName(xml.absoluteFilePath()).constData(), 0, -1);
        if (!fonte)
            falha(zip, arquivo);
        const zip_int64_t indice = zip_file_add(zip, nome.constData(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            zip_source_free(fonte);
            falha(zip, arquivo);
        }
        if (zip_set_file_compression(zip, zip_uint64_t(indice), ZIP_CM_DEFLATE, kNivelCompressao) != 0 ||
            zip_file_set_mtime(zip, zip_uint64_t(indice), time_t(xml.lastModified().toSecsSinceEpoch()), 0) != 0)
            falha(zip, arquivo);
    }

    if (zip_close(zip) != 0)
        falha(zip, arquivo);
    zip = nullptr;
    return int(arquivos.size());
}

}  // namespace qvx::issuing
