/*
 * Edits one item of an outgoing invoice through the record in qrCadastro. An editor writes its
 * value into the record when it is left, and the record's change signal leads to valorAlterado,
 * which looks up the product and the code descriptions and recalculates the amounts.
 * flag_calculando is shared by these steps, so that values written by the calculation start
 * neither a lookup nor another calculation. The constructor needs its order: controls and signals
 * first, then the record and the invoice's context, then the descriptions and the first
 * calculation.
 */
#include "backoffice/nota_saida/frm_detalhe_nota_saida_item.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/nota_saida/item_nota_saida.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

namespace {

// The six columns match the six titles in BuscaProduto, and MAT_001 is the value id_material
// holds. The left joins keep products without a unit or category in the list. There is no where
// clause, because the filter is passed separately.
const QString kNotaItemSqlBuscaProduto = QStringLiteral(
    " SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008  FROM MATERIAIS MAT "
    " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
    " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)");

// Turns the record's double into an Amount, the type the item calculation takes.
Amount notaItemValor(const Registro& r, const char* campo)
{
    return Amount::fromDouble(r.numero(QLatin1String(campo)));
}

// Tells which text editors hold integers. The others stay text because their leading zeros count:
// an NCM of "01012100" would turn into 1012100 as a number.
bool notaItemNumero(const QString& campo)
{
    static const QStringList inteiros{QStringLiteral("id_material"), QStringLiteral("cst"), QStringLiteral("csosn"),
                                      QStringLiteral("cst_pis"),     QStringLiteral("cst_cofins"),
                                      QStringLiteral("tipo_ipi")};
    return inteiros.contains(campo);
}

}  // namespace

// An item of 0 opens a new record with starting values; another number opens the stored item for
// editing.
TfrmDetalheNotaSaidaItem::TfrmDetalheNotaSaidaItem(QWidget* sender, int item, int id_nota_saida)
    : TfrmDetalheItemNota(sender, item, QStringLiteral("id_nota_saida"), id_nota_saida, "frmDetalheNotaSaidaItem",
                          QStringLiteral("Nota Fiscal de Saida - Item"))
{
    lbCodigoMaterial = rotuloItem("lbCodigoMaterial");
    lbDescricaoMaterial = rotuloItem("lbDescricaoMaterial");
    edIcmsNaoTrib = numeroItem("edIcmsNaoTrib", 2);
    edTipoIpi = textoItem("edTipoIpi", 2, true);
    edCodigoAnp = textoItem("edCodigoAnp", 20);
    ckEfetuarCalculos = nomeado(new QCheckBox(QStringLiteral("Efetuar cálculos automaticamente")), "ckEfetuarCalculos");

    const GruposItem grupos = criaGruposItem(QStringLiteral("Produto"));
    campoComBusca(*grupos.produto, QStringLiteral("Produto"), edMaterial, QStringLiteral("id_material"),
                  lbDescricaoMaterial, [this] { BuscaProduto(); });
    grupos.produto->addRow(QStringLiteral("Código"), lbCodigoMaterial);
    linhasValoresItem(*grupos.produto, QStringLiteral("Despesas"));
    campo(*grupos.produto, QStringLiteral("NCM"), edNcm, QStringLiteral("ncm"));
    linhaCestItem(*grupos.produto);
    campo(*grupos.produto, QStringLiteral("Unidade"), edUnidade, QStringLiteral("unidade"));
    linhaCfopItem(*grupos.produto);
    campo(*grupos.produto, QStringLiteral("Código ANP"), edCodigoAnp, QStringLiteral("codigo_anp"));
    linhasIcmsItem(*grupos.icms, QStringLiteral("Isento"));
    campo(*grupos.icms, QStringLiteral("Não Tributado"), edIcmsNaoTrib, QStringLiteral("valor_icms_nao_trib"));
    campo(*grupos.icms, QStringLiteral("Tipo IPI"), edTipoIpi, QStringLiteral("tipo_ipi"));
    linhasIpiItem(*grupos.icms);
    linhasPisCofinsItem(*grupos.pis);
    grupos.pis->addRow(ckEfetuarCalculos);
    vincula(ckEfetuarCalculos, QStringLiteral("efetuar_calculos"), QStringLiteral("Efetuar cálculos"));

    // One row per code field: its column, the query for its description, the name used in the
    // warning and the label to fill. Opening the item and changing a value both go through this
    // table. Each query must name its parameter codigo, which buscaDescricao binds. The CEST query
    // orders and limits because one code can appear under several NCMs, and the same row should
    // come up each time.
    codigos_ = {
        {QStringLiteral("cst"), QStringLiteral("select icm_descricao from cst_icms where icm_codigo = :codigo"),
         QStringLiteral("CST"), lbCst},
        {QStringLiteral("csosn"), QStringLiteral("select cso_descricao from csosn_icms where cso_codigo = :codigo"),
         QStringLiteral("CSOSN"), lbCsosn},
        {QStringLiteral("cst_pis"), QStringLiteral("select pis_descricao from cst_pis where pis_codigo = :codigo"),
         QStringLiteral("CST"), lbCstPis},
        {QStringLiteral("cst_cofins"), QStringLiteral("select cof_descricao from cst_cofins where cof_codigo = :codigo"),
         QStringLiteral("CST"), lbCstCofins},
        {QStringLiteral("cest"),
         QStringLiteral("select cest_descricao from cest where cest_codigo = :codigo order by ncm_codigo limit 1"),
         QStringLiteral("CEST"), lbCest},
        {QStringLiteral("cfop"), QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :codigo"),
         QStringLiteral("CFOP"), lbCfop},
    };

    ConfiguraRegistroItemNota(qrCadastro, id_nota_saida, RecProj.iEmp);
    // On a new item novoRegistro already fills quantity, price, discount, expenses and the
    // calculation flag, so what is left to fill is the product, its unit and its codes.
    for (const char* c : {"id_material", "cst", "csosn", "quantidade", "valor_unitario", "valor_desconto",
                          "valor_despesas", "cst_pis", "cst_cofins", "ncm", "unidade", "efetuar_calculos"})
        campoObrigatorio(QLatin1String(c));

    // The editors hand their values to the item as soon as they are left, so that the
    // lookups and the calculation follow the typing.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // A spin box contains a line edit of its own, which findChildren also returns. Those
        // belong to the number editors connected further down, and connecting them here would give
        // them a second handler.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        QString coluna;
        // The editor is matched to its column by pointer. A line edit missing from this list gets
        // no handler here, so a new text field has to be added to it.
        for (const auto& [w, c] : {std::pair<QLineEdit*, const char*>{edMaterial, "id_material"}, {edCst, "cst"},
                                   {edCsosn, "csosn"}, {edCfop, "cfop"}, {edNcm, "ncm"}, {edCest, "cest"},
                                   {edUnidade, "unidade"}, {edTipoIpi, "tipo_ipi"}, {edCstPis, "cst_pis"},
                                   {edCstCofins, "cst_cofins"}, {edComplemento, "complemento_descricao"},
                                   {edSerial, "serial"}, {edNumeracao, "numeracao"}, {edCodigoAnp, "codigo_anp"}})
            if (w == e)
                coluna = QLatin1String(c);
        if (coluna.isEmpty())
            continue;
        connect(e, &QLineEdit::editingFinished, this, [this, e, coluna] {
            // editingFinished also arrives when the user merely passes through a field, so nothing
            // is written unless the record is being edited.
            if (!qrCadastro.emEdicao())
                return;
            // An emptied field becomes null and not 0 or an empty string, so buscaDescricao clears
            // its description instead of searching for a code 0.
            const QString t = e->text().trimmed();
            if (t.isEmpty())
                qrCadastro.setValor(coluna, QVariant());
            else if (notaItemNumero(coluna))
                qrCadastro.setValor(coluna, t.toInt());
            else
                qrCadastro.setValor(coluna, t);
        });
    }
    // edSubtotal and edDescontoPerc are not in this list: qrCadastroCalcFields works them out for
    // display and they have no column here.
    const std::pair<CampoNumero*, const char*> numeros[] = {
        {edQuantidade, "quantidade"},
        {edValorUnitario, "valor_unitario"},
        {edDesconto, "valor_desconto"},
        {edDespesas, "valor_despesas"},
        {edIcmsAliq, "icms_aliq"},
        {edIcmsReducao, "icms_aliq_reducao"},
        {edBaseIcms, "valor_base_icms"},
        {edValorIcms, "valor_icms"},
        {edMvast, "mvast"},
        {edIcmsAliqSub, "icms_aliq_sub"},
        {edBaseIcmsSub, "valor_base_icms_sub"},
        {edValorIcmsSub, "valor_icms_sub"},
        {edIcmsIsento, "valor_icms_isento"},
        {edIcmsNaoTrib, "valor_icms_nao_trib"},
        {edIpiAliq, "ipi_aliq"},
        {edBaseIpi, "valor_base_ipi"},
        {edValorIpi, "valor_ipi"},
        {edPisAliq, "pis_aliq"},
        {edCofinsAliq, "cofins_aliq"},
        {edBasePisCofins, "valor_base_pis_cofins"},
        {edValorPis, "valor_pis"},
        {edValorCofins, "valor_cofins"},
        {edPesoLiquido, "peso_unitario_liquido"},
        {edPesoBruto, "peso_unitario_bruto"},
    };
    for (const auto& [w, c] : numeros) {
        const QString coluna = QLatin1String(c);
        CampoNumero* editor = w;
        connect(editor, &QAbstractSpinBox::editingFinished, this, [this, editor, coluna] {
            // a refused text is left to the save, which refuses it by name
            if (const std::optional<double> valor = editor->valor(); valor && qrCadastro.emEdicao())
                qrCadastro.setValor(coluna, *valor);
        });
    }
    // clicked is emitted for the user's action and not for setChecked, so showing a stored value
    // in the box does not write it back.
    connect(ckEfetuarCalculos, &QCheckBox::clicked, this, [this](bool marcado) {
        if (qrCadastro.emEdicao())
            qrCadastro.setValor(QStringLiteral("efetuar_calculos"), marcado);
    });
    // Connected before the record is loaded, so changes reported from here on already reach
    // valorAlterado. contexto may still be empty then, which escolheProduto and
    // qrCadastroCalcFields allow for.
    connect(&qrCadastro.registro(), &Registro::valorAlterado, this, &TfrmDetalheNotaSaidaItem::valorAlterado);

    iniciaCadastro();
    // Read before novoRegistro, whose values set off the calculation: without the context it would
    // run with regime 0.
    contexto = LeContextoNotaItem(db::mainConnection(), id_nota_saida, RecProj.iEmp);
    // The test on emEdicao avoids a second insertion when the record is already being edited. An
    // item whose row is not found is not put into editing, so the editors' handlers write nothing.
    if (item == 0 && !qrCadastro.emEdicao()) {
        qrCadastro.inserir();
        novoRegistro();
    } else if (item != 0 && !qrCadastro.isEmpty()) {
        qrCadastro.editar();
    }
    // A stored item only has its product shown. Calling escolheProduto here would replace the
    // saved price, rates and codes with the product's present ones.
    mostraProduto();
    // With false, opening an item neither warns about an unknown code nor changes what was stored.
    for (const CodigoItem& c : codigos_)
        buscaDescricao(c, false);
    qrCadastroCalcFields();

    // The filter goes on number editors and also on the line edits inside them, so either may be
    // the object eventFilter receives.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(this);

    // closes once saved or cancelled
    connect(btSalvar, &QPushButton::clicked, this, [this] {
        // This counts on the save having already run for the same click. A record still in editing
        // means the save was refused, and the window stays open with what was typed.
        if (!qrCadastro.emEdicao())
            accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Gives a new item its starting values, with amounts at 0.0 so that the calculation does not begin
// from nulls. The proposed number is restricted to this invoice, so each invoice numbers its own
// items.
void TfrmDetalheNotaSaidaItem::novoRegistro()
{
    qrCadastro.setValor(QStringLiteral("id_nota_saida"), qrCadastro.params().value(QStringLiteral("id_nota_saida")));
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("id_situacao"), 4);
    qrCadastro.setValor(QStringLiteral("efetuar_calculos"), true);
    qrCadastro.setValor(QStringLiteral("b_icms_retido"), false);
    qrCadastro.setValor(QStringLiteral("quantidade"), 1.0);
    for (const char* c :
         {"valor_unitario", "valor_desconto", "valor_despesas", "valor_total", "valor_frete", "valor_seguro",
          "icms_aliq", "icms_aliq_reducao", "valor_base_icms", "valor_icms", "mvast", "icms_aliq_sub",
          "valor_base_icms_sub", "valor_icms_sub", "valor_icms_isento", "valor_icms_nao_trib", "ipi_aliq",
          "valor_base_ipi", "valor_ipi", "pis_aliq", "cofins_aliq", "valor_base_pis_cofins", "valor_pis",
          "valor_cofins", "peso_unitario_liquido", "peso_unitario_bruto"})
        qrCadastro.setValor(QLatin1String(c), 0.0);
    // a proposal: the number is taken again under the lock when the item is stored
    const int proposto = NovoId(QStringLiteral("nota_saida_item"), QStringLiteral("item"), RecProj.iEmp,
                                QStringLiteral("id_empresa"), QStringLiteral("id_nota_saida = :nota_do_item"),
                                {{QStringLiteral("nota_do_item"), qrCadastro.params().value(QStringLiteral("id_nota_saida"))}});
    qrCadastro.setValor(QStringLiteral("item"), proposto);
}

// Reacts to each change of the record. The product comes first because it fills other columns, and
// each of those changes re-enters here and finds its own description. While flag_calculando is set
// the lookups are skipped, since those changes come from the calculation.
void TfrmDetalheNotaSaidaItem::valorAlterado(const QString& campo)
{
    if (qrCadastro.emEdicao() && !flag_calculando) {
        if (campo == QLatin1String("id_material"))
            escolheProduto();
        for (const CodigoItem& c : codigos_)
            if (c.campo == campo)
                buscaDescricao(c, true);
    }
    // Also runs outside editing, where it only refreshes the subtotal shown.
    qrCadastroCalcFields();
}

// Copies the chosen product's unit, codes, rates and price into the item, replacing what was
// there. It runs when id_material changes during editing, not when a stored item is opened.
void TfrmDetalheNotaSaidaItem::escolheProduto()
{
    const QVariant id = qrCadastro.valor(QStringLiteral("id_material"));
    if (id.isNull()) {
        mostraProduto();
        return;
    }
    const std::optional<ProdutoNotaItem> p = LeProdutoNotaItem(db::mainConnection(), id.toInt(), RecProj.iEmp);
    // Situation 3 is the inactive product of the message. Both refusals empty id_material, which
    // re-enters this method through valorAlterado and ends in the null branch above, so the
    // warning appears once.
    if (!p || p->id_situacao == 3) {
        avisar(p ? QStringLiteral("Não é possível adicionar estes item pois o produto encontra-se inativo!")
                 : QStringLiteral("Produto não encontrado!"));
        qrCadastro.setValor(QStringLiteral("id_material"), QVariant());
        mostraProduto();
        return;
    }
    lbCodigoMaterial->setText(p->codigo_material);
    lbDescricaoMaterial->setText(p->descricao_material);
    lbEstoque->setText(br::number(p->estoque, 3));
    // A text the product lacks goes in as null, which the description lookup treats as no code at
    // all.
    const auto textoOuNulo = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    qrCadastro.setValor(QStringLiteral("unidade"), textoOuNulo(p->unidade));
    qrCadastro.setValor(QStringLiteral("ncm"), textoOuNulo(p->ncm));
    qrCadastro.setValor(QStringLiteral("cst"), p->cst);
    qrCadastro.setValor(QStringLiteral("cest"), textoOuNulo(p->cest));
    qrCadastro.setValor(QStringLiteral("csosn"), p->csosn);
    qrCadastro.setValor(QStringLiteral("cst_pis"), p->cst_pis);
    qrCadastro.setValor(QStringLiteral("cst_cofins"), p->cst_cofins);
    qrCadastro.setValor(QStringLiteral("icms_aliq"), p->icms_aliq);
    qrCadastro.setValor(QStringLiteral("ipi_aliq"), p->ipi_aliq);
    qrCadastro.setValor(QStringLiteral("pis_aliq"), p->pis_aliq);
    qrCadastro.setValor(QStringLiteral("cofins_aliq"), p->cofins_aliq);
    qrCadastro.setValor(QStringLiteral("valor_unitario"), p->valor_unitario);
    qrCadastro.setValor(QStringLiteral("codigo_anp"), textoOuNulo(p->codigo_anp));
    // The CFOP is set last on purpose. If it is one without ICMS, buscaDescricao answers the
    // change by putting 40 in cst and 400 in csosn; set earlier, those would be overwritten by the
    // product's own codes. Without a context the CFOP stays as it was.
    if (contexto) {
        const QString cfop = CfopItemNota(*contexto, p->cfops, qrCadastro.registro().texto(QStringLiteral("cfop")));
        qrCadastro.setValor(QStringLiteral("cfop"), textoOuNulo(cfop));
    }
}

// Refreshes the product's labels and stock without touching the record, so it can be used on a
// stored item. A null or unknown product leaves them empty.
void TfrmDetalheNotaSaidaItem::mostraProduto()
{
    const QVariant id = qrCadastro.valor(QStringLiteral("id_material"));
    const std::optional<ProdutoNotaItem> p =
        id.isNull() ? std::nullopt : LeProdutoNotaItem(db::mainConnection(), id.toInt(), RecProj.iEmp);
    lbCodigoMaterial->setText(p ? p->codigo_material : QString());
    lbDescricaoMaterial->setText(p ? p->descricao_material : QString());
    lbEstoque->setText(p ? br::number(p->estoque, 3) : QString());
}

// avisar separates a change made during editing from the opening of a stored item. With true, an
// unknown code is reported and emptied and the CFOP may change the CST; with false, only the label
// is affected.
void TfrmDetalheNotaSaidaItem::buscaDescricao(const CodigoItem& codigo, bool avisar)
{
    const QVariant v = qrCadastro.valor(codigo.campo);
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        codigo.descricao->clear();
        return;
    }
    QVariant descricao;
    // Emptying the column calls this method again through valorAlterado, and that call ends at the
    // null test above. On opening, the stored code is kept and just its description stays blank.
    if (!BuscaCampo(descricao, codigo.sql, codigo.rotulo, avisar, {{QStringLiteral("codigo"), v}})) {
        codigo.descricao->clear();
        if (avisar)
            qrCadastro.setValor(codigo.campo, QVariant());
        return;
    }
    codigo.descricao->setText(descricao.toString());
    // A CFOP without ICMS brings its own codes, 40 for cst and 400 for csosn. Because avisar is
    // required, opening a stored item leaves its codes as they were saved.
    if (avisar && codigo.campo == QLatin1String("cfop") && CfopSemICMS(v.toString())) {
        qrCadastro.setValor(QStringLiteral("cst"), 40);
        qrCadastro.setValor(QStringLiteral("csosn"), 400);
    }
}

// Recalculates the item from the record's values and writes the results back. The subtotal is
// shown on every call, even when the rest is skipped: quantity 3 at 10.50 gives 31.50.
void TfrmDetalheNotaSaidaItem::qrCadastroCalcFields()
{
    const Registro& r = qrCadastro.registro();
    const Amount subtotal = issuing::ValorProduto(notaItemValor(r, "quantidade"), notaItemValor(r, "valor_unitario"));
    edSubtotal->setValue(subtotal.toDouble());
    // The setValor calls below come back here through valorAlterado. They stop at this point,
    // otherwise each result would start a new calculation.
    if (flag_calculando)
        return;
    // The guard lowers the flag on every way out, the early return and an exception included. Left
    // raised, it would switch off all later lookups and calculations.
    flag_calculando = true;
    const auto fim = qScopeGuard([this] { flag_calculando = false; });
    if (!qrCadastro.emEdicao())
        return;

    // The calculation works on a copy of the inputs and returns its results apart, so nothing in
    // the record changes while it runs.
    CalculoItemNota l;
    l.quantidade = notaItemValor(r, "quantidade");
    l.valor_unitario = notaItemValor(r, "valor_unitario");
    l.valor_desconto = notaItemValor(r, "valor_desconto");
    l.valor_despesas = notaItemValor(r, "valor_despesas");
    l.cst = r.inteiro(QStringLiteral("cst"));
    l.csosn = r.inteiro(QStringLiteral("csosn"));
    l.cst_pis = r.inteiro(QStringLiteral("cst_pis"));
    l.cst_cofins = r.inteiro(QStringLiteral("cst_cofins"));
    l.cfop = r.texto(QStringLiteral("cfop"));
    l.icms_aliq = notaItemValor(r, "icms_aliq");
    l.icms_aliq_reducao = notaItemValor(r, "icms_aliq_reducao");
    l.pis_aliq = notaItemValor(r, "pis_aliq");
    l.cofins_aliq = notaItemValor(r, "cofins_aliq");
    l.efetuar_calculos = r.logico(QStringLiteral("efetuar_calculos"));
    // The item's IPI enters the calculation only for a final consumer; otherwise ipi_base keeps
    // its initial value. This method reads valor_ipi but never writes it, so it stays as entered.
    if (contexto && contexto->consumidor_final)
        l.ipi_base = notaItemValor(r, "valor_ipi");
    // Without a context the regime counts as 0, the same value the invoice form uses for a company
    // without one.
    const int regime = contexto ? contexto->regime_empresa : 0;
    const CalculoItemNota c = CalculaItemNota(l, regime);
    // a code whose group carries no ST (CST 00) leaves it out of the document: none is kept
    if (!GrupoICMSItem(regime, l.cst, l.csosn).st)
        for (const char* st : {"valor_base_icms_sub", "valor_icms_sub"})
            if (r.numero(QLatin1String(st)) != 0)
                qrCadastro.setValor(QLatin1String(st), 0.0);

    // The discount percentage is only displayed, while the total goes into the record whether or
    // not the taxes are calculated.
    edDescontoPerc->setValue(c.valor_desconto_perc.toDouble());
    qrCadastro.setValor(QStringLiteral("valor_total"), c.valor_total.toDouble());
    // The flag is read from the result, not from the input, so the calculation has the last word.
    // When it is off, the ICMS, PIS and COFINS bases and values stay as typed.
    if (c.efetuar_calculos) {
        qrCadastro.setValor(QStringLiteral("valor_base_icms"), c.valor_base_icms.toDouble());
        qrCadastro.setValor(QStringLiteral("valor_icms"), c.valor_icms.toDouble());
        qrCadastro.setValor(QStringLiteral("valor_base_pis_cofins"), c.valor_base_pis_cofins.toDouble());
        qrCadastro.setValor(QStringLiteral("valor_pis"), c.valor_pis.toDouble());
        qrCadastro.setValor(QStringLiteral("valor_cofins"), c.valor_cofins.toDouble());
    }
}

// Checks the rules that involve two fields at once. Each refusal warns, puts the focus on a field
// to correct and answers false.
bool TfrmDetalheNotaSaidaItem::validaCadastro()
{
    const Registro& r = qrCadastro.registro();
    // Equal weights pass, so the 0 and 0 of a new item are accepted, while net 1.2 against gross
    // 1.0 is refused.
    if (r.numero(QStringLiteral("peso_unitario_liquido")) > r.numero(QStringLiteral("peso_unitario_bruto"))) {
        avisar(QStringLiteral("O peso líquido informado deve ser menor que o peso bruto!"));
        edPesoLiquido->setFocus();
        return false;
    }
    // One of the two has to be zero: a discount of 5 with expenses of 0 passes, 5 with 2 does not.
    if (r.numero(QStringLiteral("valor_desconto")) > 0 && r.numero(QStringLiteral("valor_despesas")) > 0) {
        avisar(QStringLiteral("Não é possível informar desconto e acréscimo simultâneamente no item!"));
        edDesconto->setFocus();
        return false;
    }
    return true;
}

// Shared by all the searches of this window. The choice is written to the record and not to the
// editor, so it goes through valorAlterado and gets the same lookups and calculation as a typed
// value. Outside editing the search does not open.
void TfrmDetalheNotaSaidaItem::busca(const QString& campo, const QString& sql, const QStringList& titulos,
                                     const QString& filtro)
{
    if (!qrCadastro.emEdicao())
        return;
    TfrmBuscaRegistro escolha(this, sql, todasAsColunas(titulos), titulos, 0, 1, filtro);
    executarModal(escolha);
    if (escolha.Tag() != 1)
        return;
    qrCadastro.setValor(campo, escolha.valor_retorno);
}

// busca has no bound parameters to offer, so the company's number is written into the filter text.
// Only products with sit_001 = 4 are listed.
void TfrmDetalheNotaSaidaItem::BuscaProduto()
{
    busca(QStringLiteral("id_material"), kNotaItemSqlBuscaProduto,
          {QStringLiteral("Id"), QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
           QStringLiteral("Unidade"), QStringLiteral("Preço")},
          QStringLiteral(" mat.sit_001=4 and MAT.emp_001=") + QString::number(RecProj.iEmp));
}

// This and the following code searches pass no filter, since their tables are not divided by
// company as the products are.
void TfrmDetalheNotaSaidaItem::BuscaCst() { busca(QStringLiteral("cst"), kBuscaCst.sql, kBuscaCst.titulos); }

void TfrmDetalheNotaSaidaItem::BuscaCsosn() { busca(QStringLiteral("csosn"), kBuscaCsosn.sql, kBuscaCsosn.titulos); }

void TfrmDetalheNotaSaidaItem::BuscaCstPis() { busca(QStringLiteral("cst_pis"), kBuscaCstPis.sql, kBuscaCstPis.titulos); }

void TfrmDetalheNotaSaidaItem::BuscaCstCofins() { busca(QStringLiteral("cst_cofins"), kBuscaCstCofins.sql, kBuscaCstCofins.titulos); }

void TfrmDetalheNotaSaidaItem::BuscaCest() { busca(QStringLiteral("cest"), kBuscaCest.sql, kBuscaCest.titulos); }

void TfrmDetalheNotaSaidaItem::BuscaCfop() { busca(QStringLiteral("cfop"), kBuscaCfop.sql, kBuscaCfop.titulos); }

// Steers the keyboard before the focused field sees the key. Enter goes from product to quantity
// to unit price, and from the expenses straight to the save button; elsewhere it moves to the next
// control.
bool TfrmDetalheNotaSaidaItem::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return TfrmDetalheItemNota::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    // F2 on a code field searches; elsewhere it goes on to the field
    if (tecla->key() == Qt::Key_F2)
        return buscaComF2(objeto, evento);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return TfrmDetalheItemNota::eventFilter(objeto, evento);
    // The event may come from a number editor or from the line edit inside it, so the parent is
    // compared too. The test on w keeps a null editor from matching an object without a parent.
    const auto eh = [objeto](QWidget* w) { return objeto == w || (w && objeto->parent() == w); };
    if (eh(edMaterial))
        edQuantidade->setFocus();
    else if (eh(edQuantidade))
        edValorUnitario->setFocus();
    else if (eh(edDespesas))
        btSalvar->setFocus();
    else
        focusNextChild();
    // The key is consumed, so the field never sees Enter and the dialog's default button is not
    // pressed. The field hands over its value because it loses the focus.
    return true;
}

// The focus is set on showing, after the base class has had its turn, so that typing begins at the
// product, where the Enter path starts.
void TfrmDetalheNotaSaidaItem::showEvent(QShowEvent* evento)
{
    TfrmDetalheItemNota::showEvent(evento);
    edMaterial->setFocus();
}

}  // namespace qvx::backoffice
