/*
 * Supplies the label screen with template files and with the data printed on them. Listing the
 * templates goes through pastaEtiquetas, which creates a missing folder and seeds it with the
 * example. The records carry the field names that the example's placeholders use, {Codigo},
 * {Descricao} and {Valor}, so a renamed field must change in both places.
 */
#include "registers/produtos/etiquetas_produto.h"

#include <QDir>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/files/whole_file.h"

namespace qvx::cadastros {
namespace {

const QString kArquivoExemplo = QStringLiteral("Exemplo 110x23.xml");

}  // namespace

QString pastaEtiquetas()
{
    const QString pasta = environment::pathUnderBase(QStringLiteral("Relatorios/Etiquetas/"));
    // An existing folder is returned as it is, so an example the user deleted from it is not
    // written again.
    if (QDir(pasta).exists())
        return pasta;
    // A new folder starts with the built-in example, the design new templates are made from.
    QDir().mkpath(pasta);
    // Held in a variable because the string_view below only points into its bytes.
    const QByteArray exemplo = modeloEtiquetaExemplo();
    files::writeWholeFile(QDir(pasta).filePath(kArquivoExemplo).toStdString(),
                          std::string_view(exemplo.constData(), size_t(exemplo.size())));
    return pasta;
}

QStringList modelosEtiqueta()
{
    return QDir(pastaEtiquetas()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

QByteArray modeloEtiquetaExemplo()
{
    // The row fits the page: 3 labels of 34 and 2 gaps of 2 make 106, plus the two margins of 1
    // gives 108 of the 110.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<etiqueta versao=\"1\">\n"
        "  <pagina largura=\"110\" altura=\"23\" margem-esquerda=\"1\" margem-direita=\"1\"/>\n"
        "  <rotulo largura=\"34\" altura=\"23\" colunas=\"3\" espaco-colunas=\"2\"/>\n"
        "  <texto x=\"1\" y=\"0.5\" largura=\"32\" altura=\"5\" tamanho=\"7\" negrito=\"sim\"\n"
        "         alinhamento=\"centro\" ajuste=\"reduzir\">{Descricao}</texto>\n"
        "  <texto x=\"1\" y=\"5.5\" largura=\"32\" altura=\"4\" tamanho=\"8\" alinhamento=\"centro\">{Valor}</texto>\n"
        "  <codigo-barras tipo=\"ean13\" x=\"0\" y=\"10\" largura=\"34\" altura=\"12.5\">{Codigo}</codigo-barras>\n"
        "</etiqueta>\n");
}

QString valorEtiqueta(double preco) { return QStringLiteral("R$ ") + br::formatFloat(QStringLiteral("###,##0.00"), preco); }

std::vector<report::LabelRecord> registrosEtiqueta(const std::vector<ProdutoEtiqueta>& produtos, int copias)
{
    std::vector<report::LabelRecord> registros;
    for (const ProdutoEtiqueta& p : produtos) {
        // The texts are cut to 50, 60, 20 and 40 characters; the internal number goes in whole.
        const report::LabelRecord r{{QStringLiteral("Codigo"), p.codigo.left(50)},
                                    {QStringLiteral("Descricao"), p.descricao.left(60)},
                                    {QStringLiteral("Valor"), valorEtiqueta(p.valorVenda).left(20)},
                                    {QStringLiteral("Cod_Interno"), QString::number(p.mat_001)},
                                    {QStringLiteral("Empresa"), p.empresa.left(40)}};
        // Zero or negative `copias` adds no record for the product.
        for (int i = 0; i < copias; ++i)
            registros.push_back(r);
    }
    return registros;
}

}  // namespace qvx::cadastros
