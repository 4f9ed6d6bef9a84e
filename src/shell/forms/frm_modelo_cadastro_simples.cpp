#include "shell/forms/frm_modelo_cadastro_simples.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "shell/db/db_error.h"
#include "shell/forms/exclusao.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

constexpr int kSituacaoInativo = 3;

QPushButton* botao(const QString& nome, const QString& texto, QWidget* strip)
{
    QPushButton* b = criaBotao(nome, texto, strip);
    strip->layout()->addWidget(b);
    return b;
}

bool vazio(const QVariant& valor)
{
    return valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty());
}

// A value as its line editor shows it; a number with every decimal it has, written with a
// comma, so that saving the text unchanged stores the same number.
QString textoEditor(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.typeId() == QMetaType::Double)
        return QString::fromStdString(shortestDecimal(valor.toDouble())).replace(QLatin1Char('.'), QLatin1Char(','));
    if (valor.typeId() == QMetaType::QDate)
        return br::date(valor.toDate());
    if (valor.typeId() == QMetaType::QDateTime)
        return br::dateTime(valor.toDateTime());
    return valor.toString();
}

QString textoErroGravacao(const db::DbError& e)
{
    if (e.isUniqueViolation())
        return QStringLiteral("Não foi possível salvar o registro: já existe um registro com este código.");
    if (e.sqlstate() == QLatin1String("23502"))
        return QStringLiteral("Não foi possível salvar o registro: um campo obrigatório não foi preenchido.");
    return QStringLiteral("Não foi possível salvar o registro: %1").arg(e.message());
}

}  // namespace

TfrmModeloCadastroSimples::TfrmModeloCadastroSimples(QWidget* sender, const QString& nome_campo_chave,
                                                     const QString& nome_campo_status, int id_tabela,
                                                     bool permite_novo, bool permite_editar, bool permite_excluir,
                                                     const QString& nome_campo_chave2, int id_tabela2)
    : TfrmModelo(sender), qrCadastro(db::mainConnection(), this), campoChave_(nome_campo_chave),
      campoStatus_(nome_campo_status), campoChave2_(nome_campo_chave2), permiteNovo_(permite_novo),
      permiteEditar_(permite_editar), permiteExcluir_(permite_excluir), id_(id_tabela), id2_(id_tabela2)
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
    atualizaEstado();
}

void TfrmModeloCadastroSimples::iniciaCadastro()
{
    qrCadastro.params().set(campoChave_, id_);
    if (!campoChave2_.isEmpty())
        qrCadastro.params().set(campoChave2_, id2_);
    qrCadastro.params().set(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.abrir();
    btNovo->setVisible(permiteNovo_);
    btEditar->setVisible(permiteEditar_);
    btExcluir->setVisible(permiteExcluir_);
    if (id_ == 0)
        Novo();
}

void TfrmModeloCadastroSimples::vincula(QWidget* editor, const QString& campo, const QString& rotulo)
{
    vinculos_.append({editor, campo, rotulo.isEmpty() ? campo : rotulo});
    mostraValores();
    atualizaEstado();
}

void TfrmModeloCadastroSimples::campoObrigatorio(const QString& campo)
{
    if (!obrigatorios_.contains(campo))
        obrigatorios_ << campo;
}

QString TfrmModeloCadastroSimples::rotuloCampo(const QString& campo) const
{
    for (const Vinculo& v : vinculos_)
        if (v.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return v.rotulo;
    return campo;
}

bool TfrmModeloCadastroSimples::podeAgir(const QPushButton* botao) { return botao->isEnabled() && !botao->isHidden(); }

void TfrmModeloCadastroSimples::atualizaEstado()
{
    using E = RegistroCadastro::Estado;
    const E estado = qrCadastro.estado();
    const bool edicao = qrCadastro.emEdicao();
    btNovo->setEnabled(!edicao);
    btEditar->setEnabled(estado == E::Navegando && !qrCadastro.isEmpty());
    btExcluir->setEnabled(estado == E::Navegando && !qrCadastro.isEmpty());
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(edicao);
    for (const Vinculo& v : vinculos_) {
        if (auto* linha = qobject_cast<QLineEdit*>(v.editor))
            linha->setReadOnly(!edicao);
        else if (auto* texto = qobject_cast<QPlainTextEdit*>(v.editor))
            texto->setReadOnly(!edicao);
        else
            v.editor->setEnabled(edicao);
    }
    mostraValores();
}

void TfrmModeloCadastroSimples::mostraValores()
{
    for (const Vinculo& v : vinculos_) {
        const QVariant valor = qrCadastro.valor(v.campo);
        if (auto* linha = qobject_cast<QLineEdit*>(v.editor)) {
            linha->setText(textoEditor(valor));
        } else if (auto* inteiro = qobject_cast<QSpinBox*>(v.editor)) {
            inteiro->setValue(valor.toInt());
        } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(v.editor)) {
            decimal->setValue(valor.toDouble());
        } else if (auto* marca = qobject_cast<QCheckBox*>(v.editor)) {
            marca->setChecked(valor.toBool());
        } else if (auto* data = qobject_cast<QDateTimeEdit*>(v.editor)) {
            data->setDateTime(valor.toDateTime().isValid() ? valor.toDateTime() : QDateTime(valor.toDate(), QTime()));
        } else if (auto* lista = qobject_cast<QComboBox*>(v.editor)) {
            const int i = lista->findData(valor);
            lista->setCurrentIndex(i >= 0 ? i : lista->findText(valor.toString()));
        } else if (auto* texto = qobject_cast<QPlainTextEdit*>(v.editor)) {
            texto->setPlainText(valor.toString());
        }
    }
}

bool TfrmModeloCadastroSimples::coletaValores()
{
    for (const Vinculo& v : vinculos_) {
        QVariant valor;
        if (auto* linha = qobject_cast<QLineEdit*>(v.editor)) {
            const QString texto = linha->text();
            const TipoColunaBusca tipo = tipoColunaBusca(qrCadastro.tipoCampo(v.campo));
            if (tipo == TipoColunaBusca::Texto)
                valor = texto;
            else if (texto.trimmed().isEmpty())
                valor = QVariant();
            else if (tipo == TipoColunaBusca::Numero) {
                const auto numero = br::parseNumber(texto);
                if (!numero) {
                    avisar(QStringLiteral("O campo %1 deve conter um número.").arg(v.rotulo));
                    linha->setFocus();
                    return false;
                }
                valor = *numero;
            } else if (const auto data = br::parseDate(texto.trimmed())) {
                valor = *data;
            } else {
                const QDateTime momento = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                valor = momento.isValid() ? QVariant(momento) : QVariant(texto);
            }
        } else if (auto* inteiro = qobject_cast<QSpinBox*>(v.editor)) {
            valor = inteiro->value();
        } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(v.editor)) {
            valor = decimal->value();
        } else if (auto* marca = qobject_cast<QCheckBox*>(v.editor)) {
            valor = marca->isChecked();
        } else if (auto* data = qobject_cast<QDateTimeEdit*>(v.editor)) {
            valor = data->displayFormat().contains(QLatin1Char('H')) || data->displayFormat().contains(QLatin1Char('h'))
                        ? QVariant(data->dateTime())
                        : QVariant(data->date());
        } else if (auto* lista = qobject_cast<QComboBox*>(v.editor)) {
            valor = lista->currentData().isValid() ? lista->currentData() : QVariant(lista->currentText());
        } else if (auto* texto = qobject_cast<QPlainTextEdit*>(v.editor)) {
            valor = texto->toPlainText();
        }
        qrCadastro.setValor(v.campo, valor);
    }
    return true;
}

bool TfrmModeloCadastroSimples::camposObrigatoriosPreenchidos()
{
    for (const QString& campo : obrigatorios_) {
        if (!vazio(qrCadastro.valor(campo)))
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
    qrCadastro.inserir();
    novoRegistro();
    mostraValores();
}

void TfrmModeloCadastroSimples::Editar()
{
    if (!podeAgir(btEditar))
        return;
    qrCadastro.editar();
}

bool TfrmModeloCadastroSimples::gravaERele()
{
    try {
        const QVariantMap chaves = qrCadastro.salvar();
        for (const QString& campo : {campoChave_, campoChave2_})
            if (!campo.isEmpty() && chaves.contains(campo))
                qrCadastro.params().set(campo, chaves.value(campo));
        qrCadastro.abrir();
        return true;
    } catch (const db::DbError& e) {
        mostrarErro(textoErroGravacao(e));
        return false;
    }
}

void TfrmModeloCadastroSimples::Salvar()
{
    if (!qrCadastro.emEdicao())
        return;
    btSalvar->setFocus();  // the editor being typed in gives up its text
    if (!coletaValores() || !camposObrigatoriosPreenchidos() || !validaCadastro())
        return;
    gravaERele();
}

void TfrmModeloCadastroSimples::Cancelar()
{
    if (!qrCadastro.emEdicao())
        return;
    btCancelar->setFocus();
    qrCadastro.cancelar();
}

void TfrmModeloCadastroSimples::Excluir()
{
    if (!podeAgir(btExcluir))
        return;
    const bool temStatus = qrCadastro.temCampo(campoStatus_);
    cadastros::excluiOuInativa(
        [&] {
            try {
                qrCadastro.excluir();
                qrCadastro.fechar();
                return cadastros::Exclusao::Excluido;
            } catch (const db::DbError& e) {
                if (e.isForeignKeyViolation() && temStatus)
                    return cadastros::Exclusao::EmUso;
                mostrarErro(QStringLiteral("Erro ao excluir o registro: %1").arg(e.message()));
                return cadastros::Exclusao::Falhou;
            }
        },
        [&] {
            qrCadastro.editar();
            qrCadastro.setValor(campoStatus_, kSituacaoInativo);
            if (!gravaERele())
                qrCadastro.cancelar();
        });
}

}  // namespace qvx
