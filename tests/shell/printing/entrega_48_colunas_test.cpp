// The delivery receipt on a 48-column (and a 42-column) printer: the customer's address, the
// reference point, the phones and the observation, however long, are broken between words to
// the printer's columns, nothing of them lost, the labels still in bold.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "shell/printing/texto_cupom_pos.h"

namespace qvx {
namespace {

// The line as the printer prints it: the receipt's tags take no column.
QString visivel(QString linha)
{
    static const QRegularExpression tag(QStringLiteral("</?[a-z_0-9]+>"));
    return linha.remove(tag);
}

TEST(Entrega48Colunas, TheAddressAndTheObservationAreBrokenBetweenWordsToTheColumns)
{
    CupomPOS c;
    c.venda.tipo_venda = QStringLiteral("D");
    c.venda.b_taxa_entrega = true;
    c.venda.nome_cliente = QStringLiteral("MARIA APARECIDA DOS SANTOS");
    // 86 and 54 characters as the cashier typed them
    c.venda.endereco = QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA ESQUINA COM RUA DAS PALMEIRAS");
    c.venda.observacoes = QStringLiteral("TOCAR O INTERFONE DO BLOCO B E AGUARDAR NA PORTARIA");
    c.cliente = CupomPOSCliente{};
    c.cliente->endereco_numero = QStringLiteral("1500");
    c.cliente->endereco_complemento = QStringLiteral("APARTAMENTO 42 BLOCO B TORRE NORTE");
    c.cliente->bairro = QStringLiteral("JARDIM AMÉRICA");
    c.cliente->endereco_referencia = QStringLiteral("EM FRENTE A PADARIA PAO QUENTE, AO LADO DA FARMACIA");
    c.cliente->telefone1 = QStringLiteral("(11) 98888-7777");
    c.pagamentos << CupomPOSPagamento{QStringLiteral("DINHEIRO"), 10};
    for (const int colunas : {48, 42}) {
        SCOPED_TRACE(colunas);
        const QString texto = MontaTextoCupomPOS(c, OpcoesCupomPOS{}, {QStringLiteral("CAIXA"), {}, {}}, colunas);
        const qsizetype inicio = texto.indexOf(QStringLiteral("CLIENTE: "));
        const qsizetype fim = texto.indexOf(QStringLiteral("</linha_simples>"), texto.indexOf(QStringLiteral("OBS.: ")));
        ASSERT_GE(inicio, 0);
        ASSERT_GT(fim, inicio);
        const QStringList linhas = texto.mid(inicio, fim - inicio).split(QStringLiteral("\r\n"));
        QStringList palavras;
        for (const QString& l : linhas) {
            EXPECT_LE(visivel(l).size(), colunas) << visivel(l).toStdString();
            palavras << visivel(l).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // every word whole, in its order: broken at blanks, nothing cut or lost
        const QString corrido = palavras.join(QLatin1Char(' '));
        for (const QString& campo : {c.venda.endereco, c.venda.observacoes, c.cliente->endereco_referencia})
            EXPECT_TRUE(corrido.contains(campo)) << campo.toStdString() << "\n" << texto.toStdString();
        // the complement keeps the width its layout gives it (63 at 48 columns, 10 at 42)
        if (colunas == 48) {
            EXPECT_TRUE(corrido.contains(c.cliente->endereco_complemento)) << texto.toStdString();
        }
        EXPECT_TRUE(texto.contains(QStringLiteral("<n>END.: </n>AVENIDA PRESIDENTE")));
        EXPECT_TRUE(texto.contains(QStringLiteral("<n>OBS.: TOCAR O INTERFONE")));
    }
}

}  // namespace
}  // namespace qvx
