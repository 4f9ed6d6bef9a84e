/*
 * Drives a fiscal printer component by hand from a settings form and shows what it answers.
 * Activation copies the page's controls into the component, looks for a printer when no model is
 * chosen, then opens it. Each button handler hands a lambda to executa, which refuses to run it
 * while the printer is inactive and turns exceptions into a warning and a log line. Replies go to
 * a response memo, reduction data to a second memo, and fiscal-memory readings to the printer or
 * to a file the user picks. The one component instance is shared by all handlers, so its Ativo()
 * state decides what they may do.
 */
#include "shell/configuracao/console_ecf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/scope_guard.h"
#include "shell/configuracao/texto_utf8.h"

namespace qvx::configuracao {
namespace {

// The pattern groups thousands and keeps two decimals, with at least one digit before them, so
// zero still shows as an amount.
QString valor(double v) { return br::formatFloat(QStringLiteral("###,##0.00"), v); }

QPushButton* botaoConsole(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

QPlainTextEdit* memo(QWidget* pai, const char* nome)
{
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(QString::fromLatin1(nome));
    m->setReadOnly(true);
    return m;
}

// The reduction and fiscal-menu pages come from the caller and may already hold a vertical layout.
// Reusing it adds the new controls below what is there; a page without a layout gets a new one,
// which its constructor installs on the page.
QVBoxLayout* layoutDe(QWidget* pagina)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(pagina->layout()))
        return l;
    return new QVBoxLayout(pagina);
}

// Adds four lines for each rate, straight onto the caller's list. An empty list adds nothing, so
// the section title is then followed directly by its totals.
void aliquotas(QStringList& l, const QVector<ecf::AliquotaECF>& lista)
{
    for (const ecf::AliquotaECF& a : lista) {
        l << s("Indice    : ") + a.indice << s("Tipo      : ") + a.tipo
          << s("Aliquota  : ") + br::formatFloat(QStringLiteral("0.00"), a.aliquota) << s("Total     : ") + valor(a.total);
    }
}

}  // namespace

// Makes control bytes in printer commands and replies readable in a label or memo. ESC (27)
// followed by "A" becomes "#27A". The result is for reading only: a "#" in the input is kept as it
// is and the codes have no fixed width, so the text cannot be turned back reliably.
QString TextoVisivelECF(const QString& texto)
{
    QString visivel;
    for (const QChar c : texto) {
        const int codigo = c.unicode();
        // Codes 32 and 127 themselves pass through unchanged. An accented letter does not: "é" has
        // code 233 and comes out as "#233".
        if (codigo < 32 || codigo > 127)
            visivel += QLatin1Char('#') + QString::number(codigo);
        else
            visivel += c;
    }
    return visivel;
}

// Builds the whole report in a fixed order: identification, movement date, counters, totals, ICMS,
// ISSQN, non-fiscal totals, managerial reports and means of payment. The function touches no
// widget, and mostraDadosRZ joins its result for the memo. Empty QString entries are the blank
// lines between sections.
QStringList LinhasDadosReducaoZ(const ecf::DadosReducaoZ& d)
{
    QStringList l;
    l << s("Data Impressora    : ") + br::date(d.dataImpressora.date()) << s("Numero Série       : ") + d.numeroSerie
      << s("Numero Série MFD   : ") + d.numeroSerieMFD << s("Numero ECF         : ") + d.numeroECF
      << s("Numero Loja        : ") + d.numeroLoja << s("Numero COO Inicial : ") + d.numeroCOOInicial;
    l << s("{ REDUÇÃO Z }") << s("Data Movimento  : ") + br::date(d.dataMovimento) << QString();
    const auto n = [](int v) { return QString::number(v); };
    l << s("{ CONTADORES }") << s("COO  : ") + n(d.COO) << s("GNF  : ") + n(d.GNF) << s("CRO  : ") + n(d.CRO)
      << s("CRZ  : ") + n(d.CRZ) << s("CCF  : ") + n(d.CCF) << s("CFD  : ") + n(d.CFD) << s("CDC  : ") + n(d.CDC)
      << s("GRG  : ") + n(d.GRG) << s("GNFC : ") + n(d.GNFC) << s("CFC  : ") + n(d.CFC) << s("NCN  : ") + n(d.NCN)
      << s("CCDC : ") + n(d.CCDC) << QString();
    l << s("{ TOTALIZADORES }") << s("Grande Total      : ") + valor(d.grandeTotal)
      << s("VendaBruta        : ") + valor(d.vendaBruta) << s("CancelamentoICMS  : ") + valor(d.cancelamentoICMS)
      << s("DescontoICMS      : ") + valor(d.descontoICMS) << s("CancelamentoISSQN : ") + valor(d.cancelamentoISSQN)
      << s("DescontoISSQN     : ") + valor(d.descontoISSQN) << s("CancelamentoOPNF  : ") + valor(d.cancelamentoOPNF)
      << s("DescontoOPNF      : ") + valor(d.descontoOPNF) << s("VendaLiquida      : ") + valor(d.vendaLiquida)
      << s("AcrescimoICMS     : ") + valor(d.acrescimoICMS) << s("AcrescimoISSQN    : ") + valor(d.acrescimoISSQN)
      << s("AcrescimoOPNF     : ") + valor(d.acrescimoOPNF) << QString();
    l << s("{ ICMS }");
    aliquotas(l, d.ICMS);
    l << s("TotalICMS         : ") + valor(d.totalICMS)
      << s("SubstituicaoTributariaICMS: ") + valor(d.substituicaoTributariaICMS)
      << s("IsentoICMS                : ") + valor(d.isentoICMS)
      << s("NaoTributadoICMS          : ") + valor(d.naoTributadoICMS) << QString();
    l << s("{ ISSQN }");
    aliquotas(l, d.ISSQN);
    l << s("TotalISSQN        : ") + valor(d.totalISSQN)
      << s("SubstituicaoTributariaISSQN: ") + valor(d.substituicaoTributariaISSQN)
      << s("IsentoISSQN                : ") + valor(d.isentoISSQN)
      << s("NaoTributadoISSQN          : ") + valor(d.naoTributadoISSQN) << QString();
    l << s("{ TOTALIZADORES NÃO FISCAIS }");
    // The repeating sections print their title and closing lines even when the list is empty, so
    // the report keeps the same outline for every reduction.
    for (const ecf::TotalizadorNaoFiscal& t : d.totalizadoresNaoFiscais)
        l << s("Indice     : ") + t.indice << s("Descrição  : ") + t.descricao << s("Forma Pagto: ") + t.formaPagamento
          << s("Total      : ") + valor(t.total);
    l << s("TotalOperacaoNaoFiscal : ") + valor(d.totalOperacaoNaoFiscal) << QString();
    l << s("{ RELATÓRIO GERENCIAL }");
    for (const ecf::RelatorioGerencialECF& r : d.relatoriosGerenciais)
        l << s("Indice     : ") + r.indice << s("Descrição  : ") + r.descricao;
    l << QString();
    l << s("{ MEIOS DE PAGAMENTO }");
    for (const ecf::FormaPagamentoECF& f : d.meiosDePagamento)
        l << s("Indice     : ") + f.indice << s("Descrição  : ") + f.descricao << s("Total      : ") + valor(f.total);
    l << s("Total Troco : ") + valor(d.totalTroco);
    // The raw reply is added as a single entry, without going through TextoVisivelECF. If it holds
    // line breaks, it spreads over several lines once the list is joined, and the two marker lines
    // show where it starts and ends.
    l << s("********  Retorno sem tratamento INICIO  ********") << d.retornoSemTratamento
      << s("********  Retorno sem tratamento FIM  ********");
    return l;
}

// The component exists before any widget is built, and it starts without the page's values, which
// are copied in only on activation. The two extra pages own the controls placed on them, while the
// handlers stay here.
TConsoleECF::TConsoleECF(QWidget* parent, QWidget* paginaReducaoZ, QWidget* paginaMenuFiscal,
                         std::function<QWidget*(const QString&)> controle)
    : QWidget(parent), QvxECF1(ecf::NovoECF()), controle_(std::move(controle))
{
    setObjectName(QStringLiteral("pnConsoleECF"));
    auto* l = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    btAtivar = botaoConsole(this, "btAtivar", QStringLiteral("Ativar (teste)"));
    lbECFStatus = new QLabel(QStringLiteral("Desativado"), this);
    lbECFStatus->setObjectName(QStringLiteral("lbECFStatus"));
    lbECFUltimoComando = new QLabel(QStringLiteral("Nenhum"), this);
    lbECFUltimoComando->setObjectName(QStringLiteral("lbECFUltimoComando"));
    linha->addWidget(btAtivar);
    linha->addWidget(new QLabel(QStringLiteral("Estado:"), this));
    linha->addWidget(lbECFStatus);
    linha->addWidget(new QLabel(s("Último comando:"), this));
    linha->addWidget(lbECFUltimoComando, 1);
    l->addLayout(linha);
    mResp = memo(this, "mResp");
    l->addWidget(mResp);
    connect(btAtivar, &QPushButton::clicked, this, &TConsoleECF::btAtivarClick);

    // Both calls also connect their buttons to this object, so Qt drops those connections if the
    // console is destroyed before the pages.
    criaPaginaReducaoZ(paginaReducaoZ);
    criaPaginaMenuFiscal(paginaMenuFiscal);

    // A speed or a number of bits that is not a number goes back to the usual one at once.
    const auto corrige = [](QComboBox* lista, const QString& padrao) {
        if (!lista)
            return;
        // Restoring the default emits the signal again, but the new text is a number, so the
        // nested call changes nothing and the chain ends there. An empty text also fails toInt:
        // clearing the speed brings back 9600. The list is the connection's context, so the lambda
        // cannot outlive the pointer it captured.
        connect(lista, &QComboBox::currentTextChanged, lista, [lista, padrao](const QString& texto) {
            bool numero = false;
            texto.toInt(&numero);
            if (!numero)
                lista->setCurrentText(padrao);
        });
    };
    corrige(controleComo<QComboBox>("CBECFBAUD"), QStringLiteral("9600"));
    corrige(controleComo<QComboBox>("CBECFDATABITS"), QStringLiteral("8"));

    // Default chooser, held in a public member so that it can be replaced. An empty path means the
    // user cancelled, and callers must test for it before asking the printer for anything.
    escolheArquivo = [](QWidget* pai, const QString& titulo, const QString& filtro, const QString& extensao) {
        QString caminho = QFileDialog::getSaveFileName(pai, titulo, QString(), filtro);
        // The extension is added only when missing, whatever its case: "leitura" becomes
        // "leitura.txt", while "leitura.TXT" stays as typed. The empty path of a cancelled dialog
        // must stay empty, or it would turn into a file called ".txt".
        if (!caminho.isEmpty() && !caminho.endsWith(extensao, Qt::CaseInsensitive))
            caminho += extensao;
        return caminho;
    };
}

// An active printer is deactivated while the component still exists, since the members are
// destroyed only after this body has run.
TConsoleECF::~TConsoleECF()
{
    if (QvxECF1->Ativo())
        QvxECF1->Desativar();
}

// Gives null both when the lookup finds no control for the key and when the control is of another
// type, so each caller has to test the result. The template is defined here because only this
// source file uses it.
template <class W>
W* TConsoleECF::controleComo(const char* chave) const
{
    return qobject_cast<W*>(controle_(QString::fromLatin1(chave)));
}

// The buttons and the memo are children of the page, not of the console, and the page deletes
// them. The member pointers only refer to them.
void TConsoleECF::criaPaginaReducaoZ(QWidget* pagina)
{
    QVBoxLayout* l = layoutDe(pagina);
    auto* linha = new QHBoxLayout;
    btLerDadosRZ = botaoConsole(pagina, "btLerDadosRZ", QStringLiteral("Ler Dados RZ"));
    btLerDadosUltimaRZ = botaoConsole(pagina, "btLerDadosUltimaRZ", s("Ler Dados Última RZ"));
    btReducaoZ = botaoConsole(pagina, "btReducaoZ", s("Efetuar Redução Z"));
    for (QPushButton* b : {btLerDadosRZ, btLerDadosUltimaRZ, btReducaoZ})
        linha->addWidget(b);
    l->addLayout(linha);
    mRZ = memo(pagina, "mRZ");
    l->addWidget(mRZ);
    connect(btLerDadosRZ, &QPushButton::clicked, this, &TConsoleECF::btLerDadosRZClick);
    connect(btLerDadosUltimaRZ, &QPushButton::clicked, this, &TConsoleECF::btLerDadosUltimaRZClick);
    connect(btReducaoZ, &QPushButton::clicked, this, &TConsoleECF::btReducaoZClick);
}

// Builds the reading buttons, the two output options and the interval tabs. The options and the
// interval are not applied when they change; the handlers read them at the moment a reading is
// requested.
void TConsoleECF::criaPaginaMenuFiscal(QWidget* pagina)
{
    QVBoxLayout* l = layoutDe(pagina);
    auto* linha = new QHBoxLayout;
    btLX = botaoConsole(pagina, "btLX", QStringLiteral("LX"));
    btLMFC = botaoConsole(pagina, "btLMFC", QStringLiteral("LMFC"));
    btLMFS = botaoConsole(pagina, "btLMFS", QStringLiteral("LMFS"));
    btArqMF = botaoConsole(pagina, "btArqMF", QStringLiteral("Arq.MF (novo)"));
    for (QPushButton* b : {btLX, btLMFC, btLMFS, btArqMF})
        linha->addWidget(b);
    l->addLayout(linha);
    ckGerarArquivo = new QCheckBox(s("Efetuar a geração de arquivo"), pagina);
    ckGerarArquivo->setObjectName(QStringLiteral("ckGerarArquivo"));
    ckCotepe = new QCheckBox(
        s("Gerar o arquivo no formato do ato Cotepe 17/04 (Somente para os menus: LMFC, Arq.MFD)"), pagina);
    ckCotepe->setObjectName(QStringLiteral("ckCotepe"));
    l->addWidget(ckGerarArquivo);
    l->addWidget(ckCotepe);

    pcIntervalo = new QTabWidget(pagina);
    pcIntervalo->setObjectName(QStringLiteral("pcIntervalo"));
    auto* porData = new QWidget(pcIntervalo);
    porData->setObjectName(QStringLiteral("tsIntervaloData"));
    auto* fd = new QFormLayout(porData);
    // The date comes from the environment helper instead of Qt's clock, and is read once, so both
    // ends of the interval start on the same day.
    const QDate hoje = environment::now().date();
    edDataInicial = new QDateEdit(hoje, porData);
    edDataInicial->setObjectName(QStringLiteral("edDataInicial"));
    edDataFinal = new QDateEdit(hoje, porData);
    edDataFinal->setObjectName(QStringLiteral("edDataFinal"));
    for (QDateEdit* e : {edDataInicial, edDataFinal}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    fd->addRow(s("Data inicial"), edDataInicial);
    fd->addRow(s("Data final"), edDataFinal);
    auto* porCOO = new QWidget(pcIntervalo);
    porCOO->setObjectName(QStringLiteral("tsIntervaloCOO"));
    auto* fc = new QFormLayout(porCOO);
    edCOOInicial = new QSpinBox(porCOO);
    edCOOInicial->setObjectName(QStringLiteral("edCOOInicial"));
    edCOOFinal = new QSpinBox(porCOO);
    edCOOFinal->setObjectName(QStringLiteral("edCOOFinal"));
    for (QSpinBox* e : {edCOOInicial, edCOOFinal}) {
        // The lower limit is 1, so an interval by COO can never start or end at zero.
        e->setRange(1, 999999);
        e->setValue(1);
    }
    fc->addRow(s("COO inicial"), edCOOInicial);
    fc->addRow(s("COO final"), edCOOFinal);
    // The tab order is part of the logic: intervalo() takes index 1 to mean COO. Inserting or
    // moving a tab here requires a change there.
    pcIntervalo->addTab(porData, QStringLiteral("Data"));
    pcIntervalo->addTab(porCOO, QStringLiteral("COO"));
    l->addWidget(pcIntervalo);
    l->addStretch();

    connect(btLX, &QPushButton::clicked, this, &TConsoleECF::btLXClick);
    connect(btLMFC, &QPushButton::clicked, this, &TConsoleECF::btLMFCClick);
    connect(btLMFS, &QPushButton::clicked, this, &TConsoleECF::btLMFSClick);
    connect(btArqMF, &QPushButton::clicked, this, &TConsoleECF::btArqMFClick);
}

void TConsoleECF::log(const QString& linha) { mResp->appendPlainText(linha); }

// Works as a toggle whose direction comes from the component, not from the button's caption. When
// the printer is active it is closed and the caption and state label go back to their initial
// texts.
void TConsoleECF::btAtivarClick()
{
    if (QvxECF1->Ativo()) {
        QvxECF1->Desativar();
        log(QStringLiteral("Desativar"));
        btAtivar->setText(QStringLiteral("Ativar (teste)"));
        lbECFStatus->setText(QStringLiteral("Desativado"));
        return;
    }
    QWidget* janela = window();
    janela->setEnabled(false);
    // Runs on every way out after this point, including a search that found nothing and a caught
    // failure. It is declared before the try block, so it fires after the catch has shown its
    // warning. Without it an error would leave the whole window disabled.
    const ScopeExit reabilita([&] {
        janela->setEnabled(true);
        mostraValoresDoComponente();
    });
    try {
        ativa();
    } catch (const std::exception& e) {
        avisar(s("Erro ao completar o procedimento!"));
        log(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
}

// Throws on failure and leaves the reporting to btAtivarClick. The button and the log change only
// after Ativar() has returned, so a failed activation still offers "Ativar (teste)".
void TConsoleECF::ativa()
{
    aplicaValoresDaPagina();
    // Model 0 asks for a search; any other model skips it, because the second operand is then not
    // evaluated. If the search fails, the printer is not opened and the user is told so.
    if (QvxECF1->Modelo == 0 && !QvxECF1->AcharECF()) {
        informar(QStringLiteral("Nenhum ECF encontrado."));
        return;
    }
    QvxECF1->Ativar();
    btAtivar->setText(QStringLiteral("Desativar (teste)"));
    log(QStringLiteral("Ativar"));
    atualizaStatus();
}

// Copies the page into the component in memory. A missing port, speed or data-bits control leaves
// the component's own value alone, while the other settings fall back to 0, false or an empty
// text.
void TConsoleECF::aplicaValoresDaPagina()
{
    ecf::TQvxECF& e = *QvxECF1;
    if (auto* porta = controleComo<QComboBox>("CBECFPORTA"))
        e.Porta = porta->currentText();
    if (auto* baud = controleComo<QComboBox>("CBECFBAUD"))
        e.BaudRate = baud->currentText().toInt();
    if (auto* bits = controleComo<QComboBox>("CBECFDATABITS"))
        e.DataBits = bits->currentText().toInt();
    // An unselected list has index -1, which is raised to 0. The index itself is the stored value,
    // so the order of the items in these lists must match the numbering the component uses. For
    // the model, nothing selected therefore leads to the search in ativa().
    const auto posicao = [this](const char* chave) {
        auto* lista = controleComo<QComboBox>(chave);
        return lista ? std::max(0, lista->currentIndex()) : 0;
    };
    e.Parity = posicao("CBECFPARITY");
    e.StopBits = posicao("CBECFSTOPBITS");
    e.HandShaking = posicao("CBECFHANDSHAKING");
    e.Modelo = posicao("CBECFMODELO");
    const auto marcado = [this](const char* chave) {
        auto* caixa = controleComo<QCheckBox>(chave);
        return caixa && caixa->isChecked();
    };
    e.ReTentar = marcado("CKECFTENTARNOVAMENTE");
    e.BloqueiaMouseTeclado = marcado("CKECFBLOQUEIAMOUSETECLADO");
    e.ExibeMensagem = marcado("CKECFEXIBEMSG");
    e.ArredondaPorQtd = marcado("CKECFARREDONDAPORQTD");
    e.ArredondaItemMFD = marcado("CKECFARREDONDAMENTOITEMMFD");
    const auto numero = [this](const char* chave) {
        auto* spin = controleComo<QSpinBox>(chave);
        return spin ? spin->value() : 0;
    };
    e.TimeOut = numero("EDECFTIMEOUT");
    e.IntervaloAposComando = numero("EDECFINTERVALOAPOSCOMANDO");
    e.LinhasBuffer = numero("EDECFLINBUF");
    e.PaginaDeCodigo = numero("EDECFPAGINACODIGO");
    const auto texto = [this](const char* chave) {
        auto* edit = controleComo<QLineEdit>(chave);
        return edit ? edit->text() : QString();
    };
    e.MsgAguarde = texto("EDECFMSGAGUARDE");
    e.MsgTrabalhando = texto("EDECFMSGTRABALHANDO");
}

// Brings back the values that may differ after an activation attempt: model, port and code page.
// After a search, the page then shows the model and port the component holds, and the next
// activation reads them from there.
void TConsoleECF::mostraValoresDoComponente()
{
    if (auto* modelo = controleComo<QComboBox>("CBECFMODELO"))
        modelo->setCurrentIndex(QvxECF1->Modelo);
    if (auto* porta = controleComo<QComboBox>("CBECFPORTA")) {
        // A port missing from the list is added first, because setCurrentText on a list that is
        // not editable selects only an existing item.
        if (porta->findText(QvxECF1->Porta) < 0)
            porta->addItem(QvxECF1->Porta);
        porta->setCurrentText(QvxECF1->Porta);
    }
    if (auto* pagina = controleComo<QSpinBox>("EDECFPAGINACODIGO"))
        pagina->setValue(QvxECF1->PaginaDeCodigo);
}

// The last command and its reply are taken before Estado() is called, so a query made by that call
// cannot replace them on the screen.
void TConsoleECF::atualizaStatus()
{
    lbECFUltimoComando->setText(TextoVisivelECF(QvxECF1->ComandoEnviado()));
    log(TextoVisivelECF(QvxECF1->RespostaComando()));
    log(QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - -"));
    // A failed state reading is handled here and does not reach the caller. The activation or
    // reduction that came before it has already succeeded and must not be reported as an error.
    try {
        lbECFStatus->setText(ecf::NomeEstadoECF(QvxECF1->Estado()));
    } catch (const std::exception&) {
        lbECFStatus->setText(QStringLiteral("Falha ao ler"));
        log(QStringLiteral("**** Falha ao ler ESTADO do ECF ****"));
    }
}

// Common path for every handler except activation. The action runs at once, inside this call, so
// lambdas may capture this. A plain return from the action, as after a cancelled dialog, ends
// quietly; an exception derived from std::exception gives a general warning, with its text in the
// log.
void TConsoleECF::executa(const std::function<void()>& acao)
{
    if (!QvxECF1->Ativo()) {
        avisar(s("ECF não está ativo!"));
        return;
    }
    try {
        acao();
    } catch (const std::exception& e) {
        avisar(s("Erro ao completar o procedimento!"));
        log(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
}

// The data is read before this is entered, so a reading that throws leaves the previous report in
// the memo.
void TConsoleECF::mostraDadosRZ(const ecf::DadosReducaoZ& dados)
{
    mRZ->clear();
    mRZ->setPlainText(LinhasDadosReducaoZ(dados).join(QLatin1Char('\n')));
}

void TConsoleECF::btLerDadosRZClick()
{
    executa([this] { mostraDadosRZ(QvxECF1->LerDadosReducaoZ()); });
}

void TConsoleECF::btLerDadosUltimaRZClick()
{
    executa([this] { mostraDadosRZ(QvxECF1->LerDadosUltimaReducaoZ()); });
}

void TConsoleECF::btReducaoZClick()
{
    executa([this] {
        // The question is asked only when the printer does not already require the reduction. In
        // state estRequerZ the test stops at its first half and the reduction goes ahead without
        // confirmation. If Estado() throws, executa reports it and no reduction is sent.
        if (QvxECF1->Estado() != ecf::EstadoECF::estRequerZ &&
            !perguntarSimNao(s("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da "
                               "Redução Z?")))
            return;
        QvxECF1->ReducaoZ();
        log(s("Reduçao Z"));
        atualizaStatus();
    });
}

void TConsoleECF::informaArquivo(const QString& inicio, const QString& caminho)
{
    informar(inicio + QStringLiteral("\r\n \"") + caminho + QLatin1Char('"'));
}

// Takes neither the interval nor the two options into account. The success message comes after the
// call that writes the file, so an exception there skips it.
void TConsoleECF::btArqMFClick()
{
    executa([this] {
        const QString caminho = escolheArquivo(this, QStringLiteral("Arquivo MF"), s("Arquivos binários MF (*.mf)"),
                                               QStringLiteral(".mf"));
        if (caminho.isEmpty())
            return;
        QvxECF1->PafMF_MF_ArquivoMF(caminho);
        informaArquivo(QStringLiteral("Arquivo MF gerado com sucesso em:"), caminho);
    });
}

// Goes straight to the printer, whatever ckGerarArquivo says.
void TConsoleECF::btLXClick()
{
    executa([this] { QvxECF1->PafMF_LX_Impressao(); });
}

// Fills both pairs of limits and lets porCOO say which one counts. With the COO tab open and 10
// and 25 typed, porCOO is true, cooInicial is 10 and cooFinal is 25, while the dates still carry
// what the other tab shows.
ecf::IntervaloMF TConsoleECF::intervalo() const
{
    ecf::IntervaloMF i;
    i.porCOO = pcIntervalo->currentIndex() == 1;
    i.dataInicial = edDataInicial->date();
    i.dataFinal = edDataFinal->date();
    i.cooInicial = edCOOInicial->value();
    i.cooFinal = edCOOFinal->value();
    return i;
}

QString TConsoleECF::arquivoTexto()
{
    return escolheArquivo(this, QStringLiteral("Arquivo"), QStringLiteral("Arquivos texto (*.txt)"),
                          QStringLiteral(".txt"));
}

// Chooses among three outputs: printing when no file is wanted, otherwise the Cotepe 17/04 format
// or the plain mirror. ckCotepe has no effect while ckGerarArquivo is unchecked.
void TConsoleECF::btLMFCClick()
{
    executa([this] {
        if (!ckGerarArquivo->isChecked()) {
            QvxECF1->PafMF_LMFC_Impressao(intervalo());
            return;
        }
        // The path is settled before the component is called, so cancelling the dialog sends no
        // command.
        const QString caminho = arquivoTexto();
        if (caminho.isEmpty())
            return;
        if (ckCotepe->isChecked())
            QvxECF1->PafMF_LMFC_Cotepe1704(intervalo(), caminho);
        else
            QvxECF1->PafMF_LMFC_Espelho(intervalo(), caminho);
        informaArquivo(QStringLiteral("Arquivo gerado com sucesso em:"), caminho);
    });
}

// Same course as the LMFC reading but with a single file format, so ckCotepe is not consulted
// here.
void TConsoleECF::btLMFSClick()
{
    executa([this] {
        if (!ckGerarArquivo->isChecked()) {
            QvxECF1->PafMF_LMFS_Impressao(intervalo());
            return;
        }
        const QString caminho = arquivoTexto();
        if (caminho.isEmpty())
            return;
        QvxECF1->PafMF_LMFS_Espelho(intervalo(), caminho);
        informaArquivo(QStringLiteral("Arquivo gerado com sucesso em:"), caminho);
    });
}

}  // namespace qvx::configuracao
