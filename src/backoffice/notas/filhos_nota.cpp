/*
 * Gives both invoice directions their child rows: the grids and button pages that list them, and
 * the dialogs that edit a referenced document or an instalment. What differs between the
 * directions arrives in a FamiliaNota, which supplies the table and column names and the routine
 * that configures the record. A dialog builds its fields, configures and starts the record,
 * inserts a new line or puts the stored one in edit, and connects its closing last. Item, invoice
 * and company together identify a row, so an item number means nothing outside its invoice.
 */
#include "backoffice/notas/filhos_nota.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/db/result.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/campo_numero.h"

#include "backoffice/comum/recusa_banco.h"

namespace qvx::backoffice {

void ConfiguraRegistroFilho(RegistroCadastro& registro, const QString& tabela, const QString& coluna_nota,
                            int id_nota, const std::function<QString(db::Connection&)>& recusa)
{
    registro.setTabela(tabela, {QStringLiteral("item"), coluna_nota, QStringLiteral("id_empresa")});
    // Table and column names cannot be bound, so they are written into the text, while the values
    // stay parameters. The invoice parameter is named after its column: a column `id_x` gives
    // `id_x = :id_x`. The novoRegistro methods rely on that name to read the invoice's key back.
    registro.setSql(QStringLiteral("select * from %1 where item = :item and %2 = :%2 and id_empresa = :id_empresa")
                        .arg(tabela, coluna_nota));
    // Item numbers are scoped to one invoice of one company, with the same filter fnProximoItem
    // uses for the number the form proposes.
    registro.numeraAoInserir(QStringLiteral("item"), QStringLiteral("id_empresa"),
                             QStringLiteral("%1 = :nota_da_linha").arg(coluna_nota),
                             {{QStringLiteral("nota_da_linha"), id_nota}});
    // `recusa` is copied into the check because it runs at saving time, after this call has
    // returned; it must hold a callable. An empty text lets the save go on. Other text is thrown
    // under P0001, PostgreSQL's code for a raised exception, so it has the form of a refusal by
    // the database.
    registro.verificaAoGravar([recusa](db::Connection& conexao) {
        const QString texto = recusa(conexao);
        if (!texto.isEmpty())
            throw db::DbError(QStringLiteral("P0001"), texto);
    });
}

void ConfiguraRegistroFilho(RegistroCadastro& registro, const TabelasNota& tabelas, const QString& tabela, int id_nota,
                            int id_empresa,
                            const std::function<QString(db::Connection&, int id_nota, int id_empresa)>& recusa)
{
    // Has to come before the other overload, which writes the table's name straight into SQL text.
    ExigeTabelaFilhaNota(tabelas, tabela);
    ConfiguraRegistroFilho(registro, tabela, tabelas.coluna_nota, id_nota,
                           [recusa, id_nota, id_empresa](db::Connection& conexao) {
                               return recusa(conexao, id_nota, id_empresa);
                           });
}

QTableWidget* GradeFilhaNota(const char* nome, const QStringList& titulos)
{
    auto* g = nomeado(new QTableWidget, nome);
    g->setColumnCount(titulos.size());
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Columns beyond the grid's or the result's count are ignored. `tres_casas` holds zero-based
// column indexes: with {2}, a 1.5 in the third column is formatted with three decimals and
// elsewhere with two.
void MostraGradeFilha(QTableWidget* grade, const db::Result& linhas, std::initializer_list<int> tres_casas)
{
    grade->setRowCount(linhas.rowCount());
    for (int l = 0; l < linhas.rowCount(); ++l)
        for (int col = 0; col < grade->columnCount() && col < linhas.columnCount(); ++col) {
            const QVariant v = linhas.value(l, col);
            QString texto = v.toString();
            // Formatting goes by the value's type, not the column. The item number in column 0
            // must therefore not arrive as a double: it would gain decimals, and
            // ItemSelecionadoFilha's toInt would then read 0.
            if (v.typeId() == QMetaType::Double) {
                const bool tres = std::find(tres_casas.begin(), tres_casas.end(), col) != tres_casas.end();
                texto = br::number(v.toDouble(), tres ? 3 : 2);
            } else if (v.typeId() == QMetaType::QDate) {
                texto = br::date(v.toDate());
            }
            grade->setItem(l, col, new QTableWidgetItem(texto));
        }
    alargaAosTitulos(*grade);
}

// Reads the number back from the text of column 0, so a grid's query must return the item first.
// It tells the user itself when no row is chosen, leaving the caller only to stop on nullopt.
std::optional<int> ItemSelecionadoFilha(QTableWidget* grade)
{
    const int linha = grade->currentRow();
    // currentRow is -1 without a current cell, and a cell never filled has a null item, which the
    // return below would dereference.
    if (linha < 0 || linha >= grade->rowCount() || !grade->item(linha, 0)) {
        informar(QStringLiteral("Nenhum item selecionado!"));
        return std::nullopt;
    }
    return grade->item(linha, 0)->text().toInt();
}

// The page is returned without a parent, for the caller to place; `antes` may be null. The buttons
// are appended to `botoes`, which can gather those of several pages.
QWidget* PaginaFilhaNota(QObject* contexto, QTableWidget* grade, const QString& tabela, QLayout* antes,
                         const AcoesFilhaNota& acoes, QList<QPushButton*>& botoes)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    if (antes)
        l->addLayout(antes);
    l->addWidget(grade, 1);
    auto* b = new QHBoxLayout;
    for (const auto& [texto, acao] : {std::pair<QString, std::function<void(const QString&)>>{
                                          QStringLiteral("Adicionar"), acoes.adicionar},
                                      {QStringLiteral("Remover"), acoes.remover},
                                      {QStringLiteral("Alterar"), acoes.alterar}}) {
        auto* botao = new QPushButton(texto);
        botao->setObjectName(QStringLiteral("bt%1_%2").arg(texto, tabela));
        // Inside a QDialog push buttons are auto-default, so Enter in a field could otherwise
        // press one of these.
        botao->setAutoDefault(false);
        // The action and the table are captured by copy, as the list in the loop is temporary.
        // `contexto` ends the connection when it is destroyed.
        QObject::connect(botao, &QPushButton::clicked, contexto, [acao, tabela] { acao(tabela); });
        botoes << botao;
        b->addWidget(botao);
    }
    b->addStretch();
    l->addLayout(b);
    return w;
}

namespace {

QLineEdit* fnTexto(const char* nome, int tamanho, bool digitos = false)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setMaxLength(tamanho);
    if (tamanho <= 10)
        e->setMaximumWidth(90);
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Empty or non-numeric text gives 0, which validaCadastro's choice of focus treats as not filled
// in.
int fnInteiro(const QLineEdit* e)
{
    return e->text().trimmed().toInt();
}

QVariant fnProximoItem(const FamiliaNota& familia, const QString& tabela, const QVariant& nota)
{
    return NovoId(tabela, QStringLiteral("item"), RecProj.iEmp, QStringLiteral("id_empresa"),
                  familia.tabelas.coluna_nota + QStringLiteral(" = :nota_da_linha"), {{QStringLiteral("nota_da_linha"), nota}});
}

}  // namespace

// Qt runs slots in the order they were connected, so this must be called after the slot that saves
// is connected. A record still in edit then means the save did not complete, and the dialog stays
// open with what was typed.
void FechaAoSalvarFilhoNota(TfrmModeloCadastroSimples& f)
{
    QObject::connect(f.btSalvar, &QPushButton::clicked, &f, [&f] {
        if (!f.qrCadastro.emEdicao())
            f.accept();
    });
    QObject::connect(f.btCancelar, &QPushButton::clicked, &f, [&f] { f.reject(); });
}

// Does nothing for a new line, which the constructor has already begun, nor when the stored row
// was not found, since there is nothing to edit.
void AbreFilhoNota(TfrmModeloCadastroSimples& f, int id_tabela)
{
    if (id_tabela != 0 && !f.qrCadastro.isEmpty())
        f.qrCadastro.editar();
}

// ---- referenced document ---------------------------------------------------------------

TfrmDetalheNotaDocReferenciado::TfrmDetalheNotaDocReferenciado(QWidget* sender, const FamiliaNota& familia,
                                                               int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("item"), QStringLiteral("id_situacao"), id_tabela, false, false,
                                false, familia.tabelas.coluna_nota, id_nota),
      familia_(familia)
{
    setObjectName(familia.prefixo_objeto + QStringLiteral("DocReferenciado"));
    setWindowTitle(familia.titulo + QStringLiteral(" - Documento Referenciado"));
    cbTipoDoc = nomeado(new QComboBox, "cbTipoDoc");
    cbTipoDoc->addItem(QStringLiteral("SAT / NFe"), QStringLiteral("NFE"));
    cbTipoDoc->addItem(QStringLiteral("Cupom fiscal (ECF)"), QStringLiteral("ECF"));
    edChave = fnTexto("edChave", 44, true);
    edChave->setMaximumWidth(400);
    // Nine digits reach at most 999999999, which fits an int, so fnInteiro cannot overflow on this
    // number or the coupon's.
    edNumeroEcf = fnTexto("edNumeroEcf", 9, true);
    edNumeroCupom = fnTexto("edNumeroCupom", 9, true);
    auto* f = new QFormLayout(pnPrincipal);
    campo(*f, QStringLiteral("Tipo de documento refrenciado"), cbTipoDoc, QStringLiteral("tipo_doc"));
    campo(*f, QStringLiteral("Chave SAT / NFe / NFCe"), edChave, QStringLiteral("chave_nfe"));
    campo(*f, QStringLiteral("Número do ECF"), edNumeroEcf, QStringLiteral("numero_ecf"));
    campo(*f, QStringLiteral("Número do Cupom (COO)"), edNumeroCupom, QStringLiteral("numero_cupom_ecf"));
    resize(600, 220);
    // The record needs its table and key before iniciaCadastro starts it.
    familia.configura(qrCadastro, familia.tabelas.docs, id_nota, RecProj.iEmp);
    campoObrigatorio(QStringLiteral("tipo_doc"));
    iniciaCadastro();
    // The emEdicao test keeps a second insertion from being started on a record already in edit.
    if (id_tabela == 0 && !qrCadastro.emEdicao()) {
        qrCadastro.inserir();
        novoRegistro();
    }
    AbreFilhoNota(*this, id_tabela);
    FechaAoSalvarFilhoNota(*this);
}

void TfrmDetalheNotaDocReferenciado::novoRegistro()
{
    // The invoice's key comes from the record's parameters, so configura must have run by now.
    const QVariant nota = qrCadastro.params().value(familia_.tabelas.coluna_nota);
    qrCadastro.setValor(familia_.tabelas.coluna_nota, nota);
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("id_situacao"), 4);
    qrCadastro.setValor(QStringLiteral("tipo_doc"), QStringLiteral("NFE"));
    qrCadastro.setValor(QStringLiteral("item"), fnProximoItem(familia_, familia_.tabelas.docs, nota));
}

bool TfrmDetalheNotaDocReferenciado::validaCadastro()
{
    const QString recusa = RecusaDocReferenciado(cbTipoDoc->currentData().toString(), edChave->text().trimmed(),
                                                 fnInteiro(edNumeroEcf), fnInteiro(edNumeroCupom));
    if (recusa.isEmpty())
        return true;
    avisar(recusa);
    // Focus goes to the first field that can explain the refusal. For an ECF with number 12 and no
    // coupon, the ECF test fails (12 is above 0) and the coupon field gets it.
    if (cbTipoDoc->currentData().toString() == QLatin1String("NFE"))
        edChave->setFocus();
    else if (fnInteiro(edNumeroEcf) <= 0)
        edNumeroEcf->setFocus();
    else
        edNumeroCupom->setFocus();
    return false;
}

// ---- instalment ------------------------------------------------------------------------

TfrmDetalheNotaDuplicata::TfrmDetalheNotaDuplicata(QWidget* sender, const FamiliaNota& familia, int id_nota,
                                                   int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("item"), QStringLiteral("id_situacao"), id_tabela, false, false,
                                false, familia.tabelas.coluna_nota, id_nota),
      familia_(familia)
{
    setObjectName(familia.prefixo_objeto + QStringLiteral("Duplicata"));
    setWindowTitle(familia.titulo + QStringLiteral(" - Duplicata"));
    edNumero = fnTexto("edNumero", 50);
    edNumero->setMaximumWidth(300);
    edVencimento = campoData("edVencimento", DataServer().date());
    edValor = backoffice::campoValor("edValor");
    auto* f = new QFormLayout(pnPrincipal);
    campo(*f, QStringLiteral("Número Duplicata"), edNumero, QStringLiteral("numero_duplicata"));
    campo(*f, QStringLiteral("Data Vencimento"), edVencimento, QStringLiteral("data_vencimento"));
    campo(*f, QStringLiteral("Valor"), edValor, QStringLiteral("valor"));
    resize(480, 200);
    familia.configura(qrCadastro, familia.tabelas.duplicatas, id_nota, RecProj.iEmp);
    // Presence is demanded here; validaCadastro judges only the value.
    for (const char* c : {"numero_duplicata", "data_vencimento", "valor"})
        campoObrigatorio(QLatin1String(c));
    iniciaCadastro();
    if (id_tabela == 0 && !qrCadastro.emEdicao()) {
        qrCadastro.inserir();
        novoRegistro();
    }
    AbreFilhoNota(*this, id_tabela);
    FechaAoSalvarFilhoNota(*this);
}

void TfrmDetalheNotaDuplicata::novoRegistro()
{
    const QVariant nota = qrCadastro.params().value(familia_.tabelas.coluna_nota);
    qrCadastro.setValor(familia_.tabelas.coluna_nota, nota);
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("id_situacao"), 4);
    qrCadastro.setValor(QStringLiteral("data_vencimento"), DataServer().date());
    // Proposes a value worked out for this invoice and company; the user may overwrite it before
    // saving.
    qrCadastro.setValor(QStringLiteral("valor"), RestanteDuplicatasNota(db::mainConnection(), familia_.tabelas, nota.toInt(), RecProj.iEmp));
    qrCadastro.setValor(QStringLiteral("item"), fnProximoItem(familia_, familia_.tabelas.duplicatas, nota));
}

bool TfrmDetalheNotaDuplicata::validaCadastro()
{
    const QString recusa = RecusaDuplicata(edValor->value());
    if (recusa.isEmpty())
        return true;
    avisar(recusa);
    edValor->setFocus();
    return false;
}

QString TfrmDetalheNotaDocReferenciado::textoRecusaGravacao(const db::DbError& erro)
{
    // The record's own check throws a DbError too, so one routine words its refusals and the
    // database's.
    return MensagemRecusaCadastro(*this, erro);
}

QString TfrmDetalheNotaDuplicata::textoRecusaGravacao(const db::DbError& erro)
{
    return MensagemRecusaCadastro(*this, erro);
}

}  // namespace qvx::backoffice
