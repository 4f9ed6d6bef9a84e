/*
 * Lets the user search the company's fiscal sales, reprint, email or cancel the selected one, void
 * NFC-e numbers and send offline NFC-e to the authority. A search stores its criteria in filtro_,
 * atualizaLista queries with them into vendas_, and mostraVendas fills the grid from that list, so
 * a grid row is also an index into vendas_. The handlers act on the selected entry through
 * operacoes_ and then refresh with the stored criteria. Cancelling has two halves, the document
 * with the authority and the sale in the system, and the state recorded for the sale decides which
 * of them still has to run.
 */
#include "fiscal/issuing/frm_cons_venda_sat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "fiscal/issuing/arquivos_envio_cfe.h"
#include "fiscal/issuing/perfil_nfce.h"
#include "fiscal/issuing/reenvio_contingencia_nfce.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "fiscal/issuing/textos_emissao.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/email/frm_envio_email.h"
#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"
#include "shell/postings/cancela_venda.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_data.h"
#include "shell/protecao.h"

namespace qvx::issuing {
namespace {

// The red of a cancelled coupon, as in the legend.
const QColor kCorCancelado(255, 205, 205);

QComboBox* escolha(const char* nome, const QStringList& itens)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

// Puts the message on a line of its own: prefix "Código erro NFCe: " and code 100 give "Código
// erro NFCe: 100", a line break, then the message.
QString textoCodigo(const QString& prefixo, const RetornoFiscal& r)
{
    return prefixo + QString::number(r.codigoRet) + kCrLf + r.mensagem;
}

// The match is exact and case-sensitive. A type that is neither of these nor NFCE is refused for
// printing and email, and goes to the ECF branch when cancelled.
bool ehCFe(const QString& tipofiscal) { return tipofiscal == u"SAT" || tipofiscal == u"MFE"; }

// The permission column that lets a user cancel a sale of this type; empty for none.
QString colunaPermissao(const QString& ven_024)
{
    // Upper-casing lets "d" and "D" both ask for b_cancelamento_delivery; M and C share one
    // column. An unknown or empty code falls through to the empty string, which
    // btCancelarCupomClick treats as a refusal before any password is asked.
    const QString tipo = ven_024.toUpper();
    if (tipo == u"M" || tipo == u"C")
        return QStringLiteral("b_cancelamento_mesa");
    if (tipo == u"D")
        return QStringLiteral("b_cancelamento_delivery");
    if (tipo == u"P")
        return QStringLiteral("b_cancelamento_pdv");
    if (tipo == u"B")
        return QStringLiteral("b_cancelamento_balcao");
    return {};
}

// The offline NFC-e the authority never received.
bool contingenciaNaoEnviada(const VendaFiscal& v)
{
    // Once the sent flag is set this turns false, and the sale is cancelled through the authority
    // like any other NFC-e.
    return v.tipofiscal == u"NFCE" && v.nfce_contingencia && !v.nfce_contingencia_enviada;
}

// A sale cancelled at "Cancelar cupom" keeps its NFC-e or CF-e, which only this console
// cancels: without it the authority would hold a document of a sale that did not happen.
bool documentoPorCancelar(const VendaFiscal& v)
{
    // A cancelled sale with an access key and no cancellation key is still pending; once the
    // cancellation key is recorded, the same sale counts as fully cancelled. An unsent offline
    // NFC-e is left out, so nothing remains to be done here after its sale is cancelled.
    return v.status_envio_sefaz == kCancelada && v.chave_cancelamento.isEmpty() && !v.chave_acesso.isEmpty()
           && (v.tipofiscal == u"NFCE" || ehCFe(v.tipofiscal)) && !contingenciaNaoEnviada(v);
}

// The sale's offline document waiting in the contingency folder.
QString xmlContingencia(const VendaFiscal& v)
{
    return CaminhoDocumentoNFCe(CriaPastasNFCe().contingencia, v.emissao, v.chave_acesso);
}

}  // namespace

TfrmConsVendaSAT::TfrmConsVendaSAT(QWidget* sender, std::unique_ptr<OperacoesFiscaisConsole> operacoes)
    : TfrmModelo(sender), operacoes_(std::move(operacoes))
{
    setObjectName(QStringLiteral("frmConsVendaSAT"));
    setWindowTitle(QStringLiteral("Consulta de vendas Fiscais"));
    // Must come first, since the date fields set below do not exist until it has run. The default
    // period goes from the first of the month to today: on 17 March, 1 to 17 March.
    montaTela();
    const QDate hoje = environment::now().date();
    edDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    edDataFinal->setDate(hoje);
    // Looked up once, as the position does not change between searches; atualizaLista passes it
    // with each query.
    linhaFiltro_ = static_cast<int>(SqlVendasFiscais().indexOf(kLinhaFiltro));
}

void TfrmConsVendaSAT::montaTela()
{
    resize(1100, 620);
    edDataInicial = campoData("edDataInicial", QDate());
    edDataFinal = campoData("edDataFinal", QDate());
    edCupom = new QLineEdit;
    edCupom->setObjectName(QStringLiteral("edCupom"));
    edCliente = new QLineEdit;
    edCliente->setObjectName(QStringLiteral("edCliente"));
    // The item order of these three lists is part of the search: btPesquisarClick casts the
    // current index straight to SituacaoNota, TipoVendaNota or TipoFiscalNota. An item inserted or
    // moved here needs the same change in its enum, or the search filters by another value than
    // the one shown.
    cbSituacao = escolha("cbSituacao", {QStringLiteral("Todas"), QStringLiteral("Emitidas"),
                                        QStringLiteral("Canceladas"), QStringLiteral("Em contingência")});
    cbTipoVenda = escolha("cbTipoVenda", {QStringLiteral("Todos"), QStringLiteral("Mesa"), QStringLiteral("Delivery"),
                                          QStringLiteral("Balcão"), QStringLiteral("Comanda"), QStringLiteral("PDV")});
    cbTipoFiscal = escolha("cbTipoFiscal", {QStringLiteral("SAT"), QStringLiteral("NFCe"), QStringLiteral("ECF"),
                                            QStringLiteral("MFE")});
    btPesquisar = criaBotao(QStringLiteral("btPesquisar"), QStringLiteral("Pesquisar"), nullptr);

    auto* datas = new QHBoxLayout;
    datas->addWidget(edDataInicial);
    datas->addWidget(new QLabel(QStringLiteral("até")));
    datas->addWidget(edDataFinal);
    auto* filtros = new QGridLayout;
    // Puts the label in row 0 and its field below it in row 1. The parameter is generic because
    // the two dates arrive together as a layout, and a grid takes layouts and widgets through
    // different calls; if constexpr compiles only the one that fits.
    const auto filtro = [filtros](int coluna, const QString& rotulo, auto* campo) {
        filtros->addWidget(new QLabel(rotulo), 0, coluna);
        if constexpr (std::is_same_v<decltype(campo), QHBoxLayout*>)
            filtros->addLayout(campo, 1, coluna);
        else
            filtros->addWidget(campo, 1, coluna);
    };
    filtro(0, QStringLiteral("Data da nota"), datas);
    filtro(1, QStringLiteral("Cupom"), edCupom);
    filtro(2, QStringLiteral("Cliente"), edCliente);
    filtro(3, QStringLiteral("Situação"), cbSituacao);
    filtro(4, QStringLiteral("Tipo de Venda"), cbTipoVenda);
    filtro(5, QStringLiteral("Tipo Fiscal"), cbTipoFiscal);
    filtros->addWidget(btPesquisar, 1, 6);
    filtros->setColumnStretch(2, 1);

    gdVendas = new QTableWidget(0, 11);
    gdVendas->setObjectName(QStringLiteral("gdVendas"));
    gdVendas->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Empresa"), QStringLiteral("Data"),
                                         QStringLiteral("Hora"), QStringLiteral("Número"), QStringLiteral("Cancelado"),
                                         QStringLiteral("Cliente"), QStringLiteral("Valor"),
                                         QStringLiteral("Tipo de Venda"), QStringLiteral("Tipo Fiscal"),
                                         QStringLiteral("Envio SEFAZ")});
    gdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    gdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 6 is Cliente, counting from 0. This number, the header labels, the order of the texts
    // in mostraVendas and its column 10 for the status icon have to move together when a column is
    // added.
    gdVendas->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    // Fires on keyboard moves as well as clicks, and can fire while the grid is being refilled, so
    // mostraChaves checks the row against vendas_ before reading it.
    connect(gdVendas, &QTableWidget::currentCellChanged, this, [this] { mostraChaves(); });

    auto* legenda = new QLabel(QStringLiteral("Cupom Cancelado"));
    legenda->setObjectName(QStringLiteral("lbLegendaCancelado"));
    legenda->setAutoFillBackground(true);
    legenda->setStyleSheet(QStringLiteral("background-color: %1;").arg(kCorCancelado.name()));
    lbChaveAcesso = new QLabel;
    lbChaveAcesso->setObjectName(QStringLiteral("lbChaveAcesso"));
    lbChaveCancelamento = new QLabel;
    lbChaveCancelamento->setObjectName(QStringLiteral("lbChaveCancelamento"));
    for (QLabel* l : {lbChaveAcesso, lbChaveCancelamento})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbNumerosSemNFCe = new QLabel;
    lbNumerosSemNFCe->setObjectName(QStringLiteral("lbNumerosSemNFCe"));
    lbNumerosSemNFCe->setWordWrap(true);
    lbNumerosSemNFCe->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto* chaves = new QFormLayout;
    chaves->addRow(QStringLiteral("Chave de acesso"), lbChaveAcesso);
    chaves->addRow(QStringLiteral("Chave de acesso - Cancelamento"), lbChaveCancelamento);
    chaves->addRow(lbNumerosSemNFCe);

    auto* principal = new QVBoxLayout(pnPrincipal);
    principal->addLayout(filtros);
    principal->addWidget(gdVendas, 1);
    principal->addWidget(legenda, 0, Qt::AlignLeft);
    principal->addLayout(chaves);

    const auto botao = [this](const char* nome, const QString& texto, void (TfrmConsVendaSAT::*acao)()) {
        QPushButton* b = criaBotao(QLatin1String(nome), texto, pnBotoes);
        pnBotoes->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, this, acao);
        return b;
    };
    btImprimir = botao("btImprimir", QStringLiteral("Imprimir"), &TfrmConsVendaSAT::btImprimirClick);
    btCancelarCupom = botao("btCancelarCupom", QStringLiteral("Cancelar Cupom"), &TfrmConsVendaSAT::btCancelarCupomClick);
    btInutilizacao = botao("btInutilizacao", QStringLiteral("Inutilização de NFCe"),
                           &TfrmConsVendaSAT::btInutilizacaoClick);
    btEnviarEmail = botao("btEnviarEmail", QStringLiteral("Enviar por email"), &TfrmConsVendaSAT::btEnviarEmailClick);
    btEnviarContingencia = botao("btEnviarContingencia", QStringLiteral("Enviar notas em contingência à SEFAZ"),
                                 &TfrmConsVendaSAT::btEnviarContingenciaClick);
    btSair = criaBotao(QStringLiteral("btSair"), QStringLiteral("Sair"), pnBotoes);
    pnBotoes->layout()->addWidget(btSair);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmConsVendaSAT::btPesquisarClick);
    // Runs only when the index changes, so the button's state at opening comes from the changes
    // that FormShow makes to the box.
    connect(cbTipoFiscal, &QComboBox::currentIndexChanged, this, [this](int indice) {
        btEnviarContingencia->setEnabled(indice == static_cast<int>(TipoFiscalNota::NFCe));
    });
}

void TfrmConsVendaSAT::showEvent(QShowEvent* event)
{
    TfrmModelo::showEvent(event);
    // Qt sends a show event at each showing. Without the flag, hiding and showing the window again
    // would replace the user's search with the opening one.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TfrmConsVendaSAT::FormShow()
{
    // The opening search is for NFC-e, and btPesquisarClick copies that type into filtro_.
    // Refreshes therefore go on listing NFC-e after the box returns to SAT, until the user
    // searches again. Setting SAT before the search would list SAT sales instead.
    cbTipoFiscal->setCurrentIndex(static_cast<int>(TipoFiscalNota::NFCe));
    btPesquisarClick();
    cbTipoFiscal->setCurrentIndex(static_cast<int>(TipoFiscalNota::SAT));
}

void TfrmConsVendaSAT::btPesquisarClick()
{
    FiltroVendasFiscais filtro{
        .dataInicial = edDataInicial->date(),
        .dataFinal = edDataFinal->date(),
        .cupom = std::nullopt,
        .cliente = edCliente->text(),
        .situacao = static_cast<SituacaoNota>(cbSituacao->currentIndex()),
        .tipoVenda = static_cast<TipoVendaNota>(cbTipoVenda->currentIndex()),
        .tipoFiscal = static_cast<TipoFiscalNota>(cbTipoFiscal->currentIndex()),
    };
    // Blank text leaves the coupon filter unset. " 123 " becomes 123, while "12a" or a number too
    // large for an int fails the conversion and returns before filtro_ is touched, so the previous
    // search and its list stay in force.
    if (const QString cupom = edCupom->text().trimmed(); !cupom.isEmpty()) {
        bool ok = false;
        filtro.cupom = cupom.toInt(&ok);
        if (!ok) {
            informar(QStringLiteral("O cupom deve ser informado pelo seu número!"));
            edCupom->setFocus();
            return;
        }
    }
    // Refreshes read this copy and not the widgets, so criteria edited but not yet searched have
    // no effect on the list shown after printing or cancelling.
    filtro_ = filtro;
    atualizaLista();
}

void TfrmConsVendaSAT::atualizaLista()
{
    try {
        // If the query throws, the assignment does not happen: vendas_ and the grid keep their
        // previous rows and still match each other. On success the old list is gone, and with it
        // any pointer that vendaSelecionada gave out.
        vendas_ = ConsultaVendasFiscais(db::mainConnection(), filtro_, RecProj.iEmp, linhaFiltro_);
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Erro ao pesquisar as vendas fiscais! Detalhes do erro:") + kCrLf + TextoDoErro(e));
        return;
    }
    mostraVendas();
    mostraNumerosSemNFCe();
}

void TfrmConsVendaSAT::mostraNumerosSemNFCe()
{
    QString texto;
    // A failure here goes to the label instead of a dialog, and the sales already listed stay
    // usable. The error text replaces whatever was gathered before it, so a half-finished check is
    // not shown as a complete one.
    try {
        db::Connection& conexao = db::mainConnection();
        const db::Result serie = conexao.execPrepared(
            QStringLiteral("select serie_nfce from empresas where emp_001 = :empresa and serie_nfce is not null"),
            {{QStringLiteral("empresa"), RecProj.iEmp}});
        // A company without a series gives no row; the text then stays empty and the label is
        // hidden.
        if (serie.rowCount() > 0) {
            const int numeroSerie = serie.value(0, 0).toInt();
            const QList<QPair<int, int>> faixas = NumerosSemDocumentoNFCe(conexao, RecProj.iEmp, numeroSerie);
            if (!faixas.isEmpty())
                texto = QStringLiteral("Números de NFC-e da série %1 sem documento, a inutilizar: %2")
                            .arg(numeroSerie)
                            .arg(TextoFaixasNumeros(faixas));
            const QList<QPair<int, int>> naSefaz = NumerosNaSefazNFCe(conexao, RecProj.iEmp, numeroSerie);
            // arg() fills the lowest-numbered marker first, so the series goes to %1 and the
            // ranges to %2, although %2 stands earlier in the sentence.
            if (!naSefaz.isEmpty())
                texto += (texto.isEmpty() ? QString() : QStringLiteral("\n"))
                         + QStringLiteral("O contador de NFC-e estava atrás do da SEFAZ: os números %2 da série %1 já "
                                          "tinham na SEFAZ NFC-e de outra chave e foram pulados (não se inutilizam).")
                               .arg(numeroSerie)
                               .arg(TextoFaixasNumeros(naSefaz));
        }
    } catch (const db::DbError& e) {
        texto = QStringLiteral("Não foi possível verificar a numeração das NFC-e: ") + TextoDoErro(e);
    }
    lbNumerosSemNFCe->setText(texto);
    lbNumerosSemNFCe->setVisible(!texto.isEmpty());
}

void TfrmConsVendaSAT::mostraVendas()
{
    static const QStyle::StandardPixmap kIcones[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_DialogApplyButton,
                                                     QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                     QStyle::SP_DialogCancelButton};
    // Going through zero rows deletes the old cells, with their icons and red background, before
    // the new rows are made.
    gdVendas->setRowCount(0);
    gdVendas->setRowCount(static_cast<int>(vendas_.size()));
    for (int l = 0; l < vendas_.size(); ++l) {
        const VendaFiscal& v = vendas_[l];
        const QStringList textos{QString::number(v.id_venda),
                                 QString::number(v.id_empresa),
                                 v.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                                 v.emissao.toString(QStringLiteral("HH:mm")),
                                 QString::number(v.nro_cupom),
                                 v.sat_cancelado ? QStringLiteral("Sim") : QStringLiteral("Não"),
                                 v.nome_cliente,
                                 br::number(v.valor, 2),
                                 v.tipo_venda,
                                 v.tipofiscal,
                                 TextoStatusEnvio(v.status_envio_sefaz)};
        for (int c = 0; c < textos.size(); ++c) {
            auto* celula = new QTableWidgetItem(textos[c]);
            if (v.sat_cancelado)
                celula->setBackground(kCorCancelado);
            gdVendas->setItem(l, c, celula);
        }
        // The icon index is the status minus 1, so the constants from kNaoSeAplica to kCancelada
        // must cover 1 to 5 in the order of kIcones: status 1 takes the first icon, status 5 the
        // last. A status outside the range shows its text only; without the test it would index
        // outside the array.
        if (v.status_envio_sefaz >= kNaoSeAplica && v.status_envio_sefaz <= kCancelada)
            gdVendas->item(l, 10)->setIcon(style()->standardIcon(kIcones[v.status_envio_sefaz - 1]));
    }
    // Each refresh returns to the first row, so the selection made before an action is not kept.
    if (!vendas_.isEmpty())
        gdVendas->setCurrentCell(0, 0);
    // Called directly so that the labels are also cleared when the list is empty and no cell
    // becomes current.
    mostraChaves();
}

void TfrmConsVendaSAT::mostraChaves()
{
    const int l = gdVendas->currentRow();
    const bool valida = l >= 0 && l < vendas_.size();
    lbChaveAcesso->setText(valida ? vendas_[l].chave_acesso : QString());
    lbChaveCancelamento->setText(valida ? vendas_[l].chave_cancelamento : QString());
}

// Returns a pointer into vendas_, not owned by the caller, or null after telling the user that
// nothing is selected. It holds only until the list is next replaced, so a handler that needs the
// sale across dialogs takes a copy, as the email and cancel handlers do.
const VendaFiscal* TfrmConsVendaSAT::vendaSelecionada()
{
    const int l = gdVendas->currentRow();
    if (l < 0 || l >= vendas_.size()) {
        informar(QStringLiteral("Nenhuma venda selecionada!"));
        return nullptr;
    }
    return &vendas_[l];
}

// Builds the path from the emission month and the access key. Returns an empty string once the
// user has been told that the file is missing, so callers only test for empty text. Call it for
// SAT or MFE sales only, as both callers do, because the result of ArquivosDoMes is dereferenced
// directly.
QString TfrmConsVendaSAT::arquivoCFe(const VendaFiscal& venda)
{
    const QDate dia = venda.emissao.date();
    // the month folder of the CF-e's own kind (SAT or MF-e), as the monthly archive reads it
    const QString arquivo = ArquivosDoMes(venda.tipofiscal, dia.year(), dia.month())->pastaVenda
                            + QStringLiteral("CFe%1.xml").arg(venda.chave_acesso);
    if (!QFile::exists(arquivo)) {
        informar(QStringLiteral("Não foi possível encontrar o arquivo do CFe!"));
        return {};
    }
    return arquivo;
}

void TfrmConsVendaSAT::btImprimirClick()
{
    const VendaFiscal* venda = vendaSelecionada();
    if (!venda)
        return;
    try {
        // The cancelled mark is tested before the type, so it blocks reprinting for each kind of
        // document. A failed NFC-e print comes back as a code, while exceptions go to the catch
        // below; the list is refreshed after either.
        if (venda->sat_cancelado) {
            informar(QStringLiteral("Não é possível reimprimir pois este cupom foi cancelado!"));
        } else if (ehCFe(venda->tipofiscal)) {
            if (const QString arquivo = arquivoCFe(*venda); !arquivo.isEmpty())
                operacoes_->ImprimirExtratoCFe(arquivo, {});
        } else if (venda->tipofiscal == u"NFCE") {
            const RetornoFiscal r = operacoes_->ImprimirNFCe(venda->id_venda, venda->id_empresa, false, {});
            if (!r.ok)
                avisar(textoCodigo(QStringLiteral("Código erro NFCe: "), r));
        } else {
            informar(QStringLiteral("Opção disponível apenas para SAT, NFCE ou MFE!"));
        }
    } catch (const std::exception& e) {
        mostrarErro(QStringLiteral("Erro ao reimprimir o cupom! Detalhes do erro:") + kCrLf + QString::fromUtf8(e.what()));
    }
    atualizaLista();
}

void TfrmConsVendaSAT::btEnviarEmailClick()
{
    const VendaFiscal* venda = vendaSelecionada();
    if (!venda)
        return;
    // Copied because the dialogs below let events run while the sale is still needed, and a
    // refresh would replace the list it came from.
    const VendaFiscal v = *venda;
    if (v.sat_cancelado) {
        informar(QStringLiteral("Não é possível enviar pois este cupom foi cancelado!"));
        atualizaLista();
        return;
    }
    const QString pasta = environment::pathUnderBase(QStringLiteral("tmp/"));
    const QString pdf = pasta + QStringLiteral("cupom.pdf");
    bool gerado = false;
    try {
        criarDiretorio(pasta);
        // A PDF left from an earlier run has to go first: for a CF-e the existence of the file is
        // the only sign of success, so an old one would be mailed as this sale's coupon.
        QFile::remove(pdf);
        if (v.tipofiscal == u"NFCE") {
            const RetornoFiscal r = operacoes_->ImprimirNFCe(v.id_venda, v.id_empresa, true, pdf);
            gerado = r.ok;
            if (!r.ok)
                avisar(textoCodigo(QStringLiteral("Código erro NFCe: "), r));
        } else if (ehCFe(v.tipofiscal)) {
            if (const QString arquivo = arquivoCFe(v); !arquivo.isEmpty()) {
                operacoes_->ImprimirExtratoCFe(arquivo, pdf);
                gerado = QFile::exists(pdf);
            }
        } else {
            informar(QStringLiteral("Opção disponível apenas para SAT, NFCE ou MFE."));
        }
    } catch (const std::exception& e) {
        mostrarErro(QStringLiteral("Erro ao gerar o PDF do cupom! Detalhes do erro:") + kCrLf + QString::fromUtf8(e.what()));
    }
    if (gerado) {
        const QString mensagem = RecProj.sEmp + kCrLf + kCrLf +
                                 QStringLiteral("Segue anexo o arquivo de cupom fiscal referente à venda ") +
                                 QString::number(v.nro_cupom) + kCrLf + kCrLf +
                                 QStringLiteral("Mensagem automática, não responda a este email");
        TfrmEnvioEmail email(this, QString(), QStringLiteral("Envio de cupom fiscal"), mensagem, pdf, true);
        // The dialog was given the path of the PDF, so the file is deleted only after it has
        // closed.
        executarModal(email);
        QFile::remove(pdf);
    }
    atualizaLista();
}

void TfrmConsVendaSAT::btCancelarCupomClick()
{
    const VendaFiscal* selecionada = vendaSelecionada();
    if (!selecionada)
        return;
    const VendaFiscal venda = *selecionada;
    // A live sale with situacao_caixa 4 passes this test and the next; with 3 it stops at the
    // next. A cancelled sale with its cancellation key recorded stops here.
    if (venda.status_envio_sefaz == kCancelada && !documentoPorCancelar(venda)) {
        informar(QStringLiteral("Este cupom já foi cancelado!"));
    } else if (venda.situacao_caixa != 4 && !documentoPorCancelar(venda)) {
        // a sale already cancelled moves no money here: only its document is cancelled, whatever
        // became of its session
        informar(QStringLiteral("O caixa dessa venda não encontra-se aberto!"));
    } else if (const QString coluna = colunaPermissao(venda.ven_024); coluna.isEmpty()) {
        avisar(QStringLiteral("Sem permissão para cancelar esse tipo de venda!"));
    } else if (int id_usuario = 0; ConfirmacaoSenha(coluna, id_usuario, this)) {
        const QString justificativa =
            Chama_Justificativa(QStringLiteral("Justificativa para cancelamento de Venda"),
                                QStringLiteral("Cancelamento de venda"), QStringLiteral("Cancelamento de venda"), this);
        // Counted without outer blanks: 15 characters pass, 14 do not, and an empty answer stops
        // here too. The NF-e layout asks for at least 15 in a cancellation reason. Nothing has
        // changed at this point, so the refresh is skipped.
        if (justificativa.trimmed().size() < 15) {
            informar(QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!"));
            return;
        }
        cancela(venda, id_usuario, justificativa);
    }
    atualizaLista();
}

// Decides which halves of the cancellation run, and the order of the branches matters. A recorded
// cancellation key is tested before the type, and the offline case before the general NFC-e one,
// so an offline document that the authority turns out to hold falls through to CancelarNFCe. Where
// a fiscal cancellation is requested, concluiCancelamento follows only if it returned ok; a
// refusal leaves the sale as it was and shows the reason.
void TfrmConsVendaSAT::cancela(const VendaFiscal& venda, int id_usuario, const QString& justificativa)
{
    try {
        // A document cancelled with the authority whose sale was left live (its reversals
        // failed) only has the sale cancelled: the fiscal cancellation is never sent twice.
        if (!venda.chave_cancelamento.isEmpty()) {
            cancelaVenda(venda, id_usuario, justificativa);
        } else if (ehCFe(venda.tipofiscal)) {
            const RetornoFiscal r = operacoes_->CancelarCFe(venda.id_venda, venda.id_empresa);
            if (r.ok)
                concluiCancelamento(venda, id_usuario, justificativa);
            else
                avisar(textoCodigo(QStringLiteral("Código erro SAT/MFE: "), r));
        } else if (contingenciaNaoEnviada(venda) && !contingenciaAutorizada(venda)) {
            // The XML is deleted only after the sale is cancelled. If cancelaVenda returns false
            // the sale is still live, and its document must stay in the folder to be sent.
            if (cancelaVenda(venda, id_usuario, justificativa))
                QFile::remove(xmlContingencia(venda));
        } else if (venda.tipofiscal == u"NFCE") {
            const RetornoFiscal r = operacoes_->CancelarNFCe(venda.id_venda, venda.id_empresa, justificativa);
            if (r.ok)
                concluiCancelamento(venda, id_usuario, justificativa);
            else
                avisar(textoCodigo(QStringLiteral("Código erro NFCe: "), r));
        } else {
            const RetornoFiscal r = operacoes_->CancelarECF(venda.id_venda, venda.id_empresa);
            if (r.ok)
                concluiCancelamento(venda, id_usuario, justificativa);
            else
                avisar(r.mensagem);
        }
    } catch (const std::exception& e) {
        // Also receives what contingenciaAutorizada throws when the authority does not answer.
        // That happens while the branch is still being chosen, so neither the document nor the
        // sale has been touched.
        mostrarErro(QStringLiteral("Erro ao cancelar o cupom! Detalhes do erro:") + kCrLf + QString::fromUtf8(e.what()));
    }
}

// True sends the cancellation to the authority, false allows cancelling in the system alone. With
// no answer neither choice is known to be right, so it throws and cancela stops.
bool TfrmConsVendaSAT::contingenciaAutorizada(const VendaFiscal& venda)
{
    // a resend whose answer was lost leaves the flag unset while the authority may hold the
    // document: it is asked before the document is cancelled in the system only
    QString motivo;
    switch (operacoes_->ConsultarContingenciaNFCe(venda.id_venda, venda.id_empresa, motivo)) {
    case SituacaoContingencia::Autorizada:
        return true;
    case SituacaoContingencia::Desconhecida:
        return false;
    case SituacaoContingencia::SemResposta:
        break;
    }
    throw std::runtime_error(
        QStringLiteral("A SEFAZ não respondeu à consulta da NFC-e de chave %1, emitida em contingência: ela pode ter "
                       "sido autorizada, e o cancelamento só no sistema não é feito. Tente novamente.\r\n%2")
            .arg(venda.chave_acesso, motivo)
            .toStdString());
}

// Only the offline branch of cancela uses the result, to decide whether the XML may be deleted.
bool TfrmConsVendaSAT::cancelaVenda(const VendaFiscal& venda, int id_usuario, const QString& justificativa)
{
    return CancelaVenda(venda.id_venda, id_usuario, justificativa, true, true, true);
}

void TfrmConsVendaSAT::concluiCancelamento(const VendaFiscal& venda, int id_usuario, const QString& justificativa)
{
    // The status dates from before the fiscal cancellation, as venda is the copy taken by
    // btCancelarCupomClick. kCancelada means that the sale was cancelled earlier and only its
    // document was pending, so cancelaVenda is not called a second time. If it fails for a live
    // sale, the next attempt takes the first branch of cancela, provided the cancellation key was
    // recorded.
    if (venda.status_envio_sefaz == kCancelada)
        informar(QStringLiteral("Documento fiscal da venda cancelado com sucesso!"));
    else
        cancelaVenda(venda, id_usuario, justificativa);
}

void TfrmConsVendaSAT::btEnviarContingenciaClick()
{
    if (vendas_.isEmpty())
        return;
    if (!perguntarSimNao(QStringLiteral("Confirma o envio das NFCe's em contingência à SEFAZ?")))
        return;
    QVector<VendaContingencia> lista;
    lista.reserve(vendas_.size());
    // The list is built from the rows of the last search, so an offline NFC-e outside its period
    // or criteria is not sent. Cancelled rows go along with their flag and status, which leaves
    // the choice of what to send to EnviaNFCeContingencia.
    for (const VendaFiscal& v : vendas_)
        lista.push_back({v.id_venda, v.sat_cancelado, v.chave_acesso, v.status_envio_sefaz});
    const ResultadoReenvioContingencia resultado = issuing::EnviaNFCeContingencia(lista);
    // Zero notes and full success have their messages here; when some note failed, this method
    // shows none and goes on to the refresh.
    if (resultado.qtdeNotas == 0)
        informar(QStringLiteral("Nenhuma nota pendente para envio com esses critérios de busca!"));
    else if (resultado.semFalhas)
        informar(QStringLiteral("Notas enviadas à SEFAZ!"));
    atualizaLista();
}

void TfrmConsVendaSAT::btInutilizacaoClick()
{
    // The dialog hands its request to this callback, so the sending stays with operacoes_.
    // Capturing this is sound because the dialog is local and ends before the window does.
    TfrmInutilizacaoNFCe inutilizacao(this, QStringLiteral("NFCE"), [this](const PedidoInutilizacao& pedido) {
        return operacoes_->Inutilizar(pedido);
    });
    executarModal(inutilizacao);
    // Only the numbering notice is worked out again; the sales list and its selection stay as they
    // were.
    mostraNumerosSemNFCe();
}

}  // namespace qvx::issuing
