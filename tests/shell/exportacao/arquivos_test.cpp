// The scale item files (golden lines of both layouts, Windows-1252, the products the query
// takes, a code that cannot fill a numeric field), the CSV export and the dataset copy.

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/exportacao/arquivo_balanca.h"
#include "shell/exportacao/copia_client_dataset.h"
#include "shell/exportacao/dialogo_salvar.h"
#include "shell/exportacao/exporta_csv.h"
#include "support/dados_negocio.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// Runs the scale, CSV and dataset exports and compares the bytes or rows they produce with
// literals built here. The scale tests share a fixture that fills the database and answers the
// save dialog with a path, so each one calls the export and then looks at that path. The CSV test
// installs a dialog answer of its own, and the dataset copy works purely in memory. A prompt scope
// has to be open before an export runs, because the messages are checked through it.
QString s(const char* texto) { return QString::fromUtf8(texto); }
QString brancos(int n) { return QString(n, QLatin1Char(' ')); }
QString zeros(int n) { return QString(n, QLatin1Char('0')); }

// 60 characters: 25 + 25 + 10.
const char* const kDescricao60 = "PÃO DE QUEIJO MINEIRO 1KGFATIADO ESPECIAL DA CASA 0123456789";

// The dialog handler captures this fixture, so it has to be removed before the fixture is
// destroyed; TearDown does that.
class ArquivoBalanca : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::empresasLimpas();
        // Just products 1 and 2 belong in the file. Product 3 has status 3 instead of 4, 4 is not
        // marked, 5 has no category, and 6 belongs to company 2.
        test::execSql(s("insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'PADARIA');"
                        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values "
                        "(1, 1, 'QUILO', 'kg'), (2, 1, 'UNIDADE', 'UN');"
                        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, cat_001, sit_001,"
                        " b_exporta_peso_balanca, dias_validade) values "
                        "(1, 1, '") + s(kDescricao60) + s("', '123', 12.34, 1, 1, 4, true, 5),"
                        "(2, 1, 'BOLO', ' 7 ', 10000.00, 2, 1, 4, true, null),"
                        "(3, 1, 'INATIVO', '8', 1, 1, 1, 3, true, 1),"
                        "(4, 1, 'SEM MARCA', '9', 1, 1, 1, 4, false, 1),"
                        "(5, 1, 'SEM CATEGORIA', '10', 1, 1, null, 4, true, 1),"
                        "(6, 2, 'OUTRA EMPRESA', '11', 1, null, null, 4, true, 1)"));
        // destino is read when the dialog is asked, not when the handler is set, so a test can
        // still change or reset it after SetUp.
        exportacao::setDialogoSalvar([this](const exportacao::PedidoSalvar& pedido) -> std::optional<QString> {
            pedidos.append(pedido);
            return destino;
        });
    }
    void TearDown() override { exportacao::resetDialogoSalvar(); }

    // Sorting makes the check independent of the order of the products, so expected lists must be
    // written in sorted order. Latin-1 decodes the letters used here exactly as Windows-1252 does.
    QStringList linhasDoArquivo()
    {
        const QByteArray bytes = test::readFile(*destino);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList linhas = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        linhas.sort();
        return linhas;
    }

    QTemporaryDir pasta;
    // Initialized from pasta, so it must stay declared after it. An empty optional means the
    // dialog was cancelled.
    std::optional<QString> destino = pasta.filePath(QStringLiteral("itens.txt"));
    QList<exportacao::PedidoSalvar> pedidos;
};

TEST_F(ArquivoBalanca, toledoMgv6LinesInWindows1252)
{
    test::PromptScope prompt;
    ExportaArquivoBalanca(nullptr, QStringLiteral("T"));
    EXPECT_EQ(prompt->texts(), QStringList{s("Arquivo gerado com sucesso!")});
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].nomeProposto, QStringLiteral("ITENSMGV.txt"));

    // The part both products share: 4+12+11+1+24+12+6+2+35+35+24+6 = 172 characters. With the 86
    // that come before it, a line has 258.
    const QString fimDaLinha = zeros(4) + zeros(12) + brancos(11) + brancos(1) + zeros(24) + brancos(12) + zeros(6) +
                               s("||") + brancos(35) + brancos(35) + zeros(24) + s("0||0||");
    // Code '123' is padded to 000123, the price 12.34 becomes 001234 without a separator, and 5
    // days become 005. The 60-character description is cut at 25 and 50 into two fields; its last
    // 10 characters are not written.
    const QString pao = s("01") + s("0") + s("000123") + s("001234") + s("005") + s("PÃO DE QUEIJO MINEIRO 1KG") +
                        s("FATIADO ESPECIAL DA CASA ") + zeros(16) + s("1") + s("1") + fimDaLinha;
    const QString bolo = s("01") + s("1") + s("000007") + s("100000") + s("000") + s("BOLO") + brancos(21) + brancos(25) +
                         zeros(16) + s("0") + s("1") + fimDaLinha;
    ASSERT_EQ(pao.size(), 258);
    EXPECT_EQ(linhasDoArquivo(), (QStringList{pao, bolo}));
    EXPECT_TRUE(test::readFile(*destino).contains("P\xC3O DE QUEIJO"));
}

TEST_F(ArquivoBalanca, filizolaSmartLines)
{
    test::PromptScope prompt;
    ExportaArquivoBalanca(nullptr, QStringLiteral("F"));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].nomeProposto, QStringLiteral("CADTXT.txt"));
    // 39 characters a line: code 6, P or U for the unit, description 22, price 7, validity 3. The
    // code ' 7 ' loses its blanks before padding, and a null validity gives 000.
    EXPECT_EQ(linhasDoArquivo(), (QStringList{s("000007") + s("U") + s("BOLO") + brancos(18) + s("1000000") + s("000"),
                                              s("000123") + s("P") + s("PÃO DE QUEIJO MINEIRO ") + s("0001234") + s("005")}));
}

TEST_F(ArquivoBalanca, aCodeThatIsNotDigitsOrNoProductWritesNoFile)
{
    // One bad code among good products must stop the whole file, not just its own line.
    test::execSql(s("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, cat_001, sit_001,"
                    " b_exporta_peso_balanca) values (7, 1, 'COXINHA', 'CX-10', 5, 2, 1, 4, true)"));
    test::PromptScope prompt;
    ExportaArquivoBalanca(nullptr, QStringLiteral("T"));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text,
              s("Erro ao gerar o arquivo! Detalhes:\r\nO produto \"COXINHA\" tem o código \"CX-10\", que não é numérico: "
                "a balança só aceita códigos formados por dígitos."));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
    EXPECT_FALSE(QFileInfo::exists(*destino));

    prompt->clear();
    test::execSql(s("update materiais set b_exporta_peso_balanca = false"));
    ExportaArquivoBalanca(nullptr, QStringLiteral("F"));
    EXPECT_EQ(prompt->texts(), QStringList{s("Nenhum produto marcado para exportação encontrado!")});
    EXPECT_FALSE(QFileInfo::exists(*destino));

    prompt->clear();
    // No product is marked at this point either, yet nothing is told: a cancelled dialog ends the
    // export before that message.
    destino.reset();  // the user cancels the dialog
    ExportaArquivoBalanca(nullptr, QStringLiteral("F"));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST(ExportarCSV, fromTheCurrentRowQuotingOnlyValuesThatWouldShiftColumns)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("estoque.CSV"));
    exportacao::setDialogoSalvar([&](const exportacao::PedidoSalvar& pedido) -> std::optional<QString> {
        EXPECT_EQ(pedido.extensaoPadrao, QStringLiteral("CSV"));
        return arquivo;
    });
    db::Query q(test::testConnection());
    q.setSql(s("select * from (values ('pulada', 'x', 0::numeric, ''), "
               "('a;b', 'diz \"oi\"', 1.5::numeric, E'l1\\nl2'), ('café', 'simples', 2::numeric, 'z')) "
               "as t(texto, citacao, valor, quebra)"));
    q.open();
    // Moves past 'pulada', which must not appear in the file: the export starts at the row the
    // query stands on.
    q.next();
    test::PromptScope prompt;

    ExportarCSV(q);

    exportacao::resetDialogoSalvar();
    EXPECT_TRUE(prompt->calls().isEmpty());
    // The semicolon, the quotes and the line break each force quoting, with inner quotes doubled.
    // 1.5 is written with a decimal comma and stays unquoted, and the é is the single byte E9.
    EXPECT_EQ(test::readFile(arquivo), QByteArray("texto;citacao;valor;quebra\r\n"
                                                  "\"a;b\";\"diz \"\"oi\"\"\";1,5;\"l1\nl2\"\r\n"
                                                  "caf\xE9;simples;2;z\r\n"));
}

TEST(CopiaClientDataSet, replacesTheRowsFieldByFieldByName)
{
    // Names match without regard to case or position: ID fills id and Nome fills nome. preco has
    // no field in the destination and is dropped, while observacao has no source and ends up null.
    const MemTable origem{{s("ID"), s("Nome"), s("preco")},
                          {{1, s("Pizza"), 30.5}, {2, s("Suco"), 8.0}}};
    MemTable destino{{s("nome"), s("id"), s("observacao")}, {{s("antiga"), 9, s("x")}}};

    CopiaClientDataSet(origem, destino);

    EXPECT_EQ(destino.fields, (QStringList{s("nome"), s("id"), s("observacao")}));
    ASSERT_EQ(destino.rows.size(), 2);
    EXPECT_EQ(destino.rows[0], (QVariantList{s("Pizza"), 1, QVariant()}));
    EXPECT_EQ(destino.rows[1], (QVariantList{s("Suco"), 2, QVariant()}));
}

}  // namespace
}  // namespace qvx
