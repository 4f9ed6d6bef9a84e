/*
 * Runs the edit cycle of one database record. The five actions change the state of qrCadastro,
 * whose estadoMudou signal comes back to atualizaEstado, so buttons and editors follow the record.
 * Salvar moves the editors' values into the record, runs the checks and ends in gravaERele, which
 * writes and reads the row again; Excluir uses that same path when it inactivates. rotulos_ ties
 * an editor to its column and label for messages and numeric limits. Editors must be bound before
 * iniciaCadastro, because the limits are set there on the editors known by then.
 */
#include "shell/forms/frm_modelo_cadastro_simples.h"

#include <QFormLayout>
#include <QHash>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/exclusao.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/limites_colunas.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx {
namespace {

constexpr int kSituacaoInativo = 3;

// Appends the button to the strip's layout, so the order of the calls in the constructor is the
// order on screen.
QPushButton* botao(const QString& nome, const QString& texto, QWidget* strip)
{
    QPushButton* b = criaBotao(nome, texto, strip);
    strip->layout()->addWidget(b);
    return b;
}

// Text is trimmed, so "   " counts as empty, while a number 0 or a false value counts as filled.
bool vazioOuEmBranco(const QVariant& valor)
{
    return valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty());
}

QString textoErroGravacao(const db::DbError& e)
{
    if (e.isUniqueViolation())
        return QStringLiteral("Não foi possível salvar o registro: já existe um registro com este código.");
    // 23502 is the SQLSTATE of a not-null violation: a column the screen did not mark as required
    // can still be refused by the database.
    if (e.sqlstate() == QLatin1String("23502"))
        return QStringLiteral("Não foi possível salvar o registro: um campo obrigatório não foi preenchido.");
    return db::MensagemFalhaGravacao(QStringLiteral("Não foi possível salvar o registro."), e);
}

}  // namespace

// qrCadastro is declared before vinculo_ in the class, so it exists when vinculo_ receives its
// record; keep that order. The base constructor has already made pnBotoes, which the buttons need.
TfrmModeloCadastroSimples::TfrmModeloCadastroSimples(QWidget* sender, const QString& nome_campo_chave,
                                                     const QString& nome_campo_status, int id_tabela,
                                                     bool permite_novo, bool permite_editar, bool permite_excluir,
                                                     const QString& nome_campo_chave2, int id_tabela2)
    : TfrmModelo(sender), qrCadastro(db::mainConnection(), this), campoChave_(nome_campo_chave),
      campoStatus_(nome_campo_status), campoChave2_(nome_campo_chave2), permiteNovo_(permite_novo),
      permiteEditar_(permite_editar), permiteExcluir_(permite_excluir), id_(id_tabela), id2_(id_tabela2),
      vinculo_(qrCadastro.registro(),
               [this](const QString& campo, const QVariant& valor) { qrCadastro.setValor(campo, valor); }, this)
{
    setObjectName(QStringLiteral("frmModeloCadastroSimples"));
    btNovo = botao(QStringLiteral("btNovo"), QStringLiteral("Novo"), pnBotoes);
    btEditar = botao(QStringLiteral("btEditar"), QStringLiteral("Editar"), pnBotoes);
    btExcluir = botao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"), pnBotoes);
    btSalvar = botao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"), pnBotoes);
    btCancelar = botao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), pnBotoes);
    connect(btNovo, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Novo);
    connect(btEditar, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Editar);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Excluir);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmModeloCadastroSimples::Cancelar);
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmModeloCadastroSimples::atualizaEstado);
    // No state change has been signalled yet, so the first refresh is made by hand. During
    // construction the virtual habilitaBotoes runs in this class's version, not in a derived
    // screen's override.
    atualizaEstado();
}

void TfrmModeloCadastroSimples::iniciaCadastro()
{
    // The parameters must be set before abrir, which runs the select that uses them.
    qrCadastro.params().set(campoChave_, id_);
    if (!campoChave2_.isEmpty())
        qrCadastro.params().set(campoChave2_, id2_);
    qrCadastro.params().set(QStringLiteral("id_empresa"), RecProj.iEmp);
    limitaNumerosAsColunas();
    qrCadastro.abrir();
    btNovo->setVisible(permiteNovo_);
    btEditar->setVisible(permiteEditar_);
    btExcluir->setVisible(permiteExcluir_);
    // Comes after the setVisible calls because Novo asks podeAgir: with key 0 and permiteNovo_
    // false the button is hidden and no new record is started.
    if (id_ == 0)
        Novo();
}

QString TfrmModeloCadastroSimples::textoRecusaGravacao(const db::DbError& erro)
{
    return textoErroGravacao(erro);
}

QList<QPair<QString, QString>> TfrmModeloCadastroSimples::camposRotulados() const
{
    QList<QPair<QString, QString>> campos;
    for (const Rotulo& r : rotulos_)
        campos.append({r.campo, r.rotulo});
    return campos;
}

// Looks up the bound columns in the limits of the record's table. The lookup is case sensitive,
// and an editor whose column is not found keeps the limits it had.
void TfrmModeloCadastroSimples::limitaNumerosAsColunas()
{
    const QHash<QString, QPair<int, int>> colunas = LimitesNumericosDaTabela(qrCadastro.tabela());
    for (const Rotulo& r : rotulos_) {
        auto* numero = qobject_cast<CampoNumero*>(r.editor);
        if (!numero)
            continue;
        // A name the screen has already given the editor is kept.
        if (numero->nomeCampo().isEmpty())
            numero->setNomeCampo(r.rotulo);
        if (const auto c = colunas.find(r.campo); c != colunas.end())
            numero->limitaAColuna(c->first, c->second);
    }
}

void TfrmModeloCadastroSimples::vincula(QWidget* editor, const QString& campo, const QString& rotulo)
{
    // An empty label is replaced here, so later messages have a name to show.
    rotulos_.append({editor, campo, rotulo.isEmpty() ? campo : rotulo});
    qrCadastro.setLegenda(campo, rotulos_.last().rotulo);
    // The type is handed over as a function because binding comes before abrir. The column name is
    // captured by copy, as the function outlives this call.
    vinculo_.editor(editor, campo, [this, campo] { return qrCadastro.tipoCampo(campo); });
}

void TfrmModeloCadastroSimples::campo(QFormLayout& campos, const QString& rotulo, QWidget* editor,
                                      const QString& coluna)
{
    campos.addRow(rotulo, editor);
    vincula(editor, coluna, rotulo);
}

// Does not go through vincula, since the number binding also takes the decimals. The entry in
// rotulos_ and the legend are therefore made here as well; a change to one of the two methods
// belongs in the other too.
void TfrmModeloCadastroSimples::campoValor(QFormLayout& campos, const QString& rotulo, CampoNumero* editor,
                                           const QString& coluna, int casas)
{
    campos.addRow(rotulo, editor);
    rotulos_.append({editor, coluna, rotulo});
    qrCadastro.setLegenda(coluna, rotulo);
    vinculo_.numero(editor, coluna, casas);
}

// Marking a column twice has no effect. The order of marking is the order in which empty fields
// are reported.
void TfrmModeloCadastroSimples::campoObrigatorio(const QString& campo)
{
    if (!obrigatorios_.contains(campo))
        obrigatorios_ << campo;
}

// Falls back to the column's name, for a required column that has no editor bound to it.
QString TfrmModeloCadastroSimples::rotuloCampo(const QString& campo) const
{
    for (const Rotulo& r : rotulos_)
        if (r.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return r.rotulo;
    return campo;
}

// Asks isHidden and not isVisible: iniciaCadastro may call Novo while the window is not yet on
// screen, when no button is visible but a permitted one is not hidden either.
bool TfrmModeloCadastroSimples::podeAgir(const QPushButton* botao) { return botao->isEnabled() && !botao->isHidden(); }

void TfrmModeloCadastroSimples::atualizaEstado()
{
    habilitaBotoes();
    vinculo_.atualiza();
}

void TfrmModeloCadastroSimples::habilitaBotoes()
{
    using E = RegistroCadastro::Estado;
    const E estado = qrCadastro.estado();
    const bool edicao = qrCadastro.emEdicao();
    btNovo->setEnabled(!edicao);
    // Editar and Excluir need a row as well as the browsing state, so both are disabled after a
    // select that found nothing.
    btEditar->setEnabled(estado == E::Navegando && !qrCadastro.isEmpty());
    btExcluir->setEnabled(estado == E::Navegando && !qrCadastro.isEmpty());
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(edicao);
}

bool TfrmModeloCadastroSimples::coletaValores()
{
    // coleta gives back the editor whose value it refused, or null when it took them.
    QWidget* recusado = vinculo_.coleta();
    if (!recusado)
        return true;
    // The number editor's own reason is more exact, for example a value beyond the column's limit;
    // the general text serves when it has none.
    if (const auto* numero = qobject_cast<CampoNumero*>(recusado); numero && !numero->motivoRecusa().isEmpty()) {
        avisar(numero->motivoRecusa());
    } else {
        for (const Rotulo& r : rotulos_) {
            if (r.editor == recusado) {
                avisar(QStringLiteral("O campo %1 deve conter um número.").arg(r.rotulo));
                break;
            }
        }
    }
    recusado->setFocus();
    return false;
}

// Reads the record and not the editors, so it must run after coletaValores. It stops at the first
// empty column, giving one message per attempt.
bool TfrmModeloCadastroSimples::camposObrigatoriosPreenchidos()
{
    for (const QString& campo : obrigatorios_) {
        if (!vazioOuEmBranco(qrCadastro.valor(campo)))
            continue;
        prompt().show(QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(rotuloCampo(campo)),
                      kTituloAtencao, PromptIcon::Aviso);
        return false;
    }
    return true;
}

void TfrmModeloCadastroSimples::Novo()
{
    if (!podeAgir(btNovo))
        return;
    // The record must be in insertion before novoRegistro puts its defaults on it with setValor.
    qrCadastro.inserir();
    novoRegistro();
}

void TfrmModeloCadastroSimples::Editar()
{
    if (!podeAgir(btEditar))
        return;
    qrCadastro.editar();
}

// Writes the record and opens it again, so that the screen shows what the database stored. On
// false the caller decides what becomes of the edit: Salvar leaves it open, Excluir cancels it.
bool TfrmModeloCadastroSimples::gravaERele()
{
    try {
        const std::optional<QVariantMap> salvo = qrCadastro.salvar();
        if (!salvo)
            return false;  // the user kept what another terminal wrote: still in edit
        const QVariantMap& chaves = *salvo;
        // The keys just saved become the select's parameters. A record started with key 0 and
        // saved as 57 is read back with 57; with the old 0 the select would miss it.
        for (const QString& campo : {campoChave_, campoChave2_})
            if (!campo.isEmpty() && chaves.contains(campo))
                qrCadastro.params().set(campo, chaves.value(campo));
        qrCadastro.abrir();
        return true;
    } catch (const db::DbError& e) {
        mostrarErro(textoRecusaGravacao(e));
        return false;
    }
}

void TfrmModeloCadastroSimples::Salvar()
{
    if (!qrCadastro.emEdicao())
        return;
    btSalvar->setFocus();  // the editor being typed in gives up its text
    // a number a screen's own check or save reads from a refused field ends the save, by name
    ComNumerosDigitados([this] {
        // The order matters: the right to change comes first, then the editors' values enter the
        // record, and the last two checks read them there. The first false ends the save with the
        // record still in edit.
        if (!admiteAlteracao() || !coletaValores() || !camposObrigatoriosPreenchidos() || !validaCadastro())
            return;
        gravaERele();
    });
}

void TfrmModeloCadastroSimples::Cancelar()
{
    if (!qrCadastro.emEdicao())
        return;
    // Takes the focus from the editor being typed in, so that it finishes before the record's
    // values are restored.
    btCancelar->setFocus();
    qrCadastro.cancelar();
}

void TfrmModeloCadastroSimples::Excluir()
{
    if (!podeAgir(btExcluir) || !admiteAlteracao())
        return;
    // Without a state column there is nothing to inactivate, so a foreign key refusal is then
    // reported as a failed delete.
    const bool temStatus = qrCadastro.temCampo(campoStatus_);
    cadastros::excluiOuInativa(
        [&] {
            try {
                // Dependent rows go first, since their references would make the database refuse
                // the record itself.
                excluiDependentes();
                qrCadastro.excluir();
                qrCadastro.fechar();
                return cadastros::Exclusao::Excluido;
            } catch (const db::DbError& e) {
                if (e.isForeignKeyViolation() && temStatus)
                    return cadastros::Exclusao::EmUso;
                mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Erro ao excluir o registro. Nada foi excluído."),
                                                      e, qrCadastro.tabela()));
                return cadastros::Exclusao::Falhou;
            }
        },
        [&] {
            // Calls the record directly and not Editar(), so inactivating works on a screen where
            // btEditar is hidden. The field checks of Salvar are not run here.
            qrCadastro.editar();
            qrCadastro.setValor(campoStatus_, kSituacaoInativo);
            // A failed write must not leave the record in edit with the inactive state in it.
            if (!gravaERele())
                qrCadastro.cancelar();
        });
}

}  // namespace qvx
