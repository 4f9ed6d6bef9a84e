// The device tests of the settings form, with the values typed in the window: the printers
// of the printing places, the cash drawer, the scale and the caller-ID line; and the two
// maintenance actions, the IBPT table import and the server reset.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/dispositivos/identificador_chamada.h"
#include "platform/dispositivos/qvx_bal.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "platform/resposta_balanca.h"
#include "platform/tabela_ibpt.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/configuracao/importacao_ibpt.h"
#include "shell/configuracao/relatorio_teste_impressao.h"
#include "shell/db/db_error.h"
#include "shell/modal_dialog.h"
#include "shell/printing/frm_pos_printer_config.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/settings/atomic_file.h"
#include "shell/startup/abre_database.h"

namespace qvx::configuracao {
namespace {

// Runs hardware tests and maintenance actions from the settings window, reading the window's
// controls at the moment of the click, so a choice can be tried before it is confirmed.
// criaPaineisDispositivos adds the buttons to pages that already exist and connects each to its
// handler. The scale and the caller-ID line are one object each, kept for the window's life and
// reconfigured on each test. The scale is opened and closed within one click, while the caller-ID
// line stays open after a good test and reports calls later through a signal. Failures the
// handlers catch end in a message.
const QString kQuebra = QStringLiteral("\r\n");
const QString kTituloAvisoImportante = QStringLiteral("Aviso Importante");

// The parent widget owns the button, so no caller deletes it. Auto-default is switched off because
// in a dialog Enter would otherwise press such a button, and a key typed in a field could start a
// device test.
QPushButton* botaoDispositivos(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// Returns the first form layout found in a recursive search below the page, or null when there is
// none. The callers use the result unchecked, so each page must have its form before the device
// panels are added.
QFormLayout* formularioDaPagina(QWidget* pagina) { return pagina->findChild<QFormLayout*>(); }

// Turns a reading into the text under the scale's fields. Any weight above zero is a good reading,
// so 0.250 is accepted before the cast to int could cut it to 0. Zero and the negative codes -1,
// -2 and -10 have their own messages; another negative, such as -5, gives an empty text, which
// clears the label.
QString mensagemDoPeso(double peso)
{
    if (peso > 0)
        return QStringLiteral("Leitura OK !");
    switch (int(peso)) {
    case -10: return QStringLiteral("Sobrepeso !");
    case -2: return QStringLiteral("Peso Negativo !");
    case -1: return QStringLiteral("Peso Instavel ! ") + kQuebra + QStringLiteral("Tente Nova Leitura");
    case 0: return QStringLiteral("TimeOut !") + kQuebra + QStringLiteral("Coloque o produto sobre a Balança!");
    default: return {};
    }
}

// Builds the ESC/POS test page as one string, its tags and text lines joined by CR LF with none
// after the last. The printer and place names are put in as they are, so the paper shows which
// choice was tested.
QString textoTesteEscPos(const QString& impressora, const QString& local)
{
    return QStringList{QStringLiteral("</zera>"),
                       QStringLiteral("</linha_dupla>"),
                       QStringLiteral("</fn></ce>"),
                       QStringLiteral("<n>TESTE DE IMPRESSÃO"),
                       QStringLiteral("Impressora: ") + impressora,
                       QStringLiteral("Local: ") + local,
                       QStringLiteral("Modo ESC/POS "),
                       QStringLiteral("</n></linha_dupla>"),
                       QStringLiteral("</corte_total>")}
        .join(kQuebra);
}

}  // namespace

// Adds the device controls to the pages and connects them. It needs the pages, grupoGaveta_ and
// grupoBalanca_ to be built already, and must run once, since a second call would add every row
// again.
void TfrmConfiguracao::criaPaineisDispositivos()
{
    // Both hooks get their real behaviour here, so a replacement has to be assigned after this
    // method has run or it is overwritten.
    imprimeRelatorio = [](const report::ReportJob& job, const report::PrintSettings& impressora) {
        job.print(impressora);
    };
    escolheArquivoIBPT = [](QWidget* dono) {
        return QFileDialog::getOpenFileName(dono, QStringLiteral("Importar tabela IBPT"), QString(),
                                            QStringLiteral("CSV (*.csv)"));
    };

    QFormLayout* impressao = formularioDaPagina(pagina(QStringLiteral("pgImpressao")));
    for (const LocalImpressao& local : LocaisImpressao()) {
        // A form row takes one field widget, so this strip holds both buttons side by side. The
        // place's name ends their object names, which keeps them distinct from one place to the
        // next.
        auto* faixa = new QWidget(impressao->parentWidget());
        auto* h = new QHBoxLayout(faixa);
        h->setContentsMargins(0, 0, 0, 0);
        QPushButton* configurar = botaoDispositivos(faixa, QStringLiteral("btConfigurar") + local.nome, QStringLiteral("Configurar"));
        QPushButton* testar =
            botaoDispositivos(faixa, QStringLiteral("btTestarImpressao") + local.nome, QStringLiteral("Testar Impressão"));
        h->addWidget(configurar);
        h->addWidget(testar);
        h->addStretch();
        impressao->addRow(local.descricao, faixa);
        // The name is captured by value because the loop's reference is gone by the time of the
        // click; the handler then finds the place again through localImpressao.
        connect(configurar, &QPushButton::clicked, this, [this, nome = local.nome] { btConfigurarClick(nome); });
        connect(testar, &QPushButton::clicked, this, [this, nome = local.nome] { btTestarImpressaoClick(nome); });
    }

    QFormLayout* gaveta = formularioDaPagina(grupoGaveta_);
    btTestarGaveta = botaoDispositivos(gaveta->parentWidget(), QStringLiteral("btTestarGaveta"), QStringLiteral("Testar Abertura"));
    gaveta->addRow(btTestarGaveta);
    connect(btTestarGaveta, &QPushButton::clicked, this, &TfrmConfiguracao::btTestarGavetaClick);

    // Created once and owned by the window. Nothing is opened here: the settings are filled in by
    // btTestarBalancaClick on each test.
    QvxBAL1 = new dispositivos::TQvxBAL(this);
    QvxBAL1->setObjectName(QStringLiteral("QvxBAL1"));
    QFormLayout* balanca = formularioDaPagina(grupoBalanca_);
    QWidget* paiBalanca = balanca->parentWidget();
    btTestarBalanca = botaoDispositivos(paiBalanca, QStringLiteral("btTestarBalanca"), QStringLiteral("Testar Leitura de Peso"));
    edPesoLido = new QLineEdit(paiBalanca);
    edPesoLido->setObjectName(QStringLiteral("edPesoLido"));
    edRespostaBalanca = new QLineEdit(paiBalanca);
    edRespostaBalanca->setObjectName(QStringLiteral("edRespostaBalanca"));
    lbMensagemBalanca = new QLabel(paiBalanca);
    lbMensagemBalanca->setObjectName(QStringLiteral("lbMensagemBalanca"));
    for (QLineEdit* e : {edPesoLido, edRespostaBalanca})
        e->setReadOnly(true);
    balanca->addRow(btTestarBalanca);
    balanca->addRow(QStringLiteral("Peso lido"), edPesoLido);
    balanca->addRow(QStringLiteral("Resposta"), edRespostaBalanca);
    balanca->addRow(lbMensagemBalanca);
    connect(btTestarBalanca, &QPushButton::clicked, this, &TfrmConfiguracao::btTestarBalancaClick);

    ComPort1 = new dispositivos::LinhaIdentificadorChamada(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    QFormLayout* delivery = formularioDaPagina(pagina(QStringLiteral("pgDelivery")));
    btTestarIdentificador =
        botaoDispositivos(delivery->parentWidget(), QStringLiteral("btTestarIdentificador"), QStringLiteral("Testar identificador"));
    lbIdentificador = new QLabel(delivery->parentWidget());
    lbIdentificador->setObjectName(QStringLiteral("lbIdentificador"));
    delivery->addRow(btTestarIdentificador);
    delivery->addRow(lbIdentificador);
    connect(btTestarIdentificador, &QPushButton::clicked, this, &TfrmConfiguracao::btTestarIdentificadorClick);
    // Connected once here and not in the test's click, so repeating the test does not make each
    // call arrive several times.
    connect(ComPort1, &dispositivos::LinhaIdentificadorChamada::Recebido, this, &TfrmConfiguracao::ComPort1RxChar);

    QFormLayout* quorvix = formularioDaPagina(pagina(QStringLiteral("pgQuorvix")));
    btImportarIBPT = botaoDispositivos(quorvix->parentWidget(), QStringLiteral("btImportarIBPT"), QStringLiteral("Importar tabela IBPT"));
    lbIBPT = new QLabel(QStringLiteral("Importando a tabela IBPT..."), quorvix->parentWidget());
    lbIBPT->setObjectName(QStringLiteral("lbIBPT"));
    pbIBPT = new QProgressBar(quorvix->parentWidget());
    pbIBPT->setObjectName(QStringLiteral("pbIBPT"));
    quorvix->addRow(btImportarIBPT);
    quorvix->addRow(lbIBPT);
    quorvix->addRow(pbIBPT);
    // The label and the bar stay out of sight until btImportarIBPTClick shows them for the length
    // of an import.
    lbIBPT->hide();
    pbIBPT->hide();
    connect(btImportarIBPT, &QPushButton::clicked, this, &TfrmConfiguracao::btImportarIBPTClick);

    QWidget* servidor = pagina(QStringLiteral("tsServer"));
    btRessetarServer = botaoDispositivos(servidor, QStringLiteral("btRessetarServer"), QStringLiteral("Ressetar Server"));
    servidor->layout()->addWidget(btRessetarServer);
    // The server page must have a QVBoxLayout, as the cast would give null for another kind. The
    // stretch takes the spare height and keeps the button at the top.
    qobject_cast<QVBoxLayout*>(servidor->layout())->addStretch();
    connect(btRessetarServer, &QPushButton::clicked, this, &TfrmConfiguracao::btRessetarServerClick);
}

// Finds a printing place by its exact name. An unknown name gives the first place instead of an
// error, so the list must hold at least one.
const LocalImpressao& TfrmConfiguracao::localImpressao(const QString& nome) const
{
    for (const LocalImpressao& local : LocaisImpressao())
        if (local.nome == nome)
            return local;
    return LocaisImpressao().front();
}

// --- printing places -------------------------------------------------------------------

void TfrmConfiguracao::btConfigurarClick(const QString& nome)
{
    const LocalImpressao& local = localImpressao(nome);
    // Compares the mode now selected in the window, saved or not. The warning does not stop the
    // user: the editor is opened after it in either case.
    if (controleComo<GrupoOpcoes>(local.chaveModo)->itemIndex() != int(ModoImpressao::EscPos))
        avisar(QStringLiteral("As configurações a seguir somente tem efeito para a impressora no modo ESC/POS!"));
    // Create may give nothing, and then no dialog is run.
    if (const auto editor = TFrmPosPrinterConfig::Create(this, local.nome))
        executarModal(*editor);
}

// Prints a test by the mode selected in the window: a report page through imprimeRelatorio for any
// mode but ESC/POS, otherwise a tagged text through the printer's queue. The ESC/POS job is
// addressed by the place's name, and the chosen printer's name only appears in its text.
void TfrmConfiguracao::btTestarImpressaoClick(const QString& nome)
{
    const LocalImpressao& local = localImpressao(nome);
    const QString impressora = controleComo<QComboBox>(local.chaveImpressora)->currentText();
    try {
        if (controleComo<GrupoOpcoes>(local.chaveModo)->itemIndex() != int(ModoImpressao::EscPos)) {
            report::ReportJob job(QStringLiteral("Teste de impressão"));
            job.add(repTesteImpressao(VariaveisDoTeste(impressora, local.nome)));
            imprimeRelatorio(job, {impressora});
            // Leaves before the ESC/POS text, so one click prints one kind of test.
            return;
        }
        // through the printer's queue, as every print is: the settings screen holds no port
        EnviaTextoPOSAoLado(textoTesteEscPos(impressora, local.nome), local.nome, 1,
                            QStringLiteral("Teste de impressão da impressora %1").arg(local.nome));
    } catch (const report::ReportError& e) {
        // ReportError is caught ahead of the general handler because its text comes from
        // message(), while other exceptions are read as UTF-8 from what().
        mostrarErro(QStringLiteral("Erro ao imprimir o teste! Detalhes:") + kQuebra + e.message());
    } catch (const std::exception& e) {
        mostrarErro(QStringLiteral("Erro ao imprimir o teste! Detalhes:") + kQuebra + QString::fromUtf8(e.what()));
    }
}

void TfrmConfiguracao::btTestarGavetaClick()
{
    // The printer model is passed as its position in the list, so the order of that list's items
    // matters; the port is passed as the text shown.
    AbrirGaveta(controleComo<QComboBox>(QStringLiteral("CBMODELOIMPGAVETA"))->currentIndex(),
                controleComo<QComboBox>(QStringLiteral("CBPORTAIMPGAVETA"))->currentText(), false);
}

// --- scale and caller ID ---------------------------------------------------------------

void TfrmConfiguracao::btTestarBalancaClick()
{
    // Disabled for the whole test, so that a second click cannot start another reading on the same
    // QvxBAL1. The last line enables it again after success and after a caught error alike.
    btTestarBalanca->setEnabled(false);
    try {
        // A scale still active is closed first, so that the new settings are applied to a closed
        // port.
        if (QvxBAL1->Ativo())
            QvxBAL1->Desativar();
        // Two ways of reading a list: posicao gives the index of the chosen item, for settings
        // held as codes, and numero gives the number written in it. An item "9600" thus gives 9600
        // wherever it stands in the list, and a text that is not a number gives 0.
        const auto posicao = [this](const char* chave) {
            return controleComo<QComboBox>(QString::fromLatin1(chave))->currentIndex();
        };
        const auto numero = [this](const char* chave) {
            return controleComo<QComboBox>(QString::fromLatin1(chave))->currentText().trimmed().toInt();
        };
        QvxBAL1->Modelo = posicao("CBBALANCAMODELO");
        QvxBAL1->HandShaking = posicao("CBBALANCAHANDSHAKING");
        QvxBAL1->Parity = posicao("CBBALANCAPARITY");
        QvxBAL1->StopBits = posicao("CBBALANCASTOPBITS");
        QvxBAL1->DataBits = numero("CBBALANCADATABITS");
        QvxBAL1->BaudRate = numero("CBBALANCABAUD");
        QvxBAL1->Porta = controleComo<QComboBox>(QStringLiteral("CBBALANCAPORTASERIAL"))->currentText();
        QvxBAL1->ArqLOG = dispositivos::TQvxBAL::ArquivoLogDoDia(environment::now().date());

        // Opens, reads once within the timeout set in the window, and closes at once, so the port
        // is not held while the window stays open.
        QvxBAL1->Ativar();
        const double peso = QvxBAL1->LePeso(controleComo<QSpinBox>(QStringLiteral("EDBALANCATIMEOUT"))->value());
        QvxBAL1->Desativar();

        edPesoLido->setText(br::formatFloat(QStringLiteral("##0.000"), peso));
        edRespostaBalanca->setText(dispositivos::ConverteRespostaBalanca(QvxBAL1->UltimaResposta()));
        // The message comes from UltimoPesoLido, whose value may be a negative code, and the
        // weight field shows what LePeso returned.
        lbMensagemBalanca->setText(mensagemDoPeso(QvxBAL1->UltimoPesoLido()));
    } catch (const std::exception& e) {
        // The error may have come after Ativar, so the port is released here before the message
        // waits for the user.
        QvxBAL1->Desativar();
        avisar(QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:") + kQuebra +
               QString::fromUtf8(e.what()));
    }
    btTestarBalanca->setEnabled(true);
}

// Opens the caller-ID line with the settings in the window and leaves it open, since a call can
// come at any time; ComPort1RxChar then shows it.
void TfrmConfiguracao::btTestarIdentificadorClick()
{
    try {
        // A line left open by an earlier test is closed before it is configured and opened again.
        if (ComPort1->Aberta())
            ComPort1->Fechar();
        const auto textoLista = [this](const char* chave) {
            return controleComo<QComboBox>(QString::fromLatin1(chave))->currentText();
        };
        ComPort1->Configurar(controleComo<QLineEdit>(QStringLiteral("EDPORTAIDCHAMADA"))->text().trimmed(),
                             textoLista("CBBAUDIDCHAMADA"), textoLista("CBDATABIDCHAMADA"),
                             textoLista("CBSTOPIDCHAMADA"), textoLista("CBPARIDADEIDCHAMADA"),
                             textoLista("CBFLOWCONTROLIDCHAMADA"));
        ComPort1->Abrir();
        lbIdentificador->setText(QStringLiteral("Configuração OK!") + kQuebra + QStringLiteral("Aguardando chamada"));
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:") + kQuebra +
               QString::fromUtf8(e.what()));
        // Replaces the text of an earlier good test, which would still say that a call is awaited.
        lbIdentificador->setText(QStringLiteral("Erro de configuração"));
    }
}

void TfrmConfiguracao::ComPort1RxChar(const QString& recebido)
{
    // Read for each call received, so ticking or clearing the box takes effect on the next call
    // without starting the test again.
    const bool ignorarDDD = controleComo<QCheckBox>(QStringLiteral("CKIGNORADDDIDCHAMADA"))->isChecked();
    lbIdentificador->setText(QStringLiteral("Chamada identificada") + kQuebra +
                             dispositivos::InterpretaChamada(recebido, ignorarDDD).numero);
}

// --- maintenance -----------------------------------------------------------------------

void TfrmConfiguracao::btImportarIBPTClick()
{
    pbIBPT->show();
    lbIBPT->show();
    const QString arquivo = escolheArquivoIBPT(this);
    // A cancelled choice gives an empty name and, like a file that does not exist, ends without a
    // message; the bar and label are still hidden below.
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) {
        try {
            const TabelaIBPT tabela(arquivo);
            // The range comes from the loaded table, so the table is read first. The import then
            // reports its progress to the bar: with 200 rows, a value of 50 shows a quarter.
            pbIBPT->setRange(0, tabela.count());
            pbIBPT->setValue(0);
            const ContagemIBPT contagem = ImportaTabelaIBPT(tabela, [this](int feitos) { pbIBPT->setValue(feitos); });
            informar(QStringLiteral("Tabela IBPT atualizada!") + kQuebra + QStringLiteral("Itens inseridos: ") +
                     QString::number(contagem.inseridos) + kQuebra + QStringLiteral("Itens atualizados: ") +
                     QString::number(contagem.atualizados));
        } catch (const ErroTabelaIBPT& e) {
            // Both handlers let the method go on to its end, so the bar and label are hidden after
            // a failed import too.
            avisar(QStringLiteral("Erro ao importar a tabela!") + kQuebra + e.mensagem());
        } catch (const db::DbError& e) {
            avisar(QStringLiteral("Erro ao importar a tabela!") + kQuebra + e.message());
        }
    }
    pbIBPT->hide();
    lbIBPT->hide();
}

void TfrmConfiguracao::btRessetarServerClick()
{
    // Nothing is touched before the user agrees; any other answer leaves CONF/SERVER.XML as it is.
    if (!perguntarSimNao(QStringLiteral("Deseja ressetar o servidor e adicionar o nome oi IP do Servidor novamente?"),
                         kTituloAvisoImportante))
        return;
    try {
        copiaModeloServidor();
    } catch (const settings::FileWriteError&) {
        mostrarErro(QStringLiteral("Não foi possível copiar \"SERVER.XML\" sobre \"CONF/SERVER.XML\"."));
        // Returning here keeps the success message, which asks for a restart, from following a
        // copy that failed.
        return;
    }
    informar(QStringLiteral("Servidor Ressetado com Sucesso, reinicie o sistema e adicione o IP ou Host do servidor."),
             kTituloAvisoImportante);
}

}  // namespace qvx::configuracao
