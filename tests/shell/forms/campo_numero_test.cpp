// The number editor read as a cashier types into it, key by key, in the C locale of CI.

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/widgets/campo_numero.h"

namespace qvx {
namespace {

struct Digitado {
    const char* teclas;
    int decimais;
    double valor;
    const char* mostrado;  // after leaving the field
};

class CampoNumeroDigitado : public ::testing::TestWithParam<Digitado> {};

TEST_P(CampoNumeroDigitado, ReadsAndShowsBrazilianNumbers)
{
    const Digitado& c = GetParam();
    CampoNumero campo("edValor", c.decimais);
    campo.setMaximum(9999999.99);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QString::fromUtf8(c.teclas));
    campo.interpretText();
    EXPECT_DOUBLE_EQ(campo.value(), c.valor) << c.teclas;
    EXPECT_EQ(campo.text(), QString::fromUtf8(c.mostrado)) << c.teclas;
}

INSTANTIATE_TEST_SUITE_P(Teclas, CampoNumeroDigitado,
                         ::testing::Values(Digitado{"20,00", 2, 20.0, "20,00"},
                                           Digitado{"1.234,56", 2, 1234.56, "1.234,56"},
                                           Digitado{"1234,5", 2, 1234.5, "1.234,50"},
                                           Digitado{"0,450", 3, 0.45, "0,450"},
                                           Digitado{"17", 2, 17.0, "17,00"},
                                           Digitado{"2x", 2, 2.0, "2,00"},
                                           Digitado{"1,234", 2, 1.23, "1,23"}));

TEST(CampoNumero, RefusesAKeyThatCannotMakeANumberWithItsMessage)
{
    CampoNumero campo("edValor", 2);
    QSignalSpy recusas(&campo, &CampoNumero::textoRecusado);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("2x"));
    EXPECT_EQ(campo.lineEdit()->text(), QStringLiteral("2"));
    ASSERT_EQ(recusas.count(), 1);
    EXPECT_EQ(campo.mensagemRecusa(), QStringLiteral("Digite um número, como 1.234,56."));
    // a key added after the refusal does not make the text a number: "2x5" is not 25
    QTest::keyClick(&campo, Qt::Key_5);
    EXPECT_EQ(campo.mensagemRecusa(), QStringLiteral("Digite um número, como 1.234,56."));
    EXPECT_EQ(campo.motivoRecusa(), campo.mensagemRecusa());
    // corrected: the refusal goes
    QTest::keyClick(&campo, Qt::Key_Backspace);
    EXPECT_TRUE(campo.mensagemRecusa().isEmpty());
    EXPECT_TRUE(campo.motivoRecusa().isEmpty());
}

TEST(CampoNumero, ADotIsAThousandsDotOnlyAndARateIsAtMostTheWhole)
{
    CampoNumero campo("edTaxa", 2);
    campo.setNomeCampo(QStringLiteral("Taxa"));
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("2.50"));
    EXPECT_EQ(campo.motivoRecusa(),
              QStringLiteral("O campo \"Taxa\" não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os "
                             "milhares (1.234,56)."));
    QTest::keyClick(&campo, Qt::Key_Comma);  // "2.50," can no longer be a thousands group
    EXPECT_EQ(campo.lineEdit()->text(), QStringLiteral("2.50"));
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("1.234,5"));
    EXPECT_TRUE(campo.motivoRecusa().isEmpty());
    campo.interpretText();
    EXPECT_DOUBLE_EQ(campo.value(), 1234.5);

    campo.setPercentual();
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("1800"));
    EXPECT_EQ(campo.lineEdit()->text(), QStringLiteral("18"));
    EXPECT_EQ(campo.mensagemRecusa(), QStringLiteral("O campo \"Taxa\" comporta no máximo 100,00."));
}

TEST(CampoNumero, NumericKeypadDecimalKeyGivesTheComma)
{
    CampoNumero campo("edQuantidade", 3);
    campo.lineEdit()->selectAll();
    QTest::keyClick(&campo, Qt::Key_0, Qt::KeypadModifier);
    QTest::keyClick(&campo, Qt::Key_Period, Qt::KeypadModifier, '.');
    QTest::keyClicks(&campo, QStringLiteral("450"), Qt::KeypadModifier);
    campo.interpretText();
    EXPECT_EQ(campo.lineEdit()->text().left(5), QStringLiteral("0,450"));
    EXPECT_DOUBLE_EQ(campo.value(), 0.45);
}

TEST(CampoNumero, RefusesANegativeWhereTheMinimumIsZero)
{
    CampoNumero campo("edValor", 2);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("-5"));
    campo.interpretText();
    EXPECT_DOUBLE_EQ(campo.value(), 5.0);
    campo.setMinimum(-100);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("-5,5"));
    campo.interpretText();
    EXPECT_DOUBLE_EQ(campo.value(), -5.5);
    EXPECT_EQ(campo.text(), QStringLiteral("-5,50"));
}

}  // namespace
}  // namespace qvx
