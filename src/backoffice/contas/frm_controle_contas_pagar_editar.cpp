/*
 * Edits one row of cpagar through controls bound by column name to the dataset qrCadastro. The
 * constructor builds and binds the controls, sets the table and query, then loads the record and
 * looks up the supplier and account names. validaCadastro checks the amount, the dates and the
 * status now stored in the database. "Salvar" closes the dialog once the dataset has left edit
 * mode, while "Cancelar" closes it at once.
 */
#include "backoffice/contas/frm_controle_contas_pagar_editar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/contas/contas_pagar.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"

#include "backoffice/comum/recusa_banco.h"

namespace qvx::backoffice {

TfrmControleContasPagarEditar::TfrmControleContasPagarEditar(QWidget* sender, int id_cpagar)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("id_cpagar"), QStringLiteral("id_situacao"), id_cpagar, false,
                                false, false)
{
    setObjectName(QStringLiteral("frmControleContasPagarEditar"));
    setWindowTitle(QStringLiteral("Editar Conta a Pagar"));
    edData = campoData("edData", QDate());
    edNota = nomeado(new QLineEdit, "edNota");
    edNota->setEnabled(false);
    edHistorico = nomeado(new QLineEdit, "edHistorico");
    edHistorico->setMaxLength(150);
    edVencimento = campoData("edVencimento", QDate());
    edDocumento = nomeado(new QLineEdit, "edDocumento");
    edDocumento->setMaxLength(40);
    edValor = backoffice::campoValor("edValor");
    edFornecedor = campoCodigo("edFornecedor");
    lbFornecedor = nomeado(new QLabel, "lbFornecedor");
    edConta = campoCodigo("edConta");
    lbConta = nomeado(new QLabel, "lbConta");
    cbEspecie = nomeado(new QComboBox, "cbEspecie");
    for (int i = 0; i < EspeciesContasPagar().size(); ++i)
        cbEspecie->addItem(EspeciesContasPagar()[i], i);  // the kind is stored by its code

    auto* campos = new QFormLayout(pnPrincipal);
    campo(*campos, QStringLiteral("Data de Lançamento"), edData, QStringLiteral("data"));
    campo(*campos, QStringLiteral("Nota"), edNota, QStringLiteral("nota"));
    campo(*campos, QStringLiteral("Histórico"), edHistorico, QStringLiteral("descricao"));
    campo(*campos, QStringLiteral("Vencimento"), edVencimento, QStringLiteral("data_vencimento"));
    campo(*campos, QStringLiteral("Documento"), edDocumento, QStringLiteral("documento"));
    campo(*campos, QStringLiteral("Valor"), edValor, QStringLiteral("valor"));
    // Puts a code edit and its name label side by side, the label taking the spare width. Such a
    // row holds a layout instead of one control, so it is added by hand and the edit is bound
    // through vincula.
    const auto comNome = [](QLineEdit* codigo, QLabel* nome) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(codigo);
        linha->addWidget(nome, 1);
        return linha;
    };
    campos->addRow(QStringLiteral("Fornecedor"), comNome(edFornecedor, lbFornecedor));
    vincula(edFornecedor, QStringLiteral("id_fornecedor"), QStringLiteral("Fornecedor"));
    campos->addRow(QStringLiteral("Conta"), comNome(edConta, lbConta));
    vincula(edConta, QStringLiteral("id_conta"), QStringLiteral("Conta"));
    campo(*campos, QStringLiteral("Espécie"), cbEspecie, QStringLiteral("especie"));

    // The key holds the company as well as the ticket, matching the where clause, so a ticket id
    // that belongs to another company loads nothing.
    qrCadastro.setTabela(QStringLiteral("cpagar"), {QStringLiteral("id_cpagar"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(QStringLiteral(
        "select id_cpagar, id_empresa, data, nota, descricao, data_vencimento, documento, valor, id_fornecedor, "
        "  id_conta, especie, id_situacao from cpagar where id_cpagar = :id_cpagar and id_empresa = :id_empresa"));
    for (const char* c : {"data", "data_vencimento", "valor", "id_fornecedor", "id_conta"})
        campoObrigatorio(QLatin1String(c));
    // Needs the bindings, the query and the required columns set above. The two lookups follow it
    // because they work from the codes that the loaded record puts in the edits.
    iniciaCadastro();
    buscaFornecedor();
    buscaConta();

    // editingFinished fires on Enter and on loss of focus, so the lookup runs once typing is over.
    // An empty code brings the warning and skips the lookup.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] {
        if (edFornecedor->text().trimmed().isEmpty())
            avisar(QStringLiteral("É necessário informar um fornecedor!"));
        else
            buscaFornecedor();
    });
    connect(edConta, &QLineEdit::editingFinished, this, [this] {
        if (edConta->text().trimmed().isEmpty())
            avisar(QStringLiteral("É necessário informar uma conta!"));
        else
            buscaConta();
    });
    // closes once saved or cancelled
    connect(btSalvar, &QPushButton::clicked, this, [this] {
        // A dataset still in edit mode means the save did not go through, so the form stays open
        // with what was typed.
        if (!qrCadastro.emEdicao())
            accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmControleContasPagarEditar::buscaFornecedor()
{
    buscaCodigo(edFornecedor, lbFornecedor, kSqlNomeFornecedor, QStringLiteral("Fornecedor"));
}

void TfrmControleContasPagarEditar::buscaConta()
{
    buscaCodigo(edConta, lbConta, kSqlNomeConta, QStringLiteral("Conta"));
}

bool TfrmControleContasPagarEditar::validaCadastro()
{
    if (qrCadastro.valor(QStringLiteral("valor")).toDouble() <= 0) {
        avisar(QStringLiteral("Valor inválido!"));
        return false;
    }
    // Equal dates are accepted: entry and due date both on the 10th pass, entry on the 10th and
    // due on the 9th is refused.
    if (qrCadastro.valor(QStringLiteral("data")).toDate() > qrCadastro.valor(QStringLiteral("data_vencimento")).toDate()) {
        avisar(QStringLiteral("A data de vencimento não pode ser inferior à data do lançamento da conta!"));
        return false;
    }
    // The row may have been paid or cancelled on another terminal since the list was read.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select id_situacao from cpagar where id_cpagar = :id and id_empresa = :emp"),
        {{QStringLiteral("id"), qrCadastro.valor(QStringLiteral("id_cpagar"))}, {QStringLiteral("emp"), RecProj.iEmp}});
    // The row count is tested first because without a row there is no value to read. A ticket that
    // is gone gets the same message as a paid or cancelled one.
    if (r.rowCount() == 0 || r.value(0, 0).toInt() != situacao_conta::kAberta) {
        avisar(QStringLiteral("Não é possivel editar conta paga ou cancelada!"));
        return false;
    }
    return true;
}

QString TfrmControleContasPagarEditar::textoRecusaGravacao(const db::DbError& erro)
{
    return MensagemRecusaCadastro(*this, erro);
}

}  // namespace qvx::backoffice
