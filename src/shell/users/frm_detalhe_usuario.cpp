/*
 * Edits one row of usuarios through qrCadastro, the record object of the base form. Name, login
 * and the flag check boxes are bound to columns, while the password box is not: its text reaches
 * the record only as a hash, during validation. The constructor builds the widgets, binds them and
 * then starts the record, an order the overrides depend on. Changes of the record's state come
 * back through aposMudancaDeEstado, which keeps the unbound controls in step.
 */
#include "shell/users/frm_detalhe_usuario.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/users/campo_credencial.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/senha_hash.h"

namespace qvx {
namespace {

// Both the editor's own select and the one that copies permissions use this text, so a flag added
// to the list is read by both.
QString colunasFlags()
{
    QStringList colunas;
    for (const FlagUsuario& flag : flagsUsuario())
        colunas << flag.coluna;
    return colunas.join(QStringLiteral(", "));
}

}  // namespace

TfrmDetalheUsuario* TfrmDetalheUsuario::cria(QWidget* owner, int idUsuario)
{
    if (!PapelUsuarioLogado().algum()) {
        informar(QStringLiteral("Acesso negado!"));
        return nullptr;
    }
    return new TfrmDetalheUsuario(owner, idUsuario);
}

// The editor stays open while its user may be demoted elsewhere: each save and delete asks again.
bool TfrmDetalheUsuario::admiteAlteracao()
{
    if (PapelUsuarioLogado().algum())
        return true;
    informar(QStringLiteral("Acesso negado!"));
    return false;
}

TfrmDetalheUsuario::TfrmDetalheUsuario(QWidget* owner, int idUsuario)
    : TfrmModeloCadastroSimples(owner, QStringLiteral("usu_001"), QStringLiteral("sit_001"), idUsuario, true, true,
                                true)
{
    setObjectName(QStringLiteral("frmDetalheUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));

    qrCadastro.setTabela(QStringLiteral("usuarios"), {QStringLiteral("usu_001")});
    // usu_004 is selected so that validation can write a new hash to it. The stored value is not
    // shown in any control.
    qrCadastro.setSql(QStringLiteral("select usu_001, usu_002, usu_003, usu_004, sit_001, ") + colunasFlags() +
                      QStringLiteral(" from usuarios where usu_001 = :usu_001"));

    lbCodigo = new QLabel(pnPrincipal);
    lbCodigo->setObjectName(QStringLiteral("lbCodigo"));
    edNome = campoCredencial(QStringLiteral("edNome"), false, pnPrincipal);
    edLogin = campoCredencial(QStringLiteral("edLogin"), false, pnPrincipal);
    edSenha = campoCredencial(QStringLiteral("edSenha"), true, pnPrincipal);
    edSenha->setPlaceholderText(QStringLiteral("(mantida quando não informada)"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), lbCodigo);
    campo(*campos, QStringLiteral("Nome"), edNome, QStringLiteral("usu_002"));
    campo(*campos, QStringLiteral("Login"), edLogin, QStringLiteral("usu_003"));
    campos->addRow(QStringLiteral("Senha"), edSenha);
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addLayout(campos);
    // Fills ckFlags, so it has to run before the loop that binds each check box to its column.
    coluna->addWidget(criaGrupos(), 1);

    btCopiarPermissoes = new QPushButton(QStringLiteral("Copiar permissões de outro usuário"), pnBotoes);
    btCopiarPermissoes->setObjectName(QStringLiteral("btCopiarPermissoes"));
    btCopiarPermissoes->setAutoDefault(false);
    pnBotoes->layout()->addWidget(btCopiarPermissoes);
    connect(btCopiarPermissoes, &QPushButton::clicked, this, &TfrmDetalheUsuario::CopiarPermissoes);
    // Whatever the answers to its questions, a delete leaves the editor without a row.
    connect(btExcluir, &QPushButton::clicked, this, [this] { qrCadastro.fechar(); });
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheUsuario::aposMudancaDeEstado);
    for (const FlagUsuario& flag : flagsUsuario())
        vincula(ckFlags.value(flag.coluna), flag.coluna, flag.legenda);
    campoObrigatorio(QStringLiteral("usu_002"));

    // Started here and not in the base constructor, where a virtual call would not yet reach this
    // class's novoRegistro. The widgets that method uses exist by now.
    iniciaCadastro();
    // Brings the code label, the password box and the copy button into line with the starting
    // state.
    aposMudancaDeEstado();
    resize(1100, 660);
}

// Builds one check box per flag from flagsUsuario and registers it in ckFlags. With the present
// list the three columns hold 11 (7 + 3 + 1), 14 and 15 (10 + 5) flags.
QWidget* TfrmDetalheUsuario::criaGrupos()
{
    // Three columns of groups, balanced by their number of flags; a scroll bar on small screens.
    auto* rolagem = new QScrollArea(pnPrincipal);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* painel = new QWidget(rolagem);
    auto* colunas = new QHBoxLayout(painel);
    colunas->setContentsMargins(0, 0, 0, 0);
    // The keys must match the group names of flagsUsuario letter for letter.
    const QHash<QString, int> colunaDoGrupo = {
        {QStringLiteral("Acesso às Vendas"), 0}, {QStringLiteral("Funções"), 0}, {QStringLiteral("Perfil"), 0},
        {QStringLiteral("Sistema"), 1},          {QStringLiteral("Mesa / Comanda"), 2}, {QStringLiteral("Vendas"), 2}};
    QList<QVBoxLayout*> pilhas;
    for (int i = 0; i < 3; ++i) {
        pilhas << new QVBoxLayout;
        colunas->addLayout(pilhas.last(), 1);
    }
    QHash<QString, QVBoxLayout*> grupos;
    for (const FlagUsuario& flag : flagsUsuario()) {
        // A group's box is created when its first flag appears, so boxes sharing a column stand in
        // the order of the list.
        if (!grupos.contains(flag.grupo)) {
            auto* caixa = new QGroupBox(flag.grupo, painel);
            grupos.insert(flag.grupo, new QVBoxLayout(caixa));
            // A group not named in the map goes to the last column, so its flags still appear on
            // screen.
            pilhas.value(colunaDoGrupo.value(flag.grupo, 2))->addWidget(caixa);
        }
        auto* marca = new QCheckBox(flag.legenda, painel);
        marca->setObjectName(flag.coluna);
        grupos.value(flag.grupo)->addWidget(marca);
        ckFlags.insert(flag.coluna, marca);
    }
    // The stretch takes up the spare height, so the boxes stay at the top of columns of unequal
    // length.
    for (QVBoxLayout* pilha : pilhas)
        pilha->addStretch();
    rolagem->setWidget(painel);
    return rolagem;
}

void TfrmDetalheUsuario::aposMudancaDeEstado()
{
    const bool edicao = qrCadastro.emEdicao();
    btCopiarPermissoes->setEnabled(edicao);
    edSenha->setReadOnly(!edicao);
    // A password typed and then abandoned must not survive into the next edit, where validation
    // would hash and store it.
    if (!edicao)
        edSenha->clear();
    const QVariant codigo = qrCadastro.valor(QStringLiteral("usu_001"));
    lbCodigo->setText(codigo.isNull() ? QString() : codigo.toString());
}

// Fills a fresh row: a provisional key, the active state 4, and every flag explicitly false
// instead of null.
void TfrmDetalheUsuario::novoRegistro()
{
    qrCadastro.setValor(QStringLiteral("usu_001"), NovoId(QStringLiteral("usuarios"), QStringLiteral("usu_001"), 1,
                                                          QStringLiteral("1")));
    qrCadastro.setValor(QStringLiteral("sit_001"), 4);
    for (const FlagUsuario& flag : flagsUsuario())
        qrCadastro.setValor(flag.coluna, false);
    edSenha->clear();
    // Called again because the code label has to show the key that was just set.
    aposMudancaDeEstado();
    edNome->setFocus();
}

// The result is always false, so a validation step can warn, move the focus and leave in one
// return statement.
bool TfrmDetalheUsuario::recusa(const QString& mensagem, QLineEdit* campo)
{
    avisar(mensagem);
    campo->setFocus();
    return false;
}

// Compares without case or outer blanks, so " Ana " and "ANA" collide. Users in every state count,
// and the edited row itself is left out by its key.
bool TfrmDetalheUsuario::loginEmUso(const QString& login) const
{
    int outros = 0;
    BuscaCampo(outros,
               QStringLiteral("select count(*) from usuarios where upper(trim(usu_003)) = upper(trim(:login)) "
                              "and usu_001 <> :id"),
               {}, false, {{QStringLiteral("login"), login}, {QStringLiteral("id"), qrCadastro.valor("usu_001")}});
    return outros > 0;
}

// Checks the fields, then writes to the record the values that no bound control delivers as
// needed: the trimmed login and the hashed password. An empty password is refused for a new user,
// but on an existing one it leaves usu_004 untouched.
bool TfrmDetalheUsuario::validaCadastro()
{
    const bool novo = qrCadastro.estado() == RegistroCadastro::Estado::Inserindo;
    const QString login = edLogin->text().trimmed();
    if (novo && edSenha->text().isEmpty())
        return recusa(QStringLiteral("O campo senha deve ser preenchido!"), edSenha);
    if (login.isEmpty())
        return recusa(QStringLiteral("O campo login deve ser preenchido!"), edLogin);
    // This must come before loginEmUso, which skips the row with the record's own key. If key 12
    // had meanwhile gone to another user with the same login, a stale 12 here would hide that very
    // row from the check.
    if (novo)  // the key taken when the row began may have been used meanwhile
        qrCadastro.setValor(QStringLiteral("usu_001"), NovoId(QStringLiteral("usuarios"), QStringLiteral("usu_001"),
                                                              1, QStringLiteral("1")));
    if (loginEmUso(login))
        return recusa(QStringLiteral("Já existe usuário com o login informado!"), edLogin);

    qrCadastro.setValor(QStringLiteral("usu_003"), login);
    // Only the emptiness of the password is tested and the text is hashed exactly as typed, blanks
    // included.
    if (!edSenha->text().isEmpty())
        qrCadastro.setValor(QStringLiteral("usu_004"), geraHashSenha(edSenha->text()));
    return true;
}

void TfrmDetalheUsuario::CopiarPermissoes()
{
    if (!qrCadastro.emEdicao())
        return;
    const int editado = qrCadastro.valor(QStringLiteral("usu_001")).toInt();
    // The list offers active users other than the one being edited. The id is an int, so it enters
    // the condition as digits.
    TfrmBuscaRegistro busca(this, QStringLiteral("select usu_001, usu_002, usu_003 from usuarios "), {0, 1, 2},
                            {QStringLiteral("Código"), QStringLiteral("Usuário"), QStringLiteral("Login")}, 0, 1,
                            QStringLiteral("sit_001=4 and usu_001<>%1").arg(editado));
    executarModal(busca);
    if (busca.Tag() != 1)
        return;

    // The flags are read from the database now, since the picker returned only the chosen key.
    db::Query origem;
    origem.setSql(QStringLiteral("select usu_002, ") + colunasFlags() +
                  QStringLiteral(" from usuarios where usu_001 = :id"));
    origem.param(QStringLiteral("id"), busca.valor_retorno);
    origem.open();
    // The chosen user may have disappeared since the list was shown; then nothing changes.
    if (origem.eof())
        return;
    if (!perguntarSimNao(QStringLiteral("Deseja copiar as permissões do usuário %1?")
                             .arg(origem.fieldByName(QStringLiteral("usu_002")).asString())))
        return;
    // Both sides are addressed by column name, so the order of the select does not matter. Flags
    // the other user lacks are unticked too: the result replaces the old permissions and does not
    // add to them.
    for (const FlagUsuario& flag : flagsUsuario())
        ckFlags.value(flag.coluna)->setChecked(origem.fieldByName(flag.coluna).asBoolean());
}

}  // namespace qvx
