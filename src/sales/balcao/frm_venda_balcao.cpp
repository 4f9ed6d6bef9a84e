#include "sales/balcao/frm_venda_balcao.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/rounding.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/fila_producao.h"
#include "sales/item_fracionado.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/pdv/regras_item_pdv.h"
#include "shell/postings/preco_item.h"
#include "sales/seletores/frm_pesquisavendabalcao1.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/config_tela_venda.h"
#include "sales/tela_venda/detalhes_item.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/tela_venda/passos_venda.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/postings/cancela_venda.h"
#include "shell/printing/impressora_pos.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/situacao_venda.h"
#include "shell/tipo_venda.h"
#include "shell/ufuncoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"
#include "shell/users/acesso_no_ato.h"

namespace qvx::balcao {
namespace {

const QString kPermissaoCancelamento = QStringLiteral("b_cancelamento_balcao");
const QString kSemVenda = QStringLiteral("Não existe venda para ser fechada!, Por favor inicie uma venda");
const QString kSemItens = QStringLiteral("Esta venda não possui itens!");

QString tipoBalcao() { return CodigoTipoVenda(TipoVenda::Balcao); }

db::Params chaveVenda(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

}  // namespace

ConfigBalcao ConfigBalcao::doTerminal()
{
    ConfigBalcao c;
    static_cast<tela_venda::ConfigTelaVenda&>(c) = tela_venda::ConfigTelaVenda::doTerminal(QStringLiteral("BALCAO"));
    c.fracionadoMaiorValor = flag(QStringLiteral("CKFACIONADOMAIORVALORBALCAO"));
    c.naoImprimeCozinha = flag(QStringLiteral("CKNAOIMPRIMIRCOZINHABALCAO"));
    c.etiqueta = pdv::ConfigEtiqueta::doTerminal();
    return c;
}

TfrmVendaBalcao* TfrmVendaBalcao::Create(QWidget* owner)
{
    return Cria<TfrmVendaBalcao, ConfigBalcao>(owner, QStringLiteral("b_acesso_venda_balcao"));
}

TfrmVendaBalcao::TfrmVendaBalcao(QWidget* owner, const ConfigBalcao& config)
    : TelaVendaBalcao(owner, "frmVendaBalcao", QStringLiteral("Venda Balcão"), config,
                      {kPermissaoCancelamento, QString()}),
      config_(config)
{
    montaTela();
    retomaVenda();
    if (config_.utilizaBalanca)
        balanca_ = std::make_unique<pdv::BalancaPdv>();
    ValidaAcoesVenda();
}

TfrmVendaBalcao::~TfrmVendaBalcao() = default;

void TfrmVendaBalcao::montaTela()
{
    const auto acao = [this](const char* nome, const QString& texto, const QKeySequence& tecla, auto metodo) {
        return tela_venda::NovaAcao(this, nome, texto, tecla, metodo);
    };
    acAberturaVenda = acao("acAberturaVenda", QStringLiteral("Abertura [F1]"), {}, &TfrmVendaBalcao::AberturaVenda);
    acPesquisarItem = acao("acPesquisarItem", QStringLiteral("Inserir item [F2]"), Qt::Key_F2,
                           &TfrmVendaBalcao::PesquisarItem);
    acCancelaItem = acao("acCancelaItem", QStringLiteral("Cancelar item [F3]"), Qt::Key_F3, &TfrmVendaBalcao::CancelaItem);
    acAbreBuscaCliente = acao("acAbreBuscaCliente", QStringLiteral("Cliente/CPF [F4]"), Qt::Key_F4,
                              &TfrmVendaBalcao::AbreBuscaCliente);
    acFecharVenda = acao("acFecharVenda", QStringLiteral("&Finalizar venda [F6]"), Qt::Key_F6,
                         &TfrmVendaBalcao::FecharVenda);
    acConsultarProduto = acao("acConsultarProduto", QStringLiteral("Consultar Produto [F7]"), Qt::Key_F7,
                              &TfrmVendaBalcao::ConsultarProduto);
    acCancelarVenda = acao("acCancelarVenda", QStringLiteral("Cancelar venda [F8]"), Qt::Key_F8,
                           &TfrmVendaBalcao::CancelarVenda);
    acInsereProdutoFracionado = acao("acInsereProdutoFracionado", QStringLiteral("Inserir Fracionado [F11]"),
                                     Qt::Key_F11, &TfrmVendaBalcao::InsereProdutoFracionado);
    acDescontoItem = acao("acDescontoItem", QStringLiteral("Desconto no item [Ctrl+D]"),
                          QKeySequence(Qt::CTRL | Qt::Key_D), &TfrmVendaBalcao::DescontoItem);
    acObservacaoItem = acao("acObservacaoItem", QStringLiteral("Obs. no item [Ctrl+S]"),
                            QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmVendaBalcao::ObservacaoItem);
    acOpcionaisItem = acao("acOpcionaisItem", QStringLiteral("Opcionais [Ctrl+O]"), QKeySequence(Qt::CTRL | Qt::Key_O),
                           &TfrmVendaBalcao::OpcionaisItem);
    acAbreGaveta = acao("acAbreGaveta", QString(), QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmVendaBalcao::AbreGaveta);
    acPdv = acao("acPdv", QStringLiteral("Buscar Venda"), {}, &TfrmVendaBalcao::BuscarVenda);
    acMenu = acao("acMenu", QStringLiteral("Salvar Venda"), {}, &TfrmVendaBalcao::SalvarVenda);
    acDelivery = acao("acDelivery", QStringLiteral("Delivery"), {}, &TfrmVendaBalcao::Delivery);

    auto* layout = new QGridLayout(this);
    montaGrade();
    grade_->mostraFundo();
    layout->addWidget(grItens, 0, 0);

    tela_venda::ColunaCampos entrada(this);
    lbSenha = new QLabel(this);
    lbSenha->setObjectName(QStringLiteral("lbSenha"));
    lbSenha->setFont(tela_venda::FonteDestaque(this, 20));
    entrada.campo(QStringLiteral("Painel de senha"), lbSenha);
    montaEntrada({kDecimaisQuantidade, kQuantidadeCampoMaxima, pdv::kValorDigitadoMaximo, false});
    // The code field with its search button, which takes no focus from it.
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(edCodigo);
    auto* btBusca = new QPushButton(QStringLiteral("..."), this);
    btBusca->setFocusPolicy(Qt::NoFocus);
    connect(btBusca, &QPushButton::clicked, acPesquisarItem, &QAction::trigger);
    linhaCodigo->addWidget(btBusca);
    entrada.layout()->addWidget(new QLabel(QStringLiteral("Código do produto"), this));
    entrada.layout()->addLayout(linhaCodigo);
    entrada.campo(QStringLiteral("Produto"), lbDescricao);
    entrada.campo(QStringLiteral("Quantidade"), edQuantidade);
    entrada.campo(QStringLiteral("Valor unitário"), edValorUnitario);
    edObservacaoItem = new QLineEdit(this);
    edObservacaoItem->setObjectName(QStringLiteral("edObservacaoItem"));
    edObservacaoItem->setMaxLength(200);
    edObservacaoItem->installEventFilter(this);
    entrada.campo(QStringLiteral("Observação"), edObservacaoItem);
    entrada.campo(QStringLiteral("Valor total"), lbValorTotal);
    montaTotais(entrada, {"lbTotalItens", 20, true});
    lbCpf = totais_.lbCpf;
    lbTotalItens = totais_.lbTotal;
    int n = 0;
    QGridLayout* botoes = tela_venda::PainelBotoes(this, n);
    auto* btSair = new QPushButton(QStringLiteral("Sair"), this);
    btSair->setFocusPolicy(Qt::NoFocus);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(btSair, n / 2, n % 2);
    entrada.layout()->addLayout(botoes);
    entrada.layout()->addStretch();
    layout->addLayout(entrada.layout(), 0, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 1);
}

// ---- the sale ------------------------------------------------------------------------------

void TfrmVendaBalcao::abreVenda(int id)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(v.ven_009, 0), v.ven_029, coalesce(nullif(v.nome_cliente, ''), c.cli_002), "
                       "       v.cpf_cliente, u.usu_002 "
                       "  from venda v "
                       "  left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                       "  left join usuarios u on u.usu_001 = v.id_vendedor "
                       " where v.ven_001 = :venda and v.emp_001 = :emp"),
        chaveVenda(id));
    if (r.rowCount() == 0) {
        fechaVenda();
        return;
    }
    id_venda_ = id;
    totais_.mostraTotal(r.value(0, 0).toDouble());
    lbSenha->setText(r.value(0, 1).toString());
    lbCliente->setText(r.value(0, 2).toString());
    lbCpf->setText(r.value(0, 3).toString());
    lbVendedor->setText(r.value(0, 4).toString());
    atualizaItens();
    ValidaAcoesVenda();
}

void TfrmVendaBalcao::fechaVenda()
{
    id_venda_ = 0;
    clienteDevido_ = false;
    grade_->limpa();
    totais_.limpa();
    lbSenha->clear();
    limpaEntrada();
    ValidaAcoesVenda();
}

void TfrmVendaBalcao::atualizaItens()
{
    grade_->mostra(db::mainConnection().exec(
        QStringLiteral(
            "select row_number() over (order by i.ite_001) as posicao, "
            "       m.mat_003 || case when i.b_venda_tamanho then "
            "         ' (' || coalesce(case i.tamanho when 'P' then d.tamanho_p when 'M' then d.tamanho_m "
            "                   when 'G' then d.tamanho_g when 'GG' then d.tamanho_gg "
            "                   when 'E' then d.tamanho_extra end, '') || ')' else '' end as descricao, "
            "       i.ite_002 as quantidade, i.ite_003 as valor_unit, i.ite_005 as valor_total, "
            "       i.desconto, ") + tela_venda::ColunaDetalhesItem() + QStringLiteral(", "
            "       i.ite_001 "
            "  from vendaitem i "
            "  join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
            "  left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
            " where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 not in (0, 1, 2, 3) "
            " order by i.ite_001"),
        chaveVenda(id_venda_)),
                   {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                    QStringLiteral("Unitário"), QStringLiteral("Total"), QStringLiteral("Desconto")});
}

void TfrmVendaBalcao::AtualizaTotalVenda()
{
    if (id_venda_ == 0)
        return;
    GravaComVendaTravada(id_venda_, [&] { qvx::AtualizaTotalVenda(id_venda_); });
    abreVenda(id_venda_);
}

void TfrmVendaBalcao::ValidaAcoesVenda()
{
    const bool editando = id_venda_ > 0;
    acAberturaVenda->setEnabled(!editando);
    for (QAction* a : {acCancelaItem, acAbreBuscaCliente, acFecharVenda, acCancelarVenda, acDescontoItem,
                       acObservacaoItem, acOpcionaisItem})
        a->setEnabled(editando);
}

void TfrmVendaBalcao::limpaEntrada()
{
    produto_.reset();
    produtoValido_ = false;
    codigoConsultado_.clear();
    tamanho_.clear();
    quantidade_ = 0;
    entrada_.limpa();
    edObservacaoItem->clear();
    edQuantidade->setEnabled(true);
    edValorUnitario->setEnabled(alteraPreco());
}

void TfrmVendaBalcao::AberturaVenda()
{
    if (id_venda_ > 0) {
        avisar(QStringLiteral("Venda já encontra-se aberta!"));
        return;
    }
    NovoRegistro();
}

bool TfrmVendaBalcao::NovoRegistro()
{
    // the right as it is now: another terminal may have taken it, or the user, since the screen opened
    if (!AcessoNoAto({QStringLiteral("b_acesso_venda_balcao")}))
        return false;
    NovaVenda v;
    v.tipo = TipoVenda::Balcao;
    v.numero_balcao = true;
    if (config_.exigeVendedor && !tela_venda::EscolheVendedor(this, v.id_vendedor))
        return false;
    abreVenda(InsereVenda(v));
    clienteDevido_ = config_.solicitaClienteVenda;
    return id_venda_ > 0;
}

void TfrmVendaBalcao::AbreBuscaCliente()
{
    if (id_venda_ == 0)
        return;
    if (const std::optional<tela_venda::ClienteVenda> escolhido = tela_venda::PerguntaCliente(this, id_venda_, false))
        GravaComVendaTravada(id_venda_, [&] { tela_venda::GravaClienteVenda(id_venda_, *escolhido); });
    abreVenda(id_venda_);
}

// ---- code entry and the item ------------------------------------------------------------------

void TfrmVendaBalcao::SaiCodigo()
{
    const QString texto = edCodigo->text().trimmed();
    codigoConsultado_ = texto;
    if (texto.isEmpty())
        return;
    if (id_venda_ == 0 && !NovoRegistro())
        return;
    produtoValido_ = false;
    const pdv::Interpretacao i = InterpretaCodigoBalcao(texto, config_.etiqueta);
    if (!i.erro.isEmpty()) {
        avisar(i.erro);
        limpaEntrada();
        return;
    }
    if (!buscaItem(*i.codigo))
        return;
    const bool etiqueta = i.codigo->tipo == pdv::CodigoDigitado::Tipo::Etiqueta;
    double quantidade = i.codigo->quantidade;
    if (produto_->b_peso_balanca && !etiqueta)
        quantidade = quantidade_;
    if (etiqueta)
        quantidade = QuantidadeEtiqueta(quantidade, produto_->unidade);
    produtoValido_ = true;
    quantidade_ = quantidade;
    edQuantidade->setValue(quantidade);
    entrada_.mostraValor(quantidade, ParcelaDoTotal(edValorUnitario));
    if (etiqueta || (!edQuantidade->isEnabled() && !edValorUnitario->isEnabled())) {
        InsereVendaItem();
        return;
    }
    (edQuantidade->isEnabled() ? static_cast<QWidget*>(edQuantidade) : edValorUnitario)->setFocus();
}

bool TfrmVendaBalcao::buscaItem(const pdv::CodigoDigitado& codigo)
{
    produto_ = BuscaProdutoBalcao(codigo.codigo, id_venda_);
    if (!produto_) {
        avisar(pdv::kProdutoNaoEncontrado);
        limpaEntrada();
        return false;
    }
    const ProdutoBalcao& p = *produto_;
    const bool etiqueta = codigo.tipo == pdv::CodigoDigitado::Tipo::Etiqueta;
    edValorUnitario->setEnabled(p.b_exige_alterar_preco_venda || alteraPreco());
    edQuantidade->setEnabled(true);
    QString descricao = p.descricao;
    double preco = p.valor_unit;
    tamanho_ = p.tamanho_padrao;
    if (config_.utilizaPrecoPrazo) {
        preco = tela_venda::PrecoEscolhido(this, p.id_material, preco);
    }
    if (p.b_venda_tamanho) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> seletor(TfrmVendaSelecaoTamanho::Create(this, p.id_material));
        if (seletor && executarModal(*seletor) == QDialog::Accepted && seletor->Tag() == 1) {
            tamanho_ = seletor->tamanho;
            if (const ProdutoBalcao::Tamanho* t = p.tamanho(tamanho_)) {
                descricao = t->descricao;
                preco = t->valor;
            }
        }
    }
    quantidade_ = 1;
    if (p.b_peso_balanca && balanca_ && !etiqueta) {
        edQuantidade->setEnabled(false);
        const pdv::LeituraBalanca leitura = balanca_->Le(p.tara_balanca);
        if (!leitura.erro.isEmpty())
            mostrarErro(leitura.erro);
        quantidade_ = leitura.quantidade;
        if (quantidade_ <= 0) {
            limpaEntrada();
            edCodigo->setFocus();
            return false;
        }
    }
    lbDescricao->setText(descricao);
    edValorUnitario->setValue(preco);
    return true;
}

double TfrmVendaBalcao::quantidadeEntrada() const
{
    // The field shows the quantity; it holds what the cashier typed when it took input.
    return edQuantidade->isEnabled() && edQuantidade->value() != roundDecimal(quantidade_, kDecimaisQuantidade)
               ? edQuantidade->value()
               : quantidade_;
}

void TfrmVendaBalcao::InsereVendaItem()
{
    ComNumerosDigitados([this] { insereVendaItem(); });
}

void TfrmVendaBalcao::insereVendaItem()
{
    if (id_venda_ == 0)
        return;
    if (!produto_) {
        edCodigo->setFocus();
        return;
    }
    if (!produtoValido_) {
        avisar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        edCodigo->setFocus();
        return;
    }
    const ProdutoBalcao p = *produto_;
    if (edValorUnitario->isEnabled() && !precoDigitadoPermitido(p.b_exige_alterar_preco_venda)) {
        limpaEntrada();
        edCodigo->setFocus();
        return;
    }
    const double quantidade = quantidadeEntrada();
    const double preco = edValorUnitario->value();
    if (!pdv::QuantidadeValida(quantidade)) {
        avisar(pdv::kQuantidadeInvalida);
        (edQuantidade->isEnabled() ? static_cast<QWidget*>(edQuantidade) : edCodigo)->setFocus();
        return;
    }
    if (!pdv::ValorUnitarioValido(preco)) {
        avisar(pdv::kValorUnitarioInvalido);
        (edValorUnitario->isEnabled() ? static_cast<QWidget*>(edValorUnitario) : edCodigo)->setFocus();
        return;
    }
    if (!pdv::EstoquePermite(p, quantidade)) {
        avisar(pdv::kEstoqueNegativo);
        return;
    }
    const pdv::ValoresItem valores = pdv::ValoresDoItem(quantidade, preco, 0, p.desconto_promocao);
    NovoItemVenda item;
    item.id_venda = id_venda_;
    item.mat_001 = p.id_material;
    item.quantidade = quantidade;
    item.valor_unitario = preco;
    item.desconto = valores.desconto;
    item.valor_total = valores.total;
    item.observacao = edObservacaoItem->text();
    item.setor_impressao = p.cod_impressora;
    item.tamanho = tamanho_;
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.quantidade_impressao = quantidade;
    if (!GravaComVendaTravada(id_venda_, [&] {
            InsereItemVenda(item);
            qvx::AtualizaTotalVenda(id_venda_);
        }))
        return;
    AvisaEsoqueMinimo(p.id_material, tipoBalcao(), quantidade);
    if (clienteDevido_) {
        clienteDevido_ = false;
        AbreBuscaCliente();
    }
    abreVenda(id_venda_);
    limpaEntrada();
    edCodigo->setFocus();
}

void TfrmVendaBalcao::InsereProdutoFracionado()
{
    if (id_venda_ == 0 && !NovoRegistro())
        return;
    const std::optional<QList<ParteItemFracionado>> partes =
        AbreItemFracionado(this, alteraPreco(), config_.fracionadoMaiorValor, false);
    if (partes && !partes->isEmpty()) {
        const auto verifica = [](const ParteItemFracionado& parte) {
            if (!pdv::QuantidadeValida(parte.quantidade))
                return pdv::kQuantidadeInvalida;
            if (!pdv::ValorUnitarioValido(parte.valor_unit))
                return pdv::kValorUnitarioInvalido;
            return QString();
        };
        // each part is an item of the counter like any other: its category's promotion gives
        // its discount and total
        const auto promocao = [](const ParteItemFracionado& parte, NovoItemVenda& item) {
            double percentual = 0;
            if (!BuscaPromocao(tipoBalcao(), parte.id_categoria, percentual))
                return;
            const pdv::ValoresItem valores = pdv::ValoresDoItem(parte.quantidade, parte.valor_unit, 0, percentual);
            item.desconto = valores.desconto;
            item.valor_total = valores.total;
        };
        const int grupo = InsereItemFracionado(id_venda_, *partes, verifica, promocao);
        if (grupo > 0)
            for (const ParteItemFracionado& parte : *partes)
                AvisaEsoqueMinimo(parte.id_material, tipoBalcao(), parte.quantidade);
    }
    AtualizaTotalVenda();
}

// ---- item actions ------------------------------------------------------------------------------

void TfrmVendaBalcao::acaoItens(int modo, int usuario, bool atualizaTotal)
{
    AbreItensAcoes(this, {id_venda_, usuario, modo, false, false});
    if (atualizaTotal)
        AtualizaTotalVenda();
    else
        atualizaItens();
}

void TfrmVendaBalcao::CancelaItem()
{
    if (id_venda_ == 0)
        return;
    if (qrVendaItem->rowCount() == 0) {
        informar(kSemItens);
        return;
    }
    int usuario = RecProj.iUsuario;
    if (config_.exigeSenhaCancelamentoItens && !ConfirmacaoSenha(kPermissaoCancelamento, usuario, this))
        return;
    acaoItens(3, usuario, true);
}

void TfrmVendaBalcao::DescontoItem()
{
    if (id_venda_ == 0)
        return;
    if (qrVendaItem->rowCount() == 0) {
        informar(kSemItens);
        return;
    }
    if (!config_.permiteDescontoItem) {
        avisar(QStringLiteral("Ação não permitida!"));
        return;
    }
    acaoItens(2, RecProj.iUsuario, true);
}

void TfrmVendaBalcao::ObservacaoItem()
{
    if (id_venda_ == 0)
        return;
    if (qrVendaItem->rowCount() == 0) {
        informar(kSemItens);
        return;
    }
    acaoItens(1, RecProj.iUsuario, false);
}

void TfrmVendaBalcao::OpcionaisItem()
{
    if (id_venda_ == 0)
        return;
    if (qrVendaItem->rowCount() == 0) {
        informar(kSemItens);
        return;
    }
    acaoItens(4, RecProj.iUsuario, true);
}

// ---- hold, resume, cancel, closing ---------------------------------------------------------------

void TfrmVendaBalcao::SalvarVenda()
{
    if (id_venda_ == 0) {
        prompt().show(kSemVenda, kTituloAtencao, PromptIcon::Pergunta);
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Deseja realmente colocar esta venda em espera?"), QStringLiteral("ATENÇÃO")))
        return;
    if (qrVendaItem->rowCount() == 0) {
        prompt().show(kSemVenda, kTituloAtencao, PromptIcon::Pergunta);
        return;
    }
    if (!GravaComVendaTravada(id_venda_, [&] {
            db::Params p = chaveVenda(id_venda_);
            p.set(QStringLiteral("espera"), CodigoSituacao(SituacaoVenda::PreFechada));
            db::mainConnection().exec(
                QStringLiteral("update venda set sit_001 = :espera where ven_001 = :venda and emp_001 = :emp"), p);
        }))
        return;
    fechaVenda();
    NovoRegistro();
}

void TfrmVendaBalcao::BuscarVenda()
{
    if (qrVendaItem->rowCount() > 0)
        return;
    TfrmPesquisavendabalcao1 pesquisa(this);
    if (executarModal(pesquisa) != QDialog::Accepted || pesquisa.Tag() != 1 || pesquisa.ven_001() == 0)
        return;
    const int escolhida = pesquisa.ven_001();
    fechaVenda();
    abreVenda(escolhida);
}

void TfrmVendaBalcao::FecharVenda()
{
    if (id_venda_ == 0 || !AcessoNoAto({QStringLiteral("b_acesso_venda_balcao")}))
        return;
    bool confirmado = false;
    ScreenRegistry::instance().open(QStringLiteral("TfrmPDVFechamento"), this,
                                    {{QStringLiteral("id_venda"), id_venda_},
                                     {QStringLiteral("modo_devolucao_pdv"), false},
                                     {QStringLiteral("valor_devolucao"), 0.0},
                                     {QStringLiteral("valor_desconto_atacado"), 0.0},
                                     {QStringLiteral("bAtingiuQtdeAtacado"), false},
                                     {QStringLiteral("bReemprimirCupom"), false}},
                                    QStringLiteral("Finalizar venda"),
                                    [&](QDialog& tela) { confirmado = tela.result() == QDialog::Accepted; });
    if (!confirmado) {
        abreVenda(id_venda_);
        return;
    }
    if (!config_.naoImprimeCozinha)
        EnfileiraVendaProducao(id_venda_);
    fechaVenda();
    NovoRegistro();
}

// ---- searches and other screens ----------------------------------------------------------------

void TfrmVendaBalcao::PesquisarItem() { buscaProduto(true); }
void TfrmVendaBalcao::ConsultarProduto() { buscaProduto(false); }

void TfrmVendaBalcao::buscaProduto(bool entraCodigo)
{
    if (pesquisaCodigo(entraCodigo, false))
        SaiCodigo();
}

void TfrmVendaBalcao::Delivery()
{
    ScreenRegistry::instance().open(QStringLiteral("TfrmControleDelivery"), this, {}, QStringLiteral("Delivery"));
}

// ---- keyboard ------------------------------------------------------------------------------------

bool TfrmVendaBalcao::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the code field for another field of the screen looks the code up; a window or
    // menu taking the focus for a moment does not.
    if (watched == edCodigo && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason &&
            edCodigo->text().trimmed() != codigoConsultado_)
            SaiCodigo();
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == edCodigo) {
                SaiCodigo();
                return true;
            }
            if (watched == edObservacaoItem) {
                InsereVendaItem();
                return true;
            }
            if (watched == edQuantidade || watched == edValorUnitario) {
                if (!produtoValido_ || id_venda_ == 0)
                    edCodigo->setFocus();
                else if (watched == edQuantidade && edValorUnitario->isEnabled())
                    edValorUnitario->setFocus();
                else
                    edObservacaoItem->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVendaBalcao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edCodigo->setFocus();
}

}  // namespace qvx::balcao
