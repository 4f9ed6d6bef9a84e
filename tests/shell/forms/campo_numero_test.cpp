// The number editor read as a cashier types into it, key by key, in the C locale of CI.

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QApplication>
#include <QMenu>
#include <QTableWidget>
#include <optional>
#include <tuple>
#include <QWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/protecao.h"
#include "support/scripted_prompt.h"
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
                                           Digitado{"17", 2, 17.0, "17,00"}));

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

// A first group of 0 before a dot is a decimal point of another keyboard: refused at the
// dot, and that refusal is the one told whatever keys follow it, never "above the limit" for
// the 500 the keys would make of it.
TEST(CampoNumero, ADotAfterAZeroIsRefusedAtTheDotWhateverFollows)
{
    CampoNumero campo("edPeso", 3);
    campo.setNomeCampo(QStringLiteral("Peso"));
    campo.setRange(0, 99.99);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("0.500"));
    const QString ponto = QStringLiteral(
        "O campo \"Peso\" não aceita \"0.\": a vírgula separa os decimais (2,50) e o ponto só os milhares (1.234,56).");
    EXPECT_EQ(campo.mensagemRecusa(), ponto);
    EXPECT_FALSE(campo.valor());
    // typed anew over the whole text, the number is read
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("0,5"));
    EXPECT_EQ(campo.valor(), 0.5);
}

// A refused paste is said, and a number typed over the selected text afterwards starts anew;
// a paste taken replaces the selection whole, without the line end a cell brings.
TEST(CampoNumero, ARefusedPasteIsToldAndATypedNumberStartsAnew)
{
    CampoNumero campo("edValor", 2);
    campo.setNomeCampo(QStringLiteral("Valor"));
    campo.setValue(2);
    campo.lineEdit()->selectAll();
    campo.cola(QStringLiteral("\u22125"));
    EXPECT_EQ(campo.mensagemRecusa(), QStringLiteral("O campo \"Valor\" aceita só números, como 1.234,56."));
    EXPECT_EQ(campo.lineEdit()->text(), QStringLiteral("2,00"));
    EXPECT_FALSE(campo.valor());  // not the 2,00 it showed before: the paste meant another
    QTest::keyClicks(&campo, QStringLiteral("3"));
    EXPECT_EQ(campo.valor(), 3.0);
    campo.lineEdit()->selectAll();
    campo.cola(QStringLiteral(" 150,00\r\n"));
    EXPECT_EQ(campo.lineEdit()->text(), QStringLiteral("150,00"));
    EXPECT_EQ(campo.valor(), 150.0);
    EXPECT_TRUE(campo.mensagemRecusa().isEmpty());
}

// A number typed in a line edit or a grid's cell takes the keypad's decimal key as the comma,
// as the number editor does; other keys as they are.
TEST(CampoNumero, TheKeypadsDecimalKeyIsTheCommaInLineEditsAndCellsOfNumbers)
{
    QLineEdit linha;
    VirgulaNoTecladoNumerico(&linha);
    QTest::keyClick(&linha, Qt::Key_0, Qt::KeypadModifier);
    QTest::keyClick(&linha, Qt::Key_Period, Qt::KeypadModifier, '.');
    QTest::keyClicks(&linha, QStringLiteral("500*12."));
    EXPECT_EQ(linha.text(), QStringLiteral("0,500*12."));  // the main keys' dot stays a dot

    // the number column's cell and a text column's, each edited in a grid of its own
    for (const int coluna : {1, 0}) {
        QTableWidget grade(1, 2);
        grade.setItem(0, 0, new QTableWidgetItem(QStringLiteral("texto")));
        grade.setItem(0, 1, new QTableWidgetItem(QStringLiteral("1")));
        VirgulaNoTecladoNumericoDaColuna(&grade, 1);
        grade.show();
        grade.editItem(grade.item(0, coluna));
        auto* editor = grade.viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor) << coluna;
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_2);
        QTest::keyClick(editor, Qt::Key_Period, Qt::KeypadModifier, '.');
        QTest::keyClick(editor, Qt::Key_5);
        // a text column keeps its dot
        EXPECT_EQ(editor->text(), coluna == 1 ? QStringLiteral("2,5") : QStringLiteral("2.5")) << coluna;
    }
}

// The field's menu pastes through the same reading as Ctrl+V.
TEST(CampoNumero, TheMenusPasteIsReadAsAPaste)
{
    QWidget janela;
    auto* campo = new CampoNumero("edValor", 2, &janela);
    campo->setNomeCampo(QStringLiteral("Valor"));
    janela.show();
    for (const auto& [colado, valor, recusa] :
         {std::tuple<QString, std::optional<double>, QString>{QStringLiteral("150,00\n"), 150.0, QString()},
          {QStringLiteral("0.500"), std::nullopt,
           QStringLiteral("O campo \"Valor\" não aceita \"0.500\": a vírgula separa os decimais (2,50) e o ponto só os "
                          "milhares (1.234,56).")}}) {
        QGuiApplication::clipboard()->setText(colado);
        campo->setFocus();
        campo->selectAll();
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, QPoint(2, 2), campo->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(campo, &pedido);
        QMenu* menu = nullptr;
        for (QMenu* m : campo->findChildren<QMenu*>())
            if (m->isVisible())
                menu = m;
        ASSERT_TRUE(menu);
        QAction* colar = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        ASSERT_TRUE(colar);
        colar->trigger();
        menu->close();
        EXPECT_EQ(campo->valor(), valor) << colado.toStdString();
        EXPECT_EQ(campo->mensagemRecusa(), recusa) << colado.toStdString();
    }
}

TEST(CampoNumero, RefusesANegativeWhereTheMinimumIsZero)
{
    CampoNumero campo("edValor", 2);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("-5"));
    campo.interpretText();
    EXPECT_FALSE(campo.valor());  // "-5" is no 5,00
    campo.setMinimum(-100);
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("-5,5"));
    campo.interpretText();
    EXPECT_DOUBLE_EQ(campo.value(), -5.5);
    EXPECT_EQ(campo.text(), QStringLiteral("-5,50"));
}

// Texts typed key by key into a money field named "Valor" with a rate beside it: each is
// the number it reads, or has no number to give, the refusal naming the field; leaving the
// field, interpreting the text and entering it again change neither.
TEST(CampoNumero, ARefusedTextHasNoNumberToGiveUntilItIsChanged)
{
    struct Caso {
        const char* teclas;
        bool percentual;
        std::optional<double> valor;
        const char* recusa;
    };
    const Caso casos[] = {
        {"2,50", false, 2.50, ""},
        {"1.234,56", false, 1234.56, ""},
        {"2.50", false, std::nullopt,
         "O campo \"Valor\" não aceita \"2.50\": a vírgula separa os decimais (2,50) e o ponto só os milhares "
         "(1.234,56)."},
        {"1.5", false, std::nullopt,
         "O campo \"Valor\" não aceita \"1.5\": a vírgula separa os decimais (2,50) e o ponto só os milhares "
         "(1.234,56)."},
        {"1e3", false, std::nullopt, "O campo \"Valor\" aceita só números, como 1.234,56."},
        {"abc", false, std::nullopt, "O campo \"Valor\" aceita só números, como 1.234,56."},
        {"-5", false, std::nullopt, "O campo \"Valor\" não aceita números negativos."},
        {"1,234", false, std::nullopt, "O campo \"Valor\" aceita no máximo 2 casas decimais."},
        {"12345678901234", false, std::nullopt, "O campo \"Valor\" comporta no máximo 999.999.999,99."},
        {"1800", true, std::nullopt, "O campo \"Valor\" comporta no máximo 100,00."},
        {"18", true, 18.0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        QWidget janela;
        auto* campo = new CampoNumero("edValor", 2, &janela);
        campo->setNomeCampo(QStringLiteral("Valor"));
        if (c.percentual)
            campo->setPercentual();
        auto* outro = new QLineEdit(&janela);
        janela.show();
        campo->setFocus();
        campo->setValue(7);  // a number it held before: never given for the refused text
        campo->lineEdit()->selectAll();
        QTest::keyClicks(campo, QString::fromUtf8(c.teclas));
        outro->setFocus();  // the field left
        campo->interpretText();
        campo->setFocus();  // and entered again
        EXPECT_EQ(campo->valor(), c.valor);
        if (c.valor) {
            EXPECT_DOUBLE_EQ(campo->value(), *c.valor);
            continue;
        }
        EXPECT_EQ(campo->motivoRecusa(), QString::fromUtf8(c.recusa));
        try {
            campo->value();
            ADD_FAILURE() << "value() gave a number";
        } catch (const RecusaNumero& r) {
            EXPECT_EQ(r.mensagem(), QString::fromUtf8(c.recusa));
            EXPECT_EQ(r.campo(), campo);
        }
        // the text changed by the cashier ends it
        campo->lineEdit()->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, QStringLiteral("3"));
        EXPECT_EQ(campo->valor(), 3.0);
    }
}

// Keys typed after a refusal make no number the form sees, and mending it tells the number.
TEST(CampoNumero, TheFormHearsNoNumberWhileTheRefusalStands)
{
    CampoNumero campo("edValor", 2);
    QList<double> ouvidos;
    QObject::connect(&campo, &QDoubleSpinBox::valueChanged, [&](double v) { ouvidos << v; });
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("1e3"));
    EXPECT_EQ(ouvidos, QList<double>{1.0});
    QTest::keyClick(&campo, Qt::Key_Backspace);
    EXPECT_EQ(campo.valor(), 1.0);
    EXPECT_EQ(ouvidos, (QList<double>{1.0, 1.0}));
}

// A slot that reads a field refused as it is left stops there; the form's action shows the
// refusal once, by name.
TEST(CampoNumero, ASlotReadingARefusedFieldStopsAndTheActionShowsItsRefusal)
{
    test::PromptScope prompt;
    CampoNumero campo("edValor", 2);
    campo.setNomeCampo(QStringLiteral("Valor"));
    bool fimDoSlot = false;
    QObject::connect(&campo, &QAbstractSpinBox::editingFinished, [&] {
        campo.value();
        fimDoSlot = true;
    });
    campo.lineEdit()->selectAll();
    QTest::keyClicks(&campo, QStringLiteral("2.50"));
    QTest::keyClick(&campo, Qt::Key_Return);
    EXPECT_FALSE(fimDoSlot);
    EXPECT_FALSE(ComNumerosDigitados([&] { campo.value(); }));
    EXPECT_EQ(prompt->texts(),
              QStringList{QStringLiteral("O campo \"Valor\" não aceita \"2.50\": a vírgula separa os decimais (2,50) e o "
                                         "ponto só os milhares (1.234,56).")});
}

// The same rule for a grid cell or a line edit: the column's limit, its sign, the field's name.
TEST(RegraNumero, RefusesWhatTheEditorRefusesAndHoldsTheColumnsLimit)
{
    const RegraNumero desconto = RegraNumero(QStringLiteral("Desconto"), 2).maximo(50).vazioEZero();
    EXPECT_EQ(desconto.valor(QStringLiteral("2,50")), 2.5);
    EXPECT_EQ(desconto.valor(QString()), 0.0);
    EXPECT_EQ(desconto.motivo(QStringLiteral("1800")), QStringLiteral("O campo \"Desconto\" comporta no máximo 50,00."));
    EXPECT_EQ(desconto.motivo(QStringLiteral("-5")), QStringLiteral("O campo \"Desconto\" não aceita números negativos."));
    EXPECT_FALSE(desconto.valor(QStringLiteral("2.50")));
    const RegraNumero quantidade(QStringLiteral("Qtde"), 3);
    EXPECT_EQ(quantidade.motivo(QString()),
              QStringLiteral("Preencha o campo \"Qtde\" com um número, como 1.234,56."));
    EXPECT_EQ(quantidade.motivo(QStringLiteral("1,2345")), QStringLiteral("O campo \"Qtde\" aceita no máximo 3 casas decimais."));
    EXPECT_EQ(RegraNumero(QStringLiteral("Margem")).negativos().valor(QStringLiteral("-5")), -5.0);
    try {
        desconto.le(QStringLiteral("abc"));
        ADD_FAILURE() << "a number for \"abc\"";
    } catch (const RecusaNumero& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("O campo \"Desconto\" aceita só números, como 1.234,56."));
    }
}

}  // namespace
}  // namespace qvx
