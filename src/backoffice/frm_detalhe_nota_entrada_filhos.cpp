/*
 * Builds the form for one item of an incoming invoice and supplies the description by which shared
 * editors handle that invoice's other child rows. The constructor creates the fields, binds them
 * to columns of qrCadastro, connects the signals and then opens or inserts the record. Choosing a
 * code fills the item's data through EscolheItem, which ends in Calcula; edits to the figures
 * reach Calcula directly, and it reads the fields, has CalculaItemNotaEntrada work out the results
 * and writes them back. Two flags steer this: flag_calcula_bases says whether the tax bases follow
 * the total, and flag_calculando marks the values written by the calculation itself.
 * validaCadastro checks the fields and clears the code of the kind not chosen.
 */
#include "backoffice/frm_detalhe_nota_entrada_filhos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

#include "backoffice/campos_contas.h"
#include "backoffice/nota_entrada.h"
#include "backoffice/regras_nota_entrada.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

namespace {

// Makes a named text field with a length limit; with `digitos` it takes digits alone. The pattern
// also matches an empty text, so such a field may be left blank.
QLineEdit* nfeTexto(const char* nome, int tamanho, bool digitos = false)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setMaxLength(tamanho);
    if (tamanho <= 10)
        e->setMaximumWidth(90);
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

CampoNumero* nfeNumero(const char* nome, int casas)
{
    auto* c = new CampoNumero(nome, casas);
    c->setMaximumWidth(120);
    return c;
}

Amount nfeValor(const CampoNumero* c)
{
    return Amount::fromDouble(c->value());
}

// Blank text gives 0, because toInt returns 0 when it can't convert; leading zeros are dropped, so
// "060" is read as 60.
int nfeInteiro(const QLineEdit* e)
{
    return e->text().trimmed().toInt();
}

}  // namespace

// ---- item ------------------------------------------------------------------------------

TfrmDetalheNotaEntradaItem::TfrmDetalheNotaEntradaItem(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("item"), QStringLiteral("id_situacao"), id_tabela, false, false,
                                false, QStringLiteral("id_nota_entrada"), id_nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaEntradaItem"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada - Item"));

    // The code tests the letters kept as item data, "M" and "C"; the texts are for the operator
    // and can be reworded without touching the logic.
    cbTipoItem = nomeado(new QComboBox, "cbTipoItem");
    cbTipoItem->addItem(QStringLiteral("Produto"), QStringLiteral("M"));
    cbTipoItem->addItem(QStringLiteral("Matéria prima (Composição / Ingrediente)"), QStringLiteral("C"));
    // Nine digits at most keep the code within an int, as 999999999 is below 2147483647, so
    // nfeInteiro can't overflow on it.
    edMaterial = nfeTexto("edMaterial", 9, true);
    edComposicao = nfeTexto("edComposicao", 9, true);
    lbDescricao = nomeado(new QLabel, "lbDescricao");
    lbDescricao->setWordWrap(true);
    lbEstoque = nomeado(new QLabel, "lbEstoque");
    edQuantidade = nfeNumero("edQuantidade", 3);
    edValorUnitario = nfeNumero("edValorUnitario", 4);
    edSubtotal = nfeNumero("edSubtotal", 2);
    edDesconto = nfeNumero("edDesconto", 2);
    edDescontoPerc = nfeNumero("edDescontoPerc", 2);
    edDespesas = nfeNumero("edDespesas", 2);
    edTotal = nfeNumero("edTotal", 2);
    edCst = nfeTexto("edCst", 3, true);
    edCsosn = nfeTexto("edCsosn", 3, true);
    edCfop = nfeTexto("edCfop", 4, true);
    edNcm = nfeTexto("edNcm", 10);
    edCest = nfeTexto("edCest", 7, true);
    edUnidade = nfeTexto("edUnidade", 3);
    edIcmsAliq = nfeNumero("edIcmsAliq", 2);
    edIcmsReducao = nfeNumero("edIcmsReducao", 2);
    edBaseIcms = nfeNumero("edBaseIcms", 2);
    edValorIcms = nfeNumero("edValorIcms", 2);
    edMvast = nfeNumero("edMvast", 2);
    edIcmsAliqSub = nfeNumero("edIcmsAliqSub", 2);
    edBaseIcmsSub = nfeNumero("edBaseIcmsSub", 2);
    edValorIcmsSub = nfeNumero("edValorIcmsSub", 2);
    edIcmsIsento = nfeNumero("edIcmsIsento", 2);
    edIpiAliq = nfeNumero("edIpiAliq", 2);
    edBaseIpi = nfeNumero("edBaseIpi", 2);
    edValorIpi = nfeNumero("edValorIpi", 2);
    edCstPis = nfeTexto("edCstPis", 2, true);
    edCstCofins = nfeTexto("edCstCofins", 2, true);
    edPisAliq = nfeNumero("edPisAliq", 4);
    edCofinsAliq = nfeNumero("edCofinsAliq", 4);
    edBasePisCofins = nfeNumero("edBasePisCofins", 2);
    edValorPis = nfeNumero("edValorPis", 2);
    edValorCofins = nfeNumero("edValorCofins", 2);
    edPesoLiquido = nfeNumero("edPesoLiquido", 3);
    edPesoBruto = nfeNumero("edPesoBruto", 3);
    edComplemento = nfeTexto("edComplemento", 200);
    edSerial = nfeTexto("edSerial", 100);
    edNumeracao = nfeTexto("edNumeracao", 100);
    // These six are results of Calcula, so typing in them is blocked. Click focus takes them out
    // of the Tab order but still lets a value be selected and copied.
    for (CampoNumero* c : {edSubtotal, edDescontoPerc, edTotal, edValorIcms, edValorPis, edValorCofins}) {
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::ClickFocus);
    }

    auto* grade = new QGridLayout(pnPrincipal);
    auto* gbProduto = new QGroupBox(QStringLiteral("Item"));
    auto* fProduto = new QFormLayout(gbProduto);
    campo(*fProduto, QStringLiteral("Tipo de Item"), cbTipoItem, QStringLiteral("tipo_item"));
    campo(*fProduto, QStringLiteral("Produto"), edMaterial, QStringLiteral("id_material"));
    campo(*fProduto, QStringLiteral("Matéria prima"), edComposicao, QStringLiteral("id_composicao"));
    fProduto->addRow(QStringLiteral("Descrição"), lbDescricao);
    fProduto->addRow(QStringLiteral("Estoque"), lbEstoque);
    campo(*fProduto, QStringLiteral("Quantidade"), edQuantidade, QStringLiteral("quantidade"));
    campo(*fProduto, QStringLiteral("Valor Unitário"), edValorUnitario, QStringLiteral("valor_unitario"));
    // Rows added with addRow are shown without being given a column name here, unlike those passed
    // through campo. The subtotal and the discount percentage are therefore worked out again by
    // Calcula when the form opens.
    fProduto->addRow(QStringLiteral("Subtotal"), edSubtotal);
    campo(*fProduto, QStringLiteral("Desconto"), edDesconto, QStringLiteral("valor_desconto"));
    fProduto->addRow(QStringLiteral("Desconto %"), edDescontoPerc);
    campo(*fProduto, QStringLiteral("Outras despesas"), edDespesas, QStringLiteral("valor_despesas"));
    campo(*fProduto, QStringLiteral("Valor Total"), edTotal, QStringLiteral("valor_total"));
    campo(*fProduto, QStringLiteral("Unidade"), edUnidade, QStringLiteral("unidade"));
    campo(*fProduto, QStringLiteral("NCM"), edNcm, QStringLiteral("ncm"));
    campo(*fProduto, QStringLiteral("CEST"), edCest, QStringLiteral("cest"));
    campo(*fProduto, QStringLiteral("CFOP"), edCfop, QStringLiteral("cfop"));

    auto* gbIcms = new QGroupBox(QStringLiteral("ICMS / IPI"));
    auto* fIcms = new QFormLayout(gbIcms);
    campo(*fIcms, QStringLiteral("CST"), edCst, QStringLiteral("cst"));
    campo(*fIcms, QStringLiteral("CSOSN"), edCsosn, QStringLiteral("csosn"));
    campo(*fIcms, QStringLiteral("Alíquota ICMS %"), edIcmsAliq, QStringLiteral("icms_aliq"));
    campo(*fIcms, QStringLiteral("Redução Base %"), edIcmsReducao, QStringLiteral("icms_aliq_reducao"));
    campo(*fIcms, QStringLiteral("Base ICMS"), edBaseIcms, QStringLiteral("valor_base_icms"));
    campo(*fIcms, QStringLiteral("Valor ICMS"), edValorIcms, QStringLiteral("valor_icms"));
    // Calcula neither reads nor writes the MVA, ST, exempt ICMS and IPI fields from here to the
    // end of this group. They keep what was loaded or typed, apart from the IPI rate, which
    // EscolheItem proposes for a product.
    campo(*fIcms, QStringLiteral("MVA ST %"), edMvast, QStringLiteral("mvast"));
    campo(*fIcms, QStringLiteral("Alíquota ST %"), edIcmsAliqSub, QStringLiteral("icms_aliq_sub"));
    campo(*fIcms, QStringLiteral("Base ST"), edBaseIcmsSub, QStringLiteral("valor_base_icms_sub"));
    campo(*fIcms, QStringLiteral("Valor ST"), edValorIcmsSub, QStringLiteral("valor_icms_sub"));
    campo(*fIcms, QStringLiteral("ICMS Isento"), edIcmsIsento, QStringLiteral("valor_icms_isento"));
    campo(*fIcms, QStringLiteral("Alíquota IPI %"), edIpiAliq, QStringLiteral("ipi_aliq"));
    campo(*fIcms, QStringLiteral("Base IPI"), edBaseIpi, QStringLiteral("valor_base_ipi"));
    campo(*fIcms, QStringLiteral("Valor IPI"), edValorIpi, QStringLiteral("valor_ipi"));

    auto* gbPis = new QGroupBox(QStringLiteral("PIS / COFINS e outros"));
    auto* fPis = new QFormLayout(gbPis);
    campo(*fPis, QStringLiteral("CST PIS"), edCstPis, QStringLiteral("cst_pis"));
    campo(*fPis, QStringLiteral("CST COFINS"), edCstCofins, QStringLiteral("cst_cofins"));
    campo(*fPis, QStringLiteral("Alíquota PIS %"), edPisAliq, QStringLiteral("pis_aliq"));
    campo(*fPis, QStringLiteral("Alíquota COFINS %"), edCofinsAliq, QStringLiteral("cofins_aliq"));
    campo(*fPis, QStringLiteral("Base PIS/COFINS"), edBasePisCofins, QStringLiteral("valor_base_pis_cofins"));
    campo(*fPis, QStringLiteral("Valor PIS"), edValorPis, QStringLiteral("valor_pis"));
    campo(*fPis, QStringLiteral("Valor COFINS"), edValorCofins, QStringLiteral("valor_cofins"));
    campo(*fPis, QStringLiteral("Peso Líquido"), edPesoLiquido, QStringLiteral("peso_unitario_liquido"));
    campo(*fPis, QStringLiteral("Peso Bruto"), edPesoBruto, QStringLiteral("peso_unitario_bruto"));
    campo(*fPis, QStringLiteral("Complemento"), edComplemento, QStringLiteral("complemento_descricao"));
    campo(*fPis, QStringLiteral("Serial"), edSerial, QStringLiteral("serial"));
    campo(*fPis, QStringLiteral("Numeração"), edNumeracao, QStringLiteral("numeracao"));
    grade->addWidget(gbProduto, 0, 0);
    grade->addWidget(gbIcms, 0, 1);
    grade->addWidget(gbPis, 0, 2);
    setMaximumSize(1024, 740);
    resize(1000, 640);

    // Ties the record to the item table, this invoice and the current company. It has to come
    // before the record is opened, and novoRegistro later reads the invoice id back from the
    // query's parameters.
    ConfiguraRegistroFilhoNotaEntrada(qrCadastro, QStringLiteral("nota_entrada_item"), id_nota, RecProj.iEmp);
    for (const char* c : {"tipo_item", "unidade", "quantidade", "valor_unitario"})
        campoObrigatorio(QLatin1String(c));

    // The company's regime code goes into each calculation, and the invoice's CFOP is the proposal
    // for an item that has none. Both are read once, so a change to the invoice while this form is
    // open is not noticed.
    const db::Result ctx = db::mainConnection().exec(
        QStringLiteral("select coalesce(e.crt_codigo, 0), ne.cfop from nota_entrada ne"
                       " join empresas e on e.emp_001 = ne.id_empresa"
                       " where ne.id_nota_entrada = :nota and ne.id_empresa = :emp"),
        {{QStringLiteral("nota"), id_nota}, {QStringLiteral("emp"), RecProj.iEmp}});
    // Without a matching invoice in this company both members keep their initial values.
    if (ctx.rowCount()) {
        regime_empresa = ctx.value(0, 0).toInt();
        cfop_nota = ctx.value(0, 1).toString();
    }

    // Enables the code field of the chosen kind and disables the other. Whatever is not "C" counts
    // as a product, the same test EscolheItem uses.
    const auto kind = [this] {
        const bool produto = cbTipoItem->currentData().toString() != QLatin1String("C");
        edMaterial->setEnabled(produto);
        edComposicao->setEnabled(!produto);
    };
    connect(cbTipoItem, &QComboBox::currentIndexChanged, this, kind);
    connect(edMaterial, &QLineEdit::editingFinished, this, &TfrmDetalheNotaEntradaItem::EscolheItem);
    connect(edComposicao, &QLineEdit::editingFinished, this, &TfrmDetalheNotaEntradaItem::EscolheItem);
    // Editing one of these recalculates but leaves flag_calcula_bases as it is, so a base typed by
    // hand survives a later change of quantity or rate.
    for (CampoNumero* c : {edQuantidade, edDesconto, edDespesas, edIcmsAliq, edIcmsReducao, edPisAliq, edCofinsAliq})
        connect(c, &QAbstractSpinBox::editingFinished, this, &TfrmDetalheNotaEntradaItem::Calcula);
    for (QLineEdit* e : {edCst, edCsosn, edCstPis, edCstCofins})
        connect(e, &QLineEdit::editingFinished, this, &TfrmDetalheNotaEntradaItem::Calcula);
    // the unit value makes the bases follow the total again; a base typed by hand stops them
    connect(edValorUnitario, &QAbstractSpinBox::editingFinished, this, [this] {
        // The flag has to be set before the call, since Calcula passes it on at once.
        flag_calcula_bases = true;
        Calcula();
    });
    for (CampoNumero* c : {edBaseIcms, edBaseIcmsSub, edBaseIpi, edBasePisCofins})
        connect(c, &QDoubleSpinBox::valueChanged, this, [this] {
            // valueChanged also fires when the program sets a value. Without this test Calcula's
            // own writes to the bases would look like typing and switch the automatic bases off.
            if (!flag_calculando)
                flag_calcula_bases = false;
        });

    // Called once the fields are bound and the required columns declared.
    iniciaCadastro();
    // An id of 0 means a new item. The emEdicao test keeps a second insert from being started on a
    // record that is already in edit.
    if (id_tabela == 0 && !qrCadastro.emEdicao()) {
        qrCadastro.inserir();
        novoRegistro();
    }
    AbreFilhoNota(*this, id_tabela);
    // Opening the record may leave the combo at the index it already had, and then no change
    // signal fires, so the fields are enabled or disabled explicitly.
    kind();
    // The first calculation must keep the bases stored with the item, which may have been typed by
    // hand. Left on, the flag would ask for new bases merely because the form was opened. Choosing
    // an item or editing the unit value turns it on again.
    flag_calcula_bases = false;
    Calcula();
    FechaAoSalvarFilhoNota(*this);
}

void TfrmDetalheNotaEntradaItem::novoRegistro()
{
    // The invoice id comes from the parameters of the record's own query, so the new row belongs
    // to the invoice the form was opened for.
    const QVariant nota = qrCadastro.params().value(QStringLiteral("id_nota_entrada"));
    qrCadastro.setValor(QStringLiteral("id_nota_entrada"), nota);
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("id_situacao"), 4);
    // Matches the combo's first entry, so a new item starts as a product.
    qrCadastro.setValor(QStringLiteral("tipo_item"), QStringLiteral("M"));
    qrCadastro.setValor(QStringLiteral("quantidade"), 1.0);
    // a proposal: the number is taken again under the lock when the row is stored
    qrCadastro.setValor(QStringLiteral("item"),
                        NovoId(QStringLiteral("nota_entrada_item"), QStringLiteral("item"), RecProj.iEmp,
                               QStringLiteral("id_empresa"), QStringLiteral("id_nota_entrada = :nota_da_linha"),
                               {{QStringLiteral("nota_da_linha"), nota}}));
}

void TfrmDetalheNotaEntradaItem::EscolheItem()
{
    // Leaving a code field also fires while the record is merely displayed; without an edit in
    // progress nothing may be overwritten.
    if (!qrCadastro.emEdicao())
        return;
    const bool produto = cbTipoItem->currentData().toString() != QLatin1String("C");
    QLineEdit* codigo = produto ? edMaterial : edComposicao;
    // An emptied code clears the description and the stock. The unit, value and tax fields keep
    // their contents, and nothing is recalculated.
    if (codigo->text().trimmed().isEmpty()) {
        lbDescricao->clear();
        lbEstoque->clear();
        return;
    }
    try {
        // The lookup finishes before any field is written, so a refused code doesn't leave the
        // form half filled with another item's data.
        const ItemEscolhidoNotaEntrada e = EscolheItemNotaEntrada(
            db::mainConnection(), produto ? QStringLiteral("M") : QStringLiteral("C"), nfeInteiro(codigo), RecProj.iEmp);
        lbDescricao->setText(e.codigo_material + QStringLiteral(" - ") + e.descricao);
        // Three decimals, as in the quantity field.
        lbEstoque->setText(br::number(e.estoque, 3));
        edUnidade->setText(e.unidade);
        edValorUnitario->setValue(e.valor_unitario);
        // A raw material brings just its description, stock, unit and unit value; the tax fields
        // are left as they stand.
        if (produto) {
            edNcm->setText(e.ncm);
            edCest->setText(e.cest);
            // A code missing from the product's record becomes a blank field instead of a text
            // that looks like a code.
            edCst->setText(e.cst.isNull() ? QString() : e.cst.toString());
            edCsosn->setText(e.csosn.isNull() ? QString() : e.csosn.toString());
            edCstPis->setText(e.cst_pis.isNull() ? QString() : e.cst_pis.toString());
            edCstCofins->setText(e.cst_cofins.isNull() ? QString() : e.cst_cofins.toString());
            edIcmsAliq->setValue(e.icms_aliq);
            edIpiAliq->setValue(e.ipi_aliq);
            edPisAliq->setValue(e.pis_aliq);
            edCofinsAliq->setValue(e.cofins_aliq);
        }
        // The invoice's CFOP is only a proposal: one already typed or loaded for the item stays.
        if (edCfop->text().trimmed().isEmpty())
            edCfop->setText(cfop_nota);
        // The old bases belonged to the previous item or value, so they follow the total again.
        // The explicit call is needed because setValue on the unit value doesn't fire
        // editingFinished.
        flag_calcula_bases = true;
        Calcula();
    } catch (const ErroNotaEntrada& e) {
        avisar(e.mensagem());
        // The refused code is removed so that it can't be saved with the item. Errors of other
        // types are not caught here and pass to the caller.
        codigo->clear();
        lbDescricao->clear();
        lbEstoque->clear();
    }
}

void TfrmDetalheNotaEntradaItem::Calcula()
{
    // Writing the results below fires signals of the fields; a call arriving through one of them
    // returns here instead of starting a second calculation.
    if (flag_calculando)
        return;
    flag_calculando = true;
    // The guard resets the flag on every way out, an exception included. Left at true, it would
    // turn each later call into a no-op and stop typed bases from being noticed.
    const auto fim = qScopeGuard([this] { flag_calculando = false; });
    CalculoItemNota l;
    l.quantidade = nfeValor(edQuantidade);
    l.valor_unitario = nfeValor(edValorUnitario);
    l.valor_desconto = nfeValor(edDesconto);
    l.valor_despesas = nfeValor(edDespesas);
    l.cst = nfeInteiro(edCst);
    l.csosn = nfeInteiro(edCsosn);
    l.cst_pis = nfeInteiro(edCstPis);
    l.cst_cofins = nfeInteiro(edCstCofins);
    l.icms_aliq = nfeValor(edIcmsAliq);
    l.icms_aliq_reducao = nfeValor(edIcmsReducao);
    l.pis_aliq = nfeValor(edPisAliq);
    l.cofins_aliq = nfeValor(edCofinsAliq);
    // The two bases are input as well as output: they go in as shown on the screen and come back
    // in the result, with flag_calcula_bases telling the calculation whether they follow the
    // total.
    l.valor_base_icms = nfeValor(edBaseIcms);
    l.valor_base_pis_cofins = nfeValor(edBasePisCofins);
    const CalculoItemNota c = CalculaItemNotaEntrada(l, regime_empresa, flag_calcula_bases);
    edSubtotal->setValue(c.valor_subtotal.toDouble());
    edDescontoPerc->setValue(c.valor_desconto_perc.toDouble());
    edTotal->setValue(c.valor_total.toDouble());
    edValorIcms->setValue(c.valor_icms.toDouble());
    edValorPis->setValue(c.valor_pis.toDouble());
    edValorCofins->setValue(c.valor_cofins.toDouble());
    // The bases are written while flag_calculando is still true, so their valueChanged handler
    // leaves flag_calcula_bases alone. Moving these writes behind the guard would end the
    // automatic bases after one calculation.
    edBaseIcms->setValue(c.valor_base_icms.toDouble());
    edBasePisCofins->setValue(c.valor_base_pis_cofins.toDouble());
}

// Decides whether the item may be saved: false keeps the form on the item after a warning. The
// rules themselves are in RecusaItemNotaEntrada, which returns an empty text when it has no
// objection.
bool TfrmDetalheNotaEntradaItem::validaCadastro()
{
    ItemNotaEntradaChecado i;
    i.tipo_item = cbTipoItem->currentData().toString();
    i.id_material = nfeInteiro(edMaterial);
    i.id_composicao = nfeInteiro(edComposicao);
    i.peso_liquido = edPesoLiquido->value();
    i.peso_bruto = edPesoBruto->value();
    i.valor_desconto = edDesconto->value();
    i.valor_despesas = edDespesas->value();
    const QString recusa = RecusaItemNotaEntrada(i);
    if (!recusa.isEmpty()) {
        avisar(recusa);
        // The field to correct is found by words in the refusal: "peso" leads to the net weight,
        // then "desconto" to the discount, and any other text to the code field of the chosen
        // kind. The match is case-sensitive, so rewording those messages can send the focus
        // elsewhere. The casts give the branches one common pointer type.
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
    // Describes the incoming invoice to editors that don't know which kind of invoice they serve:
    // the column linking a child row to it, the tables of referenced documents and instalments,
    // and the texts for window titles and object names.
    FamiliaNota f;
    f.coluna_nota = QStringLiteral("id_nota_entrada");
    f.tabela_doc = QStringLiteral("nota_entrada_doc_referenciado");
    f.tabela_duplicata = QStringLiteral("nota_entrada_duplicata");
    f.titulo = QStringLiteral("Nota Fiscal de Entrada");
    f.prefixo_objeto = QStringLiteral("frmDetalheNotaEntrada");
    // The same function the item form calls for its own record, so the shared editors set up their
    // child rows by the same rule.
    f.configura = &ConfiguraRegistroFilhoNotaEntrada;
    // Passed as a function because the remaining amount of the instalments is worked out
    // separately for this kind of invoice.
    f.restante = &RestanteDuplicatasEntrada;
    return f;
}

}  // namespace qvx::backoffice
