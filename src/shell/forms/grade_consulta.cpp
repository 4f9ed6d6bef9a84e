/*
 * Sets up a list grid once its query has columns, and turns what the user types into an SQL
 * condition for the next query. preparaGrade attaches the model, and configuraGrade then arranges
 * the columns that model already has, ending in alargaAosTitulos, which leaves an event filter on
 * the grid to measure the titles again later. On a search, pesquisaColuna takes the column's name
 * and type from the model, has montaCondicaoBusca build the condition and hands it to the caller's
 * function, which opens the statement. Column names are checked and written into the SQL text,
 * while the searched values travel as bound parameters.
 */
#include "shell/forms/grade_consulta.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "shell/db/like_pattern.h"

namespace qvx {

namespace {

// The room a column's title needs in `cabecalho`: its widest line and the header's margins.
int larguraDoTitulo(const QHeaderView& cabecalho, int coluna)
{
    const QString titulo = cabecalho.model()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
    int largura = 0;
    // A title may hold line breaks, so each line is measured alone; the whole text measured as one
    // line would come out too wide.
    for (const QString& linha : titulo.split(QLatin1Char('\n')))
        largura = std::max(largura, cabecalho.fontMetrics().horizontalAdvance(linha.trimmed()));
    const int margem = 2 * cabecalho.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &cabecalho);
    const int indicador = cabecalho.isSortIndicatorShown()
                              ? cabecalho.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &cabecalho)
                              : 0;
    // With a widest line of 80 pixels, a header margin of 4 and no sort indicator, the result is
    // 80 + 8 + 0 + 2 = 90.
    return largura + margem + indicador + 2;
}

// Only widens: a column already wider than its title keeps its width, so this can run again on
// each show or font change without undoing a wider size. An empty `colunas` means all columns.
void alargaSoAosTitulos(QTableView& grade, const QList<int>& colunas)
{
    QHeaderView* cabecalho = grade.horizontalHeader();
    if (!grade.model() || cabecalho->isHidden())
        return;
    // Polishing applies the style's font to the header; measuring before it could use a font the
    // titles are not drawn in.
    cabecalho->ensurePolished();
    for (int c = 0; c < grade.model()->columnCount(); ++c) {
        // A hidden column reports a width of 0 and would pass the comparison below, so it is left
        // out here.
        if ((!colunas.isEmpty() && !colunas.contains(c)) || grade.isColumnHidden(c))
            continue;
        const QHeaderView::ResizeMode modo = cabecalho->sectionResizeMode(c);
        if (modo != QHeaderView::Interactive && modo != QHeaderView::Fixed)
            continue;  // the header sizes it itself
        if (const int titulo = larguraDoTitulo(*cabecalho, c); grade.columnWidth(c) < titulo)
            grade.setColumnWidth(c, titulo);
    }
}

// Measures the titles again when the grid shows: its font may change as it is polished.
class TitulosAoMostrar final : public QObject {
public:
    // Being a child of the grid, the watcher is destroyed with it, which keeps the reference to
    // the grid valid for as long as events arrive.
    TitulosAoMostrar(QTableView& grade, QList<int> colunas) : QObject(&grade), grade_(grade), colunas_(std::move(colunas))
    {
        setObjectName(QStringLiteral("qvxTitulosAoMostrar"));
        grade.installEventFilter(this);
    }
    void defineColunas(QList<int> colunas) { colunas_ = std::move(colunas); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // Only measures; the event goes on to the base class and reaches the grid as usual.
        if (objeto == &grade_ && (evento->type() == QEvent::Show || evento->type() == QEvent::FontChange ||
                                  evento->type() == QEvent::StyleChange))
            alargaSoAosTitulos(grade_, colunas_);
        return QObject::eventFilter(objeto, evento);
    }

private:
    QTableView& grade_;
    QList<int> colunas_;
};

}  // namespace

void alargaAosTitulos(QTableView& grade, const QList<int>& colunas)
{
    if (colunas.isEmpty()) {
        grade.resizeColumnsToContents();
    } else {
        for (int c : colunas)
            grade.resizeColumnToContents(c);
    }
    // Must follow the sizing to contents, which sets the width afresh and would discard a width
    // given for the title.
    alargaSoAosTitulos(grade, colunas);
    // the grid's own watcher, made here and named so: no other child bears the name
    if (QObject* vigia = grade.findChild<QObject*>(QStringLiteral("qvxTitulosAoMostrar"), Qt::FindDirectChildrenOnly))
        static_cast<TitulosAoMostrar*>(vigia)->defineColunas(colunas);
    else
        new TitulosAoMostrar(grade, colunas);
}
namespace {

// Type OIDs of the server's built-in types.
enum : unsigned {
    kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700,
    kChar = 18, kName = 19, kText = 25, kBpchar = 1042, kVarchar = 1043
};

}  // namespace

void preparaGrade(QTableView& grade, GradeModel* modelo)
{
    grade.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade.setSelectionBehavior(QAbstractItemView::SelectRows);
    grade.setSelectionMode(QAbstractItemView::SingleSelection);
    grade.setAlternatingRowColors(true);
    grade.verticalHeader()->hide();
    // The view does not take ownership of the model, so the caller keeps it alive while the grid
    // uses it.
    grade.setModel(modelo);
}

void configuraGrade(QTableView& grade, GradeModel& modelo, const QList<int>& visiveis, const QStringList& descricoes,
                    int larguraMinima)
{
    QStringList captions;
    // When the counts differ the captions stay empty, and the model's headerData falls back to the
    // query's column names.
    if (descricoes.size() == visiveis.size()) {
        for (int i = 0; i < visiveis.size(); ++i) {
            const int coluna = visiveis[i];
            if (coluna < 0)
                continue;
            // Captions are indexed by position in the query, not in the display, so gaps are
            // padded with empty texts. With visiveis {3, 0} and descricoes {"Nome", "Código"} the
            // list becomes {"Código", "", "", "Nome"}.
            while (captions.size() <= coluna)
                captions << QString();
            captions[coluna] = descricoes[i];
        }
    }
    modelo.setCaptions(captions);

    QHeaderView* header = grade.horizontalHeader();
    for (int c = 0; c < modelo.columnCount(); ++c)
        grade.setColumnHidden(c, !visiveis.contains(c));
    // Visible columns in the caller's order, whatever their order in the query.
    for (int i = 0; i < visiveis.size(); ++i) {
        const int coluna = visiveis[i];
        if (coluna < 0 || coluna >= modelo.columnCount())
            continue;
        // Going from left to right, each section moves into place i from further right, so those
        // already placed before i are not disturbed. Columns are addressed by logical index, which
        // the move does not change.
        header->moveSection(header->visualIndex(coluna), i);
        if (grade.columnWidth(coluna) < larguraMinima)
            grade.setColumnWidth(coluna, larguraMinima);
    }
    // Positions outside the query are dropped, because the sizing below uses each entry as a
    // column index.
    QList<int> presentes;
    for (int coluna : visiveis)
        if (coluna >= 0 && coluna < modelo.columnCount())
            presentes << coluna;
    // every column as wide as its title and the rows in sight: a name or a date shown whole
    alargaAosTitulos(grade, presentes);
    // The minimum is applied again because sizing to contents may have made a column narrower than
    // the loop above left it.
    for (int coluna : presentes)
        if (grade.columnWidth(coluna) < larguraMinima)
            grade.setColumnWidth(coluna, larguraMinima);
}

// Decides which comparison montaCondicaoBusca builds. Types not listed, dates and booleans among
// them, become Outro and are compared by equality.
TipoColunaBusca tipoColunaBusca(unsigned typeOid)
{
    switch (typeOid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric: return TipoColunaBusca::Numero;
    case kChar:
    case kName:
    case kText:
    case kBpchar:
    case kVarchar: return TipoColunaBusca::Texto;
    default: return TipoColunaBusca::Outro;
    }
}

void pesquisaColuna(const QComboBox& campo, QLineEdit& busca, QTableView& grade, const GradeModel& colunas,
                    ModoBuscaTexto modo, const std::function<void(const CondicaoBusca&, const QString&)>& abre)
{
    if (campo.currentIndex() < 0)
        return;
    // The item data is a position in the query, so it still finds the right column after
    // configuraGrade has moved the sections.
    const int coluna = campo.currentData().toInt();
    const QString nome = colunas.columnName(coluna);
    try {
        // Inside the try because a column name that is not a plain identifier throws the same
        // DbError as a refused statement, and both are reported below.
        const auto condicao = montaCondicaoBusca(nome, tipoColunaBusca(colunas.columnType(coluna)), busca.text(), modo);
        if (!condicao) {
            busca.setFocus();
            return;
        }
        abre(*condicao, nome);
    } catch (const db::DbError& e) {
        mostraErroBusca(e, campo.currentText());
        busca.setFocus();
        return;
    }
    // Asked after `abre` has run, so the count is that of the new result.
    if (grade.model() && grade.model()->rowCount() > 0)
        grade.setFocus();
    else
        busca.setFocus();
}

QPushButton* criaBotao(const QString& nome, const QString& texto, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an edit
    // could then press one.
    b->setAutoDefault(false);
    return b;
}

void mostraErroBusca(const db::DbError& erro, const QString& campo)
{
    // SQLSTATE class 22 is the data exception class: 22007, for instance, is an invalid date or
    // time format, which points at the typed text rather than at the statement.
    if (erro.sqlstate().startsWith(QLatin1String("22")))
        avisar(QStringLiteral("O termo de busca não é válido para o campo \"%1\".").arg(campo));
    else
        mostrarErro(QStringLiteral("Não foi possível consultar os registros: %1")
                        .arg(TextoDaInterrupcao(erro).isEmpty() ? erro.message() : TextoDaInterrupcao(erro)));
}

// A column name cannot be a bound parameter, so it has to pass here before it is joined to SQL
// text. "cod_item" passes; "?column?", the name PostgreSQL gives an unnamed expression, does not.
bool isIdentificadorSql(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nome).hasMatch();
}

std::optional<CondicaoBusca> montaCondicaoBusca(const QString& coluna, TipoColunaBusca tipo, const QString& texto,
                                                ModoBuscaTexto modo)
{
    if (!isIdentificadorSql(coluna))
        throw db::DbError(QString::fromLatin1(db::sqlstate::kInvalidName),
                          QStringLiteral("Não é possível buscar pela coluna \"%1\".").arg(coluna));
    // Each fragment begins with " and ", so it can only extend a where condition the statement
    // already has. The parameter name set in each branch must match the one in its SQL.
    CondicaoBusca condicao;
    switch (tipo) {
    case TipoColunaBusca::Numero: {
        const auto numero = br::parseNumber(texto);
        // Text that is no number is an ordinary outcome, not an error: pesquisaColuna puts the
        // focus back in the edit and runs nothing.
        if (!numero)
            return std::nullopt;
        // Compared as numeric, so an integer column is searched by a number with decimals too.
        condicao.sql = QStringLiteral(" and %1= cast(:numero as numeric) ").arg(coluna);
        condicao.params.set(QStringLiteral("numero"), *numero);
        break;
    }
    case TipoColunaBusca::Texto: {
        // Both sides are upper-cased, so "silva" also finds "Silva" and "SILVA".
        condicao.sql = QStringLiteral(" and upper(%1) like upper(:texto) ").arg(coluna);
        condicao.params.set(QStringLiteral("texto"),
                            db::likePattern(texto, modo == ModoBuscaTexto::Contem ? db::LikeMatch::Contains
                                                                                  : db::LikeMatch::Prefix));
        break;
    }
    case TipoColunaBusca::Outro:
        condicao.sql = QStringLiteral(" and %1= :texto ").arg(coluna);
        // A date typed the Brazilian way goes as a date; anything else as the server reads it.
        if (const auto data = br::parseDate(texto.trimmed()))
            condicao.params.set(QStringLiteral("texto"), *data);
        else
            condicao.params.set(QStringLiteral("texto"), texto);
        break;
    }
    return condicao;
}

}  // namespace qvx
