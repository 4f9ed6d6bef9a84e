/*
 * Gathers one month's fiscal files and mails them, as a chain of steps that continues in callbacks
 * after the click has returned. The click resolves the month's paths, checks that both reports
 * exist, creates the folders and starts the summaries; the packing and then the mail run from the
 * summaries' callback. enviando_ is set once at the start, and terminaEnvio clears it when a step
 * stops the chain or when the mail reports its outcome. The paths travel through the callbacks as
 * a copied ArquivosEnvioCFe, while the recipients, subject and message are read from the edits
 * only when the mail is handed over.
 */
#include "fiscal/issuing/frm_envio_cfe.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

#include "fiscal/issuing/arquivos_envio_cfe.h"
#include "fiscal/issuing/compacta_xml.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/email/envia_email.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/ufuncoes.h"

namespace qvx::issuing {
namespace {

const QString kTituloBackup = QStringLiteral("Backup");

// A step of the sending: what it throws is told and ends the sending there.
void passoDoEnvio(const std::function<void()>& passo)
{
    // Also wraps the work done in the summaries' callback, which btEnviarClick's own call no
    // longer encloses. Since nothing is returned, a caller learns of a failure through a variable
    // the step sets last, as enviando in btEnviarClick.
    try {
        passo();
    } catch (const std::exception& erro) {
        mostrarErro(TextoDoErro(erro), kTituloBackup);
    }
}
const QString kRemetente = QStringLiteral("Quorvix - Notas Fiscais");
// No CFOP filter on the summaries.
const QString kSemFiltroCfop = QStringLiteral("0");

// The order matters: mes() takes the combo's index plus one as the month, so a name out of place
// would send another month's files.
const QStringList& nomesDosMeses()
{
    static const QStringList meses{
        QStringLiteral("01 - Janeiro"), QStringLiteral("02 - Fevereiro"), QStringLiteral("03 - Março"),
        QStringLiteral("04 - Abril"),   QStringLiteral("05 - Maio"),      QStringLiteral("06 - Junho"),
        QStringLiteral("07 - Julho"),   QStringLiteral("08 - Agosto"),    QStringLiteral("09 - Setembro"),
        QStringLiteral("10 - Outubro"), QStringLiteral("11 - Novembro"),  QStringLiteral("12 - Dezembro"),
    };
    return meses;
}

// False for an empty path and for a folder of that name, so only real files are attached.
bool existe(const QString& arquivo) { return !arquivo.isEmpty() && QFileInfo(arquivo).isFile(); }

}  // namespace

// The combos are filled and set before their signals are connected, so the subject is built once,
// by the direct call, and not once for each change made here.
TfrmEnvioCFe::TfrmEnvioCFe(QWidget* owner) : QDialog(owner)
{
    montaTela();
    const QDate hoje = environment::now().date();
    // Two years are enough for the proposed month: the month before January falls in the first of
    // them.
    cbAno->addItems({QString::number(hoje.year() - 1), QString::number(hoje.year())});
    cbMes->addItems(nomesDosMeses());
    cbTipoFiscal->addItems(TiposFiscaisEnvio());

    // On 15/01/2025 this gives December 2024: the year combo goes to 2024 and the month combo to
    // index 11.
    const QDate mesAnterior = hoje.addMonths(-1);
    cbAno->setCurrentText(QString::number(mesAnterior.year()));
    cbMes->setCurrentIndex(mesAnterior.month() - 1);
    cbTipoFiscal->setCurrentText(QStringLiteral("SAT"));
    AtualizaAssunto();
    edDestinatario->setText(LerStringConfig(kChaveEmailEnvioCFe, settings::caminhoConfiguracaoTerminal(), {}));

    // A change in one of these combos rebuilds the whole subject, so a subject typed by hand is
    // lost if the period or kind is changed afterwards.
    for (QComboBox* combo : {cbAno, cbMes, cbTipoFiscal})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfrmEnvioCFe::AtualizaAssunto);
    connect(btEnviar, &QPushButton::clicked, this, &TfrmEnvioCFe::btEnviarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmEnvioCFe::btCancelarClick);
}

void TfrmEnvioCFe::montaTela()
{
    setObjectName(QStringLiteral("frmEnvioCFe"));
    setWindowTitle(QStringLiteral("Envio de documentos fiscais"));
    // Takes the control by its own type and returns it, so each field can be assigned and named in
    // one expression.
    const auto nomeado = [this](auto* controle, const char* nome) {
        controle->setObjectName(QLatin1String(nome));
        return controle;
    };
    cbAno = nomeado(new QComboBox(this), "cbAno");
    cbMes = nomeado(new QComboBox(this), "cbMes");
    cbTipoFiscal = nomeado(new QComboBox(this), "cbTipoFiscal");
    edDestinatario = nomeado(new QLineEdit(this), "edDestinatario");
    edAssunto = nomeado(new QLineEdit(this), "edAssunto");
    meMensagem = nomeado(new QPlainTextEdit(this), "meMensagem");
    btEnviar = nomeado(new QPushButton(QStringLiteral("Enviar"), this), "btEnviar");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar"), this), "btCancelar");
    // In a QDialog an auto-default button answers Enter; turning it off keeps Enter in the
    // recipient or subject edit from starting the sending.
    btEnviar->setAutoDefault(false);
    btCancelar->setAutoDefault(false);

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Ano"), this));
    periodo->addWidget(cbAno);
    periodo->addWidget(new QLabel(QStringLiteral("Mês"), this));
    periodo->addWidget(cbMes, 1);
    periodo->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    periodo->addWidget(cbTipoFiscal);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btEnviar);
    botoes->addWidget(btCancelar);

    auto* tela = new QVBoxLayout(this);
    tela->addLayout(periodo);
    tela->addWidget(new QLabel(
        QStringLiteral("Email do destinatário (para múltiplos destinatários, separe cada email com vírgula)"), this));
    tela->addWidget(edDestinatario);
    tela->addWidget(new QLabel(QStringLiteral("Assunto"), this));
    tela->addWidget(edAssunto);
    tela->addWidget(new QLabel(QStringLiteral("Mensagem (opcional)"), this));
    tela->addWidget(meMensagem, 1);
    tela->addLayout(botoes);
    resize(560, 360);
}

int TfrmEnvioCFe::ano() const { return cbAno->currentText().toInt(); }
// Index 0 is January, hence the plus one; index 2 gives month 3.
int TfrmEnvioCFe::mes() const { return cbMes->currentIndex() + 1; }

void TfrmEnvioCFe::AtualizaAssunto()
{
    // For SAT, March 2024, the text begins "Arquivos de Cupom Fiscal SAT 03/2024"; the inner arg
    // pads the month to two digits. The four values go in one arg call, so a percent sign followed
    // by a digit in the company name is not taken as another placeholder.
    edAssunto->setText(QStringLiteral("Arquivos de Cupom Fiscal %1 %2/%3 - %4")
                           .arg(cbTipoFiscal->currentText(), QStringLiteral("%1").arg(mes(), 2, 10, QLatin1Char('0')),
                                cbAno->currentText(), RecProj.sEmp));
}

void TfrmEnvioCFe::btCancelarClick() { reject(); }

// Tells about the first empty edit only and moves the focus to it; the message body is optional
// and is not checked.
bool TfrmEnvioCFe::camposPreenchidos()
{
    if (Empty(edDestinatario->text())) {
        informar(QStringLiteral("O destinatário não foi informado!"));
        edDestinatario->setFocus();
        return false;
    }
    if (Empty(edAssunto->text())) {
        informar(QStringLiteral("O assunto da mensagem não foi informado!"));
        edAssunto->setFocus();
        return false;
    }
    return true;
}

void TfrmEnvioCFe::btEnviarClick()
{
    if (enviando_ || !camposPreenchidos())
        return;
    const QDate inicio(ano(), mes(), 1);
    // One month on and one day back gives the last day whatever the month's length: 01/02/2024
    // becomes 01/03/2024, then 29/02/2024.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const std::optional<ArquivosEnvioCFe> arquivos = ArquivosDoMes(cbTipoFiscal->currentText(), ano(), mes());
    // Nothing has been marked as sending yet, so this exit needs no terminaEnvio.
    if (!arquivos)
        return;
    enviando_ = true;
    btEnviar->setEnabled(false);
    // Tells who ends the sending. It stays false when the reports are missing or a folder cannot
    // be created, and the last lines end it here; once true, the summaries' callback has that
    // duty.
    bool aguarda = false;
    passoDoEnvio([&] {
        if (!relatoriosDisponiveis(*arquivos))
            return;
        // An empty path means the kind has no such folder, as compacta also assumes.
        for (const QString& pasta : {arquivos->pastaVenda, arquivos->pastaCancelamento, arquivos->pastaCorrecao})
            if (!pasta.isEmpty())
                criarDiretorio(pasta);
        // the summaries are made beside the window; the sending goes on when they are written
        // (closing the window cancels them and nothing is sent; a window destroyed hears nothing)
        aguarda = true;
        // The callback takes its own copy of the paths because the local optional may be gone by
        // the time the summaries are written.
        geraResumos(*arquivos, inicio, fim, [this, arquivos = *arquivos](bool gerados) {
            // Becomes true only when the mail was handed over, and then the mail's callback ends
            // the sending. Failed summaries, a refused packing or an exception leave it false, and
            // the sending ends below.
            bool enviando = false;
            if (gerados)
                passoDoEnvio([&] {
                    if (compacta(arquivos))
                        enviando = enviaEmail(arquivos);
                });
            if (!enviando)
                terminaEnvio();
        });
    });
    if (!aguarda)
        terminaEnvio();
}

void TfrmEnvioCFe::terminaEnvio()
{
    // Counterpart of the two lines in btEnviarClick that set the flag and disable the button; both
    // must be undone together or the window could not send again.
    enviando_ = false;
    btEnviar->setEnabled(true);
}

// The summaries of a kind come from reports another library builds: without them nothing
// is produced, packed or sent.
bool TfrmEnvioCFe::relatoriosDisponiveis(const ArquivosEnvioCFe& arquivos)
{
    // Both reports are required, even for a month that turns out to have no cancellations, because
    // that is known only after the second one runs.
    if (RelatorioCFeRegistrado(arquivos.relatorioVendas) && RelatorioCFeRegistrado(arquivos.relatorioCancelamentos))
        return true;
    avisar(QStringLiteral("Os relatórios de documentos fiscais do tipo %1 não estão disponíveis nesta versão do "
                          "sistema: nada foi compactado nem enviado.")
               .arg(cbTipoFiscal->currentText()),
           kTituloBackup);
    return false;
}

void TfrmEnvioCFe::geraResumos(const ArquivosEnvioCFe& arquivos, const QDate& inicio, const QDate& fim,
                               std::function<void(bool gerados)> aoGerar)
{
    // Read once and passed on by value, so both summaries use the same kind even if the combo is
    // changed while the first is being made.
    const QString tipo = cbTipoFiscal->currentText();
    // A summary an earlier sending of the month left must not go with this one: only what
    // this sending produces is attached.
    for (const QString& resumo : {arquivos.resumoVendas, arquivos.resumoCancelamentos})
        if (!resumo.isEmpty())
            QFile::remove(resumo);
    // The second report is started from the first one's callback, so they run one after the other
    // and aoGerar is called once, at the end of whichever path is taken.
    GeraRelatorioCFe(
        arquivos.relatorioVendas, inicio, fim, tipo, true, arquivos.resumoVendas, kSemFiltroCfop, *this,
        [this, arquivos, inicio, fim, tipo, aoGerar = std::move(aoGerar)](FimRelatorioCFe vendas) {
            // Only the absence of sales gets a message here; any other result short of Gerado just
            // stops the chain.
            if (vendas == FimRelatorioCFe::SemDados)
                avisar(QStringLiteral("Sem dados no período!"), kTituloBackup);
            if (vendas != FimRelatorioCFe::Gerado)
                return aoGerar(false);
            // A month without cancellations simply has no such summary.
            GeraRelatorioCFe(arquivos.relatorioCancelamentos, inicio, fim, tipo, true, arquivos.resumoCancelamentos,
                             kSemFiltroCfop, *this, [aoGerar](FimRelatorioCFe cancelamentos) {
                                 // Only Interrompido stops the sending: Gerado and SemDados both
                                 // count as success.
                                 aoGerar(cancelamentos != FimRelatorioCFe::Interrompido);
                             });
        });
}

// A folder without XML files gives no archive; an archive that cannot be written stops the
// sending, so the accountant never gets a month with its documents missing.
bool TfrmEnvioCFe::compacta(const ArquivosEnvioCFe& arquivos)
{
    // The folder and archive are references into arquivos, valid because the array does not
    // outlive this call.
    const struct {
        const QString& pasta;
        const QString& arquivo;
        QString erro;
    } etapas[] = {
        {arquivos.pastaVenda, arquivos.arquivoVendas, QStringLiteral("Erro ao compactar os arquivos de venda!")},
        {arquivos.pastaCancelamento, arquivos.arquivoCancelamentos,
         QStringLiteral("Erro ao compactar os arquivos de cancelamento!")},
        {arquivos.pastaCorrecao, arquivos.arquivoCorrecao, QStringLiteral("Erro ao compactar os arquivos de correção!")},
    };
    for (const auto& etapa : etapas) {
        if (etapa.pasta.isEmpty())
            continue;
        // A refused file adds its own reason under the stage's message, while a plain packing
        // error shows the stage's message alone. Another exception leaves this method and is told
        // by passoDoEnvio. In each case the later folders are not packed.
        try {
            CompactaXmlDaPasta(etapa.pasta, etapa.arquivo);
        } catch (const ArquivoRecusado& e) {
            mostrarErro(etapa.erro + QLatin1Char('\n') + QString::fromStdString(e.what()), kTituloBackup);
            return false;
        } catch (const ErroCompactacao&) {
            mostrarErro(etapa.erro, kTituloBackup);
            return false;
        }
    }
    return true;
}

bool TfrmEnvioCFe::enviaEmail(const ArquivosEnvioCFe& arquivos)
{
    QStringList anexos;
    // Archives and summaries that were not produced, or that the kind does not have, are left out
    // here, so the earlier steps need not report which files they made.
    for (const QString& arquivo : {arquivos.arquivoVendas, arquivos.arquivoCancelamentos, arquivos.resumoVendas,
                                   arquivos.resumoCancelamentos, arquivos.arquivoCorrecao})
        if (existe(arquivo))
            anexos << arquivo;

    const QString destinatarios = edDestinatario->text().trimmed();
    // remembered whatever the mail's outcome; a file another program holds is told, and the mail goes
    LembraEscolhaTextoConfig(kChaveEmailEnvioCFe, destinatarios, settings::caminhoConfiguracaoTerminal());
    // beside the window: a mail server that stalls holds no screen; its outcome is told when it
    // comes, and the sending ends then
    EnviaEmailSSLAoLado(this, kRemetente, destinatarios, edAssunto->text().trimmed(), meMensagem->toPlainText(),
                        anexos, true, [this](bool) { terminaEnvio(); });
    // Means handed over, not delivered: the mail's result arrives later in the callback, which
    // ends the sending on success and failure alike.
    return true;
}

void registrarTelaEnvioCFe(ScreenRegistry& registry)
{
    // The screen takes no arguments, so whatever the registry passes is ignored; the owner becomes
    // the dialog's parent.
    registry.registerScreen(QStringLiteral("TfrmEnvioCFe"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* { return new TfrmEnvioCFe(owner); });
}

}  // namespace qvx::issuing
