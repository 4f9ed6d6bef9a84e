// Weighed-item labels split by their mask.
#include <gtest/gtest.h>

#include "platform/dispositivo_erro.h"
#include "platform/dispositivos/qvx_instore.h"

namespace qvx {
namespace {

using dispositivos::TQvxInStore;

// Runs a table of masks and barcode labels through TQvxInStore and checks the code, weight and
// total it splits out, or the text of the error it throws. Each row gets a fresh reader, so no
// result carries over. The mask letter decides whether the label holds a weight or a total, and a
// unit price, asked for through an event, lets a total yield a weight too.
struct CasoEtiqueta {
    const char* mascara;
    const char* etiqueta;
    double preco;  // answered by the price event; 0: no event
    const char* codigo;
    double peso;
    double total;
    // Null when the label must be accepted; otherwise the row's code, weight and total are not
    // looked at.
    const char* erro;
};

TEST(WeighedLabel, SplitByTheMask)
{
    // In 2001230012502 the mask skips 2, reads 00123 as code 123 and 001250 as 1.250 or 12.50, and
    // leaves the check digit 2.
    const CasoEtiqueta casos[] = {
        {"XCCCCCPPPPPPX", "2001230012502", 0, "123", 1.250, 0, nullptr},
        {"XCCCCCTTTTTTX", "2001230012502", 10.00, "123", 1.250, 12.50, nullptr},
        {"XCCCCCTTTTTTX", "2001230012502", 0, "123", 0, 12.50, nullptr},
        {"XCCCCCTTTTTTX", "2001230012502", 3.00, "123", 4.167, 12.50, nullptr},
        {"xccccXXpppppX", "2000000001500", 0, "0", 0.150, 0, nullptr},
        {"XCCCCCPPPPPPX", "2001230012503", 0, nullptr, 0, 0, "Digito verificador do código EAN13 inválido!"},
        {"XCCCCCPPPPPP", "2001230012502", 0, nullptr, 0, 0, "Codificação inválida!"},
        {"XCCCCCPPPPPPX", "200123001250", 0, nullptr, 0, 0, "Código EAN13 inválido!"},
        {"XCCCCCPPPPPPX", "20012300125A2", 0, nullptr, 0, 0, "Código EAN13 inválido!"},
    };
    for (const CasoEtiqueta& c : casos) {
        TQvxInStore inStore;
        inStore.Codificacao = QString::fromLatin1(c.mascara);
        QString codigoPerguntado;
        if (c.preco > 0)
            inStore.OnPrecoUnitario = [&](const QString& codigo) {
                codigoPerguntado = codigo;
                return c.preco;
            };
        const QString etiqueta = QString::fromLatin1(c.etiqueta);
        if (c.erro) {
            try {
                inStore.Desmembrar(etiqueta);
                ADD_FAILURE() << c.etiqueta << " aceita";
            } catch (const EDispositivoErro& e) {
                EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro)) << c.mascara << " " << c.etiqueta;
            }
            continue;
        }
        inStore.Desmembrar(etiqueta);
        EXPECT_EQ(inStore.Codigo(), QString::fromLatin1(c.codigo)) << c.mascara;
        // 12.50 / 3.00 must arrive already rounded to three places, 4.167.
        EXPECT_DOUBLE_EQ(inStore.Peso(), c.peso) << c.mascara << " " << c.preco;
        EXPECT_DOUBLE_EQ(inStore.Total(), c.total) << c.mascara;
        if (c.preco > 0) {
            // The event is asked with the stripped code, 123 and not 00123.
            EXPECT_EQ(codigoPerguntado, QString::fromLatin1(c.codigo));
        }
    }
}

}  // namespace
}  // namespace qvx
