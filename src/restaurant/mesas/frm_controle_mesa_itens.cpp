/*
 * Takes orders for the table or tab selected on the map, shows its items and totals, and sends
 * them to the kitchen. A typed code becomes produto_, the open lookup that the quantity, price and
 * waiter handlers edit until insere() turns it into an item. In waiter mode items gather in
 * lancamento_ and reach the database when EnviarCozinha() saves them; otherwise each insertion is
 * written at once and depoisDeGravar() refreshes the screen. Actions that open a password,
 * question or dialog work on a copy of the map row and check it against the sale again before they
 * write.
 */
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
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/envio_mesa.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/mesas/frm_controle_mesa_interno.h"
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"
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
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {
namespace {

// Three selects joined so that ordering by ite_001, ordem and sub puts each item first, then its
// observation, then its add-ons by id. The outer column order is a contract with the kColuna
// constants: entry time at 5, ordem at 7, discount at 8, the 70% mark at 9. The waiter is
// shortened to first name and initial, so "Maria Souza" gives "Maria S." and "Maria" stays as it
// is; a size without a description adds nothing to the product name.
const QString kSqlItensControleMesa = QStringLiteral(R"(
select descricao, valor, quantidade, total, garcom, data_hora_lancamento, ite_001, ordem, desconto, b_70pc_valor_unit
from (
  select i.ite_001, 0 as ordem, 0 as sub,
    m.mat_003 || case when coalesce(i.b_venda_tamanho, false) then coalesce(' (' || case i.tamanho
      when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g
      when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end || ')', '') else '' end as descricao,
    i.ite_003::float8 as valor, i.ite_002::float8 as quantidade, i.ite_005::float8 as total,
    split_part(trim(u.usu_002), ' ', 1) || coalesce(' ' || nullif(left(split_part(trim(u.usu_002), ' ', 2), 1), '') || '.', '')
      as garcom,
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

// Also sets itensAbertos_ and itensDaVenda_, which the item actions consult, so it has to run
// after a change of selection or a write even when the grid itself shows lancamento_.
void TfrmControleMesa::mostraItens()
{
    const int venda = vendaSelecionada();
    itensAbertos_ = venda > 0;
    itensDaVenda_ = 0;
    if (modoGarcom()) {
        // Unsent items exist nowhere but in lancamento_, so a reload while some are pending would
        // lose them; the stored items are read again once nothing is pending.
        if (!lancamento_.pendente())
            lancamento_.carrega(venda);
        if (itens_->grade()->model() != &lancamento_)
            itens_->grade()->setModel(&lancamento_);
        // Comes after setModel() because QHeaderView accepts a resize mode by index only for a
        // section that exists, and the sections come from the model.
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
    // Observation and add-on rows are skipped: an item with one observation and two add-ons
    // returns four rows and counts as one.
    for (int k = 0; k < r.rowCount(); ++k)
        if (r.value(k, kColunaOrdemControleMesa).toInt() == 0)
            ++itensDaVenda_;
    if (!modoGarcom()) {
        itens_->mostra(r, {QStringLiteral("Produto"), QStringLiteral("Valor"), QStringLiteral("Qtde."),
                           QStringLiteral("Total"), QStringLiteral("Garçom"), QStringLiteral("Lançamento")});
        itens_->grade()->setColumnHidden(kColunaDataHoraControleMesa, !mostraDataHora_);
    }
}

// Hiding values blanks the three amounts but leaves the number of people and the table's
// description visible. With no row selected all five labels are emptied, so figures of the
// previous table do not linger.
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

// ---- ordering ----

void TfrmControleMesa::fechaProduto()
{
    // An empty produto_ is how the other handlers know that no lookup is open: quantity and waiter
    // changes are then ignored and insere() refuses to add. The code, quantity and price fields
    // are left alone here.
    produto_.reset();
    entrada.lbDescricao->clear();
    entrada.lbValorTotal->clear();
    lbTotalItem->clear();
}

void TfrmControleMesa::limpaEntrada()
{
    fechaProduto();
    edObservacao->clear();
    entrada.edCodigo->clear();
    cbImpressora->setCurrentIndex(-1);
    cbImpressora->setEditText(QString());
    // ProdutoExit() disables the quantity when the scale supplies it, so it must be opened again
    // for the next product.
    entrada.edQuantidade->setEnabled(true);
    entrada.edCodigo->setFocus();
}

void TfrmControleMesa::mostraTotalItem()
{
    lbTotalItem->setText(produto_ ? br::number(produto_->valor_total(), 2) : QString());
    entrada.mostraValor(produto_ ? produto_->quantidade : 0, produto_ ? produto_->valor_unit : 0);
}

// Copies the typed quantity into the open lookup and reprices it. An unreadable quantity leaves
// the last good one in produto_, and nothing happens while the code itself is filling the fields.
void TfrmControleMesa::quantidadeAlterada()
{
    const std::optional<double> quantidade = entrada.edQuantidade->valor();
    if (!produto_ || ajustandoQuantidade_ || !quantidade)
        return;
    produto_->quantidade = *quantidade;
    // The 70% rule needs both the setting for this kind of sale and the product's own flag. The
    // price is worked out from valor_unit_old, not from the current valor_unit, so typing several
    // quantities in a row does not apply the rule on top of its own result.
    if (LerConfigMesaBool(ConfigMesa::Exigir70pcValorUnit, tipoAtual()) && produto_->b_exige_70pc_valor_unit)
        if (const std::optional<double> preco = PrecoRegra70(produto_->quantidade, produto_->valor_unit_old)) {
            produto_->valor_unit = *preco;
            // With the flag up, a change signal that leads back into quantidadeAlterada() returns
            // at once, so writing the price cannot start a second round.
            ajustandoQuantidade_ = true;
            entrada.edValorUnitario->setValue(*preco);
            ajustandoQuantidade_ = false;
        }
    mostraTotalItem();
}

// Turns the code field into an open lookup: the code is interpreted, the product found, the
// table's state checked, and only then is produto_ filled and the remaining fields set from it.
// The search dialog calls it directly too, so it must not rely on a focus event having happened.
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
    // No selected row gives status 0, which matches none of the states below and ends at the test
    // for 8.
    const int status = l ? l->status : 0;
    if (status == 19) {
        if (!perguntarSimNao(QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?"),
                             kControleMesaTitulo)) {
            limpaEntrada();
            return;
        }
        // Opening the table ends this call before produto_ is assigned, and the typed code is not
        // cleared here. The reopening of a closed table below works the same way.
        abreNaTela();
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
    // Status 8 is the one state that accepts items; insere() and InsereProdutoFracionado() test
    // for it again because the map can refresh in between.
    if (status != 8)
        return;
    if (p->situacao == 3) {
        avisar(QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!"));
        limpaEntrada();
        return;
    }
    produto_ = p;
    // The quantity read from the code replaces the lookup's own only for a weighed label, and is
    // converted by the product's unit.
    if (etiqueta)
        produto_->quantidade = balcao::QuantidadeEtiqueta(lido.codigo->quantidade, produto_->unidade);
    entrada.edQuantidade->setEnabled(true);
    // A printer code outside the list becomes no selection. With three entries, code 2 selects the
    // last one and code 5 gives -1, which insere() later stores as sector 0.
    cbImpressora->setCurrentIndex(produto_->cod_impressora >= 0 && produto_->cod_impressora < cbImpressora->count()
                                      ? produto_->cod_impressora
                                      : -1);
    entrada.edValorUnitario->setEnabled(produto_->b_exige_alterar_preco_venda || alteraPrecoMesa(tipoAtual()));
    // After the first item of an order the waiter is already confirmed, so the product takes that
    // waiter without a new password. The loop raises ultimo_item to the highest number held in
    // lancamento_: with 4 from the lookup and items 5 and 6 there, it becomes 6.
    if (modoGarcom() && !bInsereItem1) {
        produto_->id_garcom = id_garcom_selecionado;
        for (const ItemLancamento& item : lancamento_.itens())
            produto_->ultimo_item = std::max(produto_->ultimo_item, item.nro_item);
    }
    // Comes before the fields are filled, so they show what the chosen size left in produto_.
    // Dismissing the dialog does not cancel the product; it goes on as the lookup returned it.
    if (produto_->b_venda_tamanho) {
        std::unique_ptr<TfrmVendaSelecaoTamanho> tamanho(TfrmVendaSelecaoTamanho::Create(this, produto_->id_material));
        if (tamanho && executarModal(*tamanho) == QDialog::Accepted)
            produto_->escolheTamanho(tamanho->tamanho);
    }
    // The weight replaces any earlier quantity, and the disabled field keeps it from being typed
    // over. A scale error is shown, but it is the quantity that decides: zero or less drops the
    // product, since there is nothing to sell.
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
    // Both fields are filled with the flag up so that neither reacts to a half-filled screen; the
    // explicit quantidadeAlterada() below then applies the 70% rule and the total once, with
    // quantity and price in place.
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

// Both conditions are needed: the setting for this kind of sale and the logged user's permission.
// A product that demands a price change opens the field without either.
bool TfrmControleMesa::alteraPrecoMesa(const QString& tipo) const
{
    return LerConfigMesaBool(ConfigMesa::AlterarValorUnitario, tipo) &&
           PermissaoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
}

// The waiter belongs to the open lookup, so without produto_ there is nothing to set. A code that
// is not a waiter's clears the field but leaves the product's current waiter as it was.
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
    // Setting the text does not leave the field, so the lookup is started by hand;
    // PesquisaGarcom() does the same with GarcomExit().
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
    ComNumerosDigitados([this] { insere(); });
}

// The checks run before anything is stored, and the waiter's password is asked after the entry has
// passed validation, so nobody types it for an item that would be refused for its quantity or
// price.
void TfrmControleMesa::insere()
{
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->status != 8) {
        informar(kVendaNaoAberta);
        return;
    }
    // a copy: the map's rows are replaced by a refresh while the password is typed
    const LinhaMapa l = *atual;
    if (!direitosNoAto(l.tipo_venda))
        return;
    if (!produto_) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        entrada.edCodigo->setFocus();
        return;
    }
    // a quantity or price refused as typed is not the item's: refused here by name
    if (entrada.edQuantidade->isEnabled() && !entrada.edQuantidade->isReadOnly())
        entrada.edQuantidade->value();
    if (entrada.edValorUnitario->isEnabled())
        entrada.edValorUnitario->value();
    // a price typed while the field was open is recorded only while the user may still type it
    if (entrada.edValorUnitario->isEnabled() && !produto_->b_exige_alterar_preco_venda &&
        !alteraPrecoMesa(tipoAtual())) {
        VerificaPermissaoAcesso(false);
        limpaEntrada();
        return;
    }
    // the lookup holds the quantity: a weighed label may carry more than the field shows
    const QString erro = ValidaQuantidadePreco(produto_->quantidade, produto_->valor_unit);
    // The field to focus is chosen from the first word of the message: one that starts with
    // "Quantidade" goes to the quantity, any other to the price. Rewording the messages of
    // ValidaQuantidadePreco() therefore affects the focus.
    if (!erro.isEmpty()) {
        informar(erro);
        (erro.startsWith(QStringLiteral("Quantidade")) ? static_cast<QWidget*>(entrada.edQuantidade)
                                                        : static_cast<QWidget*>(entrada.edValorUnitario))
            ->setFocus();
        return;
    }
    const QString tipo = l.tipo_venda;
    const bool garcom = modoGarcom();
    // Only the first item of an order asks who the waiter is; the answer stays in
    // id_garcom_selecionado for the following items until EnviarCozinha() resets it.
    if (garcom && bInsereItem1) {
        int usuario = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_funcao_garcom"), usuario, this))
            return;
        if (!vendaAindaDaLinha(l)) {
            AtualizaMapa();
            return;
        }
        id_garcom_selecionado = usuario;
        produto_->id_garcom = usuario;
    }
    // The stock left must be above zero, not just zero: with 5 in stock, a quantity of 4 leaves 1
    // and passes, while 5 leaves 0 and is refused.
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
    // Runs once the item is complete and before the branch below, so that waiter mode and direct
    // writing treat promotions alike.
    AplicaPromocaoMesa(tipo, item);
    const bool agrupar = LerConfigMesaBool(ConfigMesa::AgruparItensIguais, tipo);
    // In waiter mode the item is only held in memory. Otherwise it is written now, and a failed
    // write returns with the entry still on screen, ready to be tried again.
    if (garcom)
        lancamento_.adiciona(item, agrupar, produto_->ultimo_item);
    else if (!GravaItemMesa(l.id_venda, item, agrupar, db::mainConnection(), destinoDaLinha(l)))
        return;
    AvisaEsoqueMinimo(item.id_material, tipo, item.quantidade);
    // Cleared only after the item is accepted: if the stock check stops the first item, the next
    // attempt asks for the waiter's password again.
    bInsereItem1 = false;
    if (garcom)
        aplicaAcoes();
    else
        depoisDeGravar();
    limpaEntrada();
}

// Sells one product made of several parts, chosen in a dialog instead of the entry fields. The
// waiter's password comes before that dialog here, so the single check of the sale after it covers
// both waits.
void TfrmControleMesa::InsereProdutoFracionado()
{
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->status != 8)
        return;
    // a copy: the map's rows are replaced by a refresh while the dialogs are open
    const LinhaMapa l = *atual;
    const QString tipo = l.tipo_venda;
    if (!direitosNoAto(tipo))
        return;
    const bool garcom = modoGarcom();
    if (garcom && bInsereItem1) {
        int usuario = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_funcao_garcom"), usuario, this))
            return;
        id_garcom_selecionado = usuario;
    }
    const std::optional<QList<ParteItemFracionado>> partes =
        AbreItemFracionado(this, alteraPrecoMesa(tipo),
                           LerConfigMesaBool(ConfigMesa::FracionadoMaiorValor, tipo),
                           LerConfigMesaBool(ConfigMesa::Fracionado70pcCatDiff, tipo));
    // An empty list must stop here as well as a cancelled dialog, because itens.back() is read
    // further down.
    if (!partes || partes->isEmpty())
        return;
    if (!vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    // Outside waiter mode the parts carry the lookup's default waiter: the sale's last
    // item's, else the first active waiter.
    int garcomPadrao = id_garcom_selecionado;
    if (!garcom)
        BuscaCampo(garcomPadrao,
                   QStringLiteral("select coalesce((select gar_001 from vendaitem where ven_001 = :venda and emp_001 = "
                                  ":emp order by ite_001 desc limit 1), (select usu_001 from usuarios where "
                                  "b_funcao_garcom and sit_001 = 4 order by usu_001 limit 1), 0)"),
                   {}, false, {{QStringLiteral("venda"), l.id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    const std::vector<ItemPedidoMesa> itens = ItensDoFracionadoMesa(*partes, tipo, garcomPadrao);
    // New lines are numbered after the sale's highest stored item, or after 0 when the sale has
    // none yet.
    if (garcom) {
        int ultimo = 0;
        BuscaCampo(ultimo, QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001 = :venda and "
                                          "emp_001 = :emp"),
                   {}, false, {{QStringLiteral("venda"), l.id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
        lancamento_.adicionaFracionado(itens, ultimo);
    } else if (!GravaFracionadoMesa(l.id_venda, itens, db::mainConnection(), destinoDaLinha(l))) {
        return;
    }
    bInsereItem1 = false;
    AvisaEsoqueMinimo(itens.back().id_material, tipo, itens.back().quantidade);
    if (garcom)
        aplicaAcoes();
    else
        depoisDeGravar();
}

// The order matters: the sale's total is updated first so the reloaded map row carries it, then
// the items are read, and aplicaAcoes() comes last, when the selection and the item count are
// current.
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
    const LinhaMapa* atual = linhaAtual();
    if (!atual || !itensAbertos_)
        return;
    if (!itensPresentes()) {
        informar(QStringLiteral("Esta venda não possui itens!"));
        return;
    }
    // a copy: the map's rows are replaced by a refresh while the password is typed
    const LinhaMapa l = *atual;
    if (!direitosNoAto(l.tipo_venda))
        return;
    // Starts as the logged user; ConfirmacaoSenha() receives it by reference, and the result goes
    // to the dialog as the user responsible for the action.
    int usuario = RecProj.iUsuario;
    if (modo == kModoQuantidade &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_quantidade_mesa_comanda"), usuario, this))
        return;
    if (modo == kModoDesconto && !ConfirmacaoSenha(QStringLiteral("b_permite_desconto_item_mesa_comanda"), usuario, this))
        return;
    // Cancelling has three outcomes, decided from the user's role, the waiter flag and the
    // password setting. A user whose flag cannot be read counts as not being a waiter.
    if (modo == kModoCancelamento) {
        const bool garcom = flagDoUsuario(RecProj.iUsuario, QStringLiteral("b_funcao_garcom")).value_or(false);
        const PapelUsuario papel = PapelUsuarioLogado();
        switch (GuardaCancelamentoItem(papel.suporte, papel.administrador, garcom,
                                       LerConfigMesaBool(ConfigMesa::SenhaCancelamentoItens, l.tipo_venda))) {
        case GuardaCancelamento::Recusado: informar(kSemPermissaoCancelarItem); return;
        case GuardaCancelamento::ConfirmaSenha:
            if (!ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario, this))
                return;
            break;
        case GuardaCancelamento::Permitido: break;
        }
    }
    if (!vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    const int venda = l.id_venda;
    // Unsent items have no stored rows to act on, so the dialog gets a list built from lancamento_
    // and its result is put back there. The result is handed over even when the dialog was
    // dismissed, with confirmado false.
    if (modoGarcom() && lancamento_.pendente()) {
        TfrmControleMesaItensAcoes dialogo(this, venda, usuario, modo, false, true);
        dialogo.VinculaCDSVendaItem(ItensAcaoDoLancamento(lancamento_, venda, l.tipo_venda));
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
    // An observation changes no amount, so reading the items again is enough; the other actions
    // also need the sale's total and the map brought up to date.
    if (modo == kModoObservacao)
        mostraItens();
    else
        depoisDeGravar();
    if (modoGarcom())
        lancamento_.carrega(venda);
}

// Yes sends what is pending, No lets the user choose the items, and Cancel leaves everything
// untouched. With semPerguntar the answer is taken as Yes.
void TfrmControleMesa::EnviarCozinha(bool semPerguntar)
{
    const LinhaMapa* atual = linhaAtual();
    if (!atual || atual->id_venda <= 0)
        return;
    // a copy: the map's rows are replaced by a refresh while the question is open
    const LinhaMapa l = *atual;
    const int venda = l.id_venda;
    if (!direitosNoAto(l.tipo_venda))
        return;
    PromptAnswer resposta = PromptAnswer::Sim;
    if (!semPerguntar)
        resposta = perguntarSimNaoCancelar(kPerguntaEnvioCozinha, kControleMesaTitulo);
    if (resposta == PromptAnswer::Cancelar)
        return;
    if (!semPerguntar && !vendaAindaDaLinha(l)) {
        AtualizaMapa();
        return;
    }
    const bool garcom = modoGarcom();
    if (garcom) {
        // Choosing No still saves the order: the dialog only decides what is marked for printing
        // in lancamento_, and dismissing it skips the copy but not the save below.
        if (resposta == PromptAnswer::Nao) {
            TfrmControleMesaImpressaoCozinha escolha(this, venda, true, &lancamento_);
            if (executarModal(escolha) == QDialog::Accepted)
                CopiaImpressaoCozinhaLancamento(escolha.itens(), lancamento_);
        }
        const ResultadoEnvioMesa r =
            GravaLancamentoMesa(venda, lancamento_, resposta == PromptAnswer::Sim, db::mainConnection(), destinoDaLinha(l));
        // On failure the method leaves before the resets, so the pending items and the confirmed
        // waiter are kept for another try. erroMostrado prevents the same error from appearing
        // twice.
        if (!r.gravado) {
            if (!r.erroMostrado)
                mostrarErro(r.erro);
            return;
        }
        for (const QString& aviso : r.avisos)
            avisar(aviso);
        // The order is finished, so the next item asks for a waiter again. lancamento_ is reloaded
        // here because mostraItens() does not reload it while it still counts as pending.
        bInsereItem1 = true;
        id_garcom_selecionado = 0;
        lancamento_.carrega(venda);
    } else if (resposta == PromptAnswer::Nao) {
        // Outside waiter mode the items are already stored, so No only records the printing
        // choice, and dismissing the dialog writes nothing.
        TfrmControleMesaImpressaoCozinha escolha(this, venda, false, nullptr);
        if (executarModal(escolha) == QDialog::Accepted)
            GravaImpressaoCozinha(venda, escolha.itens());
    } else {
        const ResultadoEnvioMesa r = EnfileiraPendentesMesa(venda);
        if (!r.gravado) {
            if (!r.erroMostrado)
                mostrarErro(r.erro);
            return;
        }
    }
    edNumero->clear();
    if (edNumero->isVisible())
        edNumero->setFocus();
    // The printing step is optional and runs only when one has been set, after the send has
    // succeeded and before the screen is refreshed.
    if (passoImpressao)
        passoImpressao();
    AtualizaMapa();
    mostraItens();
    aplicaAcoes();
}

}  // namespace qvx::restaurante
