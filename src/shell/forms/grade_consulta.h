#pragma once
// What the list windows and the record picker share: the set-up of the grid after every
// opening (visible columns in their order, captions, widths), and the search condition by
// the kind of the column searched.

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "shell/db/params.h"
#include "shell/forms/grade_model.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace qvx {

namespace db {
class DbError;
}


// Sizes the visible columns of `grade` (all of them, or only `colunas`) to the rows in sight,
// never narrower than their titles as the header's own font draws them. A grid sized before
// its window shows is measured again when it is shown, with the font it is shown in.
void alargaAosTitulos(QTableView& grade, const QList<int>& colunas = {});

// A read-only grid of whole rows over `modelo`.
void preparaGrade(QTableView& grade, GradeModel* modelo);

// Shows only the `visiveis` columns (positions in the query, in display order), captions
// them when there is one caption per visible column, keeps every visible column at least
// `larguraMinima` wide and sizes each to its title and the rows in sight.
void configuraGrade(QTableView& grade, GradeModel& modelo, const QList<int>& visiveis,
                    const QStringList& descricoes, int larguraMinima = 0);

enum class TipoColunaBusca { Numero, Texto, Outro };
TipoColunaBusca tipoColunaBusca(unsigned typeOid);

struct CondicaoBusca {
    QString sql;  // " and ..." as its own line of the statement
    db::Params params;
};

enum class ModoBuscaTexto { Contem, IniciaCom };

// The condition of a search on `coluna` (a column name of the query, checked to be a plain
// identifier). A number column takes the text as a Brazilian number, bound; nothing when
// the text is not one. A text column compares upper-cased with like, the text bound as
// typed (likePattern), at the start or anywhere. Any other column compares with the
// text bound as it stands (a dd/mm/yyyy text as that date), for the server to read as the
// column's type.
std::optional<CondicaoBusca> montaCondicaoBusca(const QString& coluna, TipoColunaBusca tipo, const QString& texto,
                                                ModoBuscaTexto modo);

// "Pesquisar" of the lists and the picker: searches the column of the drop-down's current
// entry (its item data is the column's position in the grid's rows) for the edit's text, calling
// `abre` with the condition and the column's name to open the statement. A number column
// given text, or a statement the server refuses (the user is told), opens nothing. The
// focus then goes to the grid when it has rows, otherwise to the search edit.
void pesquisaColuna(const QComboBox& campo, QLineEdit& busca, QTableView& grade, const GradeModel& colunas,
                    ModoBuscaTexto modo, const std::function<void(const CondicaoBusca&, const QString&)>& abre);

// A button of a form's button strip or search line, which Enter never presses by itself.
QPushButton* criaBotao(const QString& nome, const QString& texto, QWidget* parent);

// Tells the user why a search's statement failed: a search text that the column's type
// cannot take (a date that is no date) is the user's to mend; anything else is shown as
// the server's refusal.
void mostraErroBusca(const db::DbError& erro, const QString& campo);

// Column names that reach SQL text from a query's own columns must be plain identifiers.
bool isIdentificadorSql(const QString& nome);

}  // namespace qvx
