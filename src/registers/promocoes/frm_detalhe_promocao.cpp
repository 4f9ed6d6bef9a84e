/*
 * Edits one promotion: its category, discount, status, active days and types of sale. Create is
 * the entry point, because it asks for authorisation before handing out the window. Edits go into
 * the record held by qrCadastro, whose signals drive the display: a changed category refreshes its
 * name, and a changed state refreshes buttons and status. While editing, the status text is
 * maintained by novoRegistro and alternaSituacao; outside editing, mostraRegistro reads it from
 * the database.
 */
#include "registers/promocoes/frm_detalhe_promocao.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "registers/servicos_shell.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

// Describes one check box: the widget's object name, its label and the boolean column it is bound
// to.
struct Marca {
    const char* nome;
    // Holds accented text such as "Terça", so it is decoded as UTF-8, unlike the two plain ASCII
    // names.
    const char* rotulo;
    const char* coluna;
};

constexpr Marca kDias[] = {{"ckSegunda", "Segunda", "dia_seg"}, {"ckTerca", "Terça", "dia_ter"},
                           {"ckQuarta", "Quarta", "dia_qua"},   {"ckQuinta", "Quinta", "dia_qui"},
                           {"ckSexta", "Sexta", "dia_sex"},     {"ckSabado", "Sábado", "dia_sab"},
                           {"ckDomingo", "Domingo", "dia_dom"}};
constexpr Marca kTipos[] = {{"ckMesa", "Mesa", "tipo_mesa"},
                            {"ckComanda", "Comanda", "tipo_comanda"},
                            {"ckDelivery", "Delivery", "tipo_delivery"},
                            {"ckBalcao", "Balcão", "tipo_balcao"},
                            {"ckPdv", "PDV", "tipo_pdv"}};

const QString kCategoria = QStringLiteral("id_categoria");
const QString kSituacao = QStringLiteral("id_situacao");

}  // namespace

TfrmDetalhePromocao* TfrmDetalhePromocao::Create(QWidget* sender, int id_promocao)
{
    // The window is built first so that it can be the parent of the password prompt. On refusal it
    // is deleted here and the caller gets null; otherwise the caller owns it.
    auto* f = new TfrmDetalhePromocao(sender, id_promocao);
    int autorizador = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_acesso_promocao"), autorizador, f)) {
        delete f;
        return nullptr;
    }
    return f;
}

TfrmDetalhePromocao::TfrmDetalhePromocao(QWidget* sender, int id_promocao)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("id_promocao"), kSituacao, id_promocao, true, true, true)
{
    setObjectName(QStringLiteral("frmDetalhePromocao"));
    setWindowTitle(QStringLiteral("Ativar Promoção "));
    // The company is part of the key, so a promotion is read and written only together with its
    // id_empresa.
    qrCadastro.setTabela(QStringLiteral("promocao"), {QStringLiteral("id_promocao"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(
        QStringLiteral("select * from promocao where id_promocao = :id_promocao and id_empresa = :id_empresa"));

    edCodigo = criaEditCodigo(pnPrincipal);
    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    edDescricao->setMaxLength(100);
    edCategoria = criaControle<QLineEdit>(QStringLiteral("edCategoria"), pnPrincipal);
    // Nine digits reach at most 999999999, which still fits the int used when the category is
    // looked up.
    editorDigitos(edCategoria, 9);
    btBuscaCategoria = criaControle<QPushButton>(QStringLiteral("btBuscaCategoria"), pnPrincipal);
    btBuscaCategoria->setText(QStringLiteral("..."));
    // Keeps Enter in a text field from pressing this button, as a QPushButton in a dialog is
    // otherwise auto-default.
    btBuscaCategoria->setAutoDefault(false);
    edNomeCategoria = criaControle<QLineEdit>(QStringLiteral("edNomeCategoria"), pnPrincipal);
    edNomeCategoria->setReadOnly(true);
    edNomeCategoria->setFocusPolicy(Qt::NoFocus);
    edDesconto = criaControle<QLineEdit>(QStringLiteral("edDesconto"), pnPrincipal);
    // 0 to 100 with two decimals: a larger number cannot be typed
    edDesconto->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("100(,0{0,2})?|[0-9]{0,2}(,[0-9]{0,2})?")), edDesconto));
    // Routes the field's events through eventFilter, which selects the text.
    edDesconto->installEventFilter(this);
    VirgulaNoTecladoNumerico(edDesconto);  // the validator takes the comma only
    lbStatus = criaControle<QLabel>(QStringLiteral("lbStatus"), pnPrincipal);
    btAtivar = criaControle<QPushButton>(QStringLiteral("btAtivar"), pnPrincipal);
    btAtivar->setAutoDefault(false);
    edObservacao = criaControle<QPlainTextEdit>(QStringLiteral("edObservacao"), pnPrincipal);

    auto* categoria = new QHBoxLayout;
    categoria->addWidget(edCategoria);
    categoria->addWidget(btBuscaCategoria);
    categoria->addWidget(edNomeCategoria, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(lbStatus, 1);
    status->addWidget(btAtivar);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("descricao"));
    campos->addRow(QStringLiteral("Categoria"), categoria);
    vincula(edCategoria, kCategoria, QStringLiteral("Categoria"));
    campo(*campos, QStringLiteral("Desconto"), edDesconto, QStringLiteral("desconto"));
    campos->addRow(QStringLiteral("Status"), status);

    // Builds a group of bound check boxes, filling the grid row by row. With 4 per row, Domingo
    // has index 6 and lands in row 1, column 2. Every column is also marked as required, which
    // novoRegistro satisfies by starting each box as false rather than null.
    auto marcas = [this](const QString& titulo, const auto& lista, int porLinha) {
        auto* grupo = new QGroupBox(titulo, pnPrincipal);
        auto* grade = new QGridLayout(grupo);
        int i = 0;
        for (const Marca& m : lista) {
            QCheckBox* box = criaMarca(QLatin1String(m.nome), QString::fromUtf8(m.rotulo), grupo);
            grade->addWidget(box, i / porLinha, i % porLinha);
            vincula(box, QLatin1String(m.coluna), QString::fromUtf8(m.rotulo));
            campoObrigatorio(QLatin1String(m.coluna));
            ++i;
        }
        return grupo;
    };
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addLayout(campos);
    coluna->addWidget(marcas(QStringLiteral("Dias ativos"), kDias, 4));
    coluna->addWidget(marcas(QStringLiteral("Tipo de venda"), kTipos, 5));
    coluna->addWidget(new QLabel(QStringLiteral("Observações"), pnPrincipal));
    coluna->addWidget(edObservacao, 1);
    vincula(edObservacao, QStringLiteral("observacao"), QStringLiteral("Observações"));
    for (const char* c : {"id_empresa", "id_categoria", "id_situacao", "descricao", "desconto"})
        campoObrigatorio(QLatin1String(c));

    connect(btBuscaCategoria, &QPushButton::clicked, this, &TfrmDetalhePromocao::buscaCategoria);
    connect(btAtivar, &QPushButton::clicked, this, &TfrmDetalhePromocao::alternaSituacao);
    // Covers both a typed number and one chosen in the search, since each reaches the record as a
    // change of this column.
    connect(&qrCadastro.registro(), &Registro::valorAlterado, this, [this](const QString& campo) {
        if (campo.compare(kCategoria, Qt::CaseInsensitive) == 0)
            mostraCategoria();
    });
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalhePromocao::mostraRegistro);
    // Comes after the connections, so that record changes made during the start already reach the
    // handlers. The direct call that follows fills the window even if no state change was
    // signalled.
    iniciaCadastro();
    mostraRegistro();
}

void TfrmDetalhePromocao::novoRegistro()
{
    // The number is taken from the sequence before saving, so an abandoned new promotion leaves a
    // gap in the numbering.
    int id = 0;
    BuscaCampo(id, QStringLiteral("select nextval('promocao_id_promocao_seq')::integer"));
    qrCadastro.setValor(QStringLiteral("id_promocao"), id);
    // 0 is only a starting point: validaCadastro refuses it, so the user has to enter a discount.
    qrCadastro.setValor(QStringLiteral("desconto"), 0);
    for (const Marca& m : kDias)
        qrCadastro.setValor(QLatin1String(m.coluna), false);
    for (const Marca& m : kTipos)
        qrCadastro.setValor(QLatin1String(m.coluna), false);
    qrCadastro.setValor(kSituacao, situacao::kAtivo);
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    // mostraRegistro leaves the status label alone during editing, so the text for a new promotion
    // is set after it.
    mostraRegistro();
    lbStatus->setText(QStringLiteral("ATIVA"));
}

void TfrmDetalhePromocao::mostraRegistro()
{
    edCodigo->setText(qrCadastro.isEmpty() ? QString() : qrCadastro.valor(QStringLiteral("id_promocao")).toString());
    const bool ativa = qrCadastro.valor(kSituacao).toInt() == situacao::kAtivo;
    btAtivar->setText(ativa ? QStringLiteral("Desativar promoção") : QStringLiteral("Ativar promoção"));
    btAtivar->setEnabled(qrCadastro.emEdicao());
    btBuscaCategoria->setEnabled(qrCadastro.emEdicao());
    // During editing the label may show a status not yet saved, so it is refreshed from the
    // database only outside editing. An empty record gets an empty label.
    if (!qrCadastro.emEdicao()) {
        QString texto;
        if (!qrCadastro.isEmpty())
            BuscaCampo(texto, QStringLiteral("select fn_situacoes(:s)"), {}, false,
                       {{QStringLiteral("s"), qrCadastro.valor(kSituacao).toInt()}});
        lbStatus->setText(texto);
    }
    mostraCategoria();
}

// Shows the name for the current category number and runs no query when there is none. Clearing an
// unknown number changes the record, which may call this method again; the second pass finds null,
// blanks the name and stops there.
void TfrmDetalhePromocao::mostraCategoria()
{
    const QVariant id = qrCadastro.valor(kCategoria);
    QString nome;
    const bool achou = !id.isNull() && BuscaCampo(nome, QStringLiteral("select cat_002 from categoria where "
                                                                       " cat_001 = :cat and emp_001 = :emp"),
                                                  {}, false, {{QStringLiteral("cat"), id.toInt()},
                                                              {QStringLiteral("emp"), RecProj.iEmp}});
    edNomeCategoria->setText(achou ? nome : QString());
    // a number that names no category of the company is cleared
    if (!id.isNull() && !achou && qrCadastro.emEdicao())
        qrCadastro.setValor(kCategoria, QVariant());
}

void TfrmDetalhePromocao::alternaSituacao()
{
    if (!qrCadastro.emEdicao())
        return;
    // `ativa` is the status before the switch, which is why the texts below look reversed: after
    // deactivating, the button offers "Ativar promoção". Only the record changes here; the
    // database sees it when the promotion is saved.
    const bool ativa = qrCadastro.valor(kSituacao).toInt() == situacao::kAtivo;
    qrCadastro.setValor(kSituacao, ativa ? situacao::kInativo : situacao::kAtivo);
    btAtivar->setText(ativa ? QStringLiteral("Ativar promoção") : QStringLiteral("Desativar promoção"));
    lbStatus->setText(ativa ? QStringLiteral("INATIVO(A)") : QStringLiteral("ATIVO(A)"));
}

void TfrmDetalhePromocao::buscaCategoria()
{
    // The search offers only categories with sit_001 = 4, whereas mostraCategoria checks just the
    // company, so a promotion still shows the name of a category in another status.
    const auto id = buscaRegistro(this, {QStringLiteral(" select cat_001, cat_002, fn_situacoes(sit_001) from categoria "),
                                         QStringLiteral("sit_001 = 4 and emp_001 = %1").arg(RecProj.iEmp),
                                         {QStringLiteral("Código"), QStringLiteral("Categoria"), QStringLiteral("Status")},
                                         0, 1, 800, 500});
    // Setting the value is enough, as the change signal then fetches the name. Outside editing the
    // choice is discarded.
    if (id && qrCadastro.emEdicao())
        qrCadastro.setValor(kCategoria, *id);
}

bool TfrmDetalhePromocao::validaCadastro()
{
    // A missing discount also converts to 0, so empty and zero are refused alike, and the focus
    // goes to the field to correct.
    if (qrCadastro.valor(QStringLiteral("desconto")).toDouble() == 0) {
        prompt().show(QStringLiteral("Informe o desconto da promoção!"), kTituloAtencao, PromptIcon::Informacao);
        edDesconto->setFocus();
        return false;
    }
    return true;
}

bool TfrmDetalhePromocao::eventFilter(QObject* watched, QEvent* event)
{
    // clicking or entering the discount selects its whole text
    if (watched == edDesconto && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
        QTimer::singleShot(0, edDesconto, &QLineEdit::selectAll);
    return TfrmModeloCadastroSimples::eventFilter(watched, event);
}

}  // namespace qvx::cadastros
