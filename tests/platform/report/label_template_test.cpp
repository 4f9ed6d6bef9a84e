// Label templates: a sheet of labels built from records, and bad files refused with the
// line at fault.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/report/label_template.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "report_test_tools.h"

namespace qvx::report {
namespace {

// Three labels of 34 x 23 mm side by side on a strip 110 mm wide.
const char* const kStrip = R"(<?xml version="1.0" encoding="UTF-8"?>
<etiqueta versao="1">
  <pagina largura="110" altura="23" margem-esquerda="1" margem-direita="1"/>
  <rotulo largura="34" altura="23" colunas="3" espaco-colunas="2"/>
  <texto x="1" y="0,5" largura="32" altura="5" tamanho="7" negrito="sim" alinhamento="centro" ajuste="reduzir">{Descricao}</texto>
  <texto x="1" y="5.5" largura="32" altura="4" tamanho="8" alinhamento="centro">{Valor}</texto>
  <codigo-barras tipo="ean13" x="0" y="10" largura="34" altura="12.5" tamanho="6">{Codigo}</codigo-barras>
  <moldura x="0" y="0" largura="34" altura="23" espessura="0.1"/>
</etiqueta>
)";

// Builds records with five fields, of which the strip template uses three; the other two show up
// again in the list of available fields when a name is unknown. Keep the count at 10 or below: the
// index completes a 12-digit code, and an index of 10 would give 13 digits, 7891000315510, whose
// last digit is not the right check digit (4).
std::vector<LabelRecord> products(int count)
{
    std::vector<LabelRecord> records;
    for (int i = 0; i < count; ++i) {
        const QString twelve = QStringLiteral("78910003155%1").arg(i);
        records.push_back({{QStringLiteral("Codigo"), twelve},
                           {QStringLiteral("Descricao"), QStringLiteral("Produto número %1").arg(i + 1)},
                           {QStringLiteral("Valor"), QStringLiteral("R$ %1,90").arg(i + 1)},
                           {QStringLiteral("Cod_Interno"), QString::number(i + 1)},
                           {QStringLiteral("Empresa"), QStringLiteral("Mercadinho Central")}});
    }
    return records;
}

TEST(LabelTemplates, LabelsFillTheColumnsThenTheSheets)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gondola.xml"));
    {
        // The inner block closes the file, which flushes it to disk before the template is read
        // back.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStrip);
    }
    const LabelTemplate labels = readLabelTemplate(file);
    // Field names come in the order in which the template's elements use them, not in the order of
    // the records.
    EXPECT_EQ(labels.fields(), (QStringList{QStringLiteral("Descricao"), QStringLiteral("Valor"), QStringLiteral("Codigo")}));
    // The template writes this measure as "0,5" and another as "5.5": both decimal signs are
    // accepted.
    EXPECT_DOUBLE_EQ(labels.items.front().rect.top(), 0.5);

    ReportJob job(QStringLiteral("Etiquetas"));
    job.add(labelDocument(labels, products(7)));
    // The page is one label high and three wide, so seven records fill pages of 3, 3 and 1.
    ASSERT_EQ(job.pageCount(), 3);
    const Page first = job.page(0);
    EXPECT_EQ(first.size, QSizeF(110, 23));
    const TextItem* third = testing::findText(first, QStringLiteral("Produto número 3"));
    ASSERT_NE(third, nullptr);
    // Left margin 1, two steps of 36 (label 34 plus gap 2) and the text's own x of 1: 74 mm.
    EXPECT_DOUBLE_EQ(third->box.left(), 1 + 2 * 36 + 1);
    EXPECT_NE(testing::findText(job.page(1), QStringLiteral("Produto número 4")), nullptr);
    EXPECT_NE(testing::findText(job.page(2), QStringLiteral("Produto número 7")), nullptr);
    // The unused places on the last sheet stay empty.
    EXPECT_EQ(testing::findText(job.page(2), QStringLiteral("Produto número 8")), nullptr);
    EXPECT_NE(testing::findText(job.page(0), QStringLiteral("R$ 2,90")), nullptr);

    QStringList read = testing::decodeBarcodes(job.renderPage(0, 600));
    // The reading order of the three codes on one page is not part of the contract, so they are
    // sorted. The final digit of the 12 has weight 3, which makes the sums 73, 76 and 79 and the
    // check digits 7, 4 and 1.
    read.sort();
    EXPECT_EQ(read, (QStringList{QStringLiteral("EAN-13:7891000315507"), QStringLiteral("EAN-13:7891000315514"),
                                 QStringLiteral("EAN-13:7891000315521")}));
}

TEST(LabelTemplates, BadTemplatesAreRefusedNamingTheLine)
{
    const QString head = QStringLiteral("<etiqueta>\n<pagina largura=\"110\" altura=\"23\"/>\n");
    const QString label = QStringLiteral("<rotulo largura=\"34\" altura=\"23\" colunas=\"3\"/>\n");
    // Each message is the part that identifies the fault, searched for inside the full text. The
    // width case adds up as 3 x 40 = 120 mm against a page of 110 mm, with no margins set. The
    // last case simply lacks its closing tag. When a new case spans several lines, count them from
    // the start of its XML, not from the fragment under test.
    const struct Case {
        QString xml;
        QString message;
    } cases[] = {
        {QStringLiteral("isto não é XML"), QStringLiteral("linha 1: o XML está malformado")},
        {QStringLiteral("<relatorio/>"), QStringLiteral("linha 1: o elemento principal deve ser <etiqueta>, não <relatorio>.")},
        {QStringLiteral("<etiqueta versao=\"2\"/>"), QStringLiteral("versão \"2\" do modelo não suportada")},
        {QStringLiteral("<etiqueta>\n") + label + QStringLiteral("</etiqueta>"), QStringLiteral("falta o elemento <pagina>.")},
        {QStringLiteral("<etiqueta>\n<pagina altura=\"23\"/>\n</etiqueta>"),
         QStringLiteral("linha 2: o atributo \"largura\" é obrigatório em <pagina>.")},
        {head + QStringLiteral("<rotulo largura=\"abc\" altura=\"23\"/>\n</etiqueta>"),
         QStringLiteral("linha 3: valor \"abc\" inválido no atributo \"largura\" de <rotulo>")},
        {head + QStringLiteral("<rotulo largura=\"34\" altura=\"23\" colunas=\"2,5\"/>\n</etiqueta>"),
         QStringLiteral("o atributo \"colunas\" de <rotulo> deve ser um número inteiro de 1 a 50.")},
        {head + label + QStringLiteral("<imagem arquivo=\"/etc/passwd\"/>\n</etiqueta>"),
         QStringLiteral("linha 4: elemento <imagem> desconhecido.")},
        {head + label + QStringLiteral("<codigo-barras tipo=\"qr\" x=\"0\" y=\"0\" largura=\"30\" altura=\"10\">{Codigo}</codigo-barras>\n</etiqueta>"),
         QStringLiteral("valor \"qr\" inválido no atributo \"tipo\" de <codigo-barras> (use ean13, code128).")},
        {head + label + QStringLiteral("<texto x=\"0\" y=\"0\" largura=\"30\" altura=\"5\" negrito=\"talvez\">a</texto>\n</etiqueta>"),
         QStringLiteral("valor \"talvez\" inválido no atributo \"negrito\" de <texto> (use sim ou não).")},
        {head + label + QStringLiteral("<texto x=\"0\" y=\"0\" largura=\"30\" altura=\"5\"><b>a</b></texto>\n</etiqueta>"),
         QStringLiteral("<texto> deve conter apenas texto.")},
        {QStringLiteral("<!DOCTYPE etiqueta [<!ENTITY x \"xxxxxxxx\">]>\n<etiqueta/>"),
         QStringLiteral("o modelo não pode declarar DTD nem entidades.")},
        {head + QStringLiteral("<rotulo largura=\"40\" altura=\"23\" colunas=\"3\"/>\n</etiqueta>"),
         QStringLiteral("3 coluna(s) de rótulos ocupam 120 mm e a página tem 110 mm entre as margens.")},
        {head + label, QStringLiteral("o arquivo termina")},
    };
    for (const Case& c : cases) {
        try {
            // The second argument only names the template in messages: the XML comes from memory
            // and no ruim.xml exists.
            parseLabelTemplate(c.xml.toUtf8(), QStringLiteral("ruim.xml"));
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const ReportError& error) {
            // Whatever the fault, the message opens with the template's name, so the user knows
            // which file to correct.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Modelo de etiqueta \"ruim.xml\" inválido")))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(c.message)) << error.message().toStdString();
        }
    }
}

TEST(LabelTemplates, MissingFileAndUnknownFieldAreReported)
{
    try {
        readLabelTemplate(QStringLiteral("/nao/existe/etiqueta.xml"));
        FAIL() << "no error";
    } catch (const ReportError& error) {
        // A file that is not there has its own message, without the "inválido" opening used for
        // faults in the content.
        EXPECT_EQ(error.message(), QStringLiteral("Modelo de etiqueta \"/nao/existe/etiqueta.xml\" não encontrado."));
    }
    // An unknown field is no fault of the template itself, so parsing succeeds. The names can be
    // checked only against records, which happens in labelDocument.
    const LabelTemplate labels = parseLabelTemplate(QByteArray(kStrip).replace("{Valor}", "{Preco}"), QStringLiteral("preco.xml"));
    try {
        labelDocument(labels, products(1));
        FAIL() << "no error";
    } catch (const ReportError& error) {
        // The available fields are listed in character order, not in the order products() gives
        // them: "_" sorts before "i", which puts Cod_Interno ahead of Codigo.
        EXPECT_EQ(error.message(), QStringLiteral("O modelo de etiqueta \"preco.xml\" usa o campo {Preco}, que não existe "
                                                  "(campos disponíveis: Cod_Interno, Codigo, Descricao, Empresa, Valor)."));
    }
}

}  // namespace
}  // namespace qvx::report
