/*
 * Collects a range of document numbers and has it voided through the function given to the
 * constructor, which does the talking to the tax authority. Confirming first checks the edits,
 * then asks the database whether a number of the range is in use, reserves the range, sends the
 * request and, only after a success, moves the numbering past it. That order must be kept, since
 * each step relies on the one before. A refusal leaves the form open with its values for another
 * try, and an exception from whichever step is shown by the click handler.
 */
#include "fiscal/issuing/frm_inutilizacao_nfce.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "fiscal/issuing/textos_emissao.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "shell/db/connection.h"
#include "shell/db/result.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"

namespace qvx::issuing {
namespace {


QLineEdit* edit(const char* nome, QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// The edit's text as a whole number; a text that is not one fails, naming the field.
int inteiro(const QLineEdit* e, const QString& campo)
{
    // The ok flag separates a typed 0 from a text that is no number, since toInt returns 0 for
    // both. Spaces around the number are accepted; an empty text, "12a" or a value too large for
    // an int throws.
    bool ok = false;
    const int valor = e->text().trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("\"%1\" não é um número inteiro válido (%2).")
                                        .arg(e->text(), campo)
                                        .toStdString());
    return valor;
}

}  // namespace

TfrmInutilizacaoNFCe::TfrmInutilizacaoNFCe(QWidget* sender, const QString& tipo_nota, Inutilizacao inutilizacao)
    : TfrmModelo(sender), inutilizacao_(std::move(inutilizacao))
{
    setObjectName(QStringLiteral("frmInutilizacaoNFCe"));
    setWindowTitle(QStringLiteral("Inutilizacao de NFe / NFCe"));
    edAno = edit("edAno", pnPrincipal);
    edModelo = edit("edModelo", pnPrincipal);
    edSerie = edit("edSerie", pnPrincipal);
    edNroInicial = edit("edNroInicial", pnPrincipal);
    edNroFinal = edit("edNroFinal", pnPrincipal);
    edJustificativa = edit("edJustificativa", pnPrincipal);

    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Ano"), edAno);
    campos->addRow(QStringLiteral("Modelo"), edModelo);
    campos->addRow(QStringLiteral("Série"), edSerie);
    campos->addRow(QStringLiteral("Número Inicial"), edNroInicial);
    campos->addRow(QStringLiteral("Número Final"), edNroFinal);
    campos->addRow(QStringLiteral("Justificativa"), edJustificativa);

    btCancela = criaBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"), pnBotoes);
    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirmar"), pnBotoes);
    pnBotoes->layout()->addWidget(btCancela);
    pnBotoes->layout()->addWidget(btConfirma);
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmInutilizacaoNFCe::btConfirmaClick);

    // The comparison is exact: only "NFCE" selects model 65, and any other text falls to model 55.
    const bool nfce = tipo_nota == QStringLiteral("NFCE");
    // The column order is used below by position: 0 is the NFC-e series and 1 the NF-e series.
    const db::Result series =
        db::mainConnection().exec(QStringLiteral("select serie_nfce, serie_nfe from empresas where emp_001 = :emp"),
                                  {{QStringLiteral("emp"), RecProj.iEmp}});
    edAno->setText(environment::now().toString(QStringLiteral("yyyy")));
    edModelo->setText(nfce ? QStringLiteral("65") : QStringLiteral("55"));
    // Without a company row the series stays empty, and recusado then asks the user to fill it.
    if (series.rowCount() > 0)
        edSerie->setText(series.text(0, nfce ? 0 : 1));
}

void TfrmInutilizacaoNFCe::btConfirmaClick()
{
    // The checks are inside the try as well, because recusado converts the two numbers and throws
    // when one of them is not a number.
    try {
        if (!recusado())
            inutiliza();
    } catch (const std::exception& e) {
        mostrarErro(QStringLiteral("Erro ao inutilizar NFe! Detalhes do erro:") + kCrLf + QString::fromUtf8(e.what()));
    }
}

bool TfrmInutilizacaoNFCe::recusado()
{
    // The order is that of the form: with several edits empty, only the first is told and focused.
    const struct {
        QLineEdit* edit;
        const char* mensagem;
    } obrigatorios[] = {
        {edAno, "Preencha o ano!"},
        {edModelo, "Preencha o modelo!"},
        {edSerie, "Preencha a série!"},
        {edNroInicial, "Preencha o número inicial!"},
        {edNroFinal, "Preencha o número final!"},
    };
    QLineEdit* foco = nullptr;
    QString mensagem;
    for (const auto& campo : obrigatorios) {
        if (campo.edit->text().trimmed().isEmpty()) {
            foco = campo.edit;
            mensagem = QString::fromUtf8(campo.mensagem);
            break;
        }
    }
    // Compared only when all five edits are filled, so an empty number gets its own message and
    // not a conversion error. Equal numbers pass: 10 to 10 voids a single number, while 10 to 9 is
    // refused.
    if (!foco && inteiro(edNroFinal, QStringLiteral("Número Final")) <
                     inteiro(edNroInicial, QStringLiteral("Número Inicial"))) {
        foco = edNroFinal;
        mensagem = QStringLiteral("O número final não pode ser menor que o núemro inicial!");
    }
    // Surrounding spaces do not count towards the 15 characters, though the request carries the
    // text as typed.
    if (!foco && edJustificativa->text().trimmed().size() < 15) {
        foco = edJustificativa;
        mensagem = QStringLiteral("A justificativa deve ter ao menos 15 caracteres!");
    }
    if (!foco)
        return false;
    informar(mensagem);
    foco->setFocus();
    return true;
}

void TfrmInutilizacaoNFCe::inutiliza()
{
    // The conversions come before any database call, so a year, model or series that is not a
    // number throws with nothing reserved or sent.
    const PedidoInutilizacao pedido{
        .justificativa = edJustificativa->text(),
        .ano = inteiro(edAno, QStringLiteral("Ano")),
        .modelo = inteiro(edModelo, QStringLiteral("Modelo")),
        .serie = inteiro(edSerie, QStringLiteral("Série")),
        .numeroInicial = inteiro(edNroInicial, QStringLiteral("Número Inicial")),
        .numeroFinal = inteiro(edNroFinal, QStringLiteral("Número Final")),
    };
    db::Connection& conexao = db::mainConnection();
    // The returned text is the warning itself; an empty one means that no number of the range is
    // in use.
    if (const QString emUso = NumeroEmUsoNaFaixa(conexao, RecProj.iEmp, pedido.modelo, pedido.serie,
                                                 pedido.numeroInicial, pedido.numeroFinal);
        !emUso.isEmpty()) {
        avisar(emUso);
        edNroInicial->setFocus();
        return;
    }
    // Comes after the check, so a range in use is not reserved, and before the request, so the
    // range is already reserved while the authority is being asked.
    ReservaFaixaInutilizacao(conexao, RecProj.iEmp, pedido.modelo, pedido.serie, pedido.numeroInicial,
                             pedido.numeroFinal);
    const ResultadoInutilizacao resultado = inutilizacao_(pedido);
    // Returns before the numbering is moved and before accept, so the user can correct the range
    // and confirm again.
    if (!resultado.inutilizado) {
        avisar(QStringLiteral("Erro ao inutilizar! Código erro NFe: ") + QString::number(resultado.codigoRet) + kCrLf +
               resultado.mensagem);
        return;
    }
    // a voided number is never given: the issuer goes on after a range at or above its next one
    ContinuaAposFaixaInutilizada(conexao, RecProj.iEmp, pedido.modelo, pedido.serie, pedido.numeroInicial,
                                 pedido.numeroFinal);
    informar(QStringLiteral("Inutilização efetuada com sucesso!"));
    // The only accepted close: a caller that sees the dialog accepted knows the range was voided.
    accept();
}

}  // namespace qvx::issuing
