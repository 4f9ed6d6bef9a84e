/*
 * Loads the whole table as text when constructed and parses a line only when item asks for it. The
 * constructor decodes the bytes, finds the header, records in colunas_ where each needed column
 * stands and keeps the nonblank lines with their file numbers. item splits one stored line and
 * picks its fields through colunas_, so a malformed line throws there and leaves the others
 * readable. Coluna, kColunas and colunas_ share one order and have to change together.
 */
#include "platform/tabela_ibpt.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/windows1252.h"

namespace qvx {
namespace {

const QStringList kColunas = {QStringLiteral("codigo"),          QStringLiteral("ex"),
                              QStringLiteral("tipo"),            QStringLiteral("descricao"),
                              QStringLiteral("nacionalfederal"), QStringLiteral("importadosfederal"),
                              QStringLiteral("estadual"),        QStringLiteral("municipal")};
enum Coluna { Codigo, Ex, Tipo, Descricao, NacionalFederal, ImportadosFederal, Estadual, Municipal };

QString decodifica(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of holding it
    // for a next call. One invalid sequence sends the whole file to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        return windows1252::decode(bytes);
    // A byte order mark left in front would become part of the first column's name, and the header
    // lookup would miss that column.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

// The field as written, without the quotes around it; blanks inside them are the value's.
QString semAspas(QString campo)
{
    if (const QString aparado = campo.trimmed(); aparado.startsWith(QLatin1Char('"')))
        campo = aparado;
    // The size check keeps a lone quote from being taken as both the opening and the closing one.
    if (campo.size() >= 2 && campo.startsWith(QLatin1Char('"')) && campo.endsWith(QLatin1Char('"')))
        campo = campo.mid(1, campo.size() - 2);
    return campo;
}

}  // namespace

TabelaIBPT::TabelaIBPT(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroTabelaIBPT(QStringLiteral("O arquivo \"%1\" não pôde ser lido.").arg(arquivo));
    const QString texto = decodifica(f.readAll());
    // readAll returns what it got before a failure, so the error is checked afterwards; otherwise
    // a truncated table would pass as whole.
    if (f.error() != QFileDevice::NoError)
        throw ErroTabelaIBPT(QStringLiteral("O arquivo \"%1\" não pôde ser lido.").arg(arquivo));

    const QStringList todas = texto.split(QLatin1Char('\n'));
    int cabecalho = 0;
    // Blank lines ahead of the header are skipped. A file with nothing else leaves nomes empty and
    // fails on the first column looked up.
    while (cabecalho < todas.size() && todas.at(cabecalho).trimmed().isEmpty())
        ++cabecalho;
    QStringList nomes;
    if (cabecalho < todas.size())
        for (const QString& campo : todas.at(cabecalho).split(QLatin1Char(';')))
            nomes << semAspas(campo).trimmed().toLower();
    for (const QString& coluna : kColunas) {
        const int i = int(nomes.indexOf(coluna));
        if (i < 0)
            throw ErroTabelaIBPT(QStringLiteral("A coluna \"%1\" não está no cabeçalho do arquivo.").arg(coluna));
        // For a header that starts "tipo;codigo", colunas_[Codigo] is 1 and colunas_[Tipo] is 0.
        colunas_ << i;
    }
    for (int i = cabecalho + 1; i < todas.size(); ++i) {
        QString linha = todas.at(i);
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (!linha.trimmed().isEmpty())
            linhas_.append({i + 1, linha});
    }
}

ItemIBPT TabelaIBPT::item(int indice) const
{
    // indice must lie from 0 to count() - 1; at() checks that only by an assertion.
    const Linha& linha = linhas_.at(indice);
    const QStringList campos = linha.texto.split(QLatin1Char(';'));
    const auto campo = [&](Coluna c) {
        const int i = colunas_.at(c);
        if (i >= campos.size())
            throw ErroTabelaIBPT(QStringLiteral("Linha %1: falta a coluna \"%2\".").arg(linha.numero).arg(kColunas.at(c)));
        return semAspas(campos.at(i));
    };
    const auto numero = [&](Coluna c) {
        const QString valor = campo(c).trimmed();
        bool ok = false;
        // "13,45" and "13.45" both give 13.45. A thousands separator is not understood: "1.234,5"
        // becomes "1.234.5" and throws, as an empty field does.
        const double v = QString(valor).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw ErroTabelaIBPT(QStringLiteral("Linha %1: o valor \"%2\" da coluna \"%3\" não é um número.")
                                     .arg(linha.numero)
                                     .arg(valor, kColunas.at(c)));
        return v;
    };

    ItemIBPT item;
    item.codigo = campo(Codigo).trimmed();
    item.ex = campo(Ex).trimmed();
    item.tipo = int(numero(Tipo));
    item.descricao = campo(Descricao);
    item.nacionalFederal = numero(NacionalFederal);
    item.importadosFederal = numero(ImportadosFederal);
    item.estadual = numero(Estadual);
    item.municipal = numero(Municipal);
    return item;
}

}  // namespace qvx
