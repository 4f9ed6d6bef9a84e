// The pages of the settings form: the catalogue's controls of each page, the company-row
// controls beside them and the buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

#include "shell/widgets/campo_numero.h"
#include "shell/configuracao/chaves_configuracao.h"
#include "shell/configuracao/console_ecf.h"
#include "shell/configuracao/console_tef.h"
#include "shell/configuracao/fabrica_controles.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/configuracao/texto_utf8.h"
#include "shell/db/connection.h"
#include "shell/printing/locais_impressao.h"

namespace qvx::configuracao {
namespace {

// A switch of a page ("Utiliza ...") that shows or enables the rest of it.
bool semLegendaPropria(TipoControle tipo) { return tipo == TipoControle::CaixaMarcacao || tipo == TipoControle::GrupoOpcoes; }

// Adds a row whose field may have a button at its right. With a button, both are moved into a
// wrapper widget and the form holds the wrapper, so form lookups by field, such as labelForField,
// do not find campo.
void linha(QFormLayout* f, const QString& legenda, QWidget* campo, QPushButton* botao = nullptr)
{
    if (!botao) {
        f->addRow(legenda, campo);
        return;
    }
    auto* junto = new QWidget(campo->parentWidget());
    auto* h = new QHBoxLayout(junto);
    h->setContentsMargins(0, 0, 0, 0);
    campo->setParent(junto);
    botao->setParent(junto);
    // Stretch 1 gives the field the spare width and leaves the button at its own size.
    h->addWidget(campo, 1);
    h->addWidget(botao);
    f->addRow(legenda, junto);
}

// Creates the button only; the caller places it. Auto-default is off so that Enter in a field of
// the dialog does not press it, which matters for Confirmar as well as for the pickers.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// The entries of a company-row list: the code stored and the text shown.
Lista itens(std::initializer_list<std::pair<int, const char*>> entradas)
{
    // Order is kept as written and need not follow the codes: criaPaginaQuorvix lists code 1
    // before code 0 for ramo_atividade_ifood.
    Lista l;
    for (const auto& [codigo, texto] : entradas)
        l.append({codigo, QString::fromUtf8(texto)});
    return l;
}

// The captions the window gives the catalogue's controls that have none of their own.
QString legendaDaJanela(const QString& chave)
{
    // The table is built once, on the first call, and kept for the life of the program, so a print
    // location added after that would have no caption here.
    static const QHash<QString, QString> legendas = [] {
        QHash<QString, QString> h = {
            {QStringLiteral("TAXAADICIONAL"), s("Taxa de serviço (10%)")},
            {QStringLiteral("TAXAADICIONALCOMANDA"), s("Taxa de serviço (10%)")},
            {QStringLiteral("CBMODELOIMPGAVETA"), s("Modelo da impressora")},
            {QStringLiteral("CBBALANCAMODELO"), s("Modelo")},
            {QStringLiteral("CBBALANCAPARITY"), s("Paridade")},
            {QStringLiteral("CBBALANCASTOPBITS"), s("Stop bits")},
            {QStringLiteral("CBBALANCAHANDSHAKING"), s("Handshaking")},
            {QStringLiteral("EDEMAILFECHAMENTOCAIXA"), s("E-mail para o fechamento do caixa")},
            {QStringLiteral("CBSATREDEPROXY"), s("Proxy")},
            {QStringLiteral("EDNFCESHA256"), s("Texto do teste de assinatura")},
            {QStringLiteral("EDNFCEPATHLOGS"), s("Diretório dos logs")},
            {QStringLiteral("EDMENSAGEMCOUVERTMESA"), s("Mensagem do couvert")},
            {QStringLiteral("EDMENSAGEMCOUVERTCOMANDA"), s("Mensagem do couvert")},
        };
        // Each print location adds an entry under its mode key, so these captions follow the list
        // of locations and need no line above.
        for (const LocalImpressao& local : LocaisImpressao())
            h.insert(local.chaveModo, s("Modo de impressão - ") + local.descricao);
        return h;
    }();
    // An unknown key gives an empty caption, not an error.
    return legendas.value(chave);
}

Lista regimesTributarios()
{
    // Queried each time the list is built, so the main connection must be open when the company
    // page is created. A result without rows gives an empty list.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select distinct crt_codigo, crt_descricao from regime_tributario order by crt_codigo"));
    Lista l;
    for (int i = 0; i < r.rowCount(); ++i)
        l.append({r.value(i, 0), r.text(i, 1)});
    return l;
}

}  // namespace

// Makes an empty tab, either on the main control or on an inner one, and records it in paginas_
// under nome, the key by which it is found later; two pages must not share a name.
QWidget* TfrmConfiguracao::criaPagina(QTabWidget* pai, const QString& nome, const QString& legenda)
{
    auto* pagina = new QWidget(pai);
    pagina->setObjectName(nome);
    // The layout is needed at once, because formularioDe and the page builders add to it through
    // layout().
    new QVBoxLayout(pagina);
    pai->addTab(pagina, legenda);
    paginas_.insert(nome, pagina);
    return pagina;
}

QFormLayout* TfrmConfiguracao::formularioDe(QWidget* dentro)
{
    // Gives dentro a scrolling form, so that long pages fit a small window. dentro must already
    // have a layout. The returned form sits on an inner widget, which is the parent its controls
    // should get.
    auto* rolagem = new QScrollArea(dentro);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* conteudo = new QWidget(rolagem);
    auto* f = new QFormLayout(conteudo);
    // The form is set on conteudo first: Qt does not show a scroll area's widget that gets its
    // layout after setWidget.
    rolagem->setWidget(conteudo);
    dentro->layout()->addWidget(rolagem);
    return f;
}

QWidget* TfrmConfiguracao::adicionaControle(const QString& chave, QWidget* pai, QFormLayout* formulario)
{
    // chave must be in the catalogue, because the result is used without a test.
    const ChaveConfiguracao* l = chaveConfiguracao(chave);
    // The form's own widget is the preferred parent; pai serves only when the form is not yet on a
    // widget, which is why pages with a finished form may pass nullptr.
    QWidget* w = criaControle(*l, formulario->parentWidget() ? formulario->parentWidget() : pai);
    const QString legenda = l->legenda.isEmpty() ? legendaDaJanela(chave) : l->legenda;
    // A group is added below without a row label, so an untitled one would show no caption.
    if (auto* grupo = qobject_cast<GrupoOpcoes*>(w); grupo && grupo->title().isEmpty())
        grupo->setTitle(legenda);
    // These kinds carry their text inside the control, so they span the whole row.
    if (semLegendaPropria(l->tipo))
        formulario->addRow(w);
    else
        formulario->addRow(legenda, w);
    // Recording the control under its key is what lets other methods reach it without a member of
    // its own.
    controles_.insert(chave, w);
    return w;
}

void TfrmConfiguracao::adicionaControles(const QString& nomePagina, QWidget* pai, QFormLayout* formulario,
                                         const QStringList& fora)
{
    // Controls appear in the order chavesDaPagina gives. fora names keys the page places by hand;
    // leaving one out of fora would build a second control, which would take the first one's place
    // in controles_.
    for (const ChaveConfiguracao* l : chavesDaPagina(nomePagina))
        if (!fora.contains(l->chave))
            adicionaControle(l->chave, pai, formulario);
}

// --- company-row controls --------------------------------------------------------------

void TfrmConfiguracao::registraEmpresa(const QString& coluna, QWidget* controle, const QString& legenda)
{
    // Controls of the row are looked up by column through empresa_. The caption is kept without
    // ampersands, colons and outer spaces, so "&Valor: " is stored as "Valor".
    empresa_.insert(coluna, controle);
    legendasEmpresa_.insert(coluna, QString(legenda).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
}

QLineEdit* TfrmConfiguracao::textoEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f, int tamanho)
{
    // The object name is db plus the column, as in dbemp_002. A tamanho of 0 sets no limit here.
    auto* edit = new QLineEdit(f->parentWidget());
    edit->setObjectName(QStringLiteral("db") + coluna);
    if (tamanho > 0)
        edit->setMaxLength(tamanho);
    vinculo_.texto(edit, coluna);
    f->addRow(legenda, edit);
    registraEmpresa(coluna, edit, legenda);
    return edit;
}

CampoNumero* TfrmConfiguracao::numeroEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f, int casas)
{
    // One column may appear on two pages, as comissao_vendedor does on PDV and Balcão: both
    // controls are bound, the first named dbcomissao_vendedor and the second dbcomissao_vendedor2.
    auto* edit = new CampoNumero(f->parentWidget());
    edit->setNomeCampo(legenda);
    const QString nome = QStringLiteral("db") + coluna;
    // the same column shown on two pages: the second control takes a suffix
    edit->setObjectName(empresa_.contains(coluna) ? nome + QStringLiteral("2") : nome);
    vinculo_.numero(edit, coluna, casas);
    f->addRow(legenda, edit);
    // Only the first control is registered, so a lookup by column keeps returning it. The name
    // test above relies on the registration coming after it.
    if (!empresa_.contains(coluna))
        registraEmpresa(coluna, edit, legenda);
    return edit;
}

QSpinBox* TfrmConfiguracao::inteiroEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f)
{
    auto* spin = new QSpinBox(f->parentWidget());
    spin->setObjectName(QStringLiteral("db") + coluna);
    // A spin box stops at 99 by default, so without this range an invoice number such as 1500
    // would be cut to 99.
    spin->setRange(0, std::numeric_limits<int>::max());
    vinculo_.inteiro(spin, coluna);
    f->addRow(legenda, spin);
    registraEmpresa(coluna, spin, legenda);
    return spin;
}

QCheckBox* TfrmConfiguracao::logicoEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f)
{
    // The caption goes in the box itself, so the row is added without a label.
    auto* box = new QCheckBox(legenda, f->parentWidget());
    box->setObjectName(QStringLiteral("db") + coluna);
    vinculo_.logico(box, coluna);
    f->addRow(box);
    registraEmpresa(coluna, box, legenda);
    return box;
}

QComboBox* TfrmConfiguracao::listaEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f,
                                          const Lista& entradas)
{
    auto* combo = new QComboBox(f->parentWidget());
    combo->setObjectName(QStringLiteral("db") + coluna);
    // The binding receives the pairs of code and text; readers of the row, such as habilitaJuros,
    // work with the code.
    vinculo_.lista(combo, coluna, entradas);
    f->addRow(legenda, combo);
    registraEmpresa(coluna, combo, legenda);
    return combo;
}

QLineEdit* TfrmConfiguracao::mostraEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f)
{
    auto* edit = new QLineEdit(f->parentWidget());
    edit->setObjectName(QStringLiteral("db") + coluna);
    // Bound through mostra and not texto: used for values that are shown and not typed, such as
    // cid_002, which aplicaCidade fills.
    vinculo_.mostra(edit, coluna);
    f->addRow(legenda, edit);
    registraEmpresa(coluna, edit, legenda);
    return edit;
}

// --- the pages -------------------------------------------------------------------------

void TfrmConfiguracao::criaPaginas()
{
    // The order of the calls below is the order of the tabs. Code that looks up pages or their
    // controls has to run after this method.
    pcPrincipal = new QTabWidget(this);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    layout()->addWidget(pcPrincipal);

    criaPaginaGeral();
    criaPaginaEmpresa();
    criaPaginaSat();
    criaPaginaNfe();
    criaPaginaEcf();
    criaPaginaMesa();
    criaPaginaDelivery();
    criaPaginaSimples(QStringLiteral("pgPDV"), QStringLiteral("PDV"));
    // findChild reaches the one form of a simple page, so the page has to be created first.
    numeroEmpresa(QStringLiteral("comissao_vendedor"), s("Comissão do vendedor (%)"),
                  pagina(QStringLiteral("pgPDV"))->findChild<QFormLayout*>())
        ->setPercentual();
    criaPaginaSimples(QStringLiteral("pgBalcao"), s("Balcão"));
    numeroEmpresa(QStringLiteral("comissao_vendedor"), s("Comissão do vendedor (%)"),
                  pagina(QStringLiteral("pgBalcao"))->findChild<QFormLayout*>())
        ->setPercentual();
    criaPaginaComanda();
    criaPaginaSimples(QStringLiteral("pgImpressao"), s("Impressão"));
    criaPaginaGaveta();
    criaPaginaBalanca();
    criaPaginaSimples(QStringLiteral("pgOrcamento"), s("Orçamento"));
    criaPagina(pcPrincipal, QStringLiteral("pgCasaNoturna"), QStringLiteral("Casa Noturna"));
    // count() - 1 is the tab just added, so this must directly follow its creation. The page stays
    // hidden but is still recorded under its name.
    pcPrincipal->setTabVisible(pcPrincipal->count() - 1, false);
    criaPaginaSimples(QStringLiteral("pgTEF"), QStringLiteral("TEF"));
    // The console takes the CBTEFGP list, so it comes after the controls of the page.
    consoleTEF = new TConsoleTEF(pagina(QStringLiteral("pgTEF")), controleComo<QComboBox>(QStringLiteral("CBTEFGP")));
    pagina(QStringLiteral("pgTEF"))->layout()->addWidget(consoleTEF);
    criaPaginaFinanceiro();
    criaPagina(pcPrincipal, QStringLiteral("tsServer"), QStringLiteral("Ressetar Servidor"));
    criaPaginaQuorvix();
    criaPaginaIfood();

    // Printer lists hold this machine's printers; a stored one it lacks is added on loading.
    const QStringList impressoras = QPrinterInfo::availablePrinterNames();
    for (const ChaveConfiguracao* l : chavesDaPagina(QStringLiteral("pgImpressao")))
        if (l->tipo == TipoControle::ListaPorTexto)
            if (auto* lista = qobject_cast<QComboBox*>(controle(l->chave))) {
                lista->addItems(impressoras);
                // Filling an empty combo box makes Qt select the first entry; -1 undoes that, so a
                // printer nobody chose does not look chosen.
                lista->setCurrentIndex(-1);
            }
}

void TfrmConfiguracao::criaPaginaSimples(const QString& nome, const QString& legenda)
{
    // For pages made of catalogue controls alone; PDV and Balcão get their company column
    // afterwards, in criaPaginas.
    QWidget* p = criaPagina(pcPrincipal, nome, legenda);
    adicionaControles(nome, p, formularioDe(p));
}

void TfrmConfiguracao::criaPaginaGeral()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgGeral"), QStringLiteral("Geral"));
    QFormLayout* f = formularioDe(p);
    adicionaControles(QStringLiteral("pgGeral"), p, f);
    logicoEmpresa(QStringLiteral("b_pdv_coletivo"), QStringLiteral("Utiliza PDV Coletivo"), f);
    logicoEmpresa(QStringLiteral("b_permite_fechamento_caixa_venda_aberta"),
                  s("Permite fechar o caixa com vendas em aberto"), f);
    logicoEmpresa(QStringLiteral("b_permite_fechamento_caixa_outro_usuario"),
                  s("Permite fechar o caixa aberto por outro usuário"), f);
    logicoEmpresa(QStringLiteral("b_permite_fechamento_caixa_venda_pag_antecipado"),
                  s("Permite fechar o caixa com pagamentos antecipados de mesas ou comandas em aberto"), f);
    logicoEmpresa(QStringLiteral("b_permite_troco_todas_formas"), s("Permite troco em todas as formas de pagamento"), f);
    logicoEmpresa(QStringLiteral("b_buscar_valores_fechamento_caixa"),
                  s("Mostrar os valores esperados no fechamento do caixa"), f);
    logicoEmpresa(QStringLiteral("b_micro_garcom"),
                  s("Computador exclusivo para garçom/ somente para lançamento de pedidos "), f);
    logicoEmpresa(QStringLiteral("b_utiliza_controle_cliente"), s("Utiliza controle de clientes "), f);
    // This box drives the field below it through habilitaMargem, which looks the field up by its
    // column, so both must stay registered.
    logicoEmpresa(QStringLiteral("b_utiliza_margem_preco_prazo"), s("Utiliza margem para o preço a prazo"), f);
    numeroEmpresa(QStringLiteral("margem_preco_prazo"), s("Margem do preço a prazo (%)"), f);
    logicoEmpresa(QStringLiteral("b_atualiza_custo_material_composicao"),
                  s("Atualizar o custo dos produtos quando o custo do ingrediente mudar"), f);
    logicoEmpresa(QStringLiteral("b_considera_rendimento_entrada_composicao"),
                  s("Considerar o rendimento na entrada de ingredientes no estoque"), f);
    logicoEmpresa(QStringLiteral("config_vende_estoque_negativo"), s("Não permitir vender produto com estoque zerado"),
                  f);
}

void TfrmConfiguracao::criaPaginaEmpresa()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgEmpresa"), QStringLiteral("Empresa"));
    QFormLayout* f = formularioDe(p);
    mostraEmpresa(QStringLiteral("emp_001"), s("Código"), f);
    textoEmpresa(QStringLiteral("emp_002"), s("Razão Social"), f, 80);
    textoEmpresa(QStringLiteral("emp_003"), s("Nome Fantasia"), f, 80);
    // Codes 1 and 2 choose the masks in mascaraDoDocumento; 3 has none.
    listaEmpresa(QStringLiteral("emp_012"), s("Tipo de documento"), f, itens({{1, "CNPJ"}, {2, "CPF"}, {3, "Outros"}}));
    // 20 characters leave room for the longer mask, which takes 18 with its punctuation.
    textoEmpresa(QStringLiteral("emp_004"), s("CNPJ / CPF"), f, 20);
    textoEmpresa(QStringLiteral("emp_005"), s("Inscrição Estadual / RG"), f, 20);
    textoEmpresa(QStringLiteral("emp_006"), s("Inscrição Municipal"), f, 20);
    // Collects the labels of these three fields. It has to follow their rows, since labelForField
    // knows only rows already added, and a field placed by linha with a button would give no
    // label.
    for (const char* c : {"emp_002", "emp_004", "emp_012"})
        obrigatorios_.append(qobject_cast<QLabel*>(f->labelForField(empresa_.value(QString::fromLatin1(c)))));

    // Built by hand because the row also has a picker button, which textoEmpresa cannot add. It
    // goes into empresa_ but not into legendasEmpresa_.
    auto* cep = new QLineEdit(f->parentWidget());
    cep->setObjectName(QStringLiteral("dbcep_002"));
    cep->setMaxLength(9);
    vinculo_.texto(cep, QStringLiteral("cep_002"));
    empresa_.insert(QStringLiteral("cep_002"), cep);
    btBuscaCep = botao(f->parentWidget(), "btBuscaCep", QStringLiteral("..."));
    linha(f, QStringLiteral("CEP"), cep, btBuscaCep);
    textoEmpresa(QStringLiteral("cep_004"), s("Endereço"), f, 125);
    textoEmpresa(QStringLiteral("emp_007"), s("Número"), f, 10);
    textoEmpresa(QStringLiteral("emp_008"), s("Complemento"), f, 10);
    textoEmpresa(QStringLiteral("cep_003"), s("Bairro"), f, 50);

    auto* cidade = new QLineEdit(f->parentWidget());
    cidade->setObjectName(QStringLiteral("dbcid_001"));
    // Bound in the Digitos mode, as aplicaCidade reads the column as an integer.
    vinculo_.texto(cidade, QStringLiteral("cid_001"), VinculoRegistro::Texto::Digitos);
    empresa_.insert(QStringLiteral("cid_001"), cidade);
    btBuscaCidade = botao(f->parentWidget(), "btBuscaCidade", QStringLiteral("..."));
    linha(f, s("Código da cidade"), cidade, btBuscaCidade);
    // These four follow cid_001: aplicaCidade writes them, so they are shown and not typed.
    mostraEmpresa(QStringLiteral("cid_002"), s("Cidade"), f);
    mostraEmpresa(QStringLiteral("est_003"), s("UF"), f);
    mostraEmpresa(QStringLiteral("pai_002"), s("País"), f);
    mostraEmpresa(QStringLiteral("cod_ibge"), s("Código IBGE"), f);
    textoEmpresa(QStringLiteral("emp_013"), s("Telefone"), f, 15);
    textoEmpresa(QStringLiteral("emp_014"), s("E-mail"), f, 80);
    // The chosen code is also what emitenteSat sends to the fiscal actions.
    listaEmpresa(QStringLiteral("crt_codigo"), s("Regime tributário"), f, regimesTributarios());
    numeroEmpresa(QStringLiteral("aliquota_credito_sn"), s("Crédito de ICMS do Simples Nacional (%)"), f)->setPercentual();
    mostraEmpresa(QStringLiteral("inclusao"), s("Incluído por"), f);
    mostraEmpresa(QStringLiteral("edicao"), s("Alterado por"), f);
    mostraEmpresa(QStringLiteral("situacao"), s("Situação"), f);
}

void TfrmConfiguracao::criaPaginaSat()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgSATNFC"), QStringLiteral("SAT / MFE"));
    QFormLayout* chave = new QFormLayout;
    // The switch has its own form above areaSat_, so that hiding or disabling the area does not
    // take away the box that brings it back. The layout is added to the page first, which gives
    // the new control its parent.
    qobject_cast<QVBoxLayout*>(p->layout())->addLayout(chave);
    adicionaControle(QStringLiteral("CKUTILIZASAT"), p, chave);
    areaSat_ = new QWidget(p);
    areaSat_->setObjectName(QStringLiteral("pnSAT"));
    new QVBoxLayout(areaSat_);
    p->layout()->addWidget(areaSat_);
    // CKUTILIZASAT is excluded because it is already on the page.
    adicionaControles(QStringLiteral("pgSATNFC"), areaSat_, formularioDe(areaSat_), {QStringLiteral("CKUTILIZASAT")});
}

void TfrmConfiguracao::criaPaginaNfe()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgNFCe"), QStringLiteral("NFE / NFCe"));
    QFormLayout* chave = new QFormLayout;
    qobject_cast<QVBoxLayout*>(p->layout())->addLayout(chave);
    adicionaControle(QStringLiteral("CKUTILIZANFE"), p, chave);
    areaNfe_ = new QWidget(p);
    areaNfe_->setObjectName(QStringLiteral("pnNFCe"));
    new QVBoxLayout(areaNfe_);
    p->layout()->addWidget(areaNfe_);
    pcConfigNFCEQVX = new QTabWidget(areaNfe_);
    pcConfigNFCEQVX->setObjectName(QStringLiteral("pcConfigNFCEQVX"));
    areaNfe_->layout()->addWidget(pcConfigNFCEQVX);

    // Inner tabs go through criaPagina too, so they can be found by name, as criaPaineisFiscais
    // does with the certificate page.
    const auto sub = [this](const char* nome, const QString& legenda) {
        QWidget* pg = criaPagina(pcConfigNFCEQVX, QString::fromLatin1(nome), legenda);
        return formularioDe(pg);
    };
    QFormLayout* nfce = sub("pgConfigNFCEQVXEmitente", QStringLiteral("Dados NFCe"));
    adicionaControles(QStringLiteral("pgConfigNFCEQVXEmitente"), nullptr, nfce);
    inteiroEmpresa(QStringLiteral("numero_nfce"), s("Último número da NFC-e"), nfce);
    inteiroEmpresa(QStringLiteral("serie_nfce"), s("Série da NFC-e"), nfce);

    QFormLayout* nfe = sub("pgConfigNFEQVXEmitente", QStringLiteral("Dados NFe"));
    const QString cfop = QStringLiteral("EDNFECFOPSAIDAPADRAO");
    // The CFOP edit shares its row with a picker, so it is created and recorded by hand, and then
    // excluded from the catalogue pass below. BuscaCfop finds it by the same key.
    QWidget* edCfop = criaControle(*chaveConfiguracao(cfop), nfe->parentWidget());
    controles_.insert(cfop, edCfop);
    btBuscaCfop = botao(nfe->parentWidget(), "btBuscaCfop", QStringLiteral("..."));
    linha(nfe, chaveConfiguracao(cfop)->legenda, edCfop, btBuscaCfop);
    adicionaControles(QStringLiteral("pgConfigNFEQVXEmitente"), nullptr, nfe, {cfop});
    inteiroEmpresa(QStringLiteral("numero_nfe"), s("Último número da NF-e"), nfe);
    inteiroEmpresa(QStringLiteral("serie_nfe"), s("Série da NF-e"), nfe);
    auto* conta = new QLineEdit(nfe->parentWidget());
    conta->setObjectName(QStringLiteral("dbid_conta_padrao_cpagar_nfe"));
    // Uses the Digitos mode as aplicaConta reads an integer; the description that method finds
    // goes to the uncaptioned row below.
    vinculo_.texto(conta, QStringLiteral("id_conta_padrao_cpagar_nfe"), VinculoRegistro::Texto::Digitos);
    empresa_.insert(QStringLiteral("id_conta_padrao_cpagar_nfe"), conta);
    btBuscaConta = botao(nfe->parentWidget(), "btBuscaConta", QStringLiteral("..."));
    linha(nfe, s("Conta padrão de contas a pagar"), conta, btBuscaConta);
    mostraEmpresa(QStringLiteral("conta_descricao"), QString(), nfe);
    logicoEmpresa(QStringLiteral("inserir_custos_impostos_importacao_nfe"),
                  s("Somar IPI e substituição tributária ao custo dos produtos na importação"), nfe);

    // Each name is both the tab's name and the page key given to the catalogue, so the two must
    // agree or the tab would get no controls.
    for (const auto& [nome, legenda] : {std::pair{"pgConfigNFCEQVXCertificado", "Certificado"},
                                        std::pair{"pgConfigNFCEQVXGeral", "Geral"},
                                        std::pair{"pgConfigNFCEQVXWebservice", "WebService"},
                                        std::pair{"pgConfigNFCEQVXArquivos", "Arquivos"},
                                        std::pair{"pgConfigNFCEQVXEmail", "Email"},
                                        std::pair{"pgConfigNFCEQVXDANFE", "DANFe"}})
        adicionaControles(QString::fromLatin1(nome), nullptr, sub(nome, QString::fromUtf8(legenda)));
}

void TfrmConfiguracao::criaPaginaEcf()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgEcf"), QStringLiteral("ECF"));
    QFormLayout* chave = new QFormLayout;
    qobject_cast<QVBoxLayout*>(p->layout())->addLayout(chave);
    // As on the SAT page, the switch stays outside the area it belongs to.
    adicionaControle(QStringLiteral("CKUTILIZAECF"), p, chave);
    areaEcf_ = new QWidget(p);
    areaEcf_->setObjectName(QStringLiteral("pnECF"));
    new QVBoxLayout(areaEcf_);
    p->layout()->addWidget(areaEcf_);
    pcEcf = new QTabWidget(areaEcf_);
    pcEcf->setObjectName(QStringLiteral("pcEcf"));
    areaEcf_->layout()->addWidget(pcEcf);
    QWidget* ecf = criaPagina(pcEcf, QStringLiteral("TabSheet4"), QStringLiteral("ECF"));
    adicionaControles(QStringLiteral("TabSheet4"), nullptr, formularioDe(ecf));
    criaPagina(pcEcf, QStringLiteral("tsRFD"), QStringLiteral("RFD"));
    // Hides the RFD tab just added; the tab of print tags below is treated the same way.
    pcEcf->setTabVisible(pcEcf->count() - 1, false);
    criaPagina(pcEcf, QStringLiteral("tsReducaoZ"), s("Redução Z"));
    criaPagina(pcEcf, QStringLiteral("tsMenuFiscal"), QStringLiteral("Menu Fiscal"));
    criaPagina(pcEcf, QStringLiteral("tsTagsImpressao"), s("Tags de Impressão"));
    pcEcf->setTabVisible(pcEcf->count() - 1, false);
    // Comes after the two pages it is given. Controls are passed as a lookup by key, so each is
    // fetched when the console asks. The closure holds this, so the console must not use it once
    // the form is gone.
    consoleECF = new TConsoleECF(areaEcf_, pagina(QStringLiteral("tsReducaoZ")), pagina(QStringLiteral("tsMenuFiscal")),
                                 [this](const QString& chave) { return controle(chave); });
    areaEcf_->layout()->addWidget(consoleECF);
}

void TfrmConfiguracao::criaPaginaMesa()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgMesa"), QStringLiteral("Mesa"));
    QFormLayout* f = formularioDe(p);
    adicionaControles(QStringLiteral("pgMesa"), p, f);
    logicoEmpresa(QStringLiteral("b_utiliza_controle_ambiente"), s("Utiliza controle de ambientes"), f);
    // valorEmpresaAlterado enables this button without testing the pointer, so it must exist
    // before the row is loaded.
    btVincularMesas = botao(f->parentWidget(), "btVincularMesas", QStringLiteral("Vincular mesas a ambientes"));
    f->addRow(btVincularMesas);
}

void TfrmConfiguracao::criaPaginaDelivery()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgDelivery"), QStringLiteral("Delivery"));
    QFormLayout* f = formularioDe(p);
    adicionaControles(QStringLiteral("pgDelivery"), p, f);
    // Entered as an amount, so setPercentual is not called, unlike for the commission fields.
    numeroEmpresa(QStringLiteral("taxadeliverypadrao"), s("Taxa delivery padrão"), f);
    inteiroEmpresa(QStringLiteral("tempo_espera_delivery"), s("Informe o tempo de espera para entrega"), f);
}

void TfrmConfiguracao::criaPaginaComanda()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgComanda"), QStringLiteral("Comanda"));
    QFormLayout* f = formularioDe(p);
    adicionaControles(QStringLiteral("pgComanda"), p, f);
    inteiroEmpresa(QStringLiteral("numero_comanda_inicio"), s("Número inicial das comandas"), f);
    inteiroEmpresa(QStringLiteral("numero_comanda_fim"), s("Número final das comandas"), f);
}

void TfrmConfiguracao::criaPaginaGaveta()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgGaveta"), QStringLiteral("Gaveta"));
    QFormLayout* chave = new QFormLayout;
    qobject_cast<QVBoxLayout*>(p->layout())->addLayout(chave);
    adicionaControle(QStringLiteral("CKUTILIZAGAVETA"), p, chave);
    // The group holds the page's other controls, so grupoGaveta_ can be turned off as one while
    // CKUTILIZAGAVETA stays reachable.
    auto* grupo = new QGroupBox(p);
    grupo->setObjectName(QStringLiteral("gbGaveta"));
    new QVBoxLayout(grupo);
    p->layout()->addWidget(grupo);
    grupoGaveta_ = grupo;
    adicionaControles(QStringLiteral("pgGaveta"), grupo, formularioDe(grupo), {QStringLiteral("CKUTILIZAGAVETA")});
}

void TfrmConfiguracao::criaPaginaBalanca()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgBalanca"), s("Balança"));
    QFormLayout* chave = new QFormLayout;
    qobject_cast<QVBoxLayout*>(p->layout())->addLayout(chave);
    adicionaControle(QStringLiteral("CKUTILIZABALANCA"), p, chave);
    // Same arrangement as the drawer page: the switch is left out of the group and out of the
    // second pass.
    auto* grupo = new QGroupBox(p);
    grupo->setObjectName(QStringLiteral("gbBalanca"));
    new QVBoxLayout(grupo);
    p->layout()->addWidget(grupo);
    grupoBalanca_ = grupo;
    adicionaControles(QStringLiteral("pgBalanca"), grupo, formularioDe(grupo), {QStringLiteral("CKUTILIZABALANCA")});
}

void TfrmConfiguracao::criaPaginaFinanceiro()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgFinanceiro"), QStringLiteral("Financeiro"));
    QFormLayout* f = formularioDe(p);
    numeroEmpresa(QStringLiteral("taxa_juros"), s("Taxa de juros (%)"), f)->setPercentual();
    // The codes are what the rules compare: 3 and 4 must equal kJurosMoraValor and
    // kJurosMoraPercentual, while the texts are free to change.
    listaEmpresa(QStringLiteral("tipo_calculo_juros"), s("Tipo de cálculo dos juros"), f,
                 itens({{1, "Juros simples"},
                        {2, "Juros composto"},
                        {3, "Juros com mora (valor fixo)"},
                        {4, "Juros com mora (percentual)"}}));
    // Both fields are created here whatever the type; habilitaJuros later enables the one that
    // fits, or neither.
    numeroEmpresa(QStringLiteral("juros_mora_valor"), s("Mora diária (valor)"), f);
    numeroEmpresa(QStringLiteral("juros_mora_percent"), s("Mora diária (%)"), f)->setPercentual();
}

void TfrmConfiguracao::criaPaginaQuorvix()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgQuorvix"), QStringLiteral("Quorvix"));
    QFormLayout* f = formularioDe(p);
    // Here the company lists come before the catalogue's controls, the reverse of the general
    // page.
    listaEmpresa(QStringLiteral("ramo_atividade"), s("Ramo de atividade"), f, itens({{0, "RESTAURANTES"}, {1, "LOJAS"}}));
    listaEmpresa(QStringLiteral("ramo_atividade_ifood"), s("Plataforma Ifood"), f,
                 itens({{1, "COM IFOOD"}, {0, "SEM IFOOD"}}));
    listaEmpresa(QStringLiteral("cupom_nota_fiscal"), s("Cupom Nota Fiscal"), f,
                 itens({{0, "SEM NOTA FISCAL"}, {1, "COM NOTA FISCAL"}, {2, "AMBOS"}}));
    adicionaControles(QStringLiteral("pgQuorvix"), p, f);
}

void TfrmConfiguracao::criaPaginaIfood()
{
    QWidget* p = criaPagina(pcPrincipal, QStringLiteral("pgIfood"), QStringLiteral("Ifood"));
    QFormLayout* f = formularioDe(p);
    numeroEmpresa(QStringLiteral("porcentagem_ifood"), s("Valor de venda IFood"), f);
    btRecalcularPreco = botao(f->parentWidget(), "btRecalcularPreco", s("Recalcular Preço"));
    f->addRow(btRecalcularPreco);
}

void TfrmConfiguracao::criaBotoes()
{
    auto* faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("pnBotoes"));
    auto* h = new QHBoxLayout(faixa);
    // The stretch pushes both buttons to the right edge.
    h->addStretch();
    btConfirmar = botao(faixa, "btConfirmar", QStringLiteral("Confirmar"));
    btCancelar = botao(faixa, "btCancelar", QStringLiteral("Cancelar"));
    h->addWidget(btConfirmar);
    h->addWidget(btCancelar);
    FechaComEsc(btCancelar);
    // Appended to the window's layout, so the buttons lie below the tabs only if criaPaginas ran
    // earlier.
    layout()->addWidget(faixa);
}

}  // namespace qvx::configuracao
