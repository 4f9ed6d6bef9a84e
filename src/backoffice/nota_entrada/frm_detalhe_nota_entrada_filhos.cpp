/*
 * Edits one item of an incoming invoice: it picks a product or a raw material, fills in its price
 * and tax fields, recomputes the totals and checks the line before it is stored. The constructor
 * builds the editors, reads the company's tax regime and the invoice's CFOP, opens the row and
 * computes once. After that, typed fields and confirmed searches lead through the code lookups
 * into Calcula, which reads the editors and writes the results back. Two flags steer this: one
 * says whether the tax bases follow the total, the other marks that Calcula itself is writing.
 * validaCadastro computes the line again from the editors, so the stored figures don't depend on
 * what the result fields show. The closing function hands the editors shared between invoice kinds
 * the settings for this one.
 */
#include "backoffice/nota_entrada/frm_detalhe_nota_entrada_filhos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "backoffice/nota_saida/item_nota_saida.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

namespace {

// The editors hold doubles; they become Amount here, before any arithmetic, so the item is
// computed in Amount and turned back into double only for display or storage.
Amount nfeValor(const CampoNumero* c)
{
    return Amount::fromDouble(c->value());
}

// Callers rely on the column order: column 0, MAT_001, is the id the search returns and is not
// displayed, while columns 1 to 5 are the ones shown under titles. There is no WHERE here because
// the filter is passed separately. The outer joins keep products that have no unit or category.
const QString kNotaEntradaItemSqlBuscaProduto = QStringLiteral(
    " SELECT MAT.MAT_001, MAT.MAT_004, MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002, MAT.MAT_008  FROM MATERIAIS MAT "
    " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
    " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)");

// An empty or non-numeric text gives 0, which the code below treats as no item chosen.
int nfeInteiro(const QLineEdit* e)
{
    return e->text().trimmed().toInt();
}

}  // namespace

// ---- item ------------------------------------------------------------------------------

TfrmDetalheNotaEntradaItem::TfrmDetalheNotaEntradaItem(QWidget* sender, int id_nota, int id_tabela)
    : TfrmDetalheItemNota(sender, id_tabela, QStringLiteral("id_nota_entrada"), id_nota, "frmDetalheNotaEntradaItem",
                          QStringLiteral("Nota Fiscal de Entrada - Item"))
{
    cbTipoItem = nomeado(new QComboBox, "cbTipoItem");
    // The one-letter data, not the label, is what the code tests. Each test compares with "C", so
    // a combo with no current item counts as a product.
    cbTipoItem->addItem(QStringLiteral("Produto"), QStringLiteral("M"));
    cbTipoItem->addItem(QStringLiteral("Matéria prima (Composição / Ingrediente)"), QStringLiteral("C"));
    edComposicao = textoItem("edComposicao", 9, true);
    lbDescricao = nomeado(new QLabel, "lbDescricao");
    lbDescricao->setWordWrap(true);
    // the taxes' values are computed here too
    for (CampoNumero* c : {edValorIcms, edValorPis, edValorCofins}) {
        // Read-only with click focus takes these results out of the Tab order, while their text
        // can still be selected with the mouse and copied.
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::ClickFocus);
    }

    const GruposItem grupos = criaGruposItem(QStringLiteral("Item"));
    campo(*grupos.produto, QStringLiteral("Tipo de Item"), cbTipoItem, QStringLiteral("tipo_item"));
    campoComBusca(*grupos.produto, QStringLiteral("Produto"), edMaterial, QStringLiteral("id_material"), nullptr,
                  [this] { BuscaProduto(); });
    campoComBusca(*grupos.produto, QStringLiteral("Matéria prima"), edComposicao, QStringLiteral("id_composicao"),
                  nullptr, [this] { BuscaComposicao(); });
    grupos.produto->addRow(QStringLiteral("Descrição"), lbDescricao);
    linhasValoresItem(*grupos.produto, QStringLiteral("Outras despesas"));
    campo(*grupos.produto, QStringLiteral("Unidade"), edUnidade, QStringLiteral("unidade"));
    campo(*grupos.produto, QStringLiteral("NCM"), edNcm, QStringLiteral("ncm"));
    linhaCestItem(*grupos.produto);
    linhaCfopItem(*grupos.produto);
    linhasIcmsItem(*grupos.icms, QStringLiteral("ICMS Isento"));
    linhasIpiItem(*grupos.icms);
    linhasPisCofinsItem(*grupos.pis);

    ConfiguraRegistroFilhoNotaEntrada(qrCadastro, QStringLiteral("nota_entrada_item"), id_nota, RecProj.iEmp);
    for (const char* c : {"tipo_item", "unidade", "quantidade", "valor_unitario"})
        campoObrigatorio(QLatin1String(c));

    // Regime and CFOP are read once, when the window opens. The regime goes into every computation
    // of the item and the CFOP is the default for items without one. If the query finds no row,
    // both members keep their initial values.
    const db::Result ctx = db::mainConnection().exec(
        QStringLiteral("select coalesce(e.crt_codigo, 0), ne.cfop from nota_entrada ne"
                       " join empresas e on e.emp_001 = ne.id_empresa"
                       " where ne.id_nota_entrada = :nota and ne.id_empresa = :emp"),
        {{QStringLiteral("nota"), id_nota}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (ctx.rowCount()) {
        regime_empresa = ctx.value(0, 0).toInt();
        cfop_nota = ctx.value(0, 1).toString();
    }

    // Leaves just one of the two code editors enabled. This also blocks the search for the other
    // kind, since busca refuses a disabled target.
    const auto kind = [this] {
        const bool produto = cbTipoItem->currentData().toString() != QLatin1String("C");
        edMaterial->setEnabled(produto);
        edComposicao->setEnabled(!produto);
    };
    connect(cbTipoItem, &QComboBox::currentIndexChanged, this, kind);
    // editingFinished comes from the user leaving the field or pressing Enter, not from setText.
    // Code that fills these editors therefore has to call EscolheItem itself, as the two item
    // searches do.
    connect(edMaterial, &QLineEdit::editingFinished, this, &TfrmDetalheNotaEntradaItem::EscolheItem);
    connect(edComposicao, &QLineEdit::editingFinished, this, &TfrmDetalheNotaEntradaItem::EscolheItem);
    for (CampoNumero* c : {edQuantidade, edDesconto, edDespesas, edIcmsAliq, edIcmsReducao, edPisAliq, edCofinsAliq})
        connect(c, &QAbstractSpinBox::editingFinished, this, &TfrmDetalheNotaEntradaItem::Calcula);
    // Each entry holds the editor, its lookup query with :codigo, the label used in messages, the
    // label that receives the description, and whether the code is bound as an integer. CFOP and
    // CEST are bound as text, so a leading zero in them survives.
    codigos_ = {
        {edCst, QStringLiteral("select icm_descricao from cst_icms where icm_codigo = :codigo"), QStringLiteral("CST"),
         lbCst, true},
        {edCsosn, QStringLiteral("select cso_descricao from csosn_icms where cso_codigo = :codigo"),
         QStringLiteral("CSOSN"), lbCsosn, true},
        {edCstPis, QStringLiteral("select pis_descricao from cst_pis where pis_codigo = :codigo"),
         QStringLiteral("CST PIS"), lbCstPis, true},
        {edCstCofins, QStringLiteral("select cof_descricao from cst_cofins where cof_codigo = :codigo"),
         QStringLiteral("CST COFINS"), lbCstCofins, true},
        {edCfop, QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :codigo"), QStringLiteral("CFOP"),
         lbCfop, false},
        {edCest, QStringLiteral("select cest_descricao from cest where cest_codigo = :codigo"), QStringLiteral("CEST"),
         lbCest, false},
    };
    // a code not found is cleared before the taxes are computed, so it counts as none
    for (QLineEdit* e : {edCst, edCsosn, edCstPis, edCstCofins, edCfop, edCest})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // Outside edit mode nothing may change, and the lookup below can clear the editor.
            if (!qrCadastro.emEdicao())
                return;
            DescricaoCodigo(e, true);
            // CFOP and CEST are not among the inputs of neCalculoDaTela, so a change in them
            // leaves the figures as they are.
            if (e != edCfop && e != edCest)
                Calcula();
        });
    // the unit value makes the bases follow the total again; a base typed by hand stops them
    connect(edValorUnitario, &QAbstractSpinBox::editingFinished, this, [this] {
        flag_calcula_bases = true;
        Calcula();
    });
    // valueChanged also fires when code sets a value, so without the flag_calculando test
    // Calcula's own writes to the bases would look like typing and stop them from following the
    // total. Typing in any one of the four editors stops the automatic bases for the whole item.
    for (CampoNumero* c : {edBaseIcms, edBaseIcmsSub, edBaseIpi, edBasePisCofins})
        connect(c, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!flag_calculando)
                flag_calcula_bases = false;
        });

    iniciaCadastro();
    // A new item needs a row in insert mode before novoRegistro can set its defaults. The emEdicao
    // test avoids a second insert when the record is already being edited.
    if (id_tabela == 0 && !qrCadastro.emEdicao()) {
        qrCadastro.inserir();
        novoRegistro();
    }
    AbreFilhoNota(*this, id_tabela);
    // Called by hand because currentIndexChanged stays silent when the row's kind is the one
    // already selected, as with "M", the first entry.
    kind();
    mostraItem();
    // With false, a stored code that is no longer found only loses its description: opening an
    // item neither shows a message nor clears the code.
    for (const CodigoNotaEntrada& c : codigos_)
        DescricaoCodigo(c.editor, false);
    // Must come after the row is loaded and before Calcula: the bases on screen, perhaps typed by
    // hand earlier, are kept on opening instead of being derived again. They follow the total
    // again once the unit value is edited or an item is chosen.
    flag_calcula_bases = false;
    Calcula();
    FechaAoSalvarFilhoNota(*this);
}

void TfrmDetalheNotaEntradaItem::novoRegistro()
{
    // The invoice id comes from the parameters of the record's own query, so the new row belongs
    // to the same invoice that query is filtered by.
    const QVariant nota = qrCadastro.params().value(QStringLiteral("id_nota_entrada"));
    qrCadastro.setValor(QStringLiteral("id_nota_entrada"), nota);
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("id_situacao"), 4);
    qrCadastro.setValor(QStringLiteral("tipo_item"), QStringLiteral("M"));
    qrCadastro.setValor(QStringLiteral("quantidade"), 1.0);
    // a proposal: the number is taken again under the lock when the row is stored
    qrCadastro.setValor(QStringLiteral("item"),
                        NovoId(QStringLiteral("nota_entrada_item"), QStringLiteral("item"), RecProj.iEmp,
                               QStringLiteral("id_empresa"), QStringLiteral("id_nota_entrada = :nota_da_linha"),
                               {{QStringLiteral("nota_da_linha"), nota}}));
}

// Runs when a code is typed or picked in a search, and replaces the price and, for a product, the
// fiscal fields with those of the register. Opening a stored item goes through mostraItem instead,
// which leaves those fields alone.
void TfrmDetalheNotaEntradaItem::EscolheItem()
{
    if (!qrCadastro.emEdicao())
        return;
    const bool produto = cbTipoItem->currentData().toString() != QLatin1String("C");
    QLineEdit* codigo = produto ? edMaterial : edComposicao;
    // An emptied code only blanks the description and the stock; unit, price and taxes stay as
    // they were.
    if (codigo->text().trimmed().isEmpty()) {
        lbDescricao->clear();
        lbEstoque->clear();
        return;
    }
    try {
        // A refusal arrives as ErroNotaEntrada before any editor has been written, so the catch
        // below only has to clear the code and the two labels; the other fields keep their
        // previous values.
        const ItemEscolhidoNotaEntrada e = EscolheItemNotaEntrada(
            db::mainConnection(), produto ? QStringLiteral("M") : QStringLiteral("C"), nfeInteiro(codigo), RecProj.iEmp);
        lbDescricao->setText(e.codigo_material + QStringLiteral(" - ") + e.descricao);
        lbEstoque->setText(br::number(e.estoque, 3));
        edUnidade->setText(e.unidade);
        edValorUnitario->setValue(e.valor_unitario);
        // Only a product brings NCM, CEST, tax codes and rates. For a raw material these editors
        // keep whatever they held.
        if (produto) {
            edNcm->setText(e.ncm);
            edCest->setText(e.cest);
            // A code missing in the register becomes an empty editor, not "0". DescricaoCodigo
            // takes empty as no code and gives no warning for it.
            edCst->setText(e.cst.isNull() ? QString() : e.cst.toString());
            edCsosn->setText(e.csosn.isNull() ? QString() : e.csosn.toString());
            edCstPis->setText(e.cst_pis.isNull() ? QString() : e.cst_pis.toString());
            edCstCofins->setText(e.cst_cofins.isNull() ? QString() : e.cst_cofins.toString());
            edIcmsAliq->setValue(e.icms_aliq);
            edIpiAliq->setValue(e.ipi_aliq);
            edPisAliq->setValue(e.pis_aliq);
            edCofinsAliq->setValue(e.cofins_aliq);
        }
        // The invoice's CFOP only fills a blank; one already on the item survives a change of
        // product.
        if (edCfop->text().trimmed().isEmpty())
            edCfop->setText(cfop_nota);
        // the codes copied from the register are looked up as typed ones are
        for (const CodigoNotaEntrada& c : codigos_)
            DescricaoCodigo(c.editor, true);
        // setValue on the price does not emit editingFinished, so the handler that turns the
        // automatic bases back on has not run. It is done here, and must precede Calcula for the
        // bases to follow the new price.
        flag_calcula_bases = true;
        Calcula();
    } catch (const ErroNotaEntrada& e) {
        avisar(e.mensagem());
        codigo->clear();
        lbDescricao->clear();
        lbEstoque->clear();
    }
}

namespace {

// The item as its editors hold it, computed: what a save stores, whatever the editors show (a
// total above what the total's editor can show is stored as computed, and refused by the
// database in Portuguese, not cut to the editor's maximum).
CalculoItemNota neCalculoDaTela(const TfrmDetalheNotaEntradaItem& f, int regime, bool calcula_bases)
{
    CalculoItemNota l;
    l.quantidade = nfeValor(f.edQuantidade);
    l.valor_unitario = nfeValor(f.edValorUnitario);
    l.valor_desconto = nfeValor(f.edDesconto);
    l.valor_despesas = nfeValor(f.edDespesas);
    // The codes go in as integers, so "060" and "60" are the same and an empty editor counts as 0.
    l.cst = nfeInteiro(f.edCst);
    l.csosn = nfeInteiro(f.edCsosn);
    l.cst_pis = nfeInteiro(f.edCstPis);
    l.cst_cofins = nfeInteiro(f.edCstCofins);
    l.icms_aliq = nfeValor(f.edIcmsAliq);
    l.icms_aliq_reducao = nfeValor(f.edIcmsReducao);
    l.pis_aliq = nfeValor(f.edPisAliq);
    l.cofins_aliq = nfeValor(f.edCofinsAliq);
    // The bases on screen are inputs too: they are the figures to keep when calcula_bases is
    // false. No IPI or ICMS substitution figure is handed over here.
    l.valor_base_icms = nfeValor(f.edBaseIcms);
    l.valor_base_pis_cofins = nfeValor(f.edBasePisCofins);
    return CalculaItemNotaEntrada(l, regime, calcula_bases);
}

}  // namespace

// Reads the inputs, computes and writes the results back to the editors. It can be called at any
// time, and running it again on unchanged inputs is harmless.
void TfrmDetalheNotaEntradaItem::Calcula()
{
    // Setting the editors below emits signals, so a call that comes back in through one of them
    // ends here.
    if (flag_calculando)
        return;
    flag_calculando = true;
    // The guard resets the flag on every way out, an exception included. Left set, it would make
    // every later Calcula return at once and hand-typed bases go unnoticed.
    const auto fim = qScopeGuard([this] { flag_calculando = false; });
    const CalculoItemNota c = neCalculoDaTela(*this, regime_empresa, flag_calcula_bases);
    edSubtotal->setValue(c.valor_subtotal.toDouble());
    edDescontoPerc->setValue(c.valor_desconto_perc.toDouble());
    edTotal->setValue(c.valor_total.toDouble());
    edValorIcms->setValue(c.valor_icms.toDouble());
    edValorPis->setValue(c.valor_pis.toDouble());
    edValorCofins->setValue(c.valor_cofins.toDouble());
    edBaseIcms->setValue(c.valor_base_icms.toDouble());
    edBasePisCofins->setValue(c.valor_base_pis_cofins.toDouble());
}

// Fills only the description and stock labels of the item already on the row. It writes no price,
// unit or tax field, so opening an old item does not bring in the register's present values.
void TfrmDetalheNotaEntradaItem::mostraItem()
{
    const bool produto = cbTipoItem->currentData().toString() != QLatin1String("C");
    const int id = nfeInteiro(produto ? edMaterial : edComposicao);
    if (id == 0)
        return;
    QString codigo, descricao;
    double estoque = 0;
    if (produto) {
        const std::optional<ProdutoNotaItem> p = LeProdutoNotaItem(db::mainConnection(), id, RecProj.iEmp);
        if (!p)
            return;
        codigo = p->codigo_material;
        descricao = p->descricao_material;
        estoque = p->estoque;
    } else {
        // The stock is that of the raw material's own sector. The left join keeps a material
        // without a stock row; its null quantity then reads as 0 and shows as zero stock.
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select c.descricao, sc.quantidade from composicao c"
                           " left join setor_estoque_composicao sc on sc.id_composicao = c.id_composicao"
                           "   and sc.id_empresa = c.id_empresa and sc.id_setor = c.id_setor"
                           " where c.id_composicao = :id and c.id_empresa = :empresa"),
            {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), RecProj.iEmp}});
        if (r.rowCount() == 0)
            return;
        codigo = QString::number(id);
        descricao = r.value(0, 0).toString();
        estoque = r.value(0, 1).toDouble();
    }
    // The supplier's wording on the row wins over the register's. With code 15, register text
    // "Farinha" and supplier text "Farinha tipo 1", the label reads "15 - Farinha tipo 1"; with
    // the supplier text blank it reads "15 - Farinha".
    const QString fornecedor = qrCadastro.valor(QStringLiteral("descricao_fornecedor")).toString().trimmed();
    lbDescricao->setText(codigo + QStringLiteral(" - ") + (fornecedor.isEmpty() ? descricao : fornecedor));
    lbEstoque->setText(br::number(estoque, 3));
}

// Finds the editor's entry in codigos_ and shows the description of its code. With `avisar` true a
// code not found is reported and erased; with false only the description goes blank. An editor
// that is not in the list is ignored.
void TfrmDetalheNotaEntradaItem::DescricaoCodigo(QLineEdit* editor, bool avisar)
{
    for (const CodigoNotaEntrada& c : codigos_) {
        if (c.editor != editor)
            continue;
        const QString texto = editor->text().trimmed();
        if (texto.isEmpty()) {
            c.descricao->clear();
            return;
        }
        bool numero = true;
        const int codigo = texto.toInt(&numero);
        QVariant descricao;
        // Text that is not a number in an integer code counts as not found without running the
        // query: "4x" as CST fails at toInt, while a CFOP of "1102" goes to the query as text
        // whatever toInt said.
        const bool achado =
            (!c.inteiro || numero)
            && BuscaCampo(descricao, c.sql, c.rotulo, false,
                          {{QStringLiteral("codigo"), c.inteiro ? QVariant(codigo) : QVariant(texto)}});
        if (achado) {
            c.descricao->setText(descricao.toString());
            return;
        }
        c.descricao->clear();
        if (avisar) {
            // The qualified name is needed because the bool parameter avisar hides the function of
            // the same name.
            qvx::avisar(c.rotulo + QStringLiteral(" não encontrada(o)!"));
            editor->clear();
        }
        return;
    }
}

// Opens the search window and puts the value of column `retorno` in `destino`. It answers true
// only for a confirmed choice. setText emits no editingFinished, so on true the caller has to do
// the lookup and recalculation that typing would have started.
bool TfrmDetalheNotaEntradaItem::busca(QLineEdit* destino, const QString& sql, const QList<int>& visiveis,
                                       const QStringList& titulos, int retorno, const QString& filtro,
                                       const db::Params& filtro_params, int largura, int altura)
{
    // Also stops a search on the code editor that the current kind of item has disabled.
    if (!qrCadastro.emEdicao() || !destino->isEnabled())
        return false;
    TfrmBuscaRegistro escolha(this, sql, visiveis, titulos, retorno, 1, filtro, largura, altura, false, {},
                              filtro_params);
    executarModal(escolha);
    // Tag 1 marks a confirmed choice; with any other value the target keeps its text.
    if (escolha.Tag() != 1)
        return false;
    destino->setText(escolha.valor_retorno.toString());
    return true;
}

// The user sees and searches MAT_004 as "Código", but the editor receives MAT_001 from column 0,
// the id EscolheItem passes on. The filter keeps the list to the current company.
void TfrmDetalheNotaEntradaItem::BuscaProduto()
{
    if (busca(edMaterial, kNotaEntradaItemSqlBuscaProduto, {1, 2, 3, 4, 5},
              {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
               QStringLiteral("Unidade"), QStringLiteral("Preço")},
              0, QStringLiteral(" mat.sit_001=4 and MAT.emp_001=:empresa_busca "),
              {{QStringLiteral("empresa_busca"), RecProj.iEmp}}, 800, 500))
        EscolheItem();
}

// Here the returned id, column 0, is also the "Código" shown. The join with the units is an inner
// one, so a raw material whose unit is not registered for the company does not appear in the list.
void TfrmDetalheNotaEntradaItem::BuscaComposicao()
{
    if (busca(edComposicao,
              QStringLiteral(" select id_composicao, descricao, valor_custo,  u.uni_003 as unidade  from composicao c"
                             " join unidades u on c.id_unidade = u.uni_001 and c.id_empresa=u.emp_001 "),
              {0, 1, 2, 3},
              {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"),
               QStringLiteral("Unidade")},
              0, QStringLiteral(" c.id_situacao=4 and c.id_empresa=:empresa_busca "),
              {{QStringLiteral("empresa_busca"), RecProj.iEmp}}))
        EscolheItem();
}

// Like the three tax code searches after it, this repeats by hand what leaving the field does:
// look the code up first, then compute, so that a code cleared by the lookup no longer counts.
void TfrmDetalheNotaEntradaItem::BuscaCst()
{
    if (busca(edCst, kBuscaCst.sql, kBuscaCst.colunas(), kBuscaCst.titulos, 0)) {
        DescricaoCodigo(edCst, true);
        Calcula();
    }
}

void TfrmDetalheNotaEntradaItem::BuscaCsosn()
{
    if (busca(edCsosn, kBuscaCsosn.sql, kBuscaCsosn.colunas(), kBuscaCsosn.titulos, 0)) {
        DescricaoCodigo(edCsosn, true);
        Calcula();
    }
}

void TfrmDetalheNotaEntradaItem::BuscaCstPis()
{
    if (busca(edCstPis, kBuscaCstPis.sql, kBuscaCstPis.colunas(), kBuscaCstPis.titulos, 0)) {
        DescricaoCodigo(edCstPis, true);
        Calcula();
    }
}

void TfrmDetalheNotaEntradaItem::BuscaCstCofins()
{
    if (busca(edCstCofins, kBuscaCstCofins.sql, kBuscaCstCofins.colunas(), kBuscaCstCofins.titulos, 0)) {
        DescricaoCodigo(edCstCofins, true);
        Calcula();
    }
}

// As when the code is typed, no recalculation follows, and the same goes for the CEST.
void TfrmDetalheNotaEntradaItem::BuscaCfop()
{
    if (busca(edCfop, kBuscaCfop.sql, kBuscaCfop.colunas(), kBuscaCfop.titulos, 0))
        DescricaoCodigo(edCfop, true);
}

void TfrmDetalheNotaEntradaItem::BuscaCest()
{
    if (busca(edCest, kBuscaCest.sql, kBuscaCest.colunas(), kBuscaCest.titulos, 0))
        DescricaoCodigo(edCest, true);
}

// Refreshes the figures, puts them on the record and checks the item; false refuses it, with the
// message shown and the focus on a field to correct.
bool TfrmDetalheNotaEntradaItem::validaCadastro()
{
    // The line is stored with the figures its quantity and price give, whatever was left on
    // the screen by a refused save or a field not left.
    Calcula();
    // Computed again rather than read from the result editors, because a spin box cuts a value to
    // its range and decimals. The Amounts written to the record below are the uncut ones.
    const CalculoItemNota c = neCalculoDaTela(*this, regime_empresa, flag_calcula_bases);
    const std::pair<const char*, Amount> calculados[] = {
        {"valor_total", c.valor_total},         {"valor_icms", c.valor_icms},
        {"valor_pis", c.valor_pis},             {"valor_cofins", c.valor_cofins},
        {"valor_base_icms", c.valor_base_icms}, {"valor_base_pis_cofins", c.valor_base_pis_cofins}};
    // A column the record does not have is skipped. These writes come after Calcula, so they are
    // the last word over what it left in the editors.
    for (const auto& [coluna, valor] : calculados)
        if (qrCadastro.temCampo(QLatin1String(coluna)))
            qrCadastro.setValor(QLatin1String(coluna), valor.toDouble());
    ItemNotaEntradaChecado i;
    i.tipo_item = cbTipoItem->currentData().toString();
    i.id_material = nfeInteiro(edMaterial);
    i.id_composicao = nfeInteiro(edComposicao);
    i.peso_liquido = edPesoLiquido->value();
    i.peso_bruto = edPesoBruto->value();
    i.valor_desconto = edDesconto->value();
    i.valor_despesas = edDespesas->value();
    // An empty text means the item is accepted; otherwise it is the message for the user.
    const QString recusa = RecusaItemNotaEntrada(i);
    if (!recusa.isEmpty()) {
        avisar(recusa);
        // The field to focus is found from words in the message, so rewording the texts of
        // RecusaItemNotaEntrada can send the focus elsewhere. "peso" goes to the net weight even
        // when the gross weight is the wrong one, "desconto" to the discount, and anything else to
        // the code of the current kind. The match is case-sensitive.
        QWidget* foco = recusa.contains(QStringLiteral("peso")) ? static_cast<QWidget*>(edPesoLiquido)
                        : recusa.contains(QStringLiteral("desconto")) ? static_cast<QWidget*>(edDesconto)
                        : i.tipo_item == QLatin1String("C") ? static_cast<QWidget*>(edComposicao)
                                                             : static_cast<QWidget*>(edMaterial);
        foco->setFocus();
        return false;
    }
    // the code of the other kind is cleared
    if (i.tipo_item == QLatin1String("C"))
        qrCadastro.setValor(QStringLiteral("id_material"), QVariant());
    else
        qrCadastro.setValor(QStringLiteral("id_composicao"), QVariant());
    return true;
}

// ---- the shared editors ----------------------------------------------------------------

FamiliaNota FamiliaNotaEntrada()
{
    // Gathers what the shared editors need to work on incoming invoices: tables, title, object
    // name prefix and the function that configures a child record, the same one the item window
    // calls in its constructor.
    FamiliaNota f;
    f.tabelas = TabelasNotaEntrada();
    f.titulo = QStringLiteral("Nota Fiscal de Entrada");
    f.prefixo_objeto = QStringLiteral("frmDetalheNotaEntrada");
    f.configura = &ConfiguraRegistroFilhoNotaEntrada;
    return f;
}

}  // namespace qvx::backoffice
