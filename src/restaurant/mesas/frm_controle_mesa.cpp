#include "restaurant/mesas/frm_controle_mesa.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/envio_mesa.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/itens/lote_itens.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/venda.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {
namespace {

constexpr int kControleMesaLarguraPainel = 128;
constexpr int kControleMesaAlturaPainel = 112;
constexpr int kControleMesaRefreshMs = 20000;
constexpr int kControleMesaLarguraBotoes = 290;  // the left strip of action buttons
const QString kControleMesaTitulo = QStringLiteral("Controle de Mesas / Comandas");
// Columns of the item statement: the entry time is shown on request, `ordem` tells an item
// (0) from its observation (1) and add-on (2) rows.
constexpr int kColunaDataHoraControleMesa = 5;
constexpr int kColunaOrdemControleMesa = 7;
constexpr int kColunaDescontoControleMesa = 8;
constexpr int kColuna70pcControleMesa = 9;
const QColor kCorDescontoControleMesa(255, 236, 170);
const QColor kCor70pcControleMesa(200, 240, 200);

bool controleMesaConfig(const char* chave)
{
    return LerBooleanConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), false);
}

// The panel's picture: the state's colour with a table (a round top on a leg) or a tab
// (a slip with lines) drawn on it; the legend shows the same pictures.
QPixmap controleMesaFigura(int status, bool mesa)
{
    QColor cor;
    if (mesa)
        cor = status == 19 ? QColor(255, 200, 60) : status == 8 ? QColor(220, 60, 60)
              : status == 21                       ? QColor(70, 120, 220)
                                                   : QColor(150, 150, 150);
    else
        cor = status == 8 ? QColor(220, 60, 60) : status == 15 ? QColor(150, 150, 150) : QColor(70, 120, 220);
    QPixmap p(40, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(cor.darker(150));
    g.setBrush(cor);
    if (mesa) {
        g.drawEllipse(QRectF(4, 4, 32, 12));
        g.drawRect(QRectF(18, 14, 4, 14));
        g.drawRect(QRectF(10, 27, 20, 3));
    } else {
        g.drawRoundedRect(QRectF(10, 2, 20, 28), 3, 3);
        g.setPen(Qt::white);
        for (int y = 9; y < 28; y += 6)
            g.drawLine(14, y, 26, y);
    }
    return p;
}

// Which of the panel pictures a state shows, so that a refresh draws a picture only when it changes.
int controleMesaChaveFigura(int status, bool mesa)
{
    if (mesa)
        return status == 19 ? 1 : status == 8 ? 2 : status == 21 ? 3 : 4;
    return status == 8 ? 5 : status == 15 ? 6 : 7;
}

QString controleMesaLegenda(bool mesa)
{
    // tables: bill asked, reserved, occupied, awaiting cleaning; tabs without the reservation
    return mesa ? QStringLiteral("Ped.Conta  Reserva  Ocupada  Ag. Limpeza") : QStringLiteral("Ped.Conta  Ocupada  Ag. Limpeza");
}

const QString kSqlItensControleMesa = QStringLiteral(R"(
select descricao, valor, quantidade, total, garcom, data_hora_lancamento, ite_001, ordem, desconto, b_70pc_valor_unit
from (
  select i.ite_001, 0 as ordem, 0 as sub,
    m.mat_003 || case when coalesce(i.b_venda_tamanho, false) then coalesce(' (' || case i.tamanho
      when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g
      when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end || ')', '') else '' end as descricao,
    i.ite_003::float8 as valor, i.ite_002::float8 as quantidade, i.ite_005::float8 as total, u.usu_002 as garcom,
    coalesce(i.desconto, 0)::float8 as desconto, i.data_hora_lancamento, coalesce(i.b_70pc_valor_unit, false) as b_70pc_valor_unit
  from vendaitem i
  join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001
  left join desc_tamanho_material d on d.id_empresa = i.emp_001
  left join usuarios u on u.usu_001 = i.gar_001
  where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)
  union all
  select i.ite_001, 1, 0, 'Obs: ' || trim(i.ite_006), null, null, null, null, null, null, null
  from vendaitem i
  where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3) and trim(coalesce(i.ite_006, '')) <> ''
  union all
  select i.ite_001, 2, o.id_opcional, 'Opc: ' || o.descricao, o.valor::float8, null, null, null, null, null, null
  from vendaitem i
  join vendaitemopcional vo on vo.id_venda = i.ven_001 and vo.id_empresa = i.emp_001 and vo.id_vendaitem = i.ite_001
  join opcional o on o.id_opcional = vo.id_opcional
  where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)
) x
order by ite_001, ordem, sub
)");

}  // namespace

TfrmControleMesa* TfrmControleMesa::Create(QWidget* owner, const QString& tipo)
{
    const bool mesa = PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_mesa"));
    const bool comanda = PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_comanda"));
    if (!VerificaPermissaoAcesso(mesa || comanda) || !VerificaCaixaAberto())
        return nullptr;
    return new TfrmControleMesa(owner, tipo);
}

TfrmControleMesa::TfrmControleMesa(QWidget* owner, const QString& tipo)
    : QDialog(owner), modo_(tipo == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("C"))
{
    setObjectName(QStringLiteral("frmControleMesa"));
    setWindowTitle(kControleMesaTitulo);
    passoImpressao = [] {
        if (frmMenu)
            frmMenu->TmImpMobileTimer();
    };
    acessoMesa_ = PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_mesa"));
    acessoComanda_ = PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_comanda"));
    alteraValorUsuario_ = PermissaoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
    const IntervaloComandas intervalo = LeIntervaloComandas();
    iNroComandaInicio = intervalo.inicio;
    iNroComandaFim = intervalo.fim;
    utilizaBalanca_ = controleMesaConfig("CKUTILIZABALANCA");
    if (utilizaBalanca_) {
        // The screen opens on a line setting it had to guess, after saying which.
        balanca_ = std::make_unique<pdv::BalancaPdv>();
        for (const QString& aviso : balanca_->avisosConfiguracao())
            avisar(aviso);
    }
    montaTela();
    timer_ = new QTimer(this);
    timer_->setInterval(kControleMesaRefreshMs);
    connect(timer_, &QTimer::timeout, this, [this] { AtualizaMapa(); });
    timer_->start();
    AtualizaMapa();
    aplicaModo();
    chegaNaLinha();
}

TfrmControleMesa::~TfrmControleMesa() = default;

QAction* TfrmControleMesa::acao(const char* nome) const { return findChild<QAction*>(QString::fromLatin1(nome)); }

QTableView* TfrmControleMesa::grItens() const { return itens_->grade(); }

void TfrmControleMesa::montaAcoes()
{
    using tela_venda::NovaAcao;
    const auto seq = [](int k) { return QKeySequence(k); };
    NovaAcao(this, "acAberturaDeMesa", QStringLiteral("Abertura [F1]"), seq(Qt::Key_F1), &TfrmControleMesa::estadoAbrir);
    NovaAcao(this, "acCancelaItem", QStringLiteral("Cancelar item [F3]"), seq(Qt::Key_F3),
             &TfrmControleMesa::AcaoItem3);
    NovaAcao(this, "acPreFechamentoImprimir", QStringLiteral("&Pré fechamento [F5]"), seq(Qt::Key_F5),
             &TfrmControleMesa::estadoPreFechar);
    NovaAcao(this, "acFecharMesa", QStringLiteral("&Fechar mesa [F6]"), seq(Qt::Key_F6), &TfrmControleMesa::estadoFechar);
    NovaAcao(this, "acEnviarCozinha", QStringLiteral("Enviar à cozinha [F7]"), seq(Qt::Key_F7),
             &TfrmControleMesa::EnviarCozinhaF7);
    NovaAcao(this, "acTranferenciaMesa", QStringLiteral("Transferir mesa [F8]"), seq(Qt::Key_F8),
             &TfrmControleMesa::TransferirMesa);
    NovaAcao(this, "acJuntarMesas", QStringLiteral("&Juntar mesas [F9]"), seq(Qt::Key_F9), &TfrmControleMesa::JuntarMesas);
    NovaAcao(this, "acPagamentoAntecipado", QStringLiteral("&Pagamento parcial [F10]"), seq(Qt::Key_F10),
             &TfrmControleMesa::PagamentoAntecipado);
    NovaAcao(this, "acInsereProdutoFracionado", QStringLiteral("Inserir Fracionado [F11]"), seq(Qt::Key_F11),
             &TfrmControleMesa::InsereProdutoFracionado);
    NovaAcao(this, "acReabrirMesa", QStringLiteral("Rea&brir mesa [Ctrl+A]"), QKeySequence(Qt::CTRL | Qt::Key_A),
             &TfrmControleMesa::estadoReabrir);
    NovaAcao(this, "acBalcao", QStringLiteral("Balcão [Ctrl+B]"), QKeySequence(Qt::CTRL | Qt::Key_B),
             &TfrmControleMesa::Balcao);
    NovaAcao(this, "acDelivery", QStringLiteral("Delivery[Ctrl+D]"), QKeySequence(Qt::CTRL | Qt::Key_D),
             &TfrmControleMesa::Delivery);
    NovaAcao(this, "acDescontoItem", QStringLiteral("Desconto no item [Ctrl+E]"), QKeySequence(Qt::CTRL | Qt::Key_E),
             &TfrmControleMesa::AcaoItem2);
    NovaAcao(this, "acReservarMesa", QStringLiteral("&Reservar mesa [Ctrl+F]"), QKeySequence(Qt::CTRL | Qt::Key_F),
             &TfrmControleMesa::ReservarMesa);
    NovaAcao(this, "acAbrirGaveta", QString(), QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmControleMesa::AbrirGaveta);
    NovaAcao(this, "acOpcionaisItem", QStringLiteral("Opcionais [Ctrl+O]"), QKeySequence(Qt::CTRL | Qt::Key_O),
             &TfrmControleMesa::AcaoItem4);
    NovaAcao(this, "acPdv", QStringLiteral("Pdv [Ctrl+P]"), QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmControleMesa::Pdv);
    NovaAcao(this, "acAlterarQuantidadeItem", QStringLiteral("Alterar Quant. [Ctrl+Q]"),
             QKeySequence(Qt::CTRL | Qt::Key_Q), &TfrmControleMesa::AcaoItem5);
    NovaAcao(this, "acObservacaoItem", QStringLiteral("Obs. no item [Ctrl+S]"), QKeySequence(Qt::CTRL | Qt::Key_S),
             &TfrmControleMesa::AcaoItem1);
    NovaAcao(this, "acTransferenciaItem", QStringLiteral("Transferência de Item [Ctrl+T]"),
             QKeySequence(Qt::CTRL | Qt::Key_T), &TfrmControleMesa::TransferenciaItem);
    NovaAcao(this, "acMenu", QStringLiteral("Utilitários (Ctrl+U)"), QKeySequence(Qt::CTRL | Qt::Key_U),
             &TfrmControleMesa::Utilitarios);
    NovaAcao(this, "acCancelaMesa", QStringLiteral("Cancelar mesa [Ctrl+W]"), QKeySequence(Qt::CTRL | Qt::Key_W),
             &TfrmControleMesa::estadoCancelar);
    NovaAcao(this, "acAlteraPessoas", QStringLiteral("Adicionar Clientes ao Pedido"), {},
             &TfrmControleMesa::AlteraPessoas);
    NovaAcao(this, "acAlterarTituloMesa", QStringLiteral("Alterar nome da mesa"), {}, &TfrmControleMesa::AlterarTitulo);
    NovaAcao(this, "acLimparMesa", QStringLiteral("Liberar mesa"), {}, &TfrmControleMesa::estadoLiberar);
}

void TfrmControleMesa::montaTela()
{
    resize(1000, 720);
    montaAcoes();
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* topo = new QHBoxLayout;
    lbMesa_ = new QLabel(this);
    lbMesa_->setObjectName(QStringLiteral("lbMesa"));
    QFont f = lbMesa_->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    lbMesa_->setFont(f);
    topo->addWidget(lbMesa_, 1);
    raiz->addLayout(topo);
    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    // left: mode, number, the action buttons and the legend
    auto* esquerda = new QVBoxLayout;
    corpo->addLayout(esquerda);
    auto* modos = new QHBoxLayout;
    rbMesa = new QRadioButton(QStringLiteral("Mesa"), this);
    rbMesa->setObjectName(QStringLiteral("rbMesa"));
    rbComanda = new QRadioButton(QStringLiteral("Comanda"), this);
    rbComanda->setObjectName(QStringLiteral("rbComanda"));
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbMesa);
    grupo->addButton(rbComanda);
    rbMesa->setEnabled(acessoMesa_);
    rbComanda->setEnabled(acessoComanda_);
    (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
    connect(rbMesa, &QRadioButton::clicked, this, [this] { MudaModo(QStringLiteral("M")); });
    connect(rbComanda, &QRadioButton::clicked, this, [this] { MudaModo(QStringLiteral("C")); });
    modos->addWidget(rbMesa);
    modos->addWidget(rbComanda);
    esquerda->addLayout(modos);
    edNumero = new QLineEdit(this);
    edNumero->setObjectName(QStringLiteral("edNumero"));
    edNumero->installEventFilter(this);
    esquerda->addWidget(edNumero);
    auto* botoes = new QWidget(this);
    botoes->setFixedWidth(kControleMesaLarguraBotoes);
    int proxima = 0;
    // two buttons to a row, a long caption on two lines: the map keeps its room at 1024 px
    constexpr int espaco = 4;
    auto* grade = tela_venda::PainelBotoes(this, proxima, (kControleMesaLarguraBotoes - espaco) / 2);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(espaco);
    botoes->setLayout(grade);
    esquerda->addWidget(botoes);
    lbLegenda_ = new QLabel(this);
    lbLegenda_->setWordWrap(true);
    lbLegenda_->setMaximumWidth(kControleMesaLarguraBotoes);
    esquerda->addWidget(lbLegenda_);
    esquerda->addStretch();

    // middle: the map
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    grade_ = new QWidget(rolagem);
    grade_->setObjectName(QStringLiteral("pnMapa"));
    grade_->setAutoFillBackground(true);
    QPalette p = grade_->palette();
    p.setColor(QPalette::Window, Qt::white);
    grade_->setPalette(p);
    gradeLayout_ = new QGridLayout(grade_);
    gradeLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grade_->installEventFilter(this);  // its own width sets the map's columns
    rolagem->setWidget(grade_);
    // the map's pop-up menu
    for (const char* nome : {"acTranferenciaMesa", "acPagamentoAntecipado", "acAlterarTituloMesa", "acLimparMesa"})
        grade_->addAction(acao(nome));
    grade_->setContextMenuPolicy(Qt::ActionsContextMenu);
    corpo->addWidget(rolagem, 1);

    // right: entry, items, totals
    auto* direita = new QWidget(this);
    direita->setFixedWidth(360);
    montaEntrada(direita);
    corpo->addWidget(direita);
}

void TfrmControleMesa::montaEntrada(QWidget* painel)
{
    auto* coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(0, 0, 0, 0);
    tela_venda::FormatoEntrada formato;
    formato.decimaisQuantidade = 3;
    formato.quantidadeMaxima = 999;
    formato.valorMaximo = 99999.99;
    entrada = tela_venda::EntradaItem::Monta(painel, this, formato);
    entrada.edCodigo->setToolTip(QStringLiteral("Inserir item [F2]"));
    coluna->addWidget(entrada.lbDescricao);
    auto* linha1 = new QGridLayout;
    linha1->addWidget(new QLabel(QStringLiteral("Produto"), painel), 0, 0);
    linha1->addWidget(entrada.edCodigo, 1, 0);
    linha1->addWidget(new QLabel(QStringLiteral("Qtde."), painel), 0, 1);
    linha1->addWidget(entrada.edQuantidade, 1, 1);
    linha1->addWidget(new QLabel(QStringLiteral("Valor"), painel), 0, 2);
    linha1->addWidget(entrada.edValorUnitario, 1, 2);
    edGarcom = new QLineEdit(painel);
    edGarcom->setObjectName(QStringLiteral("edGarcom"));
    edGarcom->installEventFilter(this);
    lbGarcom = new QLabel(painel);
    cbImpressora = new QComboBox(painel);
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    cbImpressora->setEditable(true);
    cbImpressora->addItems({QStringLiteral("Nenhum"), QStringLiteral("Balcão"), QStringLiteral("Cozinha"),
                            QStringLiteral("Bar"), QStringLiteral("Salao"), QStringLiteral("Ambiente")});
    cbImpressora->setCurrentIndex(-1);
    cbImpressora->installEventFilter(this);
    linha1->addWidget(new QLabel(QStringLiteral("Garçom"), painel), 2, 0);
    linha1->addWidget(edGarcom, 3, 0);
    linha1->addWidget(lbGarcom, 3, 1);
    linha1->addWidget(new QLabel(QStringLiteral("Impressora"), painel), 2, 2);
    linha1->addWidget(cbImpressora, 3, 2);
    coluna->addLayout(linha1);
    auto* linha2 = new QHBoxLayout;
    edObservacao = new QLineEdit(painel);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(200);
    edObservacao->setPlaceholderText(QStringLiteral("Observações"));
    edObservacao->installEventFilter(this);
    btInserir = new QPushButton(QStringLiteral("Inserir"), painel);
    btInserir->setObjectName(QStringLiteral("btInserir"));
    btInserir->setToolTip(QStringLiteral("Inserir item"));
    connect(btInserir, &QPushButton::clicked, this, &TfrmControleMesa::Inserir);
    linha2->addWidget(edObservacao, 1);
    linha2->addWidget(btInserir);
    coluna->addLayout(linha2);
    connect(entrada.edQuantidade, &QDoubleSpinBox::valueChanged, this, [this] { quantidadeAlterada(); });
    connect(entrada.edValorUnitario, &QDoubleSpinBox::valueChanged, this, [this] {
        if (produto_) {
            produto_->valor_unit = entrada.edValorUnitario->value();
            mostraTotalItem();
        }
    });

    itens_ = std::make_unique<tela_venda::GradeItens>(painel);
    coluna->addWidget(itens_->grade(), 1);
    // a discounted item and one priced by the 70 % rule stand out
    itens_->itens()->setCorLinha([modelo = itens_->itens()](int linha) {
        if (modelo->valor(linha, kColunaDescontoControleMesa).toDouble() > 0)
            return kCorDescontoControleMesa;
        if (modelo->valor(linha, kColuna70pcControleMesa).toBool())
            return kCor70pcControleMesa;
        return QColor();
    });
    auto* legendaItens = new QLabel(QStringLiteral("Item C/ desconto ou Promoção"), painel);
    legendaItens->setStyleSheet(QStringLiteral("background-color: %1;").arg(kCorDescontoControleMesa.name()));
    coluna->addWidget(legendaItens);
    auto* dataHora = new QAction(QStringLiteral("Mostrar/Ocultar data e hora de lançamento"), itens_->grade());
    dataHora->setObjectName(QStringLiteral("acMostrarDataHora"));
    connect(dataHora, &QAction::triggered, this, [this] {
        mostraDataHora_ = !mostraDataHora_;
        mostraItens();
    });
    itens_->grade()->addAction(dataHora);
    itens_->grade()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* totais = new QGridLayout;
    const auto rotulo = [&](const QString& texto, int linha, QLabel*& valor, const char* nome) {
        totais->addWidget(new QLabel(texto, painel), linha, 0);
        valor = new QLabel(painel);
        valor->setObjectName(QString::fromLatin1(nome));
        valor->setAlignment(Qt::AlignRight);
        totais->addWidget(valor, linha, 1);
    };
    rotulo(QStringLiteral("Total da venda:"), 0, lbTotalVenda, "lbTotalVenda");
    rotulo(QStringLiteral("Valor Antecipado:"), 1, lbValorAntecipado, "lbValorAntecipado");
    rotulo(QStringLiteral("A Pagar:"), 2, lbAPagar, "lbAPagar");
    rotulo(QStringLiteral("Qtde.Pessoas:"), 3, lbPessoas, "lbPessoas");
    rotulo(QStringLiteral("Total item:"), 4, lbTotalItem, "lbTotalItem");
    coluna->addLayout(totais);
    entrada.edQuantidade->setEnabled(false);
    entrada.edValorUnitario->setEnabled(false);
}

const LinhaMapa* TfrmControleMesa::linhaAtual() const
{
    return atual_ >= 0 && atual_ < int(linhas_.size()) ? &linhas_[size_t(atual_)] : nullptr;
}

int TfrmControleMesa::vendaSelecionada() const
{
    const LinhaMapa* l = linhaAtual();
    return l ? l->id_venda : 0;
}

QString TfrmControleMesa::tipoAtual() const
{
    const LinhaMapa* l = linhaAtual();
    return l ? l->tipo_venda : modo_;
}

bool TfrmControleMesa::modoGarcom() const { return LerConfigMesaBool(ConfigMesa::GarcomLancaItem, tipoAtual()); }

bool TfrmControleMesa::itensPresentes() const
{
    return itensDaVenda_ > 0 || (modoGarcom() && lancamento_.pendente() && !lancamento_.itensVivos().empty());
}

bool TfrmControleMesa::AtualizaMapa()
{
    if (lancamento_.pendente() || produto_)
        return false;
    recarregaMapa();
    return true;
}

void TfrmControleMesa::recarregaMapa()
{
    const LinhaMapa* l = linhaAtual();
    const int nro = l ? l->nro_mesa : 0;
    const QString tipo = l ? l->tipo_venda : modo_;
    const int vendaAntes = l ? l->id_venda : 0;
    mapa_ = CarregaMapa();
    linhas_ = FiltraMapa(mapa_, modo_);
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nro, tipo);
    atual_ = i ? int(*i) : (linhas_.empty() ? -1 : 0);
    desenhaMapa();
    if (vendaSelecionada() != vendaAntes || itensAbertos_)
        mostraItens();
    mostraTotais();
    aplicaAcoes();
}

bool TfrmControleMesa::SelecionaLinha(int nroMesa, const QString& tipo)
{
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nroMesa, tipo);
    if (!i)
        return false;
    atual_ = int(*i);
    chegaNaLinha();
    return true;
}

bool TfrmControleMesa::MudaLinha(int indice)
{
    if (indice == atual_ || indice < 0 || indice >= int(linhas_.size()))
        return indice == atual_;
    // Sending the pending launch first refreshes the map: the row is found again by its
    // number and type.
    const int nro = linhas_[size_t(indice)].nro_mesa;
    const QString tipo = linhas_[size_t(indice)].tipo_venda;
    if (!SaiDaLinha())
        return false;
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, nro, tipo);
    if (!i)
        return false;
    atual_ = int(*i);
    chegaNaLinha();
    return true;
}

bool TfrmControleMesa::SaiDaLinha()
{
    fechaProduto();
    if (!modoGarcom() || !lancamento_.pendente())
        return true;
    switch (perguntarSimNaoCancelar(
        QStringLiteral("Os itens adicionados ainda não foram lançados, gostaria de lançá-los agora?"),
        kControleMesaTitulo)) {
    case PromptAnswer::Sim:
        EnviarCozinha(true);
        return !lancamento_.pendente();  // a refused sending keeps the row and its launch
    case PromptAnswer::Nao:
        lancamento_.carrega(vendaSelecionada());
        return true;
    default:
        return false;
    }
}

void TfrmControleMesa::chegaNaLinha()
{
    bInsereItem1 = true;
    id_garcom_selecionado = 0;
    desenhaMapa();
    mostraItens();
    mostraTotais();
    aplicaAcoes();
}

void TfrmControleMesa::mostraItens()
{
    const int venda = vendaSelecionada();
    itensAbertos_ = venda > 0;
    itensDaVenda_ = 0;
    if (modoGarcom()) {
        if (!lancamento_.pendente())
            lancamento_.carrega(venda);
        if (itens_->grade()->model() != &lancamento_)
            itens_->grade()->setModel(&lancamento_);
        itens_->grade()->horizontalHeader()->setSectionResizeMode(LancamentoMesa::kProduto, QHeaderView::Stretch);
    } else {
        if (itens_->grade()->model() != itens_->itens())
            itens_->grade()->setModel(itens_->itens());
        lancamento_.limpa();
    }
    if (venda <= 0) {
        itens_->limpa();
        return;
    }
    const db::Result r = db::mainConnection().execPrepared(
        kSqlItensControleMesa, {{QStringLiteral("venda"), venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    for (int k = 0; k < r.rowCount(); ++k)
        if (r.value(k, kColunaOrdemControleMesa).toInt() == 0)
            ++itensDaVenda_;
    if (!modoGarcom()) {
        itens_->mostra(r, {QStringLiteral("Produto"), QStringLiteral("Valor"), QStringLiteral("Qtde."),
                           QStringLiteral("Total"), QStringLiteral("Garçom"), QStringLiteral("Lançamento")});
        itens_->grade()->setColumnHidden(kColunaDataHoraControleMesa, !mostraDataHora_);
    }
}

void TfrmControleMesa::mostraTotais()
{
    const LinhaMapa* l = linhaAtual();
    const bool oculta = LerConfigMesaBool(ConfigMesa::OcultarValores, modo_);
    lbTotalVenda->setText(l && !oculta ? br::number(l->valor_venda, 2) : QString());
    lbValorAntecipado->setText(l && !oculta ? br::number(l->valor_antecipado, 2) : QString());
    lbAPagar->setText(l && !oculta ? br::number(l->valor_pendente, 2) : QString());
    lbPessoas->setText(l ? QString::number(l->nro_pessoas) : QString());
    lbMesa_->setText(l ? l->descricao_mesa : QString());
}

void TfrmControleMesa::desenhaMapa()
{
    // Panel i always shows row i: a refresh sets only what changed on a panel (text, picture,
    // selection), adds panels at the end or drops the surplus, and places panels again only
    // when the number of columns changed. A panel's own click may land here: a dropped panel
    // goes once its signal is over.
    while (paineis_.size() > linhas_.size()) {
        QPushButton* b = paineis_.back().botao;
        gradeLayout_->removeWidget(b);
        b->hide();
        b->deleteLater();
        paineis_.pop_back();
    }
    const int colunas = std::max(1, grade_->width() / kControleMesaLarguraPainel);
    const bool mesa = modo_ == QLatin1String("M");
    for (size_t i = 0; i < linhas_.size(); ++i) {
        const LinhaMapa& l = linhas_[i];
        if (i == paineis_.size()) {
            auto* b = new QPushButton(grade_);
            b->setObjectName(QStringLiteral("pnMesa%1").arg(i));
            b->setIconSize(QSize(40, 32));
            b->setFixedSize(kControleMesaLarguraPainel - 8, kControleMesaAlturaPainel - 8);
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QPushButton::clicked, this, [this, i] {
                if (i >= linhas_.size())
                    return;
                const LinhaMapa linha = linhas_[i];
                if (!MudaLinha(int(i)))
                    return;
                edNumero->setText(QString::number(linha.nro_mesa));
                entrada.edCodigo->clear();
                entrada.edCodigo->setFocus();
            });
            b->installEventFilter(this);
            paineis_.push_back({b});
        }
        PainelMapa& p = paineis_[i];
        const QString texto =
            QStringLiteral("%1\n%2\n%3").arg(l.nro_nome_mesa, l.descricao_mesa, br::number(l.valor_venda, 2));
        if (texto != p.texto) {
            p.botao->setText(texto);
            p.texto = texto;
        }
        const int figura = controleMesaChaveFigura(l.status, mesa);
        if (figura != p.figura) {
            p.botao->setIcon(controleMesaFigura(l.status, mesa));
            p.figura = figura;
        }
        const bool selecionado = int(i) == atual_;
        if (selecionado != p.selecionado) {
            p.botao->setStyleSheet(selecionado
                                       ? QStringLiteral("background-color: rgb(240, 251, 255); font-weight: bold;")
                                       : QString());
            p.selecionado = selecionado;
        }
        if (p.colunas != colunas) {
            gradeLayout_->removeWidget(p.botao);
            gradeLayout_->addWidget(p.botao, int(i) / colunas, int(i) % colunas);
            p.colunas = colunas;
        }
    }
}

void TfrmControleMesa::aplicaAcoes()
{
    const LinhaMapa* l = linhaAtual();
    EstadoLinhaMapa e;
    e.mapaVazio = l == nullptr;
    e.situacao = l ? l->status : 0;
    e.mesa = modo_ == QLatin1String("M");
    e.lancamentoPendente = lancamento_.pendente();
    e.itensPresentes = itensPresentes();
    acoes_ = RegrasAcoesMapa(e);
    const auto liga = [this](const char* nome, bool sim) {
        if (QAction* a = acao(nome))
            a->setEnabled(sim);
    };
    liga("acAberturaDeMesa", acoes_.abrir);
    liga("acPreFechamentoImprimir", acoes_.preFechar);
    liga("acFecharMesa", acoes_.fechar);
    liga("acEnviarCozinha", acoes_.enviarProducao);
    liga("acPagamentoAntecipado", acoes_.pagamentoAntecipado);
    liga("acJuntarMesas", acoes_.juntar);
    liga("acReabrirMesa", acoes_.reabrir);
    liga("acCancelaMesa", acoes_.cancelarVenda);
    liga("acInsereProdutoFracionado", acoes_.inserirItem);
    liga("acReservarMesa", acoes_.reservar);
    liga("acAlterarTituloMesa", acoes_.titulo);
    liga("acAlteraPessoas", acoes_.clientes);
    liga("acLimparMesa", acoes_.liberar);
    for (const char* nome : {"acCancelaItem", "acDescontoItem", "acObservacaoItem", "acOpcionaisItem",
                             "acAlterarQuantidadeItem"})
        liga(nome, acoes_.acoesItem);
    liga("acTransferenciaItem", acoes_.transferirItem);
    liga("acTranferenciaMesa", acoes_.transferirMesa);
    btInserir->setEnabled(acoes_.inserirItem);
    edGarcom->setEnabled(!modoGarcom());
}

void TfrmControleMesa::aplicaModo()
{
    const bool m = modo_ == QLatin1String("M");
    const auto texto = [this](const char* nome, const QString& t) {
        if (QAction* a = acao(nome))
            a->setText(t);
    };
    texto("acFecharMesa", m ? QStringLiteral("&Fechar mesa [F6]") : QStringLiteral("&Fechar comanda [F6]"));
    texto("acJuntarMesas", m ? QStringLiteral("&Juntar mesas [F9]") : QStringLiteral("&Juntar comandas [F9]"));
    texto("acReabrirMesa", m ? QStringLiteral("Rea&brir mesa [Ctrl+A]") : QStringLiteral("Rea&brir comanda [Ctrl+A]"));
    texto("acCancelaMesa", m ? QStringLiteral("Cancelar mesa [Ctrl+W]") : QStringLiteral("Cancelar comanda [Ctrl+W]"));
    texto("acAlterarTituloMesa", m ? QStringLiteral("Alterar nome da mesa") : QStringLiteral("Alterar nome da comanda"));
    texto("acLimparMesa", m ? QStringLiteral("Liberar mesa") : QStringLiteral("Liberar comanda"));
    lbLegenda_->setText(controleMesaLegenda(m));
    const bool oculta = LerConfigMesaBool(ConfigMesa::OcultarValores, modo_);
    lbTotalVenda->setVisible(!oculta);
    lbValorAntecipado->setVisible(!oculta);
    lbAPagar->setVisible(!oculta);
}

bool TfrmControleMesa::MudaModo(const QString& tipo)
{
    const QString novo = tipo == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("C");
    edNumero->clear();
    const bool permitido = novo == QLatin1String("M") ? acessoMesa_ : acessoComanda_;
    if (!permitido) {
        VerificaPermissaoAcesso(false);
        (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
        return false;
    }
    if (novo == modo_)
        return true;
    if (!SaiDaLinha()) {
        (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
        return false;
    }
    modo_ = novo;
    (modo_ == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
    linhas_ = FiltraMapa(mapa_, modo_);
    atual_ = linhas_.empty() ? -1 : 0;
    aplicaModo();
    chegaNaLinha();
    if (isVisible())
        edNumero->setFocus();
    return true;
}

void TfrmControleMesa::NumeroExit()
{
    const QString texto = edNumero->text().trimmed();
    const LinhaMapa* atual = linhaAtual();
    if (texto.isEmpty()) {
        if (atual)
            edNumero->setText(QString::number(atual->nro_mesa));
        return;
    }
    bool ok = false;
    const int numero = texto.toInt(&ok);
    if (!ok) {
        edNumero->clear();
        return;
    }
    const std::optional<size_t> i = LocalizaLinhaMapa(linhas_, numero, modo_);
    if (i) {
        if (!MudaLinha(int(*i)) || !linhaAtual())
            return;
        const int s = linhaAtual()->status;
        if (s == 19)
            estadoAbrir();
        else if (s == 21)  // a table awaiting cleaning (15) is only released, never reopened
            estadoReabrir();
        entrada.edCodigo->setFocus();
        return;
    }
    edNumero->clear();
    if (!SaiDaLinha())
        return;
    int aberta = 0;
    if (modo_ == QLatin1String("M")) {
        const std::optional<int> mesa = MesaAtivaPorNumero(numero);
        if (!mesa) {
            informar(QStringLiteral("Mesa inexistente!"));
            return;
        }
        if (!perguntarSimNao(QStringLiteral("A mesa ainda não foi aberta, gostaria de abri-la?"), kControleMesaTitulo))
            return;
        lancamento_.limpa();
        aberta = AbreVendaMesa(modo_, 0, *mesa, 4);
    } else {
        if (!ComandaNoIntervalo(numero, iNroComandaInicio, iNroComandaFim)) {
            informar(QStringLiteral("Comanda inexistente!"));
            return;
        }
        if (!perguntarSimNao(QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?"),
                             kControleMesaTitulo))
            return;
        lancamento_.limpa();
        aberta = AbreVendaMesa(modo_, numero, 0, 0);
    }
    AtualizaMapa();
    SelecionaLinha(numero, modo_);
    if (aberta > 0 && controleMesaConfig("CKEXIGIRNOMEMESA"))
        AlterarTitulo();
}

// ---- ordering ----

void TfrmControleMesa::fechaProduto()
{
    produto_.reset();
    entrada.lbDescricao->clear();
    lbTotalItem->clear();
}

void TfrmControleMesa::limpaEntrada()
{
    fechaProduto();
    edObservacao->clear();
    entrada.edCodigo->clear();
    cbImpressora->setCurrentIndex(-1);
    cbImpressora->setEditText(QString());
    entrada.edQuantidade->setEnabled(true);
    entrada.edCodigo->setFocus();
}

void TfrmControleMesa::mostraTotalItem()
{
    lbTotalItem->setText(produto_ ? br::number(produto_->valor_total(), 2) : QString());
    entrada.mostraValor(produto_ ? produto_->quantidade : 0, produto_ ? produto_->valor_unit : 0);
}

void TfrmControleMesa::quantidadeAlterada()
{
    if (!produto_ || ajustandoQuantidade_)
        return;
    produto_->quantidade = entrada.edQuantidade->value();
    if (LerConfigMesaBool(ConfigMesa::Exigir70pcValorUnit, tipoAtual()) && produto_->b_exige_70pc_valor_unit)
        if (const std::optional<double> preco = PrecoRegra70(produto_->quantidade, produto_->valor_unit_old)) {
            produto_->valor_unit = *preco;
            ajustandoQuantidade_ = true;
            entrada.edValorUnitario->setValue(*preco);
            ajustandoQuantidade_ = false;
        }
    mostraTotalItem();
}

void TfrmControleMesa::ProdutoExit()
{
    const QString texto = entrada.edCodigo->text().trimmed();
    if (texto.isEmpty()) {
        fechaProduto();
        return;
    }
    const pdv::Interpretacao lido = InterpretaCodigoMesa(texto, pdv::ConfigEtiqueta::doTerminal());
    if (!lido.erro.isEmpty()) {
        informar(lido.erro);
        return;
    }
    const bool etiqueta = pdv::EhEtiquetaPesavel(texto, pdv::ConfigEtiqueta::doTerminal());
    std::optional<ProdutoMesa> p = BuscaProdutoMesa(lido.codigo->codigo, vendaSelecionada());
    if (!p) {
        informar(QStringLiteral("Produto não encontrado!"));
        fechaProduto();
        entrada.edCodigo->clear();
        entrada.edCodigo->setFocus();
        return;
    }
    const LinhaMapa* l = linhaAtual();
    const int status = l ? l->status : 0;
    if (status == 19) {
        if (!perguntarSimNao(QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?"),
                             kControleMesaTitulo)) {
            limpaEntrada();
            return;
        }
        estadoAbrir();
        return;
    }
    if (status == 21) {
        if (!perguntarSimNao(QStringLiteral("A mesa já encontra-se fechada, gostaria de reabrir?"), kControleMesaTitulo)) {
            limpaEntrada();
            return;
        }
        estadoReabrir();
        return;
    }
    if (status != 8)
        return;
    if (p->situacao == 3) {
        avisar(QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!"));
        limpaEntrada();
        return;
    }
    produto_ = p;
    if (etiqueta)
        produto_->quantidade = balcao::QuantidadeEtiqueta(lido.codigo->quantidade, produto_->unidade);
    entrada.edQuantidade->setEnabled(true);
    cbImpressora->setCurrentIndex(produto_->cod_impressora >= 0 && produto_->cod_impressora < cbImpressora->count()
                                      ? produto_->cod_impressora
                                      : -1);
    const bool precoTipo = LerConfigMesaBool(ConfigMesa::AlterarValorUnitario, tipoAtual()) && alteraValorUsuario_;
    entrada.edValorUnitario->setEnabled(precoTipo || produto_->b_exige_alterar_preco_venda);
    if (modoGarcom() && !bInsereItem1) {
        produto_->id_garcom = id_garcom_selecionado;
        for (const ItemLancamento& item : lancamento_.itens())
            produto_->ultimo_item = std::max(produto_->ultimo_item, item.nro_item);
    }
    if (produto_->b_venda_tamanho) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> tamanho(TfrmVendaSelecaoTamanho::Create(this, produto_->id_material));
        if (tamanho && executarModal(*tamanho) == QDialog::Accepted)
            produto_->escolheTamanho(tamanho->tamanho);
    }
    if (produto_->b_peso_balanca && utilizaBalanca_ && balanca_) {
        entrada.edQuantidade->setEnabled(false);
        const pdv::LeituraBalanca leitura = balanca_->Le(produto_->tara_balanca);
        produto_->quantidade = leitura.quantidade;
        if (!leitura.erro.isEmpty())
            avisar(leitura.erro);
        if (produto_->quantidade <= 0) {
            limpaEntrada();
            return;
        }
    }
    ajustandoQuantidade_ = true;
    entrada.edQuantidade->setValue(produto_->quantidade);
    entrada.edValorUnitario->setValue(produto_->valor_unit);
    ajustandoQuantidade_ = false;
    entrada.lbDescricao->setText(produto_->descricao);
    edGarcom->setText(produto_->id_garcom > 0 ? QString::number(produto_->id_garcom) : QString());
    lbGarcom->setText(produto_->nome_garcom);
    quantidadeAlterada();
    if (entrada.edQuantidade->isEnabled())
        entrada.edQuantidade->setFocus();
    else if (entrada.edValorUnitario->isEnabled())
        entrada.edValorUnitario->setFocus();
    else
        edObservacao->setFocus();
}

void TfrmControleMesa::GarcomExit()
{
    const QString texto = edGarcom->text().trimmed();
    if (texto.isEmpty() || !produto_)
        return;
    QString nome;
    if (!BuscaCampo(nome, QStringLiteral("select usu_002 from usuarios where usu_001 = :id_garcom and b_funcao_garcom"),
                    {}, false, {{QStringLiteral("id_garcom"), texto.toInt()}})) {
        edGarcom->clear();
        informar(QStringLiteral("Garçom não encontrado!"));
        return;
    }
    produto_->id_garcom = texto.toInt();
    produto_->nome_garcom = nome;
    lbGarcom->setText(nome);
}

void TfrmControleMesa::PesquisarItem()
{
    TfrmBuscaRegistro busca(this,
                            QStringLiteral(" SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002, "
                                           " MAT.MAT_008  FROM MATERIAIS MAT  LEFT OUTER JOIN UNIDADES UNI ON "
                                           "(UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001)  LEFT OUTER "
                                           "JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = "
                                           "MAT.CAT_001)"),
                            {1, 2, 3, 4, 5},
                            {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                             QStringLiteral("Unidade"), QStringLiteral("Preço")},
                            1, 2, QStringLiteral(" mat.sit_001=4 and MAT.emp_001=:emp"), 800, 500, false, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    entrada.edCodigo->setText(busca.valor_retorno.toString());
    ProdutoExit();
}

void TfrmControleMesa::PesquisaGarcom()
{
    if (!produto_)
        return;
    TfrmBuscaRegistro busca(this, QStringLiteral("  select usu_001, usu_002, usu_003 from usuarios "), {0, 1, 2},
                            {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Usuário")}, 0, 1,
                            QStringLiteral(" sit_001=4 and b_funcao_garcom "));
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edGarcom->setText(busca.valor_retorno.toString());
    GarcomExit();
}

void TfrmControleMesa::Inserir()
{
    const LinhaMapa* l = linhaAtual();
    if (!l || l->status != 8) {
        informar(kVendaNaoAberta);
        return;
    }
    if (!produto_) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        entrada.edCodigo->setFocus();
        return;
    }
    // the lookup holds the quantity: a weighed label may carry more than the field shows
    const QString erro = ValidaQuantidadePreco(produto_->quantidade, produto_->valor_unit);
    if (!erro.isEmpty()) {
        informar(erro);
        (erro.startsWith(QStringLiteral("Quantidade")) ? static_cast<QWidget*>(entrada.edQuantidade)
                                                        : static_cast<QWidget*>(entrada.edValorUnitario))
            ->setFocus();
        return;
    }
    const QString tipo = l->tipo_venda;
    const bool garcom = modoGarcom();
    if (garcom && bInsereItem1) {
        int usuario = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_funcao_garcom"), usuario, this))
            return;
        id_garcom_selecionado = usuario;
        produto_->id_garcom = usuario;
    }
    if (ConfigEstoqueMenorZero(db::mainConnection(), RecProj.iEmp) &&
        !(LocalizaEstoque(db::mainConnection(), produto_->id_material) - produto_->quantidade > 0)) {
        informar(QStringLiteral("Produto com estoque negativo, verifique..."));
        return;
    }
    ItemPedidoMesa item;
    item.id_material = produto_->id_material;
    item.descricao = produto_->descricao;
    item.quantidade = produto_->quantidade;
    item.valor_unit = produto_->valor_unit;
    item.valor_total = produto_->valor_total();
    item.observacao = edObservacao->text();
    item.setor = std::max(0, cbImpressora->currentIndex());
    item.tamanho = produto_->tamanho_padrao;
    item.b_venda_tamanho = produto_->b_venda_tamanho;
    item.id_garcom = produto_->id_garcom;
    item.id_categoria = produto_->id_categoria;
    item.b_70pc_valor_unit = MarcaRegra70(LerConfigMesaBool(ConfigMesa::Exigir70pcValorUnit, tipo),
                                          produto_->b_exige_70pc_valor_unit, item.quantidade);
    AplicaPromocaoMesa(tipo, item);
    const bool agrupar = LerConfigMesaBool(ConfigMesa::AgruparItensIguais, tipo);
    if (garcom)
        lancamento_.adiciona(item, agrupar, produto_->ultimo_item);
    else if (!GravaItemMesa(l->id_venda, item, agrupar))
        return;
    AvisaEsoqueMinimo(item.id_material, tipo, item.quantidade);
    bInsereItem1 = false;
    if (garcom)
        aplicaAcoes();
    else
        depoisDeGravar();
    limpaEntrada();
}

void TfrmControleMesa::InsereProdutoFracionado()
{
    const LinhaMapa* l = linhaAtual();
    if (!l || l->status != 8)
        return;
    const QString tipo = l->tipo_venda;
    const bool garcom = modoGarcom();
    if (garcom && bInsereItem1) {
        int usuario = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_funcao_garcom"), usuario, this))
            return;
        id_garcom_selecionado = usuario;
    }
    const std::optional<QList<ParteItemFracionado>> partes =
        AbreItemFracionado(this, LerConfigMesaBool(ConfigMesa::AlterarValorUnitario, tipo) && alteraValorUsuario_,
                           LerConfigMesaBool(ConfigMesa::FracionadoMaiorValor, tipo),
                           LerConfigMesaBool(ConfigMesa::Fracionado70pcCatDiff, tipo));
    if (!partes || partes->isEmpty())
        return;
    // Outside waiter mode the parts carry the lookup's default waiter: the sale's last
    // item's, else the first active waiter.
    int garcomPadrao = id_garcom_selecionado;
    if (!garcom)
        BuscaCampo(garcomPadrao,
                   QStringLiteral("select coalesce((select gar_001 from vendaitem where ven_001 = :venda and emp_001 = "
                                  ":emp order by ite_001 desc limit 1), (select usu_001 from usuarios where "
                                  "b_funcao_garcom and sit_001 = 4 order by usu_001 limit 1), 0)"),
                   {}, false, {{QStringLiteral("venda"), l->id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    std::vector<ItemPedidoMesa> itens;
    for (const ParteItemFracionado& p : *partes) {
        ItemPedidoMesa i;
        i.id_material = p.id_material;
        i.descricao = p.descricao;
        i.quantidade = p.quantidade;
        i.valor_unit = p.valor_unit;
        i.valor_total = p.valor_fracionado;
        i.observacao = p.observacao;
        i.setor = p.cod_impressora;
        i.tamanho = p.tamanho;
        i.b_venda_tamanho = !p.tamanho.isEmpty();
        i.id_garcom = garcomPadrao;
        i.id_categoria = p.id_categoria;
        i.b_70pc_valor_unit = p.b_70pc_valor_unit;
        AplicaPromocaoMesa(tipo, i);
        itens.push_back(i);
    }
    if (garcom) {
        int ultimo = 0;
        BuscaCampo(ultimo, QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001 = :venda and "
                                          "emp_001 = :emp"),
                   {}, false, {{QStringLiteral("venda"), l->id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
        lancamento_.adicionaFracionado(itens, ultimo);
    } else if (!GravaFracionadoMesa(l->id_venda, itens)) {
        return;
    }
    bInsereItem1 = false;
    AvisaEsoqueMinimo(itens.back().id_material, tipo, itens.back().quantidade);
    if (garcom)
        aplicaAcoes();
    else
        depoisDeGravar();
}

void TfrmControleMesa::depoisDeGravar()
{
    const int venda = vendaSelecionada();
    if (venda > 0)
        AtualizaTotalVenda(venda);
    // the lookup still open holds no refresh back: the totals and the card show this write
    recarregaMapa();
    mostraItens();
    aplicaAcoes();
}

// ---- item actions and sending ----

void TfrmControleMesa::AcaoItem(int modo)
{
    const LinhaMapa* l = linhaAtual();
    if (!l || !itensAbertos_)
        return;
    if (!itensPresentes()) {
        informar(QStringLiteral("Esta venda não possui itens!"));
        return;
    }
    int usuario = RecProj.iUsuario;
    if (modo == kModoQuantidade &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_quantidade_mesa_comanda"), usuario, this))
        return;
    if (modo == kModoDesconto && !ConfirmacaoSenha(QStringLiteral("b_permite_desconto_item_mesa_comanda"), usuario, this))
        return;
    if (modo == kModoCancelamento) {
        bool garcom = false;
        BuscaCampo(garcom, QStringLiteral("select coalesce(b_funcao_garcom, false) from usuarios where usu_001 = :u"), {},
                   false, {{QStringLiteral("u"), RecProj.iUsuario}});
        switch (GuardaCancelamentoItem(RecProj.isUsuarioMaster, RecProj.isUsuarioAdmin, garcom,
                                       LerConfigMesaBool(ConfigMesa::SenhaCancelamentoItens, l->tipo_venda))) {
        case GuardaCancelamento::Recusado: informar(kSemPermissaoCancelarItem); return;
        case GuardaCancelamento::ConfirmaSenha:
            if (!ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario, this))
                return;
            break;
        case GuardaCancelamento::Permitido: break;
        }
    }
    const int venda = l->id_venda;
    if (modoGarcom() && lancamento_.pendente()) {
        TfrmControleMesaItensAcoes dialogo(this, venda, usuario, modo, false, true);
        dialogo.VinculaCDSVendaItem(ItensAcaoDoLancamento(lancamento_, venda, l->tipo_venda));
        if (modo == kModoOpcionais)
            dialogo.PreencheOpcionais(OpcionaisAcaoDoLancamento(lancamento_, venda));
        executarModal(dialogo);
        RetornoItensAcoes r;
        r.confirmado = dialogo.Tag() == 1;
        r.itens = dialogo.cdsVendaItem;
        r.opcionais = dialogo.cdsVendaItemOpcional;
        r.item_exclusao = dialogo.item_exclusao;
        r.flag_exclusao_fracionado = dialogo.flag_exclusao_fracionado;
        AplicaItensAcoesLancamento(lancamento_, modo, r);
        aplicaAcoes();
        return;
    }
    PedidoItensAcoes pedido;
    pedido.id_venda = venda;
    pedido.id_usuario = usuario;
    pedido.modoTela = modo;
    const ResultadoItensAcoes r = AbreItensAcoes(this, pedido);
    if (r.Tag != 1)
        return;
    if (modo == kModoObservacao)
        mostraItens();
    else
        depoisDeGravar();
    if (modoGarcom())
        lancamento_.carrega(venda);
}

void TfrmControleMesa::EnviarCozinha(bool semPerguntar)
{
    const LinhaMapa* l = linhaAtual();
    const int venda = vendaSelecionada();
    if (!l || venda <= 0)
        return;
    PromptAnswer resposta = PromptAnswer::Sim;
    if (!semPerguntar)
        resposta = perguntarSimNaoCancelar(kPerguntaEnvioCozinha, kControleMesaTitulo);
    if (resposta == PromptAnswer::Cancelar)
        return;
    const bool garcom = modoGarcom();
    if (garcom) {
        if (resposta == PromptAnswer::Nao) {
            TfrmControleMesaImpressaoCozinha escolha(this, venda, true, &lancamento_);
            if (executarModal(escolha) == QDialog::Accepted)
                CopiaImpressaoCozinhaLancamento(escolha.itens(), lancamento_);
        }
        const ResultadoEnvioMesa r = GravaLancamentoMesa(venda, lancamento_, resposta == PromptAnswer::Sim);
        if (!r.gravado) {
            if (r.erro != kVendaEmUsoOutroTerminal)
                mostrarErro(r.erro);
            return;
        }
        for (const QString& aviso : r.avisos)
            avisar(aviso);
        bInsereItem1 = true;
        id_garcom_selecionado = 0;
        lancamento_.carrega(venda);
    } else if (resposta == PromptAnswer::Nao) {
        TfrmControleMesaImpressaoCozinha escolha(this, venda, false, nullptr);
        if (executarModal(escolha) == QDialog::Accepted)
            GravaImpressaoCozinha(venda, escolha.itens());
    } else {
        const ResultadoEnvioMesa r = EnfileiraPendentesMesa(venda);
        if (!r.gravado) {
            if (r.erro != kVendaEmUsoOutroTerminal)
                mostrarErro(r.erro);
            return;
        }
    }
    edNumero->clear();
    if (edNumero->isVisible())
        edNumero->setFocus();
    if (passoImpressao)
        passoImpressao();
    AtualizaMapa();
    mostraItens();
    aplicaAcoes();
}

// ---- the state operations ----

void TfrmControleMesa::estadoAbrir()
{
    if (const LinhaMapa* l = linhaAtual()) {
        lancamento_.limpa();
        const int aberta = AbreVendaMesa(l->tipo_venda, l->nro_mesa, l->id_mesa, l->status);
        AtualizaMapa();
        if (aberta > 0 && controleMesaConfig("CKEXIGIRNOMEMESA"))
            AlterarTitulo();
    }
}

int TfrmControleMesa::entradaFechamento(const LinhaMapa& l)
{
    // the people and couvert counts confirmed before any bill is printed
    TfrmFechamentoMesaComanda dialogo(this, l.tipo_venda.isEmpty() ? QChar(QLatin1Char('M')) : l.tipo_venda.at(0),
                                      l.nro_mesa);
    executarModal(dialogo);
    return dialogo.venda_retorno;
}

void TfrmControleMesa::estadoPreFechar()
{
    if (vendaSelecionada() <= 0 || !SaiDaLinha())
        return;
    const LinhaMapa l = *linhaAtual();
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaPreFechamento, l.tipo_venda) &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_prefechamento_mesa_comanda"), usuario, this))
        return;
    if (const int venda = entradaFechamento(l); venda > 0) {
        TfrmControleMesaRelatorios relatorios;
        relatorios.imprimeRelatorio = imprimePreConta;
        PreFechaVendaMesa(venda, [&](int id) { return relatorios.ImprimeVenda(id, false); });
    }
    AtualizaMapa();
}

void TfrmControleMesa::estadoFechar()
{
    if (vendaSelecionada() <= 0 || !SaiDaLinha())
        return;
    const LinhaMapa l = *linhaAtual();
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaFechamento, l.tipo_venda) &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_fechamento_mesa_comanda"), usuario, this))
        return;
    const int venda = entradaFechamento(l);
    if (venda <= 0) {
        AtualizaMapa();
        return;
    }
    TfrmControleMesaRelatorios relatorios;
    relatorios.imprimeRelatorio = imprimePreConta;
    if (PreparaFechamentoMesa(venda, LerConfigMesaBool(ConfigMesa::ExigePreFechamento, l.tipo_venda),
                              [&](int id) { return relatorios.ImprimeVenda(id, false); }))
        AbreFechamentoMesa(venda, this);
    AtualizaMapa();
}

void TfrmControleMesa::estadoReabrir()
{
    if (const LinhaMapa* l = linhaAtual(); l && l->id_venda > 0) {
        const bool senha = LerConfigMesaBool(ConfigMesa::SenhaReabrir, l->tipo_venda) ||
                           !PermissaoUsuarioLogado(QStringLiteral("b_reabrir_mesa_comanda"));
        ReabreVendaMesa(l->id_venda, l->tipo_venda, [this, senha] {
            int usuario = 0;
            return !senha || ConfirmacaoSenha(QStringLiteral("b_reabrir_mesa_comanda"), usuario, this);
        });
    }
    AtualizaMapa();
}

void TfrmControleMesa::estadoCancelar()
{
    if (const LinhaMapa* l = linhaAtual(); l && l->id_venda > 0) {
        const bool exige = LerConfigMesaBool(ConfigMesa::SenhaCancelamentoItens, l->tipo_venda);
        if (CancelaVendaMesa(l->id_venda, [this, exige](int& usuario) {
                if (!exige && PermissaoUsuarioLogado(QStringLiteral("b_cancelamento_mesa"))) {
                    usuario = RecProj.iUsuario;
                    return true;
                }
                return ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario, this);
            }))
            lancamento_.limpa();
    }
    AtualizaMapa();
}

void TfrmControleMesa::estadoLiberar()
{
    if (const LinhaMapa* l = linhaAtual(); l && l->id_venda > 0)
        LiberaVendaMesa(l->id_venda, l->tipo_venda);
    AtualizaMapa();
}

// ---- dialogs and screens ----

bool TfrmControleMesa::abreTela(const QString& nome, const QString& caption, const QVariantMap& args,
                                const std::function<void(QDialog&)>& aoFechar)
{
    const std::optional<int> r = ScreenRegistry::instance().open(nome, this, args, caption, aoFechar);
    return r && *r == QDialog::Accepted;
}

void TfrmControleMesa::TransferirMesa()
{
    const LinhaMapa* l = linhaAtual();
    if (!l || l->id_venda <= 0 || !SaiDaLinha())
        return;
    int usuario = RecProj.iUsuario;
    if (controleMesaConfig("CKEXIGIRSENHATRANSFMESA") &&
        !ConfirmacaoSenha(QStringLiteral("b_transferencia_mesa"), usuario, this))
        return;
    int destino = 0;
    const bool ok = abreTela(QStringLiteral("TfrmControleMesaJuntarTransferir"), QStringLiteral("Transferir mesa"),
                             {{QStringLiteral("id_venda"), l->id_venda},
                              {QStringLiteral("nro_mesa"), l->nro_mesa},
                              {QStringLiteral("modo_tela"), 1},
                              {QStringLiteral("id_usuario"), usuario}},
                             [&](QDialog& d) { destino = d.property("id_mesa_destino").toInt(); });
    AtualizaMapa();
    if (ok && destino > 0) {
        int numero = 0;
        BuscaCampo(numero, QStringLiteral("select mes_003 from mesa where mes_001 = :mesa and emp_001 = :emp"), {}, false,
                   {{QStringLiteral("mesa"), destino}, {QStringLiteral("emp"), RecProj.iEmp}});
        SelecionaLinha(numero, QStringLiteral("M"));
        edNumero->setText(QString::number(numero));
    }
}

void TfrmControleMesa::JuntarMesas()
{
    const LinhaMapa* l = linhaAtual();
    if (!l || l->id_venda <= 0 || !SaiDaLinha())
        return;
    int usuario = 0;
    if (LerConfigMesaBool(ConfigMesa::SenhaJuntar, l->tipo_venda) &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_juntar_mesa_comanda"), usuario, this))
        return;
    const int venda = l->id_venda;
    if (abreTela(QStringLiteral("TfrmControleMesaJuntar"), QStringLiteral("Juntar mesas"),
                 {{QStringLiteral("id_venda"), venda},
                  {QStringLiteral("tipo_venda"), l->tipo_venda},
                  {QStringLiteral("descricao"), l->descricao_mesa},
                  {QStringLiteral("valor"), l->valor_venda}}))
        AtualizaTotalVenda(venda);
    AtualizaMapa();
    mostraItens();
}

void TfrmControleMesa::PagamentoAntecipado()
{
    const LinhaMapa* l = linhaAtual();
    if (!l || l->id_venda <= 0 || !SaiDaLinha())
        return;
    abreTela(QStringLiteral("TfrmControleMesaPagamentoAntecipado"), QStringLiteral("Pagamento parcial"),
             {{QStringLiteral("id_venda"), l->id_venda}, {QStringLiteral("touch"), false}});
    AtualizaMapa();
}

void TfrmControleMesa::TransferenciaItem()
{
    const LinhaMapa* l = linhaAtual();
    if (!l || l->id_venda <= 0)
        return;
    if (itensDaVenda_ <= 0) {
        informar(QStringLiteral("Esta venda não possui itens!"));
        return;
    }
    if (!SaiDaLinha())
        return;
    int usuario = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_item"), usuario, this))
        return;
    const int venda = l->id_venda;
    int destino = 0;
    if (abreTela(QStringLiteral("TfrmTransferenciaitem"), QStringLiteral("Transferência de Item"),
                 {{QStringLiteral("id_venda"), venda}},
                 [&](QDialog& d) { destino = d.property("id_venda_destino").toInt(); })) {
        AtualizaTotalVenda(venda);
        if (destino > 0)
            AtualizaTotalVenda(destino);
    }
    AtualizaMapa();
}

void TfrmControleMesa::AlteraPessoas()
{
    const int venda = vendaSelecionada();
    if (venda <= 0 || !SaiDaLinha())
        return;
    TfrmControleMesaPessoas dialogo(this, venda, RecProj.iEmp);
    executarModal(dialogo);
    AtualizaMapa();
}

void TfrmControleMesa::AlterarTitulo()
{
    const int venda = vendaSelecionada();
    if (venda <= 0)
        return;
    TfrmControleMesaRenomear dialogo(this, venda);
    executarModal(dialogo);
    AtualizaMapa();
}

void TfrmControleMesa::ReservarMesa()
{
    const LinhaMapa* l = linhaAtual();
    TfrmControleMesaReservar dialogo(this, l ? l->nro_mesa : 0);
    executarModal(dialogo);
    AtualizaMapa();
}

void TfrmControleMesa::Utilitarios()
{
    std::unique_ptr<TfrmControleMesaUtilitarios> u(TfrmControleMesaUtilitarios::Create(this));
    if (u)
        executarModal(*u);
}

void TfrmControleMesa::Balcao()
{
    if (controleMesaConfig("CKBALCAOMODOTOUCH"))
        abreTela(QStringLiteral("TfrmVendaBalcaoTouch"), QStringLiteral("Balcão"));
    else
        abreTela(QStringLiteral("TfrmVendaBalcao"), QStringLiteral("Balcão"));
}

void TfrmControleMesa::Delivery() { abreTela(QStringLiteral("TfrmControleDelivery"), QStringLiteral("Delivery")); }

void TfrmControleMesa::Pdv() { abreTela(QStringLiteral("TfrmPDV"), QStringLiteral("Pdv")); }

void TfrmControleMesa::AbrirGaveta()
{
    if (controleMesaConfig("CKUTILIZAGAVETA"))
        qvx::AbrirGaveta(false);
}

// ---- keys and events ----

void TfrmControleMesa::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    desenhaMapa();
}

void TfrmControleMesa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edNumero->setFocus();
    aplicaModo();
}

void TfrmControleMesa::reject()
{
    if (!SaiDaLinha())
        return;
    QDialog::reject();
}

bool TfrmControleMesa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grade_ && event->type() == QEvent::Resize) {
        desenhaMapa();
        return false;
    }
    // a double click on a panel releases its table when the release is offered
    if (event->type() == QEvent::MouseButtonDblClick && watched->parent() == grade_) {
        if (QAction* a = acao("acLimparMesa"); a && a->isEnabled())
            QTimer::singleShot(0, a, &QAction::trigger);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    QWidget* quantidade = entrada.edQuantidade;
    const bool naQuantidade = watched == quantidade || watched == entrada.edQuantidade->lineEdit();
    if (naQuantidade && (tecla == Qt::Key_Plus || tecla == Qt::Key_Minus))
        return true;
    if (tecla == Qt::Key_F2 && watched == entrada.edCodigo) {
        PesquisarItem();
        return true;
    }
    if (tecla == Qt::Key_F2 && watched == edGarcom) {
        PesquisaGarcom();
        return true;
    }
    if (!enter)
        return QDialog::eventFilter(watched, event);
    if (watched == edNumero) {
        NumeroExit();
        return true;
    }
    if (watched == entrada.edCodigo) {
        if (entrada.edCodigo->text().trimmed().isEmpty()) {
            if (!modoGarcom())
                edNumero->setFocus();
            return true;
        }
        ProdutoExit();
        return true;
    }
    // the waiter, sector and observation send the focus back while no lookup is open
    if (!produto_ && (watched == edGarcom || watched == cbImpressora || watched == edObservacao)) {
        entrada.edCodigo->setFocus();
        return true;
    }
    if (watched == edGarcom) {
        GarcomExit();
        cbImpressora->setFocus();
        return true;
    }
    if (watched == cbImpressora) {
        const QString t = cbImpressora->currentText().trimmed();
        if (t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('5'))
            cbImpressora->setCurrentIndex(t.toInt());
        else if (cbImpressora->findText(t) < 0)
            cbImpressora->setCurrentIndex(0);
        edObservacao->setFocus();
        return true;
    }
    if (watched == edObservacao) {
        if (edGarcom->text().trimmed().isEmpty() && edGarcom->isEnabled())
            edGarcom->setFocus();
        else if (cbImpressora->currentIndex() < 0)
            cbImpressora->setFocus();
        else
            btInserir->setFocus();
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvx::restaurante
