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

QString textoCSV(db::Query& query)
{
    QStringList nomes;
    for (int i = 0; i < query.fieldCount(); ++i)
        nomes << campoCSV(query.field(i).name());
    QString saida = nomes.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (; !query.eof(); query.next()) {
        QStringList valores;
        for (int i = 0; i < query.fieldCount(); ++i)
            valores << campoCSV(textoDoValor(query.field(i)));
        saida += valores.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return saida;
}

void ExportarCSV(db::Query& query, QWidget* owner)
{
    const auto caminho =
        exportacao::escolheArquivoSalvar(owner, {QStringLiteral("Arquivo CSV (*.csv)"), QString(), QStringLiteral("CSV")});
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
