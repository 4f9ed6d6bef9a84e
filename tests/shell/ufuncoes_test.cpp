/*
 * Checks the shell's general helper functions one group at a time: document numbers, text and
 * lists, folders and the log, the terminal's name and address, and two form helpers. Most tests
 * call a function and compare its result, several of them through a table of inputs and expected
 * values. Those that depend on the time, the computer name or the user's answer first replace that
 * source with a fixed one. The clock and the computer name are global, so the tests that replace
 * them put them back. Files are created only in temporary folders.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "shell/ufuncoes.h"
#include "support/scripted_prompt.h"

namespace qvx {
namespace {

// The last two of the 14 digits are check digits, modulo 11. For 112223330001 the weighted sum is
// 102, remainder 3, so the first is 11 - 3 = 8. With the 8 added the sum is 120, remainder 10, and
// the second is 1. Punctuation is ignored.
TEST(Documentos, Cnpj)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"11.222.333/0001-80", false},  // wrong second digit
        {"11.222.333/0001-91", false},  // wrong first digit
        {"1122233300018", false},       // 13 digits
        {"112223330001811", false},     // 15 digits
        {"00.000.000/0000-00", false},
        {"11111111111111", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Valida_CNPJ(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// The same scheme on 11 digits. For 529982247 the weighted sum is 295, remainder 9, so the first
// check digit is 2; with it the sum is 347, remainder 6, and the second is 5.
TEST(Documentos, Cpf)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"529.982.247-25", true},
        {"52998224725", true},
        {"529.982.247-24", false},
        {"529.982.247-15", false},
        {"000.000.000-00", false},
        {"00000000000", false},
        {"111.111.111-11", false},  // passes the digits, but equal digits are no CPF
        {"5299822472", false},
        {"529982247255", false},
        {"abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Valida_CPF(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Textos, ApenasNumeroAndAcertaTexto)
{
    EXPECT_EQ(ApenasNumero("12.345-6"), "123456");
    EXPECT_EQ(ApenasNumero(""), "");
    // The superscript two counts as a number in Unicode, so a filter built on QChar::isNumber
    // would let it through. Only 0 to 9 may remain.
    EXPECT_EQ(ApenasNumeros("R$ 1,5²"), "15");

    struct Case {
        const char* text;
        const char* dir;
        int width;
        const char* fill;
        const char* expected;
    } cases[] = {
        {"abc", "D", 5, "0", "00abc"},
        {"abcdef", "E", 4, " ", "abcd"},
        {"ab", "C", 5, "*", "*ab**"},
        {"ab", "E", 5, ".", "ab..."},
        {"abcdef", "D", 4, "0", "abcd"},  // cut at the right whatever the direction
        {"abc", "e", 5, "-", "abc"},      // directions are case-sensitive
        {"abc", "X", 2, "-", "ab"},
        {"abc", "C", 3, "*", "abc"},
    };
    // D fills on the left, E on the right and C on both sides, with the odd character going right:
    // "ab" to width 5 needs three, one before and two after. An unknown direction does not fill
    // but still cuts.
    for (const auto& c : cases)
        EXPECT_EQ(AcertaTexto(c.text, c.dir, c.width, c.fill), QString::fromUtf8(c.expected))
            << c.text << " " << c.dir;
    // Only the first character of the text is repeated.
    EXPECT_EQ(ReplicarCaracter("xy", 3), "xxx");
    EXPECT_EQ(ReplicarCaracter("x", 0), "");
    EXPECT_TRUE(Empty("   "));
    EXPECT_FALSE(Empty(" a "));
}

TEST(Textos, AjustaValorMask)
{
    QString t = "12345678";
    // The text is changed in place. Digits fill the mask from the left and the result ends with
    // the last digit, so "1234" becomes "12.34" with no dash waiting for more. With an empty mask
    // only the digits are kept.
    Ajusta_Valor_Mask(t, "99.999-999", true);
    EXPECT_EQ(t, "12.345-678");
    t = "1234";
    Ajusta_Valor_Mask(t, "99.999-999", true);
    EXPECT_EQ(t, "12.34");
    t = "12.3a4";
    Ajusta_Valor_Mask(t, "", true);
    EXPECT_EQ(t, "1234");
    t = "12345678";
    Ajusta_Valor_Mask(t, "99.999-999", false);  // browse state: unchanged
    EXPECT_EQ(t, "12345678");
}

TEST(Listas, SplitJoinAndArrays)
{
    // Parts are trimmed and blank ones dropped, so neither the lone blank nor the closing
    // separator yields an entry.
    EXPECT_EQ(QuebraStringEmStringList("a; ;b;", ';'), QStringList({"a", "b"}));
    EXPECT_EQ(QuebraStringEmStringList(" x , y ", ','), QStringList({"x", "y"}));
    // With true the items are joined by line breaks and the separator passed is ignored; with
    // false the separator is used and the items are trimmed.
    EXPECT_EQ(StringListToString({"a", "b"}, true, ","), "a\r\nb");
    EXPECT_EQ(StringListToString({" a", "b "}, false, ", "), "a, b");
    EXPECT_EQ(IntArrayToString(CriaIntegerArray({1, 2, 3}), ","), "1,2,3");
    const QList<int> source = CriaIntegerArray({4, 5});
    QList<int> copy = ClonaArray(source);
    copy[0] = 9;
    EXPECT_EQ(source[0], 4);
    EXPECT_TRUE(IsNumberInArray(5, source));
    EXPECT_FALSE(IsNumberInArray(6, source));
    EXPECT_TRUE(InteiroNoConjunto(2, {1, 2}));
    const QVariantList v = CriaVariantArray({1, true, QStringLiteral("t"), 2.5});
    EXPECT_EQ(v[1].typeId(), QMetaType::Bool);
    EXPECT_EQ(v[3].typeId(), QMetaType::Double);
}

TEST(Textos, ConverteRespostaBalanca)
{
    // Each character is followed by a blank, and a control character is written as # and its code.
    // The quote, apostrophe and backtick are also written as codes (34, 39, 96), while the tilde
    // passes unchanged.
    EXPECT_EQ(ConverteRespostaBalanca(QString(QChar(2)) + "1"), "#2 1 ");
    EXPECT_EQ(ConverteRespostaBalanca("a\"'`~"), "a #34 #39 #96 ~ ");
}

TEST(Pastas, CriarDiretorioAndFileList)
{
    QTemporaryDir tmp;
    const QString nested = tmp.path() + "/a/b/c";
    criarDiretorio(nested);
    EXPECT_TRUE(QDir(nested).exists());
    QFile(tmp.path() + "/x.xml").open(QIODevice::WriteOnly);
    QFile(tmp.path() + "/y.txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(GetFileList(tmp.path() + "/*.xml"), QStringList({"x.xml"}));
    EXPECT_EQ(FormatarCaminhoDir("/tmp/a"), "/tmp/a/");
    EXPECT_EQ(FormatarCaminhoDir("/tmp/a/"), "/tmp/a/");

    // A plain file where a parent folder is needed makes the creation fail whatever rights the
    // user running the tests has.
    QFile blocker(tmp.path() + "/arquivo");
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    try {
        criarDiretorio(tmp.path() + "/arquivo/sub");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Diretório \"" + tmp.path() + "/arquivo/sub\" não encontrado.");
    }
}

TEST(Log, GravarLogNamesTheFileByDayAndRollsOverAtMidnight)
{
    QTemporaryDir tmp;
    const QString folder = FormatarCaminhoDir(tmp.path());
    QDateTime clock(QDate(2026, 12, 14), QTime(15, 9, 7));
    // The clock is captured by reference, so assigning to the variable moves the time for the next
    // log call.
    environment::setClock([&] { return clock; });
    GravarLog(folder, "VENDA", "primeira");
    clock = QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59));
    GravarLog(folder, "VENDA", "segunda");
    clock = QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1));
    GravarLog(folder, "VENDA", "terceira");
    // The replacement refers to a local variable, so it must be removed before this test returns.
    environment::resetClock();

    auto read = [&](const QString& name) {
        QFile f(folder + name);
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    };
    const QStringList day1 = read("ServerSAT_14122026.log");
    ASSERT_EQ(day1.size(), 2);
    EXPECT_EQ(day1[0], "14/12/2026 1524:09:07  VENDA                         primeira");
    const QStringList day2 = read("ServerSAT_15122026.log");
    ASSERT_EQ(day2.size(), 1);
    EXPECT_TRUE(day2[0].endsWith("terceira"));

    // The log creates its file but not its folder: a missing folder raises an exception.
    EXPECT_THROW(GravarLog(tmp.path() + "/nao/existe/", "X", "y"), std::runtime_error);
}

TEST(Terminal, NameAndAddress)
{
    environment::setComputerName("CAIXA01");
    EXPECT_EQ(NomeDoTerminal(), "CAIXA01");
    environment::resetComputerName();
    EXPECT_FALSE(NomeDoTerminal().isEmpty());
    EXPECT_EQ(GetIP("127.0.0.1"), QString("127.0.0.1"));
    // The .invalid domain is reserved and never resolves. Failure is reported as no value, not as
    // an empty address.
    EXPECT_EQ(GetIP("nao-existe.invalid"), std::nullopt);
}

TEST(Formularios, LookupBuscaExitClearsAnEmptyCode)
{
    QLineEdit edit;
    QLabel label("antigo");
    int numero = 5;
    edit.setText("   ");
    // A blank code is settled without a lookup: the old number 5 becomes 0 and the old label text
    // is cleared, so no description stays beside an empty field.
    LookupBuscaExit(numero, &edit, &label, "select 'x' where %d = 1", "Registro", true);
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(label.text().isEmpty());
}

TEST(Formularios, ConfirmaAsksWithTheDefaultButton)
{
    test::PromptScope prompt;
    prompt->answer(PromptAnswer::Nao);
    // The third argument makes No the preselected button, which the recorded call confirms below.
    EXPECT_FALSE(Confirma("Excluir?", "Atenção", true));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].defaultAnswer, PromptAnswer::Nao);
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Pergunta);
}

}  // namespace
}  // namespace qvx
