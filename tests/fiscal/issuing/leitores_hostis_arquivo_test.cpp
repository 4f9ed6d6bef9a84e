// The monthly archive's packing against a hostile month folder: links to a device and out of
// the folder, a FIFO, a name that would unpack elsewhere and a name that is not UTF-8, each
// refused by name before anything is written, beside the folder that packs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fiscal/issuing/compacta_xml.h"

namespace qvx::issuing {
namespace {

// By the bytes of the path, so that a name that is not UTF-8 is stored as it is.
void gravar(const QByteArray& caminho, const QByteArray& conteudo)
{
    const int fd = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << caminho.constData();
    ASSERT_EQ(::write(fd, conteudo.constData(), size_t(conteudo.size())), ssize_t(conteudo.size()));
    ::close(fd);
}

TEST(ArquivoMensalHostil, SoArquivosComunsDaPastaComNomesSeguros)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QByteArray base = QFile::encodeName(raiz.path());
    gravar(base + "/fora-do-mes.xml", "<segredo/>");

    struct Caso {
        const char* descricao;
        QByteArray nome;  // as stored in the folder
        std::function<void(const QByteArray&)> criar;
        QString nomeMostrado;
        QString motivo;
    };
    const Caso casos[] = {
        {"link para /dev/zero", "zero.xml", [](const QByteArray& c) { ASSERT_EQ(::symlink("/dev/zero", c), 0); },
         QStringLiteral("zero.xml"), QStringLiteral("é um link simbólico")},
        {"link para fora da pasta", "fora.xml",
         [&](const QByteArray& c) { ASSERT_EQ(::symlink(base + "/fora-do-mes.xml", c), 0); },
         QStringLiteral("fora.xml"), QStringLiteral("é um link simbólico")},
        {"FIFO", "fila.xml", [](const QByteArray& c) { ASSERT_EQ(::mkfifo(c, 0600), 0); }, QStringLiteral("fila.xml"),
         QStringLiteral("não é um arquivo comum")},
        {"nome com ..\\", "..\\..\\x.xml", [](const QByteArray& c) { gravar(c, "<CFe/>"); },
         QStringLiteral("..\\..\\x.xml"), QStringLiteral("tem no nome \"\\\", \":\" ou \"..\"")},
        {"nome com :", "C:x.xml", [](const QByteArray& c) { gravar(c, "<CFe/>"); }, QStringLiteral("C:x.xml"),
         QStringLiteral("tem no nome \"\\\", \":\" ou \"..\"")},
        {"nome fora de UTF-8", "nota\xff.xml", [](const QByteArray& c) { gravar(c, "<CFe/>"); },
         QStringLiteral("nota%FF.xml"), QStringLiteral("tem um nome que não é UTF-8 válido")},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        const QString pasta = raiz.path() + QStringLiteral("/mes%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(pasta));
        gravar(QFile::encodeName(pasta) + "/1-cfe.xml", "<CFe/>");
        c.criar(QFile::encodeName(pasta) + '/' + c.nome);
        const QString arquivo = pasta + QStringLiteral(".zip");
        try {
            CompactaXmlDaPasta(pasta, arquivo);
            ADD_FAILURE() << "pasta compactada";
        } catch (const ArquivoRecusado& e) {
            EXPECT_EQ(QString::fromStdString(e.what()),
                      QStringLiteral("O arquivo \"%1\" da pasta \"%2\" %3; nada foi compactado nem enviado.")
                          .arg(c.nomeMostrado, pasta, c.motivo));
        }
        EXPECT_FALSE(QFile::exists(arquivo));
    }

    // The folder of regular files packs them all, and only them.
    const QString pasta = raiz.path() + QStringLiteral("/normal");
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/sub")));
    gravar(QFile::encodeName(pasta) + "/1-cfe.xml", "<CFe>1</CFe>");
    gravar(QFile::encodeName(pasta) + "/2-CFE.XML", "<CFe>2</CFe>");
    gravar(QFile::encodeName(pasta) + "/notas.txt", "não é XML");
    gravar(QFile::encodeName(pasta) + "/sub/3-cfe.xml", "<CFe>3</CFe>");
    const QString arquivo = pasta + QStringLiteral(".zip");
    EXPECT_EQ(CompactaXmlDaPasta(pasta, arquivo), 2);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), arquivo});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("1-cfe.xml"), QStringLiteral("2-CFE.XML")}));
}

}  // namespace
}  // namespace qvx::issuing
