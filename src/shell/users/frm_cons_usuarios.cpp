/*
 * Lists the users in a grid, filters them by name or login and opens the editor on a row. The
 * current search lives in a pair of members, the condition text and its bound values, and each
 * reopening of the grid builds the statement from them, so the list comes back from the editor
 * with the same search. Entry goes through cria, which checks the role of the logged user; the
 * constructor does not check it.
 */
#include "shell/users/frm_cons_usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <memory>

#include "platform/prompt.h"
#include "shell/db/like_pattern.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/teclas_consulta.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_detalhe_usuario.h"
#include "shell/users/servicos_usuarios.h"

namespace qvx {
namespace {

// Ends in "where true" so that a search can be appended as "and ..." and the statement is also
// valid without one. A null flag falls into the else branch and shows as NÃO.
const QString kSqlUsuarios = QStringLiteral(
    "select usu_001, usu_002, usu_003, "
    "case when b_funcao_garcom then 'SIM' else 'NÃO' end as garcom, "
    "case when b_funcao_entregador then 'SIM' else 'NÃO' end as entregador, "
    "cast(fn_situacoes(sit_001) as varchar(100)) as status "
    "from usuarios\n"
    "where true");

}  // namespace

TfrmConsUsuarios* TfrmConsUsuarios::cria(QWidget* owner)
{
    if (!PapelUsuarioLogado().algum()) {
        informar(QStringLiteral("Acesso negado!"));
        return nullptr;
    }
    return new TfrmConsUsuarios(owner);
}

TfrmConsUsuarios::TfrmConsUsuarios(QWidget* owner) : TfrmModeloConsulta(owner)
{
    setObjectName(QStringLiteral("frmConsUsuarios"));
    setWindowTitle(QStringLiteral("Consulta de usuarios"));

    ckTermoParcialBusca = new QCheckBox(QStringLiteral("Busca por termo parcial"), linhaBusca);
    ckTermoParcialBusca->setObjectName(QStringLiteral("ckTermoParcialBusca"));
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), linhaBusca);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    // Keeps the button from becoming the dialog's automatic target for Enter; the keys are left to
    // TeclasConsulta.
    btPesquisar->setAutoDefault(false);
    linhaBusca->layout()->addWidget(ckTermoParcialBusca);
    linhaBusca->layout()->addWidget(btPesquisar);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmConsUsuarios::Pesquisar);
    cbCampoFiltro->addItem(QStringLiteral("Nome"), QStringLiteral("usu_002"));
    cbCampoFiltro->addItem(QStringLiteral("Login"), QStringLiteral("usu_003"));
    cbCampoFiltro->setCurrentIndex(0);

    // The keys act through click(), so a disabled button ignores them just as it ignores the
    // mouse. The members used here must exist already.
    teclas_ = new TeclasConsulta(this, edBusca, cxGrid1, [this] { btPesquisar->click(); },
                                 [this] { btAbrirRegistro->click(); });
    abreConsulta();
}

// Opens the grid with the search in force; at first both members are empty and every user is
// listed. The positions 0 to 5 follow the columns of kSqlUsuarios, so a column added there shifts
// the captions here.
void TfrmConsUsuarios::abreConsulta()
{
    abreGrade(kSqlUsuarios + condicao_ + QStringLiteral("\norder by usu_001"), paramsCondicao_);
    configuraGrade(*cxGrid1, *dsConsulta, {0, 1, 2, 3, 4, 5},
                   {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Login"), QStringLiteral("Garçom"),
                    QStringLiteral("Entregador"), QStringLiteral("Status")});
}

QString TfrmConsUsuarios::sqlAtual() const { return dsConsulta->sql(); }

void TfrmConsUsuarios::Pesquisar()
{
    // The column comes from the drop-down's own two entries; the text is bound.
    const QString coluna = cbCampoFiltro->currentData().toString() == QLatin1String("usu_003")
                               ? QStringLiteral("usu_003")
                               : QStringLiteral("usu_002");
    const QString termo = edBusca->text().trimmed();
    // The condition and its value change together: the text names :busca, and paramsCondicao_ has
    // to supply it. Both sides go through upper, so case does not matter.
    condicao_ = QStringLiteral("\nand upper(%1) like upper(:busca)").arg(coluna);
    paramsCondicao_ = {{QStringLiteral("busca"),
                        db::likePattern(termo, ckTermoParcialBusca->isChecked() ? db::LikeMatch::Contains
                                                                                : db::LikeMatch::Prefix)}};
    abreConsulta();
    if (dsConsulta->rowCount() > 0)
        cxGrid1->setFocus();
    else
        edBusca->setFocus();
}

// Runs the editor for one user, or for a new one when the id is 0. When cria refuses, the list and
// the login state stay as they were.
void TfrmConsUsuarios::abreCadastro(int idUsuario)
{
    std::unique_ptr<TfrmDetalheUsuario> cadastro(TfrmDetalheUsuario::cria(this, idUsuario));
    if (!cadastro)
        return;
    executarModal(*cadastro);
    // The editor is destroyed before the list is read again.
    cadastro.reset();
    abreConsulta();
    // The service is optional. It runs after every visit, saved or not, because the edited row may
    // be the logged user's own.
    if (const auto& recarrega = servicosUsuarios().recarregaUsuarioLogado)
        recarrega();
}

void TfrmConsUsuarios::btNovoClick() { abreCadastro(0); }

void TfrmConsUsuarios::btAbrirRegistroClick()
{
    // Null when the grid has no current row, in which case nothing opens.
    const QVariant id = valorLinhaAtual(QStringLiteral("usu_001"));
    if (!id.isNull())
        abreCadastro(id.toInt());
}

void TfrmConsUsuarios::showEvent(QShowEvent* event)
{
    TfrmModeloConsulta::showEvent(event);
    teclas_->observaControles();
    edBusca->setFocus();
}

void registrarTelasUsuarios(ScreenRegistry& registro)
{
    // The factory may return null when access is denied, so whoever opens the screen has to expect
    // that.
    registro.registerScreen(QStringLiteral("TfrmConsUsuarios"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* { return TfrmConsUsuarios::cria(owner); });
}

}  // namespace qvx
