/*
 * Lists the sales of a date range and lets the user reprint, cancel or convert the selected one.
 * The constructor builds the controls, shows the buttons that suit the mode and runs the first
 * search; Pesquisar then refills the grid on request and after a cancellation attempt or a
 * successful conversion. Each action copies the selected row into a VendaListada and works from
 * that copy, so its checks see the sale as it was when listed. Printing and conversion are handed
 * to the closing form, while cancelling goes through the permission, password and justification
 * steps here.
 */
#include "sales/reimpressao/frm_reimpressao_cupom.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/reimpressao/vendas_reimpressao.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/postings/cancela_venda.h"
#include "shell/rec_proj.h"
#include "shell/tipo_venda.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_data.h"
#include "shell/protecao.h"

namespace qvx::reimpressao {
namespace {

// Shown, in this order: Cód. Venda, Dt. Emissão, H. Emissão, Nº Cupom, Valor, Tipo, Mesa / Comanda.
const QStringList kColunasVisiveis{QStringLiteral("id_venda"),     QStringLiteral("data_emissao"),
                                   QStringLiteral("hora_emissao"), QStringLiteral("numero_cupom"),
                                   QStringLiteral("valor"),        QStringLiteral("tipo_venda"),
                                   QStringLiteral("descricao_mesa_comanda")};
// Titles pair with kColunasVisiveis by position, so a column added, removed or moved there needs
// the same change here.
const QStringList kTitulosVisiveis{QStringLiteral("Cód. Venda"), QStringLiteral("Dt. Emissão"),
                                   QStringLiteral("H. Emissão"), QStringLiteral("Nº Cupom"),
                                   QStringLiteral("Valor"),      QStringLiteral("Tipo"),
                                   QStringLiteral("Mesa / Comanda")};

const QColor kCorCancelada(Qt::red);

// Cancelled sales in red, as the legend says.
class GradeVendas : public GradeModel {
public:
    using GradeModel::GradeModel;

    // Answers the text colour itself and leaves the other roles to the base model. The colour
    // depends on the row alone, so a cancelled sale is red in each of its cells.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.isValid()) {
            // The flag is not among the visible columns but is still found by name in the model. A
            // negative index means the column is absent, and the text keeps its default colour.
            const int coluna = columnIndex(QStringLiteral("venda_cancelada"));
            return coluna >= 0 && valor(index.row(), coluna).toBool() ? QVariant(kCorCancelada) : QVariant();
        }
        return GradeModel::data(index, role);
    }
};

// Returns the widget with its own type, so creating, naming and assigning it fit in one
// expression.
template <class W>
W* nomeado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

const QString kReimpressaoCancelada =
    QStringLiteral("Não é possível reimprimir este cupom pois a venda foi cancelada!");

}  // namespace

// Only an upper-case C opens the cancelling mode; any other value opens the reprinting one. The
// search comes last because it reads the filters and fills the grid that criaControles makes.
TfrmReimpressaoCupom::TfrmReimpressaoCupom(QWidget* sender, const QString& Modo) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmReimpressaoCupom"));
    criaControles();
    const bool cancelamento = Modo == QLatin1String("C");
    setWindowTitle(cancelamento ? QStringLiteral("Cancelar Venda (Caixa Atual)")
                                : QStringLiteral("Reimprimir Cupom (Caixa Atual)"));
    btCancelarVenda->setVisible(cancelamento);
    btImprimir->setVisible(!cancelamento);
    // Conversion depends on the configuration and not on the mode, so its button can appear beside
    // either of the other two.
    btConverterNFE->setVisible(RecProj.iCupomNotaFiscal == 2);
    Pesquisar();
}

// Each combo entry carries its filter value as item data, and Pesquisar reads that data rather
// than the caption, so captions can change without touching the search.
void TfrmReimpressaoCupom::criaControles()
{
    cbSituacao = nomeado(new QComboBox, "cbSituacao");
    cbSituacao->addItem(QStringLiteral("Todas"), int(SituacaoFiltro::Todas));
    cbSituacao->addItem(QStringLiteral("Emitidas"), int(SituacaoFiltro::Emitidas));
    cbSituacao->addItem(QStringLiteral("Canceladas"), int(SituacaoFiltro::Canceladas));
    cbTipoVenda = nomeado(new QComboBox, "cbTipoVenda");
    // The entry for every type carries an empty code, and it is the initial choice because it is
    // added first.
    cbTipoVenda->addItem(QStringLiteral("Todos"), QString());
    for (TipoVenda tipo : {TipoVenda::Mesa, TipoVenda::Delivery, TipoVenda::Balcao, TipoVenda::Comanda, TipoVenda::Pdv})
        cbTipoVenda->addItem(TextoTipoVenda(tipo), CodigoTipoVenda(tipo));
    // Both ends of the range start from one reading of the clock, so they cannot fall on different
    // days around midnight.
    const QDate hoje = environment::now().date();
    edInicio = campoData("edInicio", hoje);
    edFim = campoData("edFim", hoje);
    btPesquisar = criaBotao(QStringLiteral("btPesquisar"), QStringLiteral("Pesquisar"), this);

    qrVendas = new GradeVendas(this);
    qrVendas->setObjectName(QStringLiteral("qrVendas"));
    grVendas = nomeado(new QTableView, "grVendas");
    // The model has to exist by now, since the grid is prepared with it.
    preparaGrade(*grVendas, qrVendas);
    lbLegenda = nomeado(new QLabel(QStringLiteral("Venda Cancelada")), "lbLegenda");
    // The legend takes its colour from the same constant as the rows, so the two stay in
    // agreement.
    QPalette vermelho = lbLegenda->palette();
    vermelho.setColor(QPalette::WindowText, kCorCancelada);
    lbLegenda->setPalette(vermelho);

    btImprimir = criaBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"), this);
    btCancelarVenda = criaBotao(QStringLiteral("btCancelarVenda"), QStringLiteral("Cancelar Venda"), this);
    btConverterNFE = criaBotao(QStringLiteral("btConverterNFE"), QStringLiteral("Converter NFE"), this);
    btSair = criaBotao(QStringLiteral("btSair"), QStringLiteral("Sair"), this);
    FechaComEsc(btSair);

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Situação")));
    filtros->addWidget(cbSituacao);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo de Venda")));
    filtros->addWidget(cbTipoVenda);
    filtros->addWidget(new QLabel(QStringLiteral("Data")));
    filtros->addWidget(new QLabel(QStringLiteral("Início")));
    filtros->addWidget(edInicio);
    filtros->addWidget(new QLabel(QStringLiteral("Fim")));
    filtros->addWidget(edFim);
    filtros->addWidget(btPesquisar);
    filtros->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbLegenda);
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btCancelarVenda);
    botoes->addWidget(btConverterNFE);
    botoes->addWidget(btSair);
    // The rows are added to the vertical layout that the base form has already set; a base with
    // another kind of layout would make this cast give null.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(filtros);
    layout->addWidget(grVendas, 1);
    layout->addLayout(botoes);
    resize(900, 500);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmReimpressaoCupom::Pesquisar);
    connect(btImprimir, &QPushButton::clicked, this, &TfrmReimpressaoCupom::Imprimir);
    connect(btCancelarVenda, &QPushButton::clicked, this, &TfrmReimpressaoCupom::CancelarVenda);
    connect(btConverterNFE, &QPushButton::clicked, this, &TfrmReimpressaoCupom::ConverterNFE);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
}

// The column positions are looked up after the new result is in the model, because they are found
// by name in that result. It then applies the money format, the visible columns and the selection,
// in that order.
void TfrmReimpressaoCupom::Pesquisar()
{
    FiltroVendas filtro;
    filtro.inicio = edInicio->date();
    filtro.fim = edFim->date();
    filtro.situacao = SituacaoFiltro(cbSituacao->currentData().toInt());
    filtro.tipo_venda = cbTipoVenda->currentData().toString();
    qrVendas->mostra(VendasReimpressao(filtro));
    QList<int> visiveis;
    for (const QString& coluna : kColunasVisiveis)
        visiveis << qrVendas->columnIndex(coluna);
    // money before the columns are sized to what they show
    qrVendas->setColunaMoeda(qrVendas->columnIndex(QStringLiteral("valor")));
    configuraGrade(*grVendas, *qrVendas, visiveis, kTitulosVisiveis);
    // Selecting the first row lets the buttons act at once. It also means that a refresh moves the
    // selection back to the top, whichever sale was selected before.
    if (qrVendas->rowCount())
        grVendas->setCurrentIndex(qrVendas->index(0, visiveis.first()));
}

// Copies the row's values, so the result stays usable after the grid is reloaded. Columns are
// found by name, including ones the grid does not show, such as the access key.
std::optional<VendaListada> TfrmReimpressaoCupom::vendaAtual() const
{
    // Without a current cell the row is -1, which the next test turns into no sale.
    const int linha = grVendas->currentIndex().row();
    if (linha < 0 || linha >= qrVendas->rowCount())
        return std::nullopt;
    const auto valor = [&](const char* coluna) {
        return qrVendas->valor(linha, qrVendas->columnIndex(QLatin1String(coluna)));
    };
    VendaListada v;
    v.id_venda = valor("id_venda").toInt();
    v.cancelada = valor("venda_cancelada").toBool();
    v.tipo_venda = valor("ven_024").toString();
    v.situacao_caixa = valor("situacao_caixa").toInt();
    v.tipofiscal = valor("tipofiscal").toString();
    v.chave_acesso = valor("chave_acesso").toString();
    v.chave_cancelamento = valor("chave_cancelamento").toString();
    return v;
}

// An empty result has two causes: no row is selected, which passes silently, or the sale is
// cancelled, which the user has already been told. Callers therefore just return.
std::optional<VendaListada> TfrmReimpressaoCupom::vendaNaoCancelada() const
{
    const std::optional<VendaListada> venda = vendaAtual();
    if (venda && venda->cancelada) {
        informar(kReimpressaoCancelada);
        return std::nullopt;
    }
    return venda;
}

void TfrmReimpressaoCupom::Imprimir()
{
    const std::optional<VendaListada> venda = vendaNaoCancelada();
    if (!venda)
        return;
    // The form belongs to this pointer and is destroyed when the method ends; Cria may give no
    // form, hence the test before use.
    const std::unique_ptr<fechamento::TfrmPDVFechamento> f(
        fechamento::TfrmPDVFechamento::Cria(this, venda->id_venda, false, 0, 0, false, true));
    if (f)
        f->ReimpressaoCupom(venda->id_venda);
}

// The refusal is asked from the sale's number and the company before the closing form is created,
// so a refused sale never opens it.
void TfrmReimpressaoCupom::ConverterNFE()
{
    const std::optional<VendaListada> venda = vendaNaoCancelada();
    if (!venda)
        return;
    // a sale holds one fiscal document: a second one would overwrite the first one's key
    if (const QString recusa = RecusaConversaoNFCe(venda->id_venda, RecProj.iEmp); !recusa.isEmpty()) {
        avisar(recusa);
        return;
    }
    const std::unique_ptr<fechamento::TfrmPDVFechamento> f(
        fechamento::TfrmPDVFechamento::Cria(this, venda->id_venda, false, 0, 0, false, false));
    // The list is read again only when the conversion reports success; otherwise the grid and its
    // selection stay as they were.
    if (f && f->ConverterNFCe(venda->id_venda))
        Pesquisar();
}

void TfrmReimpressaoCupom::CancelarVenda()
{
    const std::optional<VendaListada> venda = vendaAtual();
    if (venda)
        cancela(*venda);
}

// The steps go from cheapest to final: the row's own state, the password of someone holding the
// flag, a justification, then the cancellation. Leaving at any of the first three returns before
// CancelaVenda is called and without reloading the list.
void TfrmReimpressaoCupom::cancela(const VendaListada& venda)
{
    const DecisaoCancelamento decisao = DecideCancelamento(venda);
    if (decisao.coluna.isEmpty()) {
        prompt().show(decisao.recusa, kTituloAtencao, decisao.icone);
        return;
    }
    // The password check receives this variable to fill, and its value is then passed on as the
    // user who cancels, who need not be the one logged in.
    int cancelador = 0;
    if (!ConfirmacaoSenha(decisao.coluna, cancelador, this))
        return;
    const QString justificativa =
        Chama_Justificativa(QStringLiteral("Justificativa para cancelamento de Venda"),
                            QStringLiteral("Cancelamento de venda"), QStringLiteral("Cancelamento de venda"), this)
            .trimmed();
    // The text was trimmed, so a justification made only of blanks is refused like an empty one.
    if (justificativa.isEmpty()) {
        informar(QStringLiteral("É necessário uma justificativa!"));
        return;
    }
    // It stays false when the call throws, so after the error message neither fiscal notice is
    // shown.
    bool cancelada = false;
    try {
        cancelada = CancelaVenda(venda.id_venda, cancelador, justificativa, true, true, true);
    } catch (const db::DbError& e) {
        // a lock wait ended or a server gone told in Portuguese, as every screen tells it
        mostrarErro(QStringLiteral("Não foi possível cancelar a venda. Detalhes do erro:\r\n") + TextoDoErro(e));
    }
    // The notices are judged from the row copied before the cancellation and shown only when it
    // succeeded; a sale of type ECF gets the printer's notice and never the document one.
    if (cancelada && venda.tipofiscal == QLatin1String("ECF"))
        informar(AvisoCancelamentoEcf());
    else if (const QString aviso = AvisoDocumentoFiscalACancelar(venda); cancelada && !aviso.isEmpty())
        informar(aviso);
    // The reload also follows a failed attempt, so the grid shows what the database now holds,
    // such as a change made from another station.
    Pesquisar();
}

}  // namespace qvx::reimpressao
