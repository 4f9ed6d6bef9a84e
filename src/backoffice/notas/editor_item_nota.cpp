/*
 * Builds the widgets of an invoice item form and lays them out in blocks of rows bound to database
 * columns. The constructor makes the widgets only; a derived form then asks criaGruposItem for the
 * three form layouts and hands them to the row methods in the order it wants. Rows with a lookup
 * pass through campoComBusca, which ties one search callback to a button and to F2; the pairs of
 * field and callback stay in buscas_, where eventFilter finds them.
 */
#include "backoffice/notas/editor_item_nota.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "backoffice/comum/campos_contas.h"
#include "shell/widgets/campo_numero.h"

#include "backoffice/comum/recusa_banco.h"

namespace qvx::backoffice {

// No row is laid out here, which leaves their order to the derived constructor. The Busca methods
// are pure virtual in this class, so nothing running at this point may call them.
TfrmDetalheItemNota::TfrmDetalheItemNota(QWidget* sender, int item, const QString& coluna_nota, int id_nota,
                                         const char* nome, const QString& titulo)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("item"), QStringLiteral("id_situacao"), item, false, false, false,
                                coluna_nota, id_nota)
{
    setObjectName(QLatin1String(nome));
    setWindowTitle(titulo);
    criaCamposItem();
}

QLineEdit* TfrmDetalheItemNota::textoItem(const char* nome, int tamanho, bool digitos)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setMaxLength(tamanho);
    // The narrow width goes to lengths up to 10: a 4-digit CFOP and the 10-character NCM stay
    // small, while the free texts of 100 and 200 characters may grow.
    if (tamanho <= 10)
        e->setMaximumWidth(90);
    // The pattern also matches an empty text, so "digits only" does not make a field required. The
    // field is the validator's parent and deletes it.
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

CampoNumero* TfrmDetalheItemNota::numeroItem(const char* nome, int casas)
{
    auto* c = new CampoNumero(nome, casas);
    c->setMaximumWidth(120);
    return c;
}

QLabel* TfrmDetalheItemNota::rotuloItem(const char* nome)
{
    auto* l = nomeado(new QLabel, nome);
    // long code descriptions wrap within the column instead of widening the window
    l->setWordWrap(true);
    // Ignored takes the text's own width out of the layout's reckoning; the label gets what the
    // column has left, down to the minimum set next.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(90);
    return l;
}

// In each of these searches the titles stand in the order of the selected columns. colunas() works
// from the titles alone, so a column added to a statement needs its title added in the same place.
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCst{
    QStringLiteral("select icm_codigo, icm_descricao from cst_icms"), {QStringLiteral("CST"), QStringLiteral("Descrição")}};
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCsosn{
    QStringLiteral("select cso_codigo, cso_descricao from csosn_icms"),
    {QStringLiteral("CSOSN"), QStringLiteral("Descrição")}};
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCstPis{
    QStringLiteral("select pis_codigo, pis_descricao from cst_pis"), {QStringLiteral("CST PIS"), QStringLiteral("Descrição")}};
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCstCofins{
    QStringLiteral("select cof_codigo, cof_descricao from cst_cofins"),
    {QStringLiteral("CST COFINS"), QStringLiteral("Descrição")}};
// The one search with three columns: the NCM sits between code and description, so the description
// is column 2 here and column 1 in the others.
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCest{
    QStringLiteral("select cest_codigo, ncm_codigo, cest_descricao from cest"),
    {QStringLiteral("CEST"), QStringLiteral("NCM"), QStringLiteral("Descrição")}};
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCfop{
    QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {QStringLiteral("CFOP"), QStringLiteral("Descrição")}};

QList<int> TfrmDetalheItemNota::BuscaCodigoItem::colunas() const
{
    return todasAsColunas(titulos);
}

// Meant to run once per window: a QWidget keeps the first layout installed on it, so the grid of a
// second call would not take its place on pnPrincipal.
TfrmDetalheItemNota::GruposItem TfrmDetalheItemNota::criaGruposItem(const QString& titulo)
{
    auto* grade = new QGridLayout(pnPrincipal);
    const auto grupo = [grade](const QString& titulo_grupo, int coluna) {
        auto* caixa = new QGroupBox(titulo_grupo);
        auto* campos = new QFormLayout(caixa);
        // The grid belongs to pnPrincipal, so adding the box makes that panel its parent; the form
        // layout returned lives as long as the box.
        grade->addWidget(caixa, 0, coluna);
        return campos;
    };
    // The braces fill produto, icms and pis in the order the struct declares them, matching
    // columns 0, 1 and 2. Reordering the struct's members would swap the groups without any
    // compile error.
    const GruposItem grupos{grupo(titulo, 0), grupo(QStringLiteral("ICMS / IPI"), 1),
                            grupo(QStringLiteral("PIS / COFINS e outros"), 2)};
    setMaximumSize(1024, 740);
    resize(1000, 640);
    return grupos;
}

// The field must already have its object name, since the button's name is made from it. Passing a
// null `descricao` is allowed: a stretch then takes the label's place and keeps the button next to
// the field.
void TfrmDetalheItemNota::campoComBusca(QFormLayout& campos, const QString& rotulo, QLineEdit* codigo,
                                        const QString& coluna, QLabel* descricao, std::function<void()> buscar)
{
    auto* linha = new QHBoxLayout;
    linha->addWidget(codigo);
    auto* botao = new QToolButton;
    botao->setText(QStringLiteral("..."));
    // Drops the two-letter prefix and puts "bt" in its place: "edCst" gives "btCst".
    botao->setObjectName(QStringLiteral("bt") + codigo->objectName().mid(2));
    botao->setToolTip(QStringLiteral("Pesquisar (F2)"));
    // A click leaves the cursor in the code field, and Tab passes over the button.
    botao->setFocusPolicy(Qt::NoFocus);
    connect(botao, &QToolButton::clicked, this, buscar);
    linha->addWidget(botao);
    if (descricao)
        linha->addWidget(descricao, 1);
    else
        linha->addStretch();
    campos.addRow(rotulo, linha);
    vincula(codigo, coluna, rotulo);
    codigo->installEventFilter(this);
    // The connection above took its own copy of `buscar`; moving it into the list has to stay the
    // last use, or the button would be connected to an emptied function.
    buscas_.emplace_back(codigo, std::move(buscar));
}

bool TfrmDetalheItemNota::buscaComF2(QObject* objeto, QEvent* evento)
{
    // The type is tested before the cast because only key events may be read as QKeyEvent; the
    // short circuit keeps any other event away from it.
    if (evento->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(evento)->key() != Qt::Key_F2)
        return false;
    for (const auto& [campo, buscar] : buscas_)
        if (objeto == campo) {
            buscar();
            // True marks the key press as handled, so neither the base class's filter nor the
            // field gets this F2. A field that has no entry in the list falls through to false and
            // keeps its normal handling.
            return true;
        }
    return false;
}

bool TfrmDetalheItemNota::eventFilter(QObject* objeto, QEvent* evento)
{
    // The base filter is asked only when no search ran, so its own key handling goes on for
    // everything else.
    return buscaComF2(objeto, evento) || TfrmModeloCadastroSimples::eventFilter(objeto, evento);
}

void TfrmDetalheItemNota::linhasValoresItem(QFormLayout& campos, const QString& rotulo_despesas)
{
    // Estoque, Subtotal and Desconto % get plain rows, with no column bound to them. Valor Total
    // is also shown only, yet it is bound to valor_total.
    campos.addRow(QStringLiteral("Estoque"), lbEstoque);
    campo(campos, QStringLiteral("Quantidade"), edQuantidade, QStringLiteral("quantidade"));
    campo(campos, QStringLiteral("Valor Unitário"), edValorUnitario, QStringLiteral("valor_unitario"));
    campos.addRow(QStringLiteral("Subtotal"), edSubtotal);
    campo(campos, QStringLiteral("Desconto"), edDesconto, QStringLiteral("valor_desconto"));
    campos.addRow(QStringLiteral("Desconto %"), edDescontoPerc);
    campo(campos, rotulo_despesas, edDespesas, QStringLiteral("valor_despesas"));
    campo(campos, QStringLiteral("Valor Total"), edTotal, QStringLiteral("valor_total"));
}

void TfrmDetalheItemNota::linhaCestItem(QFormLayout& campos)
{
    // The lambda calls a virtual method when the search is asked for, not when the row is built,
    // so the derived form's own search runs although the row is laid out here. The other lookup
    // rows work the same way.
    campoComBusca(campos, QStringLiteral("CEST"), edCest, QStringLiteral("cest"), lbCest, [this] { BuscaCest(); });
}

void TfrmDetalheItemNota::linhaCfopItem(QFormLayout& campos)
{
    campoComBusca(campos, QStringLiteral("CFOP"), edCfop, QStringLiteral("cfop"), lbCfop, [this] { BuscaCfop(); });
}

void TfrmDetalheItemNota::linhasIcmsItem(QFormLayout& campos, const QString& rotulo_isento)
{
    campoComBusca(campos, QStringLiteral("CST"), edCst, QStringLiteral("cst"), lbCst, [this] { BuscaCst(); });
    campoComBusca(campos, QStringLiteral("CSOSN"), edCsosn, QStringLiteral("csosn"), lbCsosn, [this] { BuscaCsosn(); });
    campo(campos, QStringLiteral("Alíquota ICMS %"), edIcmsAliq, QStringLiteral("icms_aliq"));
    campo(campos, QStringLiteral("Redução Base %"), edIcmsReducao, QStringLiteral("icms_aliq_reducao"));
    campo(campos, QStringLiteral("Base ICMS"), edBaseIcms, QStringLiteral("valor_base_icms"));
    campo(campos, QStringLiteral("Valor ICMS"), edValorIcms, QStringLiteral("valor_icms"));
    campo(campos, QStringLiteral("MVA ST %"), edMvast, QStringLiteral("mvast"));
    campo(campos, QStringLiteral("Alíquota ST %"), edIcmsAliqSub, QStringLiteral("icms_aliq_sub"));
    campo(campos, QStringLiteral("Base ST"), edBaseIcmsSub, QStringLiteral("valor_base_icms_sub"));
    campo(campos, QStringLiteral("Valor ST"), edValorIcmsSub, QStringLiteral("valor_icms_sub"));
    campo(campos, rotulo_isento, edIcmsIsento, QStringLiteral("valor_icms_isento"));
}

void TfrmDetalheItemNota::linhasIpiItem(QFormLayout& campos)
{
    campo(campos, QStringLiteral("Alíquota IPI %"), edIpiAliq, QStringLiteral("ipi_aliq"));
    campo(campos, QStringLiteral("Base IPI"), edBaseIpi, QStringLiteral("valor_base_ipi"));
    campo(campos, QStringLiteral("Valor IPI"), edValorIpi, QStringLiteral("valor_ipi"));
}

// One base, valor_base_pis_cofins, serves both taxes, while their codes, rates and values are kept
// in separate columns.
void TfrmDetalheItemNota::linhasPisCofinsItem(QFormLayout& campos)
{
    campoComBusca(campos, QStringLiteral("CST PIS"), edCstPis, QStringLiteral("cst_pis"), lbCstPis,
                  [this] { BuscaCstPis(); });
    campoComBusca(campos, QStringLiteral("CST COFINS"), edCstCofins, QStringLiteral("cst_cofins"), lbCstCofins,
                  [this] { BuscaCstCofins(); });
    campo(campos, QStringLiteral("Alíquota PIS %"), edPisAliq, QStringLiteral("pis_aliq"));
    campo(campos, QStringLiteral("Alíquota COFINS %"), edCofinsAliq, QStringLiteral("cofins_aliq"));
    campo(campos, QStringLiteral("Base PIS/COFINS"), edBasePisCofins, QStringLiteral("valor_base_pis_cofins"));
    campo(campos, QStringLiteral("Valor PIS"), edValorPis, QStringLiteral("valor_pis"));
    campo(campos, QStringLiteral("Valor COFINS"), edValorCofins, QStringLiteral("valor_cofins"));
    campo(campos, QStringLiteral("Peso Líquido"), edPesoLiquido, QStringLiteral("peso_unitario_liquido"));
    campo(campos, QStringLiteral("Peso Bruto"), edPesoBruto, QStringLiteral("peso_unitario_bruto"));
    campo(campos, QStringLiteral("Complemento"), edComplemento, QStringLiteral("complemento_descricao"));
    campo(campos, QStringLiteral("Serial"), edSerial, QStringLiteral("serial"));
    campo(campos, QStringLiteral("Numeração"), edNumeracao, QStringLiteral("numeracao"));
}

// Has to run before any row method, because these pass the pointers on and they are null until
// now. edMaterial, edNcm and edUnidade appear in none of the shared rows, so the derived form
// places and binds them itself.
void TfrmDetalheItemNota::criaCamposItem()
{
    // Nine digits at most: the largest, 999999999, still fits an int.
    edMaterial = textoItem("edMaterial", 9, true);
    lbEstoque = rotuloItem("lbEstoque");
    edQuantidade = numeroItem("edQuantidade", 3);
    edValorUnitario = numeroItem("edValorUnitario", 4);
    edSubtotal = numeroItem("edSubtotal", 2);
    edDesconto = numeroItem("edDesconto", 2);
    edDescontoPerc = numeroItem("edDescontoPerc", 2);
    edDespesas = numeroItem("edDespesas", 2);
    edTotal = numeroItem("edTotal", 2);
    edCst = textoItem("edCst", 3, true);
    lbCst = rotuloItem("lbCst");
    edCsosn = textoItem("edCsosn", 3, true);
    lbCsosn = rotuloItem("lbCsosn");
    edCfop = textoItem("edCfop", 4, true);
    lbCfop = rotuloItem("lbCfop");
    // Not limited to digits, unlike the other codes: an NCM of eight digits written with dots, as
    // in 1234.56.78, fills exactly these ten characters.
    edNcm = textoItem("edNcm", 10);
    edCest = textoItem("edCest", 7, true);
    lbCest = rotuloItem("lbCest");
    edUnidade = textoItem("edUnidade", 3);
    edIcmsAliq = numeroItem("edIcmsAliq", 2);
    edIcmsReducao = numeroItem("edIcmsReducao", 2);
    edBaseIcms = numeroItem("edBaseIcms", 2);
    edValorIcms = numeroItem("edValorIcms", 2);
    edMvast = numeroItem("edMvast", 2);
    edIcmsAliqSub = numeroItem("edIcmsAliqSub", 2);
    edBaseIcmsSub = numeroItem("edBaseIcmsSub", 2);
    edValorIcmsSub = numeroItem("edValorIcmsSub", 2);
    edIcmsIsento = numeroItem("edIcmsIsento", 2);
    edIpiAliq = numeroItem("edIpiAliq", 2);
    edBaseIpi = numeroItem("edBaseIpi", 2);
    edValorIpi = numeroItem("edValorIpi", 2);
    edCstPis = textoItem("edCstPis", 2, true);
    lbCstPis = rotuloItem("lbCstPis");
    edCstCofins = textoItem("edCstCofins", 2, true);
    lbCstCofins = rotuloItem("lbCstCofins");
    edPisAliq = numeroItem("edPisAliq", 4);
    edCofinsAliq = numeroItem("edCofinsAliq", 4);
    edBasePisCofins = numeroItem("edBasePisCofins", 2);
    edValorPis = numeroItem("edValorPis", 2);
    edValorCofins = numeroItem("edValorCofins", 2);
    // a tax rate or a discount of more than the whole is no rate (the MVA of ST may be more)
    for (CampoNumero* taxa : {edDescontoPerc, edIcmsAliq, edIcmsReducao, edIcmsAliqSub, edIpiAliq, edPisAliq, edCofinsAliq})
        taxa->setPercentual();
    edComplemento = textoItem("edComplemento", 200);
    edSerial = textoItem("edSerial", 100);
    edNumeracao = textoItem("edNumeracao", 100);
    edPesoLiquido = numeroItem("edPesoLiquido", 3);
    edPesoBruto = numeroItem("edPesoBruto", 3);
    // computed on the form: shown only (a typed percentage would change nothing)
    for (CampoNumero* c : {edSubtotal, edDescontoPerc, edTotal}) {
        // Read-only with click focus: Tab skips the field, but its value can still be clicked,
        // selected and copied.
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::ClickFocus);
    }
}

// Replaces the base form's text for a refused save with the wording of the shared helper, which
// receives this form and the database error.
QString TfrmDetalheItemNota::textoRecusaGravacao(const db::DbError& erro)
{
    return MensagemRecusaCadastro(*this, erro);
}

}  // namespace qvx::backoffice
