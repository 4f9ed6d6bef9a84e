/*
 * Builds the touch dialog where a user is picked on a pad and confirmed, then hands the caller an
 * id and the couvert counts. Create reads the eligible users first and builds the dialog only if
 * there are any, then shows or hides the password and couvert fields for the mode. Pad touches and
 * keypad keys work on two pieces of shared state: the chosen index and the field that last had
 * focus. Confirma runs the checks and accepts only when they pass; AutorizaTouch wraps the whole
 * cycle for a single permission.
 */
#include "restaurant/toque/frm_venda_touch_abertura.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/modal_dialog.h"
#include "shell/users/autenticacao_usuario.h"
#include "shell/users/flags_usuario.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::restaurante {
namespace {

// Clears `valido` on a bad text but never sets it, so one flag can gather the outcome of several
// calls; the caller must start it at true.
int aberturaTouchInteiro(const QString& texto, bool& valido)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    // A negative number, or one too large for int, counts as invalid just like letters do.
    if (!ok || n < 0)
        valido = false;
    return ok ? n : 0;
}

}  // namespace

CouvertsAbertura LeCouvertsAbertura(const QString& feminino, const QString& masculino)
{
    bool valido = true;
    CouvertsAbertura c;
    c.qtd_couvert_f = aberturaTouchInteiro(feminino, valido);
    c.qtd_couvert_m = aberturaTouchInteiro(masculino, valido);
    // One bad field discards the good one too: "3" with "2,5" gives 0 and 0, hence 1 person, while
    // "3" with "2" gives 5 people.
    if (!valido)
        c.qtd_couvert_f = c.qtd_couvert_m = 0;
    c.qtd_pessoas = std::max(1, c.qtd_couvert_f + c.qtd_couvert_m);
    return c;
}

TfrmVendaTouchAbertura* TfrmVendaTouchAbertura::Create(QWidget* owner, bool b_exige_senha_garcom,
                                                       bool b_exige_couvert, int modo_tela,
                                                       const QString& campo_permissao_usuario)
{
    QString coluna;
    if (modo_tela == Permissao) {
        // The column reaches SQL text only through the fixed list of the user flags.
        const std::optional<QString> c = colunaFlagUsuario(campo_permissao_usuario);
        if (!c)
            return nullptr;
        coluna = *c;
    }
    // In Permissao mode the list is not narrowed to waiters, nor to holders of the flag, so a
    // listed user can still be refused in Confirma. The id in the ordering keeps users with equal
    // names in a fixed order.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select usu_001, usu_002 from usuarios where sit_001 = 4 and dat_001_3 is null ") +
        (modo_tela == Permissao ? QString() : QStringLiteral(" and b_funcao_garcom ")) +
        QStringLiteral("order by usu_002, usu_001"));
    QList<Usuario> usuarios;
    for (int i = 0; i < r.rowCount(); ++i)
        usuarios << Usuario{r.value(i, 0).toInt(), r.text(i, 1).left(30)};
    // Past this point the list has at least one entry, which the first selection in the
    // constructor and the lookup in Confirma count on.
    if (usuarios.isEmpty()) {
        informar(QStringLiteral("Não foi encontrado nenhum garçom!"));
        return nullptr;
    }
    auto* d = new TfrmVendaTouchAbertura(owner, usuarios);
    d->modo_tela = modo_tela;
    d->b_exige_senha_garcom = b_exige_senha_garcom;
    d->b_exige_couvert = b_exige_couvert;
    // Keeps the name returned by the flag list, not the caller's text; it stays empty in the other
    // modes.
    d->campo_permissao_usuario = coluna;
    d->lbSenha_->setVisible(b_exige_senha_garcom);
    d->edSenha_->setVisible(b_exige_senha_garcom);
    d->gbCouvert_->setVisible(modo_tela == Abertura);
    d->setWindowTitle(modo_tela == Abertura ? QStringLiteral("Abertura de Venda") : QStringLiteral("Informe o usuário"));
    return d;
}

TfrmVendaTouchAbertura::TfrmVendaTouchAbertura(QWidget* owner, QList<Usuario> usuarios)
    : QDialog(owner), usuarios_(std::move(usuarios))
{
    setObjectName(QStringLiteral("TfrmVendaTouchAbertura"));
    resize(900, 620);
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Selecione o garçom"), this));
    grGarcom_ = new GradePadsTouch("grGarcom", 130, 64, this);
    grGarcom_->setColunasFixas(4);
    QList<PadTouch> pads;
    // Pads go in the same order as `usuarios_`, because the touched pad's index is used directly
    // as an index into that list.
    for (const Usuario& u : usuarios_)
        pads << PadTouch{u.nome, {}, false};
    grGarcom_->setPads(pads);
    connect(grGarcom_, &GradePadsTouch::tocado, this, &TfrmVendaTouchAbertura::SelecionaGarcom);
    esquerda->addWidget(grGarcom_, 1);
    raiz->addLayout(esquerda, 3);

    auto* direita = new QVBoxLayout;
    lbSenha_ = new QLabel(QStringLiteral("Senha de acesso"), this);
    edSenha_ = new QLineEdit(this);
    edSenha_->setObjectName(QStringLiteral("edSenha"));
    edSenha_->setEchoMode(QLineEdit::Password);
    direita->addWidget(lbSenha_);
    direita->addWidget(edSenha_);
    gbCouvert_ = new QGroupBox(QStringLiteral("COUVERT"), this);
    auto* gc = new QGridLayout(gbCouvert_);
    edMasculino_ = new QLineEdit(QStringLiteral("0"), gbCouvert_);
    edMasculino_->setObjectName(QStringLiteral("edMasculino"));
    edFeminino_ = new QLineEdit(QStringLiteral("0"), gbCouvert_);
    edFeminino_->setObjectName(QStringLiteral("edFeminino"));
    gc->addWidget(new QLabel(QStringLiteral("Masculino"), gbCouvert_), 0, 0);
    gc->addWidget(edMasculino_, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Feminino"), gbCouvert_), 1, 0);
    gc->addWidget(edFeminino_, 1, 1);
    direita->addWidget(gbCouvert_);
    // Only these three fields are watched, so the keypad's target is always one of them.
    for (QLineEdit* e : {edSenha_, edMasculino_, edFeminino_})
        e->installEventFilter(this);
    alvo_ = edSenha_;

    auto* teclado = new QGridLayout;
    const QStringList teclas = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral(","), QStringLiteral("0"), QStringLiteral("Del")};
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas[i], this);
        b->setObjectName(QStringLiteral("btTecla_%1").arg(teclas[i]));
        // Without focus of its own, a key leaves the field being edited focused, and `alvo_` stays
        // on it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(64, 52);
        // The label is copied into the lambda, since `teclas` is gone once the constructor
        // returns.
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] { tecla(t); });
        // Fills rows of three: "0" is index 10, so row 3, column 1.
        teclado->addWidget(b, i / 3, i % 3);
    }
    direita->addLayout(teclado);
    direita->addStretch();
    auto* botoes = new QHBoxLayout;
    auto* btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btConfirma->setAutoDefault(false);
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setAutoDefault(false);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmVendaTouchAbertura::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmVendaTouchAbertura::Cancelar);
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    direita->addLayout(botoes);
    raiz->addLayout(direita, 2);
    SelecionaGarcom(0);
}

// Records the focused field as the keypad's target and passes the event on, so the field still
// handles its focus normally.
bool TfrmVendaTouchAbertura::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        alvo_ = qobject_cast<QWidget*>(obj);
        if (obj != edSenha_)
            if (auto* e = qobject_cast<QLineEdit*>(obj))
                e->selectAll();
    }
    return QDialog::eventFilter(obj, event);
}

void TfrmVendaTouchAbertura::tecla(const QString& t)
{
    if (t == QLatin1String("Del"))
        ApagaAntesDoCursorTouch(alvo_);
    else
        InsereNoCursorTouch(alvo_, t);
}

void TfrmVendaTouchAbertura::SelecionaGarcom(int indice)
{
    if (indice < 0 || indice >= usuarios_.size())
        return;
    escolhido_ = indice;
    grGarcom_->setAtual(indice);
    // isVisibleTo answers for the field's own setting even before the dialog is shown, when
    // isVisible would still be false; the constructor's call needs that.
    if (edSenha_->isVisibleTo(this)) {
        edSenha_->setFocus();
        alvo_ = edSenha_;
    }
}

// Checks in order the password, the couvert minimum and the permission flag. Each refusal returns
// with the dialog still open, so the user can correct the entry and confirm again.
void TfrmVendaTouchAbertura::Confirma()
{
    setResult(QDialog::Rejected);
    const CouvertsAbertura c = LeCouvertsAbertura(edFeminino_->text(), edMasculino_->text());
    qtd_couvert_f = c.qtd_couvert_f;
    qtd_couvert_m = c.qtd_couvert_m;
    qtd_pessoas = c.qtd_pessoas;
    const Usuario& u = usuarios_.value(escolhido_);
    // Outside Abertura the password is checked whatever `b_exige_senha_garcom` says.
    if ((b_exige_senha_garcom || modo_tela != Abertura) && !VerificaSenhaUsuario(u.id, edSenha_->text())) {
        id_garcom = 0;
        informar(QStringLiteral("Senha inválida!"));
        return;
    }
    // Tests the counts, not `qtd_pessoas`, which is at least 1 even when both fields are 0.
    if (modo_tela == Abertura && b_exige_couvert && qtd_couvert_f + qtd_couvert_m < 1) {
        informar(QStringLiteral("Quantidade de couvert informada é inválida!"));
        return;
    }
    // A flag that yields no value counts as not held.
    if (modo_tela == Permissao && !flagDoUsuario(u.id, campo_permissao_usuario).value_or(false)) {
        avisar(QStringLiteral("Usuário %1 não possui esta permissão!").arg(u.nome));
        return;
    }
    // The id is set only here, after every check, so a positive `id_garcom` means a confirmed
    // user.
    id_garcom = u.id;
    setResult(QDialog::Accepted);
    accept();
}

void TfrmVendaTouchAbertura::Cancelar()
{
    id_garcom = 0;
    reject();
}

bool AutorizaTouch(const QString& coluna, int& idUsuario, QWidget* owner)
{
    // Cleared first, so every false return leaves the caller with 0 rather than an earlier id.
    idUsuario = 0;
    // The unique_ptr deletes the dialog on return even though it has a parent, so the id must be
    // copied out before then.
    std::unique_ptr<TfrmVendaTouchAbertura> d(
        TfrmVendaTouchAbertura::Create(owner, true, false, TfrmVendaTouchAbertura::Permissao, coluna));
    if (!d)
        return false;
    if (executarModal(*d) != QDialog::Accepted || d->id_garcom <= 0)
        return false;
    idUsuario = d->id_garcom;
    return true;
}

}  // namespace qvx::restaurante
