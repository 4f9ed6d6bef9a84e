/*
 * Turns a query result into semicolon-separated text and saves it. Field values become text in
 * textoDoValor, pass through campoCSV for quoting and are joined line by line in textoCSV; the
 * text is then encoded and written in one go. The overload taking a query also moves its cursor.
 */
#include "shell/exportacao/exporta_csv.h"

#include <QStringList>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "platform/text/win1252.h"
#include "shell/exportacao/dialogo_salvar.h"
#include "shell/settings/atomic_file.h"

namespace qvx {
namespace {

QString campoCSV(const QString& valor)
{
    if (!valor.contains(QLatin1Char(';')) && !valor.contains(QLatin1Char('"')) && !valor.contains(QLatin1Char('\r')) &&
        !valor.contains(QLatin1Char('\n')))
        return valor;
    QString escapado = valor;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a;"b" becomes "a;""b""".
    escapado.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escapado + QLatin1Char('"');
}

// A value as the user reads it: comma decimals, Brazilian dates.
QString textoDoValor(const db::Field& campo)
{
    const QVariant v = campo.value();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::fromStdString(shortestDecimal(v.toDouble())).replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::QDate:
        return br::date(v.toDate());
    case QMetaType::QDateTime:
        return br::dateTime(v.toDateTime());
    default:
        return campo.asString();
    }
}

}  // namespace

QString textoCSV(const db::Result& linhas, int desde)
{
    QStringList nomes;
    // Row 0 merely gives access to the column name, so an empty result still yields its heading
    // line.
    for (int i = 0; i < linhas.columnCount(); ++i)
        nomes << campoCSV(db::Field(&linhas, 0, i).name());
    QString saida = nomes.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    // A negative start counts as 0, and one at or past the row count leaves the heading alone.
    for (int linha = std::max(0, desde); linha < linhas.rowCount(); ++linha) {
        QStringList valores;
        for (int i = 0; i < linhas.columnCount(); ++i)
            valores << campoCSV(textoDoValor(db::Field(&linhas, linha, i)));
        saida += valores.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return saida;
}

QString textoCSV(db::Query& query)
{
    // The text is built first, since recNo() gives the starting row and moveTo() changes it.
    const QString saida = textoCSV(query.result(), query.recNo());
    query.moveTo(query.recordCount());
    return saida;
}

QByteArray conteudoCSV(const db::Result& linhas)
{
    return QByteArray::fromStdString(win1252::fromUtf8(textoCSV(linhas).toStdString()));
}

void ExportarCSV(db::Query& query, QWidget* owner)
{
    const auto caminho =
        exportacao::escolheArquivoSalvar(owner, {QStringLiteral("Arquivo CSV (*.csv)"), QString(), QStringLiteral("CSV")});
    // Cancelling returns before the text is built, so the cursor stays where it was.
    if (!caminho)
        return;
    try {
        settings::writeFileAtomically(*caminho,
                                      QByteArray::fromStdString(win1252::fromUtf8(textoCSV(query).toStdString())));
    } catch (const settings::FileWriteError& erro) {
        mostrarErro(QString::fromUtf8(erro.what()));
    }
}

}  // namespace qvx
