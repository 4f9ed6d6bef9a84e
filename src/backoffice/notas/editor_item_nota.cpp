#include "backoffice/notas/editor_item_nota.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "backoffice/comum/campos_contas.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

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
    if (tamanho <= 10)
        e->setMaximumWidth(90);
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
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(90);
    return l;
}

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
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCest{
    QStringLiteral("select cest_codigo, ncm_codigo, cest_descricao from cest"),
    {QStringLiteral("CEST"), QStringLiteral("NCM"), QStringLiteral("Descrição")}};
const TfrmDetalheItemNota::BuscaCodigoItem TfrmDetalheItemNota::kBuscaCfop{
    QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {QStringLiteral("CFOP"), QStringLiteral("Descrição")}};

QList<int> TfrmDetalheItemNota::BuscaCodigoItem::colunas() const
{
    QList<int> c;
    for (int i = 0; i < titulos.size(); ++i)
        c << i;
    return c;
}

QHBoxLayout* TfrmDetalheItemNota::linhaComBusca(QLineEdit* codigo, QLabel* descricao, std::function<void()> buscar)
{
    auto* linha = new QHBoxLayout;
    linha->addWidget(codigo);
    auto* botao = new QToolButton;
    botao->setText(QStringLiteral("..."));
    botao->setObjectName(QStringLiteral("bt") + codigo->objectName().mid(2));
    botao->setToolTip(QStringLiteral("Pesquisar (F2)"));
    botao->setFocusPolicy(Qt::NoFocus);
    connect(botao, &QToolButton::clicked, this, std::move(buscar));
    linha->addWidget(botao);
    if (descricao)
        linha->addWidget(descricao, 1);
    else
        linha->addStretch();
    return linha;
}

void TfrmDetalheItemNota::criaCamposItem()
{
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
    edComplemento = textoItem("edComplemento", 200);
    edSerial = textoItem("edSerial", 100);
    edNumeracao = textoItem("edNumeracao", 100);
    edPesoLiquido = numeroItem("edPesoLiquido", 3);
    edPesoBruto = numeroItem("edPesoBruto", 3);
    // computed on the form: shown only (a typed percentage would change nothing)
    for (CampoNumero* c : {edSubtotal, edDescontoPerc, edTotal}) {
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::ClickFocus);
    }
}

}  // namespace qvx::backoffice
