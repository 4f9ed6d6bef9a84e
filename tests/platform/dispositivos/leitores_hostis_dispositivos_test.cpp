// The caller-ID line and the weighed-item labels against hostile input, beside the normal
// input: an announcement in pieces, text that is no number, and labels longer than EAN-13.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/dispositivo_erro.h"
#include "platform/dispositivos/identificador_chamada.h"
#include "platform/dispositivos/qvx_instore.h"

namespace qvx {
namespace {

using namespace dispositivos;

TEST(IdentificadorHostil, AnuncioEmTresLeiturasViraUmaChamada)
{
    LinhaIdentificadorChamada linha;
    QSignalSpy chamadas(&linha, &LinhaIdentificadorChamada::Recebido);
    linha.DadosRecebidos("11");
    linha.DadosRecebidos("3456");
    linha.DadosRecebidos("7890E\r\n");
    EXPECT_EQ(chamadas.count(), 0);  // the line has not been quiet yet
    linha.TempoDeSilencio();
    ASSERT_EQ(chamadas.count(), 1);
    const QString anuncio = chamadas[0][0].toString();
    EXPECT_EQ(InterpretaChamada(anuncio, false), (ChamadaIdentificada{QStringLiteral("1134567890"), true}));
    EXPECT_EQ(InterpretaChamada(anuncio, true), (ChamadaIdentificada{QStringLiteral("34567890"), true}));
    // Nothing more arrived: the next quiet time raises nothing.
    linha.TempoDeSilencio();
    EXPECT_EQ(chamadas.count(), 1);

    // Without "E" the call still comes, after the quiet time, as a private number.
    linha.DadosRecebidos("1134567890\r\n");
    linha.TempoDeSilencio();
    ASSERT_EQ(chamadas.count(), 2);
    EXPECT_EQ(InterpretaChamada(chamadas[1][0].toString(), false), (ChamadaIdentificada{kNumeroPrivado, false}));

    // Noise that never pauses is kept to its last characters.
    for (int i = 0; i < 100; ++i)
        linha.DadosRecebidos(QByteArray(100, 'Z'));
    linha.DadosRecebidos("1134567890E");
    EXPECT_EQ(linha.Pendente().size(), LinhaIdentificadorChamada::kMaximoPendente);
    EXPECT_TRUE(linha.Pendente().endsWith("1134567890E"));
}

TEST(IdentificadorHostil, SoDigitosFazemUmNumero)
{
    const std::pair<const char*, const char*> casos[] = {
        {"+5511987654321E", "+5511987654321"},
        {"1134567890E", "1134567890"},
        {"11ABC45E", nullptr},
        {"11 3456 7890E", nullptr},
        {"RING\r\nE", nullptr},
        {"'; DROP TABLE clientes; --E", nullptr},
        {"+E", nullptr},
        {"1+134E", nullptr},
        {"\xff\xfe" "123E", nullptr},
    };
    for (const auto& [texto, numero] : casos) {
        const ChamadaIdentificada esperado =
            numero ? ChamadaIdentificada{QString::fromLatin1(numero), true} : ChamadaIdentificada{kNumeroPrivado, false};
        EXPECT_EQ(InterpretaChamada(QString::fromLatin1(texto), false), esperado) << texto;
    }
}

TEST(EtiquetaHostil, EtiquetaAlemDeTrezeDigitosRecusada)
{
    const std::pair<const char*, const char*> casos[] = {
        {"XCCCCCPPPPPPX", "2001230012502"},
        {"XCCCCCPPPPPPXX", "20012300125020"},
        {"XCCCCCPPPPPPX", "20012300125029999"},
    };
    TQvxInStore inStore;
    inStore.Codificacao = QString::fromLatin1(casos[0].first);
    inStore.Desmembrar(QString::fromLatin1(casos[0].second));
    EXPECT_EQ(inStore.Codigo(), QStringLiteral("123"));
    EXPECT_DOUBLE_EQ(inStore.Peso(), 1.250);
    for (const auto& [mascara, etiqueta] : {casos[1], casos[2]}) {
        inStore.Codificacao = QString::fromLatin1(mascara);
        try {
            inStore.Desmembrar(QString::fromLatin1(etiqueta));
            ADD_FAILURE() << etiqueta << " aceita";
        } catch (const EDispositivoErro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Código EAN13 inválido!")) << etiqueta;
        }
    }
}

}  // namespace
}  // namespace qvx
