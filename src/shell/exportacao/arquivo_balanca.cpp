/*
 * Writes the marked products of the login company to a fixed-width text file for a scale.
 * ExportaArquivoBalanca asks for the path, runs the query and picks the layout. geraArquivo then
 * walks the rows: item reads and checks each one, and linhaMGV6 or linhaSmart lays it out. The
 * text is complete before the file is written, so a rejected product leaves no partial file.
 */
#include "shell/exportacao/arquivo_balanca.h"

#include "platform/prompt.h"
#include "platform/rounding.h"
#include "platform/text/win1252.h"
#include "shell/exportacao/dialogo_salvar.h"
#include "shell/rec_proj.h"
#include "shell/settings/atomic_file.h"

namespace qvx {

// The inner joins also filter: a product without a category or unit in the same company is left
// out. The column aliases are the names item reads.
const QString kSqlExportaBalanca = QStringLiteral(
    "select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor, 1 as departamento,\n"
    "       m.dias_validade, upper(u.uni_003) as unidade\n"
    "from materiais m\n"
    "inner join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001\n"
    "inner join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001\n"
    "where m.emp_001 = :EMP and m.b_exporta_peso_balanca and m.sit_001 = 4");

namespace {

// The justify functions only pad, so left() must cut first or a long value would shift the later
// columns. 42 at width 6 gives "000042".
QString numero(const QString& valor, int largura) { return valor.left(largura).rightJustified(largura, QLatin1Char('0')); }
QString numero(qlonglong valor, int largura) { return numero(QString::number(valor), largura); }
QString texto(const QString& valor, int largura) { return valor.left(largura).leftJustified(largura, QLatin1Char(' ')); }

struct ItemBalanca {
    QString codigo;
    QString descricao;
    QString centavos;
    int departamento = 0;
    int diasValidade = 0;
    bool porPeso = false;
};

// Compares with ASCII digits, so digits of other scripts fail, as does an empty code.
bool soDigitos(const QString& valor)
{
    if (valor.isEmpty())
        return false;
    for (const QChar c : valor)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Reads the current row. The description comes before the check because the error message names
// the product by it.
ItemBalanca item(const db::Query& q)
{
    ItemBalanca i;
    i.codigo = q.fieldByName(QStringLiteral("codigo")).asString().trimmed();
    i.descricao = q.fieldByName(QStringLiteral("descricao")).asString();
    if (!soDigitos(i.codigo))
        throw ErroArquivoBalanca(QStringLiteral("O produto \"%1\" tem o código \"%2\", que não é numérico: a balança "
                                                "só aceita códigos formados por dígitos.")
                                     .arg(i.descricao.trimmed(), i.codigo)
                                     .toStdString());
    // Rounded to whole cents as text: 12.34 gives "1234", and a tie such as 0.125 gives "12".
    i.centavos = QString::fromStdString(
        roundedDecimalText(q.fieldByName(QStringLiteral("valor")).asFloat() * 100.0, 0, RoundingMode::HalfEven));
    i.departamento = q.fieldByName(QStringLiteral("departamento")).asInteger();
    i.diasValidade = q.fieldByName(QStringLiteral("dias_validade")).asInteger();
    i.porPeso = q.fieldByName(QStringLiteral("unidade")).asString().trimmed() == QLatin1String("KG");
    return i;
}

// Code 123 at 12.34 by weight with 5 days of validity starts "01" "0" "000123" "001234" "005". The
// description fills two fields of 25, the second blank when the text is short. The flag after the
// first zero blocks is "1" only with at least one day of validity.
QString linhaMGV6(const ItemBalanca& i)
{
    return numero(i.departamento, 2) + (i.porPeso ? QStringLiteral("0") : QStringLiteral("1")) + numero(i.codigo, 6) +
           numero(i.centavos, 6) + numero(i.diasValidade, 3) + texto(i.descricao, 25) + texto(i.descricao.mid(25), 25) +
           QStringLiteral("000000") + QStringLiteral("0000") + QStringLiteral("000000") +
           (i.diasValidade < 1 ? QStringLiteral("0") : QStringLiteral("1")) + QStringLiteral("1") +
           QStringLiteral("0000") + QString(12, QLatin1Char('0')) + QString(11, QLatin1Char(' ')) +
           QStringLiteral(" ") + QString(24, QLatin1Char('0')) + QString(12, QLatin1Char(' ')) +
           QStringLiteral("000000") + QStringLiteral("||") + QString(35, QLatin1Char(' ')) +
           QString(35, QLatin1Char(' ')) + QString(24, QLatin1Char('0')) + QStringLiteral("0") + QStringLiteral("||") +
           QStringLiteral("0") + QStringLiteral("||");
}

// The same product gives "000123P", 22 characters of description, "0001234" and "005"; the price
// has one digit more than in MGV6.
QString linhaSmart(const ItemBalanca& i)
{
    return numero(i.codigo, 6) + (i.porPeso ? QStringLiteral("P") : QStringLiteral("U")) + texto(i.descricao, 22) +
           numero(i.centavos, 7) + numero(i.diasValidade, 3);
}

// Needs an open query and starts from its first row. An exception from item drops the text built
// so far.
template <class Linha>
QString geraArquivo(db::Query& query, Linha linha)
{
    QString saida;
    for (query.first(); !query.eof(); query.next())
        saida += linha(item(query)) + QStringLiteral("\r\n");
    return saida;
}

}  // namespace

QString GeraArquivoItensBalancaMGV6(db::Query& query) { return geraArquivo(query, linhaMGV6); }
QString GeraArquivoItensBalancaSmartRDC360(db::Query& query) { return geraArquivo(query, linhaSmart); }

void ExportaArquivoBalanca(QWidget* owner, const QString& fabricante)
{
    const bool toledo = fabricante == QLatin1String("T");
    const auto caminho = exportacao::escolheArquivoSalvar(
        owner, {QStringLiteral("Txt (*.txt)"), toledo ? QStringLiteral("ITENSMGV.txt") : QStringLiteral("CADTXT.txt"),
                QStringLiteral("txt")});
    // No path was chosen: ends without a message or a query.
    if (!caminho)
        return;
    try {
        db::Query query;
        query.setSql(kSqlExportaBalanca);
        query.param(QStringLiteral("EMP"), RecProj.iEmp);
        query.open();
        // Checked before writing, so an empty result does not replace an existing file.
        if (query.isEmpty()) {
            informar(QStringLiteral("Nenhum produto marcado para exportação encontrado!"));
            return;
        }
        const QString conteudo = toledo ? GeraArquivoItensBalancaMGV6(query) : GeraArquivoItensBalancaSmartRDC360(query);
        // Windows-1252 has one byte per character, so the widths counted in the text hold in the
        // file. UTF-8 would shift the columns after an accented letter.
        settings::writeFileAtomically(*caminho, QByteArray::fromStdString(win1252::fromUtf8(conteudo.toStdString())));
        informar(QStringLiteral("Arquivo gerado com sucesso!"));
    } catch (const std::exception& erro) {
        // ErroArquivoBalanca arrives here too; its text was stored as UTF-8, so it is decoded the
        // same way.
        mostrarErro(QStringLiteral("Erro ao gerar o arquivo! Detalhes:\r\n") + QString::fromUtf8(erro.what()));
    }
}

}  // namespace qvx
