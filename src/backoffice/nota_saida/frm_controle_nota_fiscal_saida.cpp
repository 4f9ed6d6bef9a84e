/*
 * Runs the outgoing invoice list: it queries invoices by filter, fills the grid and carries out
 * the clerk's action on a row. Most actions first ask RecusaAcaoNotaSaida whether the row's state
 * allows them, then hand the work to the invoice routines and the NF-e component returned by
 * nfe(). That component's document and event collections are shared between actions, so printing
 * and e-mailing clear what they reload. Authorised, cancelled and correction files live in month
 * folders, so the date that files a document must also be the one used to find it. Sending,
 * cancelling and correcting query the list again on the way out, failures included.
 */
#include "backoffice/nota_saida/frm_controle_nota_fiscal_saida.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "backoffice/nota_saida/envio_nota_saida.h"
#include "backoffice/nota_saida/importacao_orcamento_nfe.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "fiscal/core/component/qvx_dfe_report.h"
#include "fiscal/issuing/frm_inutilizacao_nfce.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "fiscal/nfe/webservices/desfecho_evento.h"
#include "fiscal/nfe/webservices/web_services.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "sales/orcamentos/consulta_orcamento.h"
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "shell/db/db_error.h"
#include "shell/email/frm_envio_email.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::backoffice {

namespace {

// These column names pair by position with the ten titles in kTitulosNotaSaida, so a column added,
// removed or moved here needs the same change there.
const QStringList kCamposNotaSaida{QStringLiteral("numero"),         QStringLiteral("serie"),
                                   QStringLiteral("data_emissao"),   QStringLiteral("cliente"),
                                   QStringLiteral("cfop"),           QStringLiteral("valor_total"),
                                   QStringLiteral("valor_desconto"), QStringLiteral("valor_base_icms"),
                                   QStringLiteral("valor_icms"),     QStringLiteral("status")};
const QStringList kTitulosNotaSaida{QStringLiteral("Número"),    QStringLiteral("Série"),
                                    QStringLiteral("Data emissão"), QStringLiteral("Cliente"),
                                    QStringLiteral("CFOP"),      QStringLiteral("Valor Nota"),
                                    QStringLiteral("Desconto"),  QStringLiteral("Base ICMS"),
                                    QStringLiteral("ICMS"),      QStringLiteral("Status")};
const QString kConfigNfeIncorreta = QStringLiteral(
    "As configurações da NFE não estão corretas, confira a parametrização nas configurações do sistema antes de "
    "continuar!");

QString cnsDetalhe(const QString& titulo, const QString& detalhe)
{
    return titulo + QStringLiteral(" Detalhes do erro:\r\n") + detalhe;
}

// The text to show for a caught exception: the two known types carry their own message, and
// anything else falls back to what(), read as UTF-8. It relies on the exception being caught by
// reference, since the casts look at the real type.
QString cnsMensagem(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroNotaSaida*>(&e))
        return erro->mensagem();
    if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

// "Código do erro: " + the event's status + line break + its reason (the service's text starts
// with the status too)
QString cnsCodigoErro(int cStat, const QString& mensagem)
{
    // A status of zero or less means there is no code to show, so the message goes out alone.
    if (cStat <= 0)
        return mensagem;
    QString motivo = mensagem;
    // With status 999 and the message "999 - Texto" the prefix is "999 - ", six characters, and
    // the result is "Código do erro: 999", a line break and "Texto". A message without the prefix
    // is kept whole.
    const QString prefixo = QStringLiteral("%1 - ").arg(cStat);
    if (motivo.startsWith(prefixo))
        motivo = motivo.mid(prefixo.size());
    return QStringLiteral("Código do erro: %1\r\n%2").arg(cStat).arg(motivo);
}

// Name of a month folder: 5 March 2024 gives "202403". An invalid date gives an empty name, so
// callers need a real date to reach a month folder.
QString cnsMes(const QDate& data)
{
    return data.toString(QStringLiteral("yyyyMM"));
}

// Looks the client up inside one company only, because the same code may be asked for under
// another. An unknown code gives an empty string, not an error.
QString cnsNomeCliente(db::Connection& conexao, int id_empresa, int codigo)
{
    const db::Result r =
        conexao.exec(QStringLiteral("select cli_002 from clientes where cli_001 = :codigo and emp_001 = :empresa"),
                     {{QStringLiteral("codigo"), codigo}, {QStringLiteral("empresa"), id_empresa}});
    return r.rowCount() > 0 ? r.value(0, 0).toString() : QString();
}

// Tells the base list which editor to open, under which key name the invoice id is passed, and how
// a client is found: cnsNomeCliente turns a code into a name, while the select and its five
// titles, one per selected column, serve the search.
DescricaoListaNotas cnsDescricao()
{
    DescricaoListaNotas d;
    d.tela_editor = QStringLiteral("TfrmDetalheNotaSaida");
    d.chave_editor = QStringLiteral("id_nota_saida");
    d.parte = {QStringLiteral("Cliente"), &cnsNomeCliente,
               QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
               {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                QStringLiteral("Telefone 2"), QStringLiteral("Status")},
               QStringLiteral(" emp_001=:empresa_busca ")};
    return d;
}

// The hourglass while a long action runs, restored on every way out.
struct CursorEspera {
    // Qt keeps override cursors on a stack, so each set must be matched by exactly one restore;
    // tying the pair to an object's lifetime keeps that true on early returns and exceptions.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// For pasta_nfe "nfe", an emission date of 5 March 2024 and key K the path is
// nfe/202403/K-nfe.xml. Sending files the document here, and cancelling, printing and e-mailing
// look for it here, so a change of layout would hide the documents already stored.
QString ArquivoNFeAutorizada(const QString& pasta_nfe, const QDate& data_emissao, const QString& chave)
{
    return QDir(QDir(pasta_nfe).filePath(cnsMes(data_emissao))).filePath(chave + QStringLiteral("-nfe.xml"));
}

// Same month layout, but by the date the cancellation was registered, not the emission date. At
// most the first 52 characters of the key enter the name; a shorter key is used whole.
QString ArquivoCancelamentoNFe(const QString& pasta_cancelamento, const QDate& data_cancelamento,
                               const QString& chave_cancelamento)
{
    return QDir(QDir(pasta_cancelamento).filePath(cnsMes(data_cancelamento)))
        .filePath(chave_cancelamento.left(52) + QStringLiteral("-procEventoNFe.xml"));
}

// The order matters: the controls must exist before Filtrar reads them, and the default folders
// are set before the component's configuration so that the configured ones can replace them.
TfrmControleNotaFiscalSaida::TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario)
    : TfrmListaNotas(sender, id_usuario, cnsDescricao()), componente_(std::make_unique<ComponenteNFeSaida>())
{
    setObjectName(QStringLiteral("frmControleNotaFiscalSaida"));
    setWindowTitle(QStringLiteral("NFe 4.0"));
    criaControles();
    // A failure to create the folders is shown but does not stop the screen from opening; the list
    // can still be consulted.
    try {
        const PastasNFe pastas = CriaPastasNFe();
        pasta_nfe = pastas.venda;
        pasta_cancelamento = pastas.cancelamento;
        pasta_correcao = pastas.correcao;
    } catch (const std::exception& e) {
        avisar(QString::fromUtf8(e.what()));
    }
    componente_->ConfiguraQVXNFE();
    // A path set in the component's configuration wins over the default folder; an empty one
    // leaves the default. The folder of authorised invoices has no such override.
    if (!componente_->path_cancelamento.isEmpty())
        pasta_cancelamento = componente_->path_cancelamento;
    if (!componente_->path_correcao.isEmpty())
        pasta_correcao = componente_->path_correcao;
    // Printing goes through these two replaceable functions. Callers test them before the call, so
    // an empty one simply turns that printout off.
    imprimeDanfe = [](TQvxNFe& n) { n.NotasFiscais().Imprimir(); };
    imprimeEvento = [](TQvxNFe& n) { n.ImprimirEvento(); };
    Filtrar();
}

// Defined here because destroying the unique_ptr needs the complete ComponenteNFeSaida type, which
// this file includes.
TfrmControleNotaFiscalSaida::~TfrmControleNotaFiscalSaida() = default;

// The component used by the actions: the outside one while set, otherwise the screen's own. Go
// through this method instead of componente_, or an action would work on a different collection
// from the rest.
TQvxNFe& TfrmControleNotaFiscalSaida::nfe()
{
    return nfe_externo_ ? *nfe_externo_ : componente_->QvxNFe1();
}

// Puts an outside component and document builder in place of the screen's own. The component is
// not owned and must stay alive while in use. A non-null one also counts as configured; passing
// null goes back to the own component but marks the configuration as not ready, so actions that
// check it are refused.
void TfrmControleNotaFiscalSaida::usaComponente(TQvxNFe* outro, std::function<void(int)> gerar)
{
    nfe_externo_ = outro;
    gerar_externo_ = std::move(gerar);
    componente_->b_config_nfe_ok = outro != nullptr;
}

// EnviarNotaSaida expects the document in the collection of the component it was given, so a
// builder passed along with an outside component has to fill that same component.
void TfrmControleNotaFiscalSaida::gerar(int id_nota_saida)
{
    if (gerar_externo_)
        gerar_externo_(id_nota_saida);
    else
        componente_->GerarNFe(id_nota_saida);
}

void TfrmControleNotaFiscalSaida::criaControles()
{
    // The position of these entries is what Filtrar sends as tipo_data (0 emission, 1 exit, 2
    // cancellation), so their order cannot change without changing the query.
    cbFiltroData->addItems({QStringLiteral("Emissão"), QStringLiteral("Saída"), QStringLiteral("Cancelamento")});
    // Here the attached value is sent, not the position, so these entries may be reordered. The -1
    // stands for no particular state.
    cbFiltroSituacao->addItem(QStringLiteral("Todas"), -1);
    cbFiltroSituacao->addItem(QStringLiteral("Em digitação"), int(kNotaEmDigitacao));
    cbFiltroSituacao->addItem(QStringLiteral("Autorizada"), int(kNotaAutorizada));
    cbFiltroSituacao->addItem(QStringLiteral("Cancelada"), int(kNotaCancelada));
    cbFiltroFinalidade = nomeado(new QComboBox, "cbFiltroFinalidade");
    // The attached numbers go to the query as they are, with 99 for "Todas"; the texts can change
    // freely, the numbers cannot.
    for (const auto& [texto, valor] : {std::pair<const char*, int>{"Todas", 99}, {"Normal (Saída)", 0},
                                       {"Devolução (Saída)", 3}, {"Devolução (Entrada)", 7}, {"Normal (Entrada)", 8},
                                       {"Garantia (Saída)", 9}})
        cbFiltroFinalidade->addItem(QString::fromUtf8(texto), valor);
    // The client controls are the base list's own counterpart controls under another name, not new
    // widgets: changing one changes the other.
    edCodCliente = edCodParte;
    edCodCliente->setMaxLength(10);
    btBuscaCliente = btBuscaParte;
    lbCliente = lbParte;
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar")), "btCancelar");
    btEnviar = nomeado(new QPushButton(QStringLiteral("Enviar")), "btEnviar");
    btImprimir = nomeado(new QPushButton(QStringLiteral("Imprimir")), "btImprimir");
    btRelatorio = nomeado(new QPushButton(QStringLiteral("Relatório")), "btRelatorio");
    btOpcoes = nomeado(new QPushButton(QStringLiteral("Opções")), "btOpcoes");
    pmOpcoes = nomeado(new QMenu(this), "pmOpcoes");
    pmOpcoes->addAction(QStringLiteral("Inutilização"), this, &TfrmControleNotaFiscalSaida::Inutilizacao);
    pmOpcoes->addAction(QStringLiteral("Enviar por email"), this, &TfrmControleNotaFiscalSaida::EnviarPorEmail);
    pmOpcoes->addSeparator();
    pmOpcoes->addAction(QStringLiteral("Carta de correção"), this, &TfrmControleNotaFiscalSaida::CartaCorrecao);
    pmOpcoes->addSeparator();
    pmOpcoes->addAction(QStringLiteral("Editar cliente"), this, &TfrmControleNotaFiscalSaida::EditarCliente);
    pmOpcoes->addSeparator();
    pmOpcoes->addAction(QStringLiteral("Importar Orçamento"), this, &TfrmControleNotaFiscalSaida::ImportarOrcamento);
    // With a menu set, the button opens it by itself, which is why btOpcoes has no clicked
    // connection below.
    btOpcoes->setMenu(pmOpcoes);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Data")), 0, 0);
    filtros->addWidget(cbFiltroData, 0, 1);
    filtros->addWidget(dtpDataInicial, 0, 2);
    filtros->addWidget(new QLabel(QStringLiteral("a")), 0, 3);
    filtros->addWidget(dtpDataFinal, 0, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Status")), 0, 5);
    filtros->addWidget(cbFiltroSituacao, 0, 6);
    filtros->addWidget(new QLabel(QStringLiteral("Finalidade")), 0, 7);
    filtros->addWidget(cbFiltroFinalidade, 0, 8);
    linhaParteECfop(*filtros, 4);
    filtros->addWidget(btFiltrar, 1, 8);
    montaLista(filtros, grNotas, {},
               {btIncluir, btCancelar, btExcluir, btAlterar, btEnviar, btImprimir, btRelatorio, btOpcoes}, btSair);

    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleNotaFiscalSaida::Cancelar);
    connect(btEnviar, &QPushButton::clicked, this, &TfrmControleNotaFiscalSaida::Enviar);
    connect(btImprimir, &QPushButton::clicked, this, &TfrmControleNotaFiscalSaida::Imprimir);
    connect(btRelatorio, &QPushButton::clicked, this, &TfrmControleNotaFiscalSaida::Relatorio);
}

// Builds the filter from the controls, queries the current company's invoices and redraws the
// grid. It also serves as the refresh after an action, so the selection goes back to the first
// row.
void TfrmControleNotaFiscalSaida::Filtrar()
{
    FiltroNotaSaida f;
    f.tipo_data = cbFiltroData->currentIndex();
    f.de = dtpDataInicial->date();
    f.ate = dtpDataFinal->date();
    f.situacao = cbFiltroSituacao->currentData().toInt();
    f.cod_cliente = codigoParte();
    f.cfop = cfopFiltro();
    f.finalidade = cbFiltroFinalidade->currentData().toInt();
    try {
        // If the query throws, qrNotas is not assigned and the grid is not touched, so both keep
        // the former result and still match each other.
        qrNotas = ConsultaNotasSaida(db::mainConnection(), RecProj.iEmp, f);
    } catch (const std::exception& e) {
        avisar(cnsMensagem(e));
        return;
    }
    preencheGrade(*grNotas, qrNotas, kCamposNotaSaida, kTitulosNotaSaida, false);
    alargaAosTitulos(*grNotas);
    if (qrNotas.rowCount() > 0)
        grNotas->selectRow(0);
}

// Gate for sending, cancelling, correcting and printing. It shows the message itself, so callers
// just return on false.
bool TfrmControleNotaFiscalSaida::configuracaoOk()
{
    if (componente_->b_config_nfe_ok)
        return true;
    informar(kConfigNfeIncorreta);
    return false;
}

void TfrmControleNotaFiscalSaida::Excluir()
{
    const int l = linhaSelecionada();
    if (l < 0)
        return;
    // An empty answer means the action is allowed; otherwise it is the text to show. The state
    // comes from the row as last listed, so it may be older than the database.
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Excluir, campo(l, "id_situacao").toInt());
    if (!recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirma a exclusão da nota %1?").arg(campo(l, "numero").toInt())))
        return;
    try {
        ExcluiNotaSaida(db::mainConnection(), campo(l, "id_nota_saida").toInt(), RecProj.iEmp);
        informar(QStringLiteral("Nota excluída com sucesso!"));
    } catch (const std::exception& e) {
        avisar(cnsMensagem(e));
    }
    // Reached after success and after failure alike, so a row that changed meanwhile shows its
    // present state; refusals and a "No" return earlier and leave the list alone.
    Filtrar();
}

// Sends the selected invoice: checks it, finds the folder of an unfinished send, lets
// EnviarNotaSaida settle or transmit, then files the authorised XML and prints it.
void TfrmControleNotaFiscalSaida::Enviar()
{
    const int l = linhaSelecionada();
    // The row is tested first, so with nothing selected the configuration message does not appear.
    if (l < 0 || !configuracaoOk())
        return;
    // Refreshes on each exit from here on, refusals included. The cursor object is declared later
    // and so destroyed earlier, which means the hourglass is gone before the list is queried; the
    // row index stays good until then.
    const auto refresca = qScopeGuard([this] { Filtrar(); });
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Enviar, campo(l, "id_situacao").toInt());
    if (!recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    const int id = campo(l, "id_nota_saida").toInt();
    // Only asks whether at least one item exists; limit 1 avoids reading them all. An invoice
    // without items stops here, before a document is built.
    const db::Result itens = db::mainConnection().exec(
        QStringLiteral("select 1 from nota_saida_item where id_nota_saida = :id and id_empresa = :empresa limit 1"),
        {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), RecProj.iEmp}});
    if (itens.rowCount() == 0) {
        informar(QStringLiteral("Esta nota não possui itens!"));
        return;
    }
    CursorEspera cursor;
    // the signed document waits in the month it was built in (a send still unanswered keeps
    // the month of its first build); once authorised it is filed under the month of its own
    // emission date, where printing and cancelling look for it
    const QDate hoje = DataServer().date();
    QString pasta_envio = QDir(pasta_nfe).filePath(cnsMes(hoje));
    const EnvioPendenteNFe pendente = LeEnvioPendenteNFe(db::mainConnection(), id, RecProj.iEmp);
    // A kept key means an earlier send may still be open, and its XML may lie in an older folder.
    // The month of the emission date is tried first, then last month. Example: built on 30 April
    // 2024 and resent on 2 May, the file is found in 202404, so that folder replaces 202405.
    if (!pendente.chave.isEmpty()) {
        QList<QDate> meses{hoje.addMonths(-1)};
        if (pendente.emissao.isValid())
            meses.prepend(pendente.emissao.date());
        for (const QDate& mes : meses) {
            const QString pasta = QDir(pasta_nfe).filePath(cnsMes(mes));
            // The older folder is taken only when the file is there and not already in this
            // month's folder; if no candidate fits, this month's folder stays.
            if (QFile::exists(ArquivoEnvioNFe(pasta, pendente.chave)) &&
                !QFile::exists(ArquivoEnvioNFe(pasta_envio, pendente.chave))) {
                pasta_envio = pasta;
                break;
            }
        }
    }
    // Filled only when building the document fails, so that the handler below can tell that
    // failure from one of transmission, although both come out of the same call.
    QString erro_geracao;
    ResultadoEnvioNFe r;
    try {
        r = EnviarNotaSaida(db::mainConnection(), nfe(), id, RecProj.iEmp, id_usuario_nota,
                            [this, id, &erro_geracao] {
                                try {
                                    gerar(id);
                                } catch (const ErroNotaSaida&) {
                                    // A refusal passes through without filling erro_geracao, so it
                                    // is shown as plain information and not as a generation error.
                                    throw;
                                } catch (const std::exception& e) {
                                    erro_geracao = QString::fromUtf8(e.what());
                                    throw;
                                }
                            },
                            pasta_envio);
    } catch (const std::exception& e) {
        // The build error is tested first, since the exception type alone would not show where it
        // came from; then refusals, then all else as a transmission error.
        if (!erro_geracao.isEmpty())
            avisar(cnsDetalhe(QStringLiteral("Erro ao gerar NFe!"), erro_geracao));
        else if (dynamic_cast<const ErroNotaSaida*>(&e))
            informar(cnsMensagem(e));
        else
            avisar(cnsDetalhe(QStringLiteral("Erro ao transmitir NFe!"), cnsMensagem(e)));
        return;
    }
    switch (r.desfecho) {
    case DesfechoEnvioNFe::Autorizada:
    case DesfechoEnvioNFe::AutorizadaPorConsulta: {
        // issued under another number than the invoice had: the clerk is told which and why
        if (!r.mensagem.isEmpty())
            informar(r.mensagem);
        // The date is read again because recording the authorisation writes the document's own
        // dates; the listed row still holds the one from before the send, which could point to
        // another month.
        const db::Result nota = db::mainConnection().exec(
            QStringLiteral("select data_emissao from nota_saida where id_nota_saida = :id and id_empresa = :empresa"),
            {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), RecProj.iEmp}});
        const QString origem = ArquivoEnvioNFe(pasta_envio, r.chave);
        const QString destino = ArquivoNFeAutorizada(pasta_nfe, nota.value(0, 0).toDate(), r.chave);
        // Moves the XML to its final folder if it is not already there. The folder must exist
        // first, and an old file of that name must go, because QFile::rename does not overwrite.
        if (origem != destino && QFile::exists(origem)) {
            QDir().mkpath(QFileInfo(destino).absolutePath());
            QFile::remove(destino);
            QFile::rename(origem, destino);
        }
        // Printing has its own handler because the invoice is already authorised and recorded: a
        // failure here must not look like a failed send.
        try {
            // an authorisation found by query may have left the collection without its document
            if (nfe().NotasFiscais().Count() == 0 && QFile::exists(destino))
                nfe().NotasFiscais().LoadFromFile(destino.toStdString(), false);
            if (imprimeDanfe && nfe().NotasFiscais().Count() > 0)
                imprimeDanfe(nfe());
        } catch (const std::exception& e) {
            avisar(cnsDetalhe(QStringLiteral("Erro ao imprimir!"), QString::fromUtf8(e.what())));
        }
        break;
    }
    case DesfechoEnvioNFe::FalhaRegistro:
        // Shown without the transmission error title, since the authority did authorise the
        // invoice and only the recording failed.
        avisar(r.mensagem);
        break;
    case DesfechoEnvioNFe::Rejeitada:
    case DesfechoEnvioNFe::SemResposta:
        // A positive status is put before the reason, as in "999 - Texto"; without one only the
        // message is shown.
        avisar(cnsDetalhe(QStringLiteral("Erro ao transmitir NFe!"),
                          r.cStat > 0 ? QStringLiteral("%1 - %2").arg(r.cStat).arg(r.mensagem) : r.mensagem));
        break;
    }
}

// Files an event's XML under the month of its registration and returns where it ended up. An empty
// name or an absent file is handed back unchanged, with no error.
QString TfrmControleNotaFiscalSaida::moveEvento(const QString& nome, const QString& pasta, const QDate& registro)
{
    if (nome.isEmpty() || !QFile::exists(nome))
        return nome;
    const QString destino = QDir(QDir(pasta).filePath(cnsMes(registro))).filePath(QFileInfo(nome).fileName());
    // Must come before the removal below: if source and destination are the same file, removing
    // the destination would delete the only copy.
    if (QFileInfo(destino).absoluteFilePath() == QFileInfo(nome).absoluteFilePath())
        return destino;
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QFile::remove(destino);
    // QFile::copy refuses an existing destination, hence the removal above. The source is deleted
    // only once the copy has succeeded; a failure throws and leaves it in place.
    if (!QFile::copy(nome, destino))
        throw std::runtime_error(QStringLiteral("Não foi possível copiar o evento para %1").arg(destino).toStdString());
    QFile::remove(nome);
    return destino;
}

// Cancels the selected invoice: asks for the reason, checks that the authorised XML is on disk,
// and leaves the event and its recording to CancelarNotaSaida.
void TfrmControleNotaFiscalSaida::Cancelar()
{
    const int l = linhaSelecionada();
    if (l < 0 || !configuracaoOk())
        return;
    const auto refresca = qScopeGuard([this] { Filtrar(); });
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Cancelar, campo(l, "id_situacao").toInt());
    if (!recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    const QString justificativa =
        Chama_Justificativa(QStringLiteral("Justificativa para cancelamento de Nota de Saída"),
                            QStringLiteral("Cancelamento de Nota de Saída"), QStringLiteral("Cancelamento de Nota de Saída"),
                            this)
            .trimmed();
    // The text was trimmed beforehand, so surrounding spaces do not count towards its length.
    // Checking here answers the clerk before any work starts.
    const QString curta = RecusaJustificativa(AcaoNotaSaida::Cancelar, justificativa);
    if (!curta.isEmpty()) {
        informar(curta);
        return;
    }
    const int id = campo(l, "id_nota_saida").toInt();
    const QString xml = ArquivoNFeAutorizada(pasta_nfe, campo(l, "data_emissao").toDate(),
                                             campo(l, "chave_autorizacao").toString());
    // The cancellation works from the authorised XML, so a missing file stops the action before an
    // event is sent.
    if (!QFile::exists(xml)) {
        avisar(QStringLiteral("XML da nota não encontrado no caminho %1").arg(xml));
        return;
    }
    CursorEspera cursor;
    try {
        // The function passed in runs only after the cancellation is recorded. If moving or
        // printing the event fails there, it comes back in falha_impressao and the invoice stays
        // cancelled; it does not reach the handler below.
        const ResultadoCancelamentoNFe r = CancelarNotaSaida(
            db::mainConnection(), nfe(), id, RecProj.iEmp, id_usuario_nota, justificativa, xml,
            [this](const QDate& registro) {
                const auto& retorno = nfe().WebServices().EnvEvento.EventoRetorno();
                if (retorno.retEvento.Count() > 0)
                    moveEvento(QString::fromStdString(retorno.retEvento[0].RetInfEvento.NomeArquivo),
                               pasta_cancelamento, registro);
                if (imprimeEvento)
                    imprimeEvento(nfe());
            });
        // Any answer that did not cancel arrives here as a normal result, not as an exception,
        // with the status and reason to show.
        if (!r.cancelada) {
            avisar(cnsDetalhe(QStringLiteral("Erro ao cancelar NFe!"),
                              cnsCodigoErro(r.cStat, r.mensagem)));
            return;
        }
        if (!r.falha_impressao.isEmpty())
            avisar(QStringLiteral("A nota foi cancelada, mas a impressão do cancelamento falhou. Detalhes do erro:\r\n") +
                   r.falha_impressao);
    } catch (const std::exception& e) {
        avisar(cnsDetalhe(QStringLiteral("Erro ao cancelar NFe!"), cnsMensagem(e)));
    }
}

// Follows the same path as Cancelar with a correction text, but needs no XML file on disk and
// files its event under pasta_correcao. The letter's sequence number is chosen by
// CartaCorrecaoNotaSaida.
void TfrmControleNotaFiscalSaida::CartaCorrecao()
{
    const int l = linhaSelecionada();
    if (l < 0 || !configuracaoOk())
        return;
    const auto refresca = qScopeGuard([this] { Filtrar(); });
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::CartaCorrecao, campo(l, "id_situacao").toInt());
    if (!recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    const QString correcao = Chama_Justificativa(QStringLiteral("Correção a ser considerada"), QString(),
                                                 QStringLiteral("Correção a ser considerada"), this)
                                 .trimmed();
    const QString curta = RecusaJustificativa(AcaoNotaSaida::CartaCorrecao, correcao);
    if (!curta.isEmpty()) {
        informar(curta);
        return;
    }
    CursorEspera cursor;
    try {
        // As with a cancellation, the function runs once the letter is recorded, so a failure to
        // move or print it is reported apart and the letter must not be sent again for that
        // reason.
        const ResultadoCartaCorrecaoNFe r = CartaCorrecaoNotaSaida(
            db::mainConnection(), nfe(), campo(l, "id_nota_saida").toInt(), RecProj.iEmp, correcao,
            [this](const QDate& registro) {
                const auto& retorno = nfe().WebServices().EnvEvento.EventoRetorno();
                if (retorno.retEvento.Count() > 0)
                    moveEvento(QString::fromStdString(retorno.retEvento[0].RetInfEvento.NomeArquivo), pasta_correcao,
                               registro);
                if (imprimeEvento)
                    imprimeEvento(nfe());
            });
        if (!r.registrada) {
            avisar(cnsDetalhe(QStringLiteral("Erro ao emitir carta de correção!"),
                              cnsCodigoErro(r.cStat, r.mensagem)));
            return;
        }
        if (!r.falha_impressao.isEmpty())
            avisar(QStringLiteral("A carta de correção foi registrada, mas a impressão falhou. Detalhes do erro:\r\n") +
                   r.falha_impressao);
    } catch (const std::exception& e) {
        avisar(cnsDetalhe(QStringLiteral("Erro ao emitir carta de correção!"), cnsMensagem(e)));
    }
}

// Prints by state: an authorised invoice prints its DANFE, while the other printable state prints
// the cancellation event read from its own file.
void TfrmControleNotaFiscalSaida::Imprimir()
{
    const int l = linhaSelecionada();
    if (l < 0 || !configuracaoOk())
        return;
    const auto refresca = qScopeGuard([this] { Filtrar(); });
    const int situacao = campo(l, "id_situacao").toInt();
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Imprimir, situacao);
    if (!recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    const int id = campo(l, "id_nota_saida").toInt();
    const db::Result nota = db::mainConnection().exec(
        QStringLiteral("select chave_cancelamento, data_cancelamento from nota_saida"
                       " where id_nota_saida = :id and id_empresa = :empresa"),
        {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), RecProj.iEmp}});
    CursorEspera cursor;
    try {
        TQvxNFe& n = nfe();
        const QString xml = ArquivoNFeAutorizada(pasta_nfe, campo(l, "data_emissao").toDate(),
                                                 campo(l, "chave_autorizacao").toString());
        // The collection may still hold the document of an earlier action, which would otherwise
        // be printed along with this one.
        n.NotasFiscais().Clear();
        if (QFile::exists(xml)) {
            if (!n.NotasFiscais().LoadFromFile(xml.toStdString(), false)) {
                avisar(QStringLiteral("Não foi possível carregar o xml no caminho %1").arg(xml));
                return;
            }
        } else {
            // no download is offered behind this question: Yes goes on with no document
            if (!perguntarSimNao(QStringLiteral("O arquivo XML desta nota não foi encontrado salvo neste computador, "
                                                "gostaria de tentar baixar o XML a partir dos servidores da SEFAZ?")))
                return;
        }
        if (situacao == kNotaAutorizada) {
            // The count matters because a "Yes" to the question above arrives here with an empty
            // collection; then nothing is printed.
            if (imprimeDanfe && n.NotasFiscais().Count() > 0)
                imprimeDanfe(n);
            return;
        }
        // a cancellation is filed under the month it was registered in
        const QString cancelamento = ArquivoCancelamentoNFe(pasta_cancelamento, nota.value(0, 1).toDate(),
                                                            nota.value(0, 0).toString());
        if (!QFile::exists(cancelamento)) {
            avisar(QStringLiteral("Não foi possível carregar o xml de cancelamento no caminho %1").arg(cancelamento));
            return;
        }
        // Events left from an earlier cancellation or letter are dropped before reading, so that
        // the printout holds only this file's event.
        n.EventoNFe().Evento.Clear();
        n.EventoNFe().LerXML(cancelamento.toStdString());
        if (imprimeEvento)
            imprimeEvento(n);
    } catch (const std::exception& e) {
        avisar(cnsDetalhe(QStringLiteral("Erro ao imprimir!"), QString::fromUtf8(e.what())));
    }
}

// Loads the authorised XML, writes its DANFE as a temporary PDF, opens the e-mail window with both
// attached and deletes the PDF at the end. It needs no configuration check and does not refresh
// the list, as nothing in the invoice changes.
void TfrmControleNotaFiscalSaida::EnviarPorEmail()
{
    const int l = linhaAtual();
    if (l < 0) {
        informar(QStringLiteral("Não existem notas para o envio!"));
        return;
    }
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::EnviarEmail, campo(l, "id_situacao").toInt());
    if (!recusa.isEmpty()) {
        informar(recusa);
        return;
    }
    QString pdf;
    try {
        const QString tmp = environment::pathUnderBase(QStringLiteral("tmp/"));
        QDir().mkpath(tmp);
        const QString chave = campo(l, "chave_autorizacao").toString();
        const QString xml = ArquivoNFeAutorizada(pasta_nfe, campo(l, "data_emissao").toDate(), chave);
        TQvxNFe& n = nfe();
        n.NotasFiscais().Clear();
        if (!QFile::exists(xml) || !n.NotasFiscais().LoadFromFile(xml.toStdString(), false)) {
            avisar(QStringLiteral("Não foi possível carregar o xml no caminho %1").arg(xml));
            return;
        }
        if (auto* danfe = n.DANFE()) {
            danfe->SetPathPDF(tmp.toStdString());
            danfe->MostraPreview = false;
            n.NotasFiscais().ImprimirPDF();
            // The PDF's name is put together here, not returned by ImprimirPDF, so it must stay
            // equal to the name the component writes; the attachment and the deletion both depend
            // on it.
            pdf = QString::fromStdString(danfe->PathPDF()) + chave + QStringLiteral("-nfe.pdf");
        }
        const QString corpo = RecProj.sEmp + QStringLiteral("\r\n\r\nSegue anexo o arquivo Danfe da nota fiscal  ") +
                              campo(l, "numero").toString() +
                              QStringLiteral("\r\n\r\nMensagem automática, não responda a este email");
        TfrmEnvioEmail email(this, campo(l, "email_cliente").toString(),
                             QStringLiteral("Envio de Nota fiscal Eletrônica"), corpo, QStringList{pdf, xml}, false);
        // The window is modal, so the PDF stays on disk while it is open and is removed only after
        // it closes.
        executarModal(email);
    } catch (const std::exception& e) {
        avisar(cnsDetalhe(QStringLiteral("Erro ao preparar o envio!"), QString::fromUtf8(e.what())));
    }
    if (!pdf.isEmpty())
        QFile::remove(pdf);
}

void TfrmControleNotaFiscalSaida::Inutilizacao()
{
    // The window collects the number range and calls this function to void it. The function
    // captures this screen, which stays alive because the window runs modally inside this method.
    issuing::TfrmInutilizacaoNFCe inutilizacao(this, QStringLiteral("NFE"), [this](const issuing::PedidoInutilizacao& p) {
        issuing::ResultadoInutilizacao r;
        const db::Result empresa = db::mainConnection().exec(
            QStringLiteral("select emp_004 from empresas where emp_001 = :empresa"),
            {{QStringLiteral("empresa"), RecProj.iEmp}});
        // A company that is not found gives an empty CNPJ, which is passed on as it is.
        const std::string cnpj = empresa.rowCount() ? empresa.value(0, 0).toString().toStdString() : std::string();
        TQvxNFe& n = nfe();
        // 563 (voided before, an answer lost) voids it too; no answer says to send it again
        const ResultadoInutilizacaoDFe feita = InutilizaAteSaber(n, cnpj, p.justificativa.toStdString(), p.ano,
                                                                 p.modelo, p.serie, p.numeroInicial, p.numeroFinal);
        r.inutilizado = feita.inutilizada;
        r.codigoRet = feita.cStat;
        r.mensagem = QString::fromStdString(feita.mensagem);
        return r;
    });
    executarModal(inutilizacao);
}

void TfrmControleNotaFiscalSaida::Relatorio()
{
    ScreenRegistry::instance().open(QStringLiteral("TfrmRelatorioVendas"), this, {{QStringLiteral("relatorio"), 15}},
                                    btRelatorio->text());
}

// Opens the client of the current row for editing, then queries again because the list shows the
// client's name, which may have changed.
void TfrmControleNotaFiscalSaida::EditarCliente()
{
    const int l = linhaAtual();
    if (l < 0)
        return;
    ScreenRegistry::instance().open(QStringLiteral("TfrmDetalheCliente"), this,
                                    {{QStringLiteral("id"), campo(l, "id_cliente")}, {QStringLiteral("editar"), true}},
                                    QStringLiteral("Editar cliente"));
    Filtrar();
}

// Lets the clerk pick a closed quote and turns it into an outgoing invoice of the current company,
// then refreshes the list to show it.
void TfrmControleNotaFiscalSaida::ImportarOrcamento()
{
    const orcamentos::ModoConsultaOrcamento modo = orcamentos::ModoFechadosNotaFiscal();
    int id_orcamento = 0;
    ScreenRegistry::instance().open(
        QStringLiteral("TfrmConsultaorcamento"), this,
        {{QStringLiteral("situacao"), modo.situacao},
         {QStringLiteral("tipo_finalizacao"), modo.tipo_finalizacao},
         {QStringLiteral("vendedorIfood"), modo.vendedorIfood}},
        QStringLiteral("Importar Orçamento"), [&id_orcamento](QDialog& d) {
            // The chosen id is copied out of the dialog into a local variable, so this function
            // may only run before open returns. Another dialog type fails the cast and leaves the
            // id at 0.
            if (auto* consulta = qobject_cast<orcamentos::TfrmConsultaorcamento*>(&d))
                id_orcamento = consulta->id_orcamentoretorno;
        });
    // Zero means that no quote was chosen, so nothing is imported and the list is left as it is.
    if (id_orcamento <= 0)
        return;
    {
        // The inner block ends the hourglass before the list is queried again.
        CursorEspera cursor;
        try {
            ImportaOrcamentoNotaSaida(
                db::mainConnection(), id_orcamento, RecProj.iEmp, id_usuario_nota,
                LerStringConfig(QStringLiteral("EDNFECFOPSAIDAPADRAO"), settings::caminhoConfiguracaoTerminal(), {}));
        } catch (const std::exception& e) {
            informar(cnsMensagem(e));
        }
    }
    Filtrar();
}

}  // namespace qvx::backoffice
