/*
 * Edits one optional item and the products linked to it. The constructor builds the window, starts
 * the record and shows it; after that, state changes of qrCadastro lead to mostraRegistro, which
 * refreshes the code and the linked products. The search field refills the product list, from
 * which Associar takes the current item to insert a row in opicional_produto, and Desassociar
 * deletes such a row. Both write straight to the database and then reread the grid. A link needs
 * the optional's stored key, so Associar saves a new optional first.
 */
#include "registers/opcionais/frm_detalhe_opcional.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/db/like_pattern.h"
#include "shell/db/recusa_banco.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

const QString kTituloOpcional = QStringLiteral("OPCIONAL");

// The check marks go to the rodizio and sabores columns as the texts "1" and "0".
QString marca(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

TfrmDetalheOpcional::TfrmDetalheOpcional(QWidget* sender, int id_opcional)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("id_opcional"), QStringLiteral("id_situacao"), id_opcional, true,
                                true, true)
{
    setObjectName(QStringLiteral("frmDetalheOpcional"));
    setWindowTitle(QStringLiteral("Cadastro de Opcional"));
    // The key is id_opcional alone, but the select also asks for the company, so the id of another
    // company's optional finds no record.
    qrCadastro.setTabela(QStringLiteral("opcional"), {QStringLiteral("id_opcional")});
    qrCadastro.setSql(QStringLiteral("select id_opcional, descricao, valor, id_empresa, id_situacao from opcional "
                                     " where id_opcional = :id_opcional and id_empresa = :id_empresa"));

    edCodigo = criaEditCodigo(pnPrincipal);
    edCodigo->setEnabled(false);
    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    edDescricao->setMaxLength(100);
    edValor = criaControle<QLineEdit>(QStringLiteral("edValor"), pnPrincipal);
    editorValorPositivo(edValor);

    auto* grupoProdutos = new QGroupBox(QStringLiteral("Adicionar ao Grupo de Produto"), pnPrincipal);
    edLocalizarProduto = criaControle<QLineEdit>(QStringLiteral("edLocalizarProduto"), grupoProdutos);
    editorMaiusculas(edLocalizarProduto, 100);
    lbProdutos = criaControle<QListWidget>(QStringLiteral("lbProdutos"), grupoProdutos);
    ckRodizio = criaMarca(QStringLiteral("ckRodizio"), QStringLiteral("Rodizio"), grupoProdutos);
    ckSabores = criaMarca(QStringLiteral("ckSabores"), QStringLiteral("Sabores"), grupoProdutos);
    btAssociar = criaControle<QPushButton>(QStringLiteral("btAssociar"), grupoProdutos);
    btAssociar->setText(QStringLiteral("Associar"));
    // In a dialog, Qt lets Enter press an auto-default button. With this off, Enter in the search
    // field does not link the current product by accident.
    btAssociar->setAutoDefault(false);
    auto* localizar = new QFormLayout;
    localizar->addRow(QStringLiteral("Localizar Produto"), edLocalizarProduto);
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(ckRodizio);
    marcas->addWidget(ckSabores);
    marcas->addStretch(1);
    marcas->addWidget(btAssociar);
    auto* colunaProdutos = new QVBoxLayout(grupoProdutos);
    colunaProdutos->addLayout(localizar);
    colunaProdutos->addWidget(lbProdutos, 1);
    colunaProdutos->addLayout(marcas);

    auto* grupoAssociados = new QGroupBox(QStringLiteral("Produtos Associados ao Opcional"), pnPrincipal);
    gdAssociados = criaControle<QTableWidget>(QStringLiteral("gdAssociados"), grupoAssociados);
    gdAssociados->setColumnCount(2);
    gdAssociados->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Produto Associado")});
    // The cells must stay as loaded, because Desassociar reads the product code back from the text
    // of column 0.
    gdAssociados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdAssociados->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdAssociados->setSelectionMode(QAbstractItemView::SingleSelection);
    gdAssociados->horizontalHeader()->setStretchLastSection(true);
    gdAssociados->verticalHeader()->hide();
    btDesassociar = criaControle<QPushButton>(QStringLiteral("btDesassociar"), grupoAssociados);
    btDesassociar->setText(QStringLiteral("Desassociar"));
    btDesassociar->setAutoDefault(false);
    auto* colunaAssociados = new QVBoxLayout(grupoAssociados);
    colunaAssociados->addWidget(gdAssociados, 1);
    colunaAssociados->addWidget(btDesassociar, 0, Qt::AlignRight);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("descricao"));
    campo(*campos, QStringLiteral("Valor"), edValor, QStringLiteral("valor"));
    auto* listas = new QHBoxLayout;
    listas->addWidget(grupoProdutos, 1);
    listas->addWidget(grupoAssociados, 1);
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addLayout(campos);
    coluna->addLayout(listas, 1);

    // The signal carries the new text, but leProdutos takes no argument and reads the field
    // itself. That lets the edit button and novoRegistro use the same method.
    connect(edLocalizarProduto, &QLineEdit::textChanged, this, &TfrmDetalheOpcional::leProdutos);
    connect(btAssociar, &QPushButton::clicked, this, &TfrmDetalheOpcional::Associar);
    connect(btDesassociar, &QPushButton::clicked, this, &TfrmDetalheOpcional::Desassociar);
    connect(btEditar, &QPushButton::clicked, this, &TfrmDetalheOpcional::leProdutos);
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheOpcional::mostraRegistro);
    leProdutos();
    // The record starts only now that the widgets and connections exist, since novoRegistro and
    // mostraRegistro write to those widgets. In the base constructor a virtual call would not
    // reach the overrides of this class.
    iniciaCadastro();
    mostraRegistro();
}

// A null id becomes 0, so mostraRegistro, leAssociados and Associar look at isEmpty() before they
// rely on it.
int TfrmDetalheOpcional::idOpcional() const { return qrCadastro.valor(QStringLiteral("id_opcional")).toInt(); }

void TfrmDetalheOpcional::novoRegistro()
{
    // Only a suggestion: the database gives the key, which the record shows once saved.
    edCodigo->setText(QString::number(
        NovoId(QStringLiteral("opcional"), QStringLiteral("id_opcional"), RecProj.iEmp, QStringLiteral("id_empresa"))));
    // The window has no field for the company, so it is put into the record here; the select above
    // would not find the saved row without it.
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    leProdutos();
}

void TfrmDetalheOpcional::mostraRegistro()
{
    // While inserting, the field keeps the number suggested by novoRegistro. In the other states
    // the record's own id replaces it: if 12 was suggested and another terminal took it first, the
    // field changes to 13 once the record is saved under that key.
    if (qrCadastro.estado() != RegistroCadastro::Estado::Inserindo)
        edCodigo->setText(qrCadastro.isEmpty() ? QString() : QString::number(idOpcional()));
    leAssociados();
}

void TfrmDetalheOpcional::leProdutos()
{
    // With an empty search field all products of the company are listed; otherwise a condition on
    // the name is added. The typed text travels as a parameter and is never joined into the SQL.
    const QString texto = edLocalizarProduto->text();
    QString sql = QStringLiteral("select mat_001, mat_003 from materiais where emp_001 = :emp");
    Params params{{QStringLiteral("emp"), RecProj.iEmp}};
    if (!texto.isEmpty()) {
        sql += QStringLiteral(" and mat_003 like :texto");
        params.set(QStringLiteral("texto"), db::likePattern(texto, db::LikeMatch::Contains));
    }
    const db::Result r = db::mainConnection().exec(sql + QStringLiteral(" order by mat_003, mat_001"), params);
    // The list is cleared only after the query has returned, so a query that throws leaves the
    // previous products in place.
    lbProdutos->clear();
    for (int i = 0; i < r.rowCount(); ++i) {
        // The item shows the name and carries the code in UserRole, where Associar picks it up.
        // The name alone would not do, as two products may share it.
        auto* item = new QListWidgetItem(r.value(i, 1).toString(), lbProdutos);
        item->setData(Qt::UserRole, r.value(i, 0));
    }
}

void TfrmDetalheOpcional::leAssociados()
{
    // Emptied before the early return, so that a new or empty record does not go on showing the
    // links of the one before.
    gdAssociados->setRowCount(0);
    if (qrCadastro.isEmpty() || qrCadastro.estado() == RegistroCadastro::Estado::Inserindo)
        return;
    // The join needs both product code and company to match, so a link whose product is gone from
    // materiais does not appear. Ordering by cod puts the newest link last, because each new link
    // gets the highest cod plus one.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select m.mat_001, m.mat_003 from opicional_produto o "
                       "  join materiais m on m.mat_001 = o.produto and m.emp_001 = o.empresa "
                       " where o.opcional = :opcional and o.empresa = :emp order by o.cod"),
        {{QStringLiteral("opcional"), idOpcional()}, {QStringLiteral("emp"), RecProj.iEmp}});
    gdAssociados->setRowCount(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        for (int c = 0; c < 2; ++c)
            gdAssociados->setItem(i, c, new QTableWidgetItem(r.value(i, c).toString()));
}

void TfrmDetalheOpcional::Associar()
{
    const QListWidgetItem* item = lbProdutos->currentItem();
    if (!item)
        return;
    // A new optional is stored first, so the link carries the key the database gave it.
    if (qrCadastro.estado() == RegistroCadastro::Estado::Inserindo) {
        // Salvar gives no result here, so the state tells: a record still in edition was not
        // saved, and linking stops because there is no stored key yet.
        Salvar();
        if (qrCadastro.emEdicao())
            return;
    }
    if (qrCadastro.isEmpty())
        return;
    const int produto = item->data(Qt::UserRole).toInt();
    const Params link{{QStringLiteral("produto"), produto},
                      {QStringLiteral("opcional"), idOpcional()},
                      {QStringLiteral("empresa"), RecProj.iEmp},
                      {QStringLiteral("rodizio"), marca(ckRodizio)},
                      {QStringLiteral("sabores"), marca(ckSabores)}};
    // Stays false when the lookup finds no row. The two check marks take no part in the
    // comparison, so a product already linked is refused even with other marks; to change them,
    // the link has to be removed and made again.
    bool jaAssociado = false;
    BuscaCampo(jaAssociado,
               QStringLiteral("select true from opicional_produto where produto = :produto and opcional = :opcional"),
               {}, false, {{QStringLiteral("produto"), produto}, {QStringLiteral("opcional"), idOpcional()}});
    if (jaAssociado) {
        prompt().show(QStringLiteral("Produto ja associado para esse opcional!"), kTituloOpcional, PromptIcon::Aviso);
        return;
    }
    try {
        // cod runs over the whole table (0 for the first link); the lock queues terminals
        // linking at the same time.
        InsereComNovoId(QStringLiteral("opicional_produto"), QStringLiteral("cod"), 0, QStringLiteral("0"), [&](int) {
            // The number handed to the lambda is ignored and the statement works out cod itself:
            // with 41 as the highest value the new link gets 42. An insert from an aggregate
            // select without group by yields exactly one row, even when the table is empty.
            ExecutaComandoSQL(QStringLiteral("insert into opicional_produto (cod, produto, opcional, rodizio, sabores, "
                                             "  empresa) "
                                             "select coalesce(max(cod) + 1, 0), :produto, :opcional, :rodizio, "
                                             "  :sabores, :empresa from opicional_produto"),
                              link);
        });
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível associar o produto."), e));
        // The search text, the current product and the marks are left as they are, so the user can
        // try again.
        return;
    }
    leAssociados();
    // Clearing a non-empty field fires textChanged, which lists all products again, and the focus
    // is then ready for the next search.
    edLocalizarProduto->clear();
    edLocalizarProduto->setFocus();
}

void TfrmDetalheOpcional::Desassociar()
{
    // Without a current cell Qt gives -1, which is also the case when the grid is empty.
    const int linha = gdAssociados->currentRow();
    if (linha < 0)
        return;
    if (prompt().ask(QStringLiteral("Deseja Excluir este Produto?!"), kTituloOpcional, PromptButtons::SimNao,
                     PromptAnswer::Sim, PromptIcon::Pergunta) == PromptAnswer::Nao)
        return;
    // The pair of product and optional identifies the link, the same pair that Associar looks up
    // to refuse a duplicate.
    ExecutaComandoSQL(QStringLiteral("delete from opicional_produto where produto = :produto and opcional = :opcional"),
                      Params{{QStringLiteral("produto"), gdAssociados->item(linha, 0)->text().toInt()},
                             {QStringLiteral("opcional"), idOpcional()}});
    leAssociados();
}

void TfrmDetalheOpcional::excluiDependentes()
{
    // Removes the links of this optional whatever the product. Left behind, they would name an
    // optional that no longer exists.
    ExecutaComandoSQL(QStringLiteral("delete from opicional_produto where opcional = :opcional"),
                      Params{{QStringLiteral("opcional"), idOpcional()}});
}

}  // namespace qvx::cadastros
