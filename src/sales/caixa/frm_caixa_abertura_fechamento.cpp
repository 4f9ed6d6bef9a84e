/*
 * Runs the opening and the closing of a cash session in one window. Cria settles the user and the
 * company's options, then lets preparaAbertura or preparaFechamento refuse the form or fill it. In
 * a closing, movimentos_ holds the total of each payment form: the table is redrawn from it, and
 * CarregaValoresMovimento sums it by kind into the amount fields, whose values are what gets
 * stored. marcaMovimentos_ is read along with that list and handed to the closing, so that a count
 * made on outdated lines is turned down. Both confirmations store first, then print, and set Tag
 * to 1 before accepting.
 */
#include "sales/caixa/frm_caixa_abertura_fechamento.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "sales/caixa/campo_valor.h"
#include "sales/caixa/frm_caixa_digita_valor.h"
#include "sales/caixa/frm_caixa_lanca_movimento.h"
#include "sales/caixa/impressao_abertura_fechamento.h"
#include "sales/caixa/relatorios_caixa.h"
#include "sales/caixa/rep_caixa_abertura_fechamento.h"
#include "sales/caixa/status_caixa.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/trava_venda.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"
#include "shell/email/envio_email_thread.h"
#include "shell/funcao_db.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/situacoes.h"
#include "shell/ufuncoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::caixa {
namespace {

// These indexes follow the order of the header labels set in montaTela, and the table is created
// with exactly two columns.
enum Coluna { ColunaForma = 0, ColunaTotal = 1 };

QString chave(const char* nome) { return QLatin1String(nome); }

}  // namespace

std::unique_ptr<TfrmCaixaAberturaFechamento> TfrmCaixaAberturaFechamento::Cria(QWidget* sender,
                                                                               const QString& tipomovimento)
{
    // A null form means refused, whether here by the authorisation or further down by the opening
    // or closing checks. The caller must test for it before showing anything.
    const std::optional<int> autorizado = AutorizaFormularioCaixa(QStringLiteral("b_acesso_abertura_caixa"), sender);
    if (!autorizado)
        return nullptr;
    const int autorizou = *autorizado;
    std::unique_ptr<TfrmCaixaAberturaFechamento> form(new TfrmCaixaAberturaFechamento(sender, tipomovimento));
    // Set before the prepara methods run, because both look up sessions by this user, who may not
    // be the one logged in.
    form->id_usuario_caixa = autorizou;

    const db::Result empresa = db::mainConnection().exec(
        QStringLiteral("select coalesce(b_permite_fechamento_caixa_venda_aberta, false), "
                       "       b_permite_fechamento_caixa_outro_usuario, "
                       "       b_permite_fechamento_caixa_venda_pag_antecipado, b_buscar_valores_fechamento_caixa "
                       "  from empresas where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    // The values are taken by position, so the select's column order and the order of the fields
    // in opcoes_ must change together. Without a company row the options keep their initial
    // values.
    if (empresa.rowCount() > 0)
        form->opcoes_ = {empresa.value(0, 0).toBool(), empresa.value(0, 1).toBool(), empresa.value(0, 2).toBool(),
                         empresa.value(0, 3).toBool()};
    BuscaCampo(form->nome_usuario_caixa, QStringLiteral("select usu_002 from usuarios where usu_001 = :usuario"), {},
               false, {{QStringLiteral("usuario"), autorizou}});
    form->edUsuario->setText(form->nome_usuario_caixa);
    // The checks that follow read RecProj.iIDCaixa, so the session is loaded again first instead
    // of relying on what was there when the menu was used.
    carregaCaixaUsuario();

    if (!(form->abertura() ? form->preparaAbertura() : form->preparaFechamento()))
        return nullptr;
    const QDateTime agora = environment::now();
    form->edData->setText(br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), agora));
    // The hour only proposes a period; the combo stays open to change, and its index at
    // confirmation is the one stored.
    form->cbPeriodo->setCurrentIndex(PeriodoDaHora(agora.time().hour()));
    // Left for last because it may warn about the missing printer path, which would be noise on a
    // form that has just been refused.
    form->leConfiguracoes();
    return form;
}

// A count left in its cell's editor is committed when the window's widgets go, after this
// screen's own members: the list must no longer reach them.
TfrmCaixaAberturaFechamento::~TfrmCaixaAberturaFechamento()
{
    if (grMovimentosForma)
        grMovimentosForma->disconnect(this);
}

TfrmCaixaAberturaFechamento::TfrmCaixaAberturaFechamento(QWidget* sender, const QString& tipomovimento)
    : FormularioCaixa(sender), tmovimento(tipomovimento.toUpper())
{
    setObjectName(QStringLiteral("frmCaixaAberturaFechamento"));
    // The widgets must exist before primeiroValor takes the cash field and before the title is
    // written. The movement type was put in upper case above, so the caller may pass either case.
    montaTela();
    primeiroValor(edValorDinheiro, false);
    const QString titulo = abertura() ? QStringLiteral("ABERTURA DE CAIXA") : QStringLiteral("FECHAMENTO DE CAIXA");
    lbTitulo->setText(titulo);
    setWindowTitle(titulo);
}

void TfrmCaixaAberturaFechamento::montaTela()
{
    const auto nomeado = [](auto* w, const char* nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    };
    montaTitulo(4);
    edValorDinheiro = CriaCampoValor("edValorDinheiro", this);
    edValorCartao = CriaCampoValor("edValorCartao", this);
    edValorCheque = CriaCampoValor("edValorCheque", this);
    edValorOutros = CriaCampoValor("edValorOutros", this);
    edValorFiado = CriaCampoValor("edValorFiado", this);
    // only the cash is typed here; the others come from the list
    for (CampoNumero* e : {edValorCartao, edValorCheque, edValorOutros, edValorFiado}) {
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // A cash count typed by the cashier stays until the cashier changes it, whatever else
    // is counted or posted meanwhile.
    connect(edValorDinheiro->lineEdit(), &QLineEdit::textEdited, this, [this] { dinheiroDigitado_ = true; });
    lbComoContar = nomeado(new QLabel(QStringLiteral(
                               "Digite o dinheiro contado. Cartão, cheque, outros e fiados somam a lista ao lado: "
                               "dê dois cliques no total de uma forma, ou digite nele, para informar a contagem.")),
                           "lbComoContar");
    lbComoContar->setWordWrap(true);
    montaObservacao();
    cbPeriodo = nomeado(new QComboBox, "cbPeriodo");
    // The order of these items is data: the index goes to AbreSessaoCaixa and FechaSessaoCaixa as
    // the period, and PeriodoDaHora answers with the same index. Manhã is 0, Tarde 1 and Noite 2.
    cbPeriodo->addItems({QStringLiteral("Manhã"), QStringLiteral("Tarde"), QStringLiteral("Noite")});
    edData = nomeado(new QLineEdit, "edData");
    edData->setReadOnly(true);
    edUsuario = nomeado(new QLineEdit, "edUsuario");
    edUsuario->setReadOnly(true);

    grMovimentosForma = nomeado(new QTableWidget(0, 2), "grMovimentosForma");
    grMovimentosForma->setHorizontalHeaderLabels({QStringLiteral("Forma"), QStringLiteral("Total")});
    grMovimentosForma->horizontalHeader()->setSectionResizeMode(ColunaForma, QHeaderView::Stretch);
    grMovimentosForma->verticalHeader()->hide();
    grMovimentosForma->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMovimentosForma->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out of the triggers on purpose of the connection below: on a total it
    // opens the counting dialog, and a cell editor must not open with it.
    grMovimentosForma->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grMovimentosForma->setMinimumWidth(300);
    // a count typed in its cell: the keypad's decimal key is the comma, as in every number field
    VirgulaNoTecladoNumericoDaColuna(grMovimentosForma, ColunaTotal);
    connect(grMovimentosForma, &QTableWidget::cellDoubleClicked, this, [this](int linha, int coluna) {
        if (coluna == ColunaTotal)
            DigitaValorLinha(linha);
    });
    // cellChanged also fires when the program fills a cell, not just when the cashier types;
    // linhaEditada tells the two apart by mostrando_.
    connect(grMovimentosForma, &QTableWidget::cellChanged, this, &TfrmCaixaAberturaFechamento::linhaEditada);

    montaBotoes();
    btSangria = nomeado(new QPushButton(QStringLiteral("Saída (Sangria)")), "btSangria");
    btSuprimento = nomeado(new QPushButton(QStringLiteral("Entrada (Suprimento)")), "btSuprimento");
    for (QPushButton* b : {btSangria, btSuprimento})
        b->setAutoDefault(false);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmCaixaAberturaFechamento::btConfirmaClick);
    connect(btSangria, &QPushButton::clicked, this, [this] { LancaMovimento(QStringLiteral("S")); });
    connect(btSuprimento, &QPushButton::clicked, this, [this] { LancaMovimento(QStringLiteral("E")); });

    auto* campos = new QGridLayout;
    int linha = 0;
    // Adds a label and its field on the next grid row. The counter moves on in the second
    // addWidget, so both land on the same row: the first call uses row 0, the second row 1.
    const auto campo = [&](const QString& rotulo, QWidget* w) {
        auto* legenda = new QLabel(rotulo);
        legenda->setBuddy(w);  // the name a refused amount is told by
        campos->addWidget(legenda, linha, 0);
        campos->addWidget(w, linha++, 1);
    };
    campo(QStringLiteral("Data/Hora:"), edData);
    campo(QStringLiteral("Usuário:"), edUsuario);
    campo(QStringLiteral("Período:"), cbPeriodo);
    campo(QStringLiteral("Dinheiro:"), edValorDinheiro);
    campo(QStringLiteral("Cartão:"), edValorCartao);
    campo(QStringLiteral("Cheque:"), edValorCheque);
    campo(QStringLiteral("Outros:"), edValorOutros);
    campo(QStringLiteral("Fiados: "), edValorFiado);
    campo(QStringLiteral("Observações:"), edObservacao);
    auto* movimentos = new QHBoxLayout;
    movimentos->addWidget(btSangria);
    movimentos->addWidget(btSuprimento);
    auto* lista = new QVBoxLayout;
    lista->addWidget(grMovimentosForma, 1);
    lista->addLayout(movimentos);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(campos);
    corpo->addLayout(lista, 1);
    // Installing the layout on the window gives the widgets placed in it their parent, and with it
    // their owner; most were created without one.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitulo, 0, Qt::AlignHCenter);
    layout->addLayout(corpo, 1);
    layout->addWidget(lbComoContar);
    layout->addLayout(linhaBotoes());
}

bool TfrmCaixaAberturaFechamento::preparaAbertura()
{
    const int largura = grMovimentosForma->minimumWidth();
    for (QWidget* w : {static_cast<QWidget*>(grMovimentosForma), static_cast<QWidget*>(btSangria),
                       static_cast<QWidget*>(btSuprimento), static_cast<QWidget*>(lbComoContar)})
        w->hide();
    resize(sizeHint().width() - largura - 5, sizeHint().height());
    // Two separate refusals: the session already loaded in RecProj, then a session that the
    // authorised user holds, asked of the database and told with its terminal.
    if (RecProj.iIDCaixa > 0) {
        avisar(MensagemCaixaJaAberto());
        return false;
    }
    if (const auto terminal = TerminalCaixaAbertoUsuario(db::mainConnection(), RecProj.iEmp, id_usuario_caixa)) {
        avisar(MensagemUsuarioComCaixa(*terminal));
        return false;
    }
    return true;
}

bool TfrmCaixaAberturaFechamento::preparaFechamento()
{
    if (!VerificaCaixaAberto())
        return false;
    // Unless the company lets others close, the session must be open, belong to this company and
    // have been opened by the authorised user. The test uses id_usuario_caixa, so whoever
    // confirmed the password counts, not the login.
    if (!opcoes_.outroUsuario) {
        const bool proprio =
            db::mainConnection()
                .exec(QStringLiteral("select 1 from caixa where id_situacao = :aberto and id_empresa = :emp "
                                     "   and id_usuario = :usuario and id_caixa = :caixa"),
                      {{QStringLiteral("aberto"), situacao::kAtivo},
                       {QStringLiteral("emp"), RecProj.iEmp},
                       {QStringLiteral("usuario"), id_usuario_caixa},
                       {QStringLiteral("caixa"), RecProj.iIDCaixa}})
                .rowCount() > 0;
        if (!proprio) {
            avisar(QStringLiteral("Não é possível fechar o caixa, somente o usuário de abertura tem permissão para "
                                  "fechar!\nUsuário de abertura: %1")
                       .arg(RecProj.sUsuarioCaixa));
            return false;
        }
    }
    // The open sales are looked up for the company, not for this session alone, and the two
    // company options decide which of them are tolerated.
    if (const auto recusa = RecusaVendasEmAberto(VendasEmAberto(db::mainConnection(), RecProj.iEmp),
                                                 opcoes_.vendaAberta, opcoes_.vendaPagAntecipado)) {
        avisar(*recusa);
        return false;
    }
    // The closing keeps its own copy of the session number. Later reloads of RecProj may change
    // iIDCaixa, while the list, the e-mail and the printout must stay with the session being
    // closed.
    id_caixa_ = RecProj.iIDCaixa;
    // The list comes first, with the initial value put into it, since the amount fields are summed
    // from movimentos_ and not read from the database.
    carregaLista(true);
    CarregaValoresMovimento(true);
    return true;
}

void TfrmCaixaAberturaFechamento::leConfiguracoes()
{
    const QString configuracao = settings::caminhoConfiguracaoTerminal();
    sCamImpCaixa = LeImpressoraCaixa();
    // A terminal without a drawer does not show the button. The same key decides in
    // confirmaAbertura whether the drawer opens by itself.
    btAbrirGaveta->setVisible(LerBooleanConfig(chave("CKUTILIZAGAVETA"), configuracao, false));
    bFechamentoCaixaEmail = LerBooleanConfig(chave("CKFECHAMENTOCAIXAEMAIL"), configuracao, false);
    sEmailFechamentoCaixa = LerStringConfig(chave("EDEMAILFECHAMENTOCAIXA"), configuracao, QString());
}

void TfrmCaixaAberturaFechamento::keyPressEvent(QKeyEvent* event)
{
    // The opening asks for one amount: Enter on it confirms.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && abertura() &&
        focusWidget() == edValorDinheiro) {
        btConfirmaClick();
        return;
    }
    // In a closing, or on another field of the opening, Enter goes on to the base form and moves
    // the focus.
    FormularioCaixa::keyPressEvent(event);
}

void TfrmCaixaAberturaFechamento::carregaLista(bool comValorInicial)
{
    // read before the list: a line written between the two reads makes the closing reload
    // once more, never close on a list that lacks it
    marcaMovimentos_ = MarcaMovimentosCaixa(db::mainConnection(), RecProj.iEmp, id_caixa_);
    movimentos_ = CarregaMovimentosForma(db::mainConnection(), opcoes_.buscarValores ? 1 : 0, id_caixa_, RecProj.iEmp);
    if (comValorInicial)
        PoeValorInicial(movimentos_);
    mostraLista();
}

void TfrmCaixaAberturaFechamento::mostraLista()
{
    // Setting an item emits cellChanged. Without this flag linhaEditada would take the redraw for
    // typing, and since it ends by calling this method, the two would call each other again and
    // again.
    mostrando_ = true;
    // Row l of the table is entry l of movimentos_. Editing and double click use the row number
    // directly as an index, so the table must not be sorted or filtered on its own.
    grMovimentosForma->setRowCount(int(movimentos_.size()));
    for (int l = 0; l < movimentos_.size(); ++l) {
        auto* forma = new QTableWidgetItem(movimentos_[l].desc_forma);
        // The form's name is locked; the total beside it keeps the editable flag.
        forma->setFlags(forma->flags() & ~Qt::ItemIsEditable);
        grMovimentosForma->setItem(l, ColunaForma, forma);
        auto* total = new QTableWidgetItem(br::money(movimentos_[l].total_forma));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grMovimentosForma->setItem(l, ColunaTotal, total);
    }
    mostrando_ = false;
}

void TfrmCaixaAberturaFechamento::linhaEditada(int linha, int coluna)
{
    if (mostrando_ || coluna != ColunaTotal || linha < 0 || linha >= movimentos_.size())
        return;
    // The text is copied out before anything else, because mostraLista replaces the items and
    // deletes this one.
    const QString texto = grMovimentosForma->item(linha, coluna)->text().trimmed();
    const RegraNumero regra = RegraContagem(movimentos_[linha].desc_forma);
    QString motivo = regra.motivo(texto);
    // The order matters: valor is dereferenced only once motivo has found nothing against the
    // text. The sum is tested next, as an amount valid by itself may still push its group over the
    // limit.
    if (motivo.isEmpty())
        motivo = recusaDaSoma(linha, *regra.valor(texto));
    if (!motivo.isEmpty())
        avisar(motivo);
    else
        movimentos_[linha].total_forma = *regra.valor(texto);
    // Redrawing serves both outcomes. After a refusal the cell goes back to the total still held
    // in movimentos_; after an accepted count it shows the number in money format. With 50 stored
    // and an invalid text typed, the cell shows 50 again.
    mostraLista();
    carregaValoresDaLinha(linha);
}

QString TfrmCaixaAberturaFechamento::recusaDaSoma(int linha, double valor) const
{
    // the closing's fields hold the list's counts summed by kind: a sum one of them cannot
    // keep would be cut to its limit when shown, and stored so
    QVector<MovimentoForma> lista = movimentos_;
    // The new count is tried on a copy, so a refusal leaves movimentos_ untouched. If the card
    // field's maximum were 1000 and the card rows held 600 and 300, typing 500 over the 300 would
    // sum to 1100 and be refused, while 400 would give exactly 1000 and pass.
    lista[linha].total_forma = valor;
    const ValoresInformados v = SomaPorGrupo(lista);
    const std::pair<double, const CampoNumero*> somas[] = {{v.dinheiro, edValorDinheiro}, {v.cartao, edValorCartao},
                                                           {v.cheque, edValorCheque},     {v.fiado, edValorFiado},
                                                           {v.outros, edValorOutros}};
    for (const auto& [soma, campo] : somas)
        if (soma > campo->maximum())
            return campo->textoAcimaDoMaximo();
    return {};
}

void TfrmCaixaAberturaFechamento::CarregaValoresMovimento(bool carrega_dinheiro)
{
    // The sums overwrite the fields; they are not added to what is there. The cash is written only
    // on request, because it is the one amount that can be typed directly. Writing it with
    // setValue does not raise textEdited, so dinheiroDigitado_ keeps marking the cashier's own
    // typing.
    const ValoresInformados v = SomaPorGrupo(movimentos_);
    edValorCartao->setValue(v.cartao);
    edValorCheque->setValue(v.cheque);
    edValorFiado->setValue(v.fiado);
    edValorOutros->setValue(v.outros);
    if (carrega_dinheiro)
        edValorDinheiro->setValue(v.dinheiro);
}

void TfrmCaixaAberturaFechamento::carregaValoresDaLinha(int linha)
{
    // A count on a cash row of the list is the new cash count; another form's count leaves
    // the typed cash as it stands.
    const bool dinheiro = movimentos_[linha].sfi_codigo == 1;
    if (dinheiro)
        dinheiroDigitado_ = false;
    // With 200 typed as cash, a new card count leaves 200 in the field. A count of 180 on the
    // single cash row puts 180 there and drops the typed mark, so later recounts follow the list
    // until the cashier types again.
    CarregaValoresMovimento(dinheiro || !dinheiroDigitado_);
}

void TfrmCaixaAberturaFechamento::DigitaValorLinha(int linha)
{
    if (linha < 0 || linha >= movimentos_.size())
        return;
    TfrmCaixaDigitaValor digita(this, movimentos_[linha].desc_forma);
    executarModal(digita);
    // Leaving the dialog without confirming changes nothing in the list or the fields.
    if (digita.Tag != 1)
        return;
    // The dialog's amount passes the same group limit as one typed in the cell, and a refusal
    // keeps the former total.
    if (const QString motivo = recusaDaSoma(linha, digita.valor_acumulado); !motivo.isEmpty()) {
        avisar(motivo);
        return;
    }
    movimentos_[linha].total_forma = digita.valor_acumulado;
    mostraLista();
    grMovimentosForma->setCurrentCell(linha, ColunaTotal);
    carregaValoresDaLinha(linha);
}

void TfrmCaixaAberturaFechamento::LancaMovimento(const QString& tipo)
{
    const auto movimento = TfrmCaixaLancaMovimento::Cria(this, tipo);
    if (!movimento)
        return;
    executarModal(*movimento);
    // A movement that was not stored leaves the list as it is, with the counts made so far.
    if (movimento->Tag != 1)
        return;
    // The stored movement is a new line of the session. Reading the list again also renews
    // marcaMovimentos_; with the old mark the closing would find the lines changed. A typed cash
    // count survives this reload.
    carregaLista(false);
    CarregaValoresMovimento(!dinheiroDigitado_);
}

ValoresInformados TfrmCaixaAberturaFechamento::valoresDasEdicoes() const
{
    // Filled by position, with outros before fiado. All five are plain amounts, so swapping two of
    // them would compile and store them under the wrong kind.
    return {edValorDinheiro->value(), edValorCartao->value(), edValorCheque->value(), edValorOutros->value(),
            edValorFiado->value()};
}

void TfrmCaixaAberturaFechamento::btConfirmaClick()
{
    // a refused amount ends the opening or the closing here, naming its field
    ComNumerosDigitados([this] {
        if (abertura())
            confirmaAbertura();
        else
            confirmaFechamento();
    });
}

void TfrmCaixaAberturaFechamento::confirmaAbertura()
{
    // The form may have stood open for a while, so the session is loaded and tested again just
    // before storing.
    carregaCaixaUsuario();
    if (RecProj.iIDCaixa > 0) {
        avisar(MensagemCaixaJaAberto());
        return;
    }
    const ResultadoAbertura resultado =
        AbreSessaoCaixa(db::mainConnection(), {RecProj.iEmp, id_usuario_caixa, edValorDinheiro->value(),
                                               cbPeriodo->currentIndex(), NomeDoTerminal(), edObservacao->text()});
    if (const auto* recusa = std::get_if<Recusa>(&resultado)) {
        avisar(recusa->mensagem);
        // The refusal may come from a session opened meanwhile, so RecProj is brought up to date.
        // The form stays open with what was typed.
        carregaCaixaUsuario();
        return;
    }
    // The new number is needed by the list and the printout below. The list must be loaded before
    // imprime, which takes the opening amount from it now that the cash field has been cleared.
    id_caixa_ = std::get<CaixaAberto>(resultado).id_caixa;
    edValorDinheiro->setValue(0);
    carregaLista(false);
    carregaCaixaUsuario();
    if (LerBooleanConfig(chave("CKUTILIZAGAVETA"), settings::caminhoConfiguracaoTerminal(), false))
        AbrirGaveta(false);
    imprime(false);
    // Tag is set before accept, which ends the modal run; callers read Tag, not the dialog's
    // result, as this form does with the ones it opens.
    Tag = 1;
    accept();
}

bool TfrmCaixaAberturaFechamento::enviaContingencia()
{
    const QVector<VendaContingencia> pendentes =
        VendasContingenciaPendentes(db::mainConnection(), id_caixa_, RecProj.iEmp);
    if (pendentes.isEmpty())
        return true;
    // Only a result that exists and reports no failures passes silently. No result at all counts
    // as a problem, and the cashier then decides whether the closing goes on.
    const auto resultado = EnviaNFCeContingencia(pendentes);
    if (resultado && resultado->semFalhas)
        return true;
    return perguntarSimNao(QStringLiteral("Houve problemas ao enviar as NFCe's  em contingência! Gostaria de "
                                          "continuar com  o fechamento do caixa mesmo assim?"));
}

void TfrmCaixaAberturaFechamento::confirmaFechamento()
{
    if (!enviaContingencia())
        return;
    // Taken once, before the loop: a retry after a recovered sale sends the same counts and the
    // same mark, so the amounts cannot shift between attempts.
    const FechamentoSessaoCaixa fechamento{RecProj.iEmp, id_caixa_, id_usuario_caixa, cbPeriodo->currentIndex(),
                                           valoresDasEdicoes(), marcaMovimentos_};
    bool fechou = false;
    // Another round happens only when retomaVendaPendente returns true. Success breaks out, and
    // the other outcomes leave the method with the form still open.
    for (;;) {
        try {
            fechou = FechaSessaoCaixa(db::mainConnection(), fechamento);
            break;
        } catch (const FechamentoVendaEmAndamento& e) {
            // asked with no transaction open: the closing's own rolled back
            if (!retomaVendaPendente(e))
                return;
        } catch (const MovimentosAlteradosNoFechamento& e) {
            // the count stood on lines that are no longer the session's: the list as it is
            // now, counted again from its start
            carregaLista(true);
            // The earlier cash count belonged to the old lines, so its typed mark goes too and the
            // field is filled from the reloaded list.
            dinheiroDigitado_ = false;
            CarregaValoresMovimento(true);
            avisar(e.texto());
            return;
        } catch (const db::DbError& e) {
            // the session's row held elsewhere, or the server silent: nothing was written
            mostrarErro(TextoDoErro(e));
            return;
        }
    }
    // Here nothing of this cashier's count was stored, so the form leaves with Tag 0 and neither
    // e-mails nor prints.
    if (!fechou) {
        avisar(QStringLiteral("Este caixa já foi fechado em outro terminal!"));
        carregaCaixaUsuario();
        Tag = 0;
        reject();
        return;
    }
    // The session is closed by now, and a failure in the e-mail or the printout is told without
    // undoing it.
    enviaEmail();
    // Refreshes the list that imprime reads the initial value from. The amount fields are not
    // touched, so the printout carries the counts that were stored.
    carregaLista(false);
    imprime(true);
    carregaCaixaUsuario();
    Tag = 1;
    accept();
}

// A sale's closing pending in the session, its terminal maybe dead: named, and on the
// cashier's word finished or undone by the point of sale's own recovery. True when it is no
// longer pending (the session's closing is tried again).
bool TfrmCaixaAberturaFechamento::retomaVendaPendente(const FechamentoVendaEmAndamento& pendente)
{
    if (!perguntarSimNao(pendente.texto() +
                         QStringLiteral("\r\n\r\nDeseja retomar agora o fechamento desta venda? Ele será concluído se "
                                        "o documento fiscal existir, ou desfeito se não existir.")))
        return false;
    std::unique_ptr<fechamento::TfrmPDVFechamento> pdv(
        fechamento::TfrmPDVFechamento::Cria(this, pendente.venda().id_venda, false, 0, 0, false, true));
    // Without the point of sale form there is no recovery to run; the sale is still pending and
    // the closing stops.
    if (!pdv)
        return false;
    fechamento::RetomadaFechamento r;
    try {
        r = pdv->RetomaPendente();
    } catch (const fechamento::VendaEmFinalizacao& e) {
        // This sale is being finished at this moment, so it is left alone. The message names the
        // terminal when it is known.
        const QString onde = e.terminal().isEmpty() ? QStringLiteral("em outro terminal")
                                                    : QStringLiteral("no terminal %1").arg(e.terminal());
        avisar(QStringLiteral("A venda %1 está sendo finalizada agora %2; aguarde e tente fechar o caixa novamente.")
                   .arg(pendente.venda().numero)
                   .arg(onde));
        return false;
    } catch (const db::DbError& e) {
        mostrarErro(TextoDoErro(e));
        return false;
    }
    // The return value answers whether the closing may be tried again: a sale kept pending says
    // no, while one concluded, undone or already without pendency says yes.
    switch (r.desfecho) {
    case fechamento::DesfechoRetomada::Mantida:
        if (!r.aviso.isEmpty())
            informar(r.aviso);
        return false;
    case fechamento::DesfechoRetomada::Concluida:
        informar(QStringLiteral("O fechamento da venda %1 foi concluído.").arg(pendente.venda().numero));
        return true;
    case fechamento::DesfechoRetomada::Desfeita:
        informar(QStringLiteral("O fechamento da venda %1 foi desfeito: a venda voltou a ficar em aberto.")
                     .arg(pendente.venda().numero));
        return true;
    case fechamento::DesfechoRetomada::SemPendencia:
        return true;  // finished meanwhile
    }
    // Reached only by a value outside the listed outcomes, which is treated as still pending.
    return false;
}

void TfrmCaixaAberturaFechamento::enviaEmail()
{
    // The terminal must both ask for the e-mail and have an address; an address made of blanks
    // counts as none.
    if (!bFechamentoCaixaEmail || sEmailFechamentoCaixa.trimmed().isEmpty())
        return;
    const db::Result figuras = FigurasDoCaixa(id_caixa_, RecProj.iEmp);
    if (figuras.rowCount() == 0)
        return;
    const StatusCaixa caixa = StatusCaixa::daLinha(figuras, 0);
    const QString pasta = environment::pathUnderBase(QStringLiteral("tmp"));
    QDir().mkpath(pasta);
    // The date is written with dashes because a slash would split the file name into folders. The
    // session number keeps apart two sessions opened on the same day: session 57 ends in
    // (cod-57).pdf.
    const QString arquivo = QStringLiteral("%1/Caixa%2(cod-%3).pdf")
                                .arg(pasta, caixa.data_abertura.date().toString(QStringLiteral("dd-MM-yyyy")))
                                .arg(id_caixa_);
    try {
        report::ReportJob job(QStringLiteral("Fechamento de caixa"));
        job.add(RepCaixa(caixa));
        job.writePdf(arquivo);
    } catch (const report::ReportError& e) {
        mostrarErro(QStringLiteral("Não foi possível gerar o relatório do caixa para o e-mail! Detalhes:\n") +
                    e.message());
        return;
    }
    // The sending goes on apart from this method, which keeps no pointer to it and leaves the PDF
    // in place for it. It is reached only when the file was written without a report error.
    new TEnvioEmailThread(QStringLiteral("Quorvix"), sEmailFechamentoCaixa, QStringLiteral("Fechamento de caixa"),
                          RecProj.sEmp + QStringLiteral(" - Fechamento de caixa (mensagem automática)"), arquivo, true,
                          false);
}

void TfrmCaixaAberturaFechamento::imprime(bool fechamento)
{
    // Both confirmations call this after id_caixa_ and movimentos_ are set; the slip joins the
    // stored session, the fields on the screen and the list's initial value.
    ImpressaoAberturaFechamento impressao = CarregaImpressaoAberturaFechamento(id_caixa_, RecProj.iEmp, fechamento);
    impressao.terminal = NomeDoTerminal();
    impressao.valores = valoresDasEdicoes();
    impressao.valor_inicial = ValorInicialDaLista(movimentos_);
    // The edit is cleared once an opening is stored: the slip the cashier signs shows the
    // amount the session opened with, not that zero.
    if (!fechamento)
        impressao.valores.dinheiro = impressao.valor_inicial;
    impressao.observacao = edObservacao->text();
    impressao.agora = environment::now();
    // Mode 1 is the text printout, the same case in which LeImpressoraCaixa accepts an empty path.
    // Other values go to the page report below.
    if (LerIntegerConfig(chave("CXMODOIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), 0) == 1) {
        // beside the window, at the cash printer's place: a printer that stops holds no screen
        // named "Abertura de caixa" or "Fechamento de caixa" if it does not print
        EnviaTextoPOSAoLado(TextoCaixaAberturaFechamento(impressao), QStringLiteral("CAIXA"), 1,
                            impressao.titulo.left(1) + impressao.titulo.mid(1).toLower());
        return;
    }
    try {
        report::ReportJob job(impressao.titulo);
        job.add(RepCaixaAberturaFechamento(impressao));
        const auto previa = job.createPreview(this, {sCamImpCaixa, 1});
        // The preview is modal, so the confirmation waits here, and the form closes only after the
        // cashier leaves it.
        executarModal(*previa);
    } catch (const report::ReportError& e) {
        // A report that fails is only told; the caller still sets Tag to 1, since the session was
        // already stored.
        mostrarErro(e.message());
    }
}

}  // namespace qvx::caixa
