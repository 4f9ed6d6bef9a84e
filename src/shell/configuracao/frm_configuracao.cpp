/*
 * Runs the settings form, which edits two stores at once: the terminal's settings file and the
 * company's database row. On the first show it loads the file, then the row, fills blanks with
 * fallbacks and last takes a snapshot of what the controls show. Confirming checks the input,
 * settles conflicts on the row with the user, then writes the row and the file under one file lock
 * and one transaction. The snapshot and the row as read decide what is written, so the order of
 * loading matters as much as the order of saving.
 */
#include "shell/configuracao/frm_configuracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"
#include "shell/configuracao/chaves_configuracao.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/empresa_configuracao.h"
#include "shell/configuracao/fabrica_controles.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/configuracao/texto_utf8.h"
#include "shell/configuracao/valores_configuracao.h"
#include "shell/db/db_error.h"
#include "shell/printing/locais_impressao.h"
#include "shell/papel_usuario.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/settings_error.h"
#include "shell/settings/settings_store.h"
#include "shell/ufuncoes.h"
#include "shell/db/recusa_banco.h"

namespace qvx::configuracao {
namespace {

const QString kTituloAlerta = QStringLiteral("ALERTA");
// libCustom: the libraries stay as chosen one by one.
constexpr int kSSLLibPersonalizada = 5;
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99");

// The pages an administrator who is not the master does not see.
const QStringList kPaginasDoMaster = {QStringLiteral("pgQuorvix"), QStringLiteral("tsServer"),
                                      QStringLiteral("pgSATNFC"), QStringLiteral("pgEcf"), QStringLiteral("pgTEF")};

// Blank after loading: these take the value the devices and web services need.
const QStringList kReservasDispositivos = {QStringLiteral("CBBALANCAPORTASERIAL"), QStringLiteral("CBBALANCABAUD"),
                                           QStringLiteral("CBBALANCADATABITS"), QStringLiteral("EDNFCEFORMATOALERTA")};
const QStringList kReservasWebService = {QStringLiteral("EDNFCEAGUARDAR"), QStringLiteral("EDNFCETENTATIVAS"),
                                         QStringLiteral("EDNFCEINTERVALO"), QStringLiteral("EDNFCETIMEOUT"),
                                         QStringLiteral("EDSATVERSAOLAYOUT")};
// Keys whose readers default to something other than empty, 0 or false: a missing key shows
// that default, so confirming the form untouched keeps what the terminal already does.
const QStringList kPadroesLeitorTEF = {QStringLiteral("CBTEFGP"), QStringLiteral("EDTEFESPERASLEEP"),
                                       QStringLiteral("EDTEFESPERASTS"), QStringLiteral("CKTEFSUPORTASAQUE"),
                                       QStringLiteral("CKTEFSUPORTADESCONTO")};

// The places whose ESC/POS mode needs a printer profile, in the order they are checked.
const QStringList kLocaisEscPosConferidos = {QStringLiteral("BALCAO"), QStringLiteral("COZINHA"),
                                             QStringLiteral("CAIXA"), QStringLiteral("BAR"),
                                             QStringLiteral("DELIVERY")};

// The page's direct parent is the stack inside the tab widget, not the tab widget itself, so the
// parents are climbed until the nearest QTabWidget. Tab widgets further out are left alone, and a
// page outside any tab widget is ignored.
void setTabVisivel(QWidget* pagina, bool visivel)
{
    for (QWidget* w = pagina->parentWidget(); w; w = w->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(w)) {
            abas->setTabVisible(abas->indexOf(pagina), visivel);
            return;
        }
}

// Kinds with no text of their own, and a null pointer, give an empty string, which the callers
// treat as not filled in.
QString textoDoControle(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* caminho = qobject_cast<const EditCaminho*>(w))
        return caminho->text();
    if (auto* lista = qobject_cast<const QComboBox*>(w))
        return lista->currentText();
    return {};
}

// A null pointer or a widget that is not a check box counts as unchecked.
bool marcado(const QWidget* w)
{
    auto* box = qobject_cast<const QCheckBox*>(w);
    return box && box->isChecked();
}

}  // namespace

// The percentage last used by btRecalcularPrecoClick. Being static it outlives the form, so a
// recalculation made in one opening is still known in the next; it starts at 0 with the program.
double TfrmConfiguracao::PorcentagemIfood = 0.0;

// Returns null, after telling the user, when the logged-in user has none of the roles, so a caller
// must be ready for no form at all. The support role decides only whether the master's pages show.
TfrmConfiguracao* TfrmConfiguracao::Create(QWidget* sender, int /*tab_visivel*/)
{
    const PapelUsuario papel = PapelUsuarioLogado();
    if (!papel.algum()) {
        informar(QStringLiteral("Acesso negado!"));
        return nullptr;
    }
    return new TfrmConfiguracao(sender, papel.suporte);
}

// The pages, panels and buttons are created before the connections, which look the controls up by
// key and need them to exist. Values are not loaded here but at the first show.
TfrmConfiguracao::TfrmConfiguracao(QWidget* sender, bool suporte)
    : TfrmPadrao(sender), acoesFiscais_(criaAcoesFiscais()), vinculo_(qrEmpresa)
{
    setObjectName(QStringLiteral("frmConfiguracao"));
    setWindowTitle(QStringLiteral("Configurações "));
    setSufix(QStringLiteral("CONFIGURACAO"));

    criaPaginas();
    criaPaineisFiscais();
    criaPaineisDispositivos();
    criaBotoes();
    resize(980, 680);
    // The pages are hidden, not left out: their controls still exist, so loading, checking and
    // saving work the same for both kinds of user.
    if (!suporte)
        for (const QString& nome : kPaginasDoMaster)
            setTabVisivel(pagina(nome), false);

    connect(&qrEmpresa, &Registro::valorAlterado, this, &TfrmConfiguracao::valorEmpresaAlterado);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmConfiguracao::btConfirmarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmConfiguracao::btCancelarClick);
    connect(btRecalcularPreco, &QPushButton::clicked, this, &TfrmConfiguracao::btRecalcularPrecoClick);
    connect(btVincularMesas, &QPushButton::clicked, this, &TfrmConfiguracao::btVincularMesasClick);
    connect(btBuscaCep, &QPushButton::clicked, this, &TfrmConfiguracao::BuscaCep);
    connect(btBuscaCidade, &QPushButton::clicked, this, &TfrmConfiguracao::BuscaCidade);
    connect(btBuscaConta, &QPushButton::clicked, this, &TfrmConfiguracao::BuscaConta);
    connect(btBuscaCfop, &QPushButton::clicked, this, &TfrmConfiguracao::BuscaCfop);

    // toggled also fires when loading sets the box, so these areas and groups follow the stored
    // value. The connections on clicked further down answer only to the user, so loading a file
    // does not set off the pg_dump check or the clearing of the other copies box.
    for (const auto& [chave, area] : {std::pair{"CKUTILIZASAT", areaSat_}, std::pair{"CKUTILIZANFE", areaNfe_},
                                      std::pair{"CKUTILIZAECF", areaEcf_}})
        connect(controleComo<QCheckBox>(QString::fromLatin1(chave)), &QCheckBox::toggled, area, &QWidget::setVisible);
    connect(controleComo<QCheckBox>(QStringLiteral("CKUTILIZAGAVETA")), &QCheckBox::toggled, grupoGaveta_,
            &QWidget::setEnabled);
    connect(controleComo<QCheckBox>(QStringLiteral("CKUTILIZABALANCA")), &QCheckBox::toggled, grupoBalanca_,
            &QWidget::setEnabled);
    connect(controleComo<QCheckBox>(QStringLiteral("CKBACKUPAUTOMATICO")), &QCheckBox::clicked, this,
            &TfrmConfiguracao::verificaPgDump);
    auto* duasVias = controleComo<QCheckBox>(QStringLiteral("CKIMPRIMIRDUASVIASCUPOMBALCAO"));
    auto* variasVias = controleComo<QCheckBox>(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMBALCAO"));
    // At most one of the two boxes stays checked after a click, though both may be off. setChecked
    // does not emit clicked, so clearing one box does not call the other's handler back.
    connect(duasVias, &QCheckBox::clicked, variasVias, [variasVias](bool m) { if (m) variasVias->setChecked(false); });
    connect(variasVias, &QCheckBox::clicked, duasVias, [duasVias](bool m) { if (m) duasVias->setChecked(false); });
    auto* cnpjContabil = controleComo<QLineEdit>(QStringLiteral("EDTCNPJCONTABIL"));
    // The mask is applied when the edit is left or Enter is pressed, not at each key, so the
    // cursor does not jump while typing.
    connect(cnpjContabil, &QLineEdit::editingFinished, cnpjContabil, [cnpjContabil] {
        QString texto = cnpjContabil->text();
        Ajusta_Valor_Mask(texto, kMascaraCnpj, true);
        cnpjContabil->setText(texto);
    });
}

TfrmConfiguracao::~TfrmConfiguracao() = default;

// These three lookups return null for a name that was never registered; several callers use the
// result unchecked, so a key or page renamed in one place must be renamed in the other.
QWidget* TfrmConfiguracao::controle(const QString& chave) const { return controles_.value(chave); }
QWidget* TfrmConfiguracao::controleEmpresa(const QString& coluna) const { return empresa_.value(coluna); }
QWidget* TfrmConfiguracao::pagina(const QString& nome) const { return paginas_.value(nome); }

void TfrmConfiguracao::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    // A show event comes again whenever the form is hidden and shown; loading a second time would
    // throw away what the user has typed.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// The order is fixed: file values, then reader defaults, then fallbacks for what is still blank,
// then the company row, then the states that depend on them, and the snapshot last. A fallback
// applied earlier would be overwritten by the load or would hide that a value was missing.
void TfrmConfiguracao::FormShow()
{
    pcConfigNFCEQVX->setCurrentIndex(0);
    pcEcf->setCurrentIndex(0);
    setTabVisivel(pagina(QStringLiteral("pgConfigNFCEQVXArquivos")), false);
    pcPrincipal->setCurrentIndex(0);
    Campo_Obrigatorio(obrigatorios_);

    try {
        const settings::SettingsStore store(cdsCFG.fileName());
        carregaConfiguracao(store);
        mostraPadroesLeitor(store, kPadroesLeitorTEF);
    } catch (const settings::SettingsError& e) {
        // A file that cannot be read is reported and the form still opens, with the controls as
        // they were created plus the fallbacks below.
        mostrarErro(QString::fromStdString(e.what()));
    }
    aplicaReservas(kReservasDispositivos);
    abreEmpresa();
    atualizaDependentes();
    // This edit is filled by hand from the row, with the mask applied, and empresaAcertada carries
    // it back by hand as well.
    QString cnpj = qrEmpresa.texto(QStringLiteral("cnpj_contabil"));
    Ajusta_Valor_Mask(cnpj, kMascaraCnpj, true);
    controleComo<QLineEdit>(QStringLiteral("EDTCNPJCONTABIL"))->setText(cnpj);
    aplicaReservas(kReservasWebService);
    habilitaMargem();
    // Set directly because toggled fires only on a change: a box created unchecked and loaded
    // unchecked emits nothing, and its area would stay as it was built.
    areaSat_->setVisible(marcado(controle(QStringLiteral("CKUTILIZASAT"))));
    areaNfe_->setVisible(marcado(controle(QStringLiteral("CKUTILIZANFE"))));
    areaEcf_->setVisible(marcado(controle(QStringLiteral("CKUTILIZAECF"))));
    atualizaRedeSat();
    habilitaBotoesCertificado();
    // the form's own NF-e component takes the library kind shown (a custom one keeps its own)
    const int sslLib = controleComo<QComboBox>(QStringLiteral("CBNFCETIPOEMISSAOSSLLIB"))->currentIndex();
    // Index -1 means that nothing is selected; then, as with no fiscal actions object, there is
    // nothing to pass on.
    if (acoesFiscais_ && sslLib >= 0 && sslLib != kSSLLibPersonalizada)
        cbSSLLibChange(sslLib);
    // Must stay the last step: what is set after it would look like a change made by the user and
    // be written at the next confirmation.
    fotografaControles();
}

// The one list of what goes to the file, used by both the snapshot and the save. A control missing
// from it would be neither compared nor written.
QList<const QWidget*> TfrmConfiguracao::controlesGravados() const
{
    QList<const QWidget*> controles;
    for (const ChaveConfiguracao& l : chavesConfiguracao())
        if (l.explicita)
            controles << controle(l.chave);
    for (const QWidget* w : findChildren<const QWidget*>())
        if (const ChaveConfiguracao* linha = chaveDoControle(*w); linha && linha->marcada())
            controles << w;
    return controles;
}

// Keeps, for each control, the value shown after loading, and notes the keys the file does not
// have. The second set is needed because a fallback already on screen equals its snapshot and
// would never count as changed.
void TfrmConfiguracao::fotografaControles()
{
    mostrados_.clear();
    ausentes_.clear();
    try {
        const settings::SettingsStore store(cdsCFG.fileName());
        for (const QWidget* w : controlesGravados()) {
            const QString& chave = chaveDoControle(*w)->chave;
            mostrados_.insert(chave, valorMostrado(*w));
            if (!store.number(chave))
                ausentes_.insert(chave);
        }
        fotografado_ = true;
    } catch (const settings::SettingsError&) {
        fotografado_ = false;  // every key is written, as the form shows it
    }
}

// Each explicit key must already have its control in controles_, since the pointer is dereferenced
// straight away.
void TfrmConfiguracao::carregaConfiguracao(const settings::SettingsStore& store)
{
    // the printers, the service-fee choices and the device lists, then every marked control
    for (const ChaveConfiguracao& l : chavesConfiguracao())
        if (l.explicita)
            recuperaValor(*controle(l.chave), store);
    RecuperaValoresXML(*this, store);
}

// Touches only keys that the store has no value for, so a stored 0 or false is kept and not
// replaced by the default. Check boxes are tested through logical, spins and lists through number;
// other kinds of control are left as they are.
void TfrmConfiguracao::mostraPadroesLeitor(const settings::SettingsStore& store, const QStringList& chaves)
{
    for (const QString& chave : chaves) {
        const ChaveConfiguracao* linha = chaveConfiguracao(chave);
        QWidget* w = controle(chave);
        if (auto* caixa = qobject_cast<QCheckBox*>(w)) {
            if (!store.logical(chave))
                caixa->setChecked(linha->padraoLeitor.toBool());
        } else if (!store.number(chave)) {
            if (auto* spin = qobject_cast<QSpinBox*>(w))
                spin->setValue(linha->padraoLeitor.toInt());
            else if (auto* lista = qobject_cast<QComboBox*>(w))
                lista->setCurrentIndex(linha->padraoLeitor.toInt());
        }
    }
}

// Fills only what is blank, so a value from the file always wins over the fallback. For a list,
// either a selected entry or a typed text counts as filled.
void TfrmConfiguracao::aplicaReservas(const QStringList& chaves)
{
    for (const QString& chave : chaves) {
        QWidget* w = controle(chave);
        const QString reserva = chaveConfiguracao(chave)->valorReserva;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text().isEmpty())
                edit->setText(reserva);
        } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
            if (lista->currentIndex() >= 0 || !lista->currentText().isEmpty())
                continue;
            // A fallback that is not among the entries gives index -1; an editable list then still
            // shows it as typed text, while a fixed list stays with nothing selected.
            lista->setCurrentIndex(lista->findText(reserva));
            if (lista->isEditable())
                lista->setEditText(reserva);
        }
    }
}

// The row as read is kept in empresaLida_, and its key in chaveEmpresa_, before the form adds or
// changes anything. The save compares against the first and finds the row by the second, even if
// emp_001 is edited meanwhile.
void TfrmConfiguracao::abreEmpresa()
{
    qrEmpresa.carrega(leEmpresa(RecProj.iEmp));
    qrEmpresa.edita();
    chaveEmpresa_ = qrEmpresa.inteiro(QStringLiteral("emp_001"));
    empresaLida_ = qrEmpresa.valores();
    // conta_descricao is only for display and is not among colunasEmpresa, so it is never written.
    // An account that is no longer payable, or no longer exists, shows an empty description.
    if (const int conta = qrEmpresa.inteiro(QStringLiteral("id_conta_padrao_cpagar_nfe")); conta > 0)
        qrEmpresa.setValor(QStringLiteral("conta_descricao"), contaAPagar(conta, RecProj.iEmp).value_or(QString()));
    habilitaJuros();
}

void TfrmConfiguracao::atualizaDependentes()
{
    grupoGaveta_->setEnabled(marcado(controle(QStringLiteral("CKUTILIZAGAVETA"))));
    grupoBalanca_->setEnabled(marcado(controle(QStringLiteral("CKUTILIZABALANCA"))));
    btVincularMesas->setEnabled(qrEmpresa.logico(QStringLiteral("b_utiliza_controle_ambiente")));
}

// --- confirming ------------------------------------------------------------------------

void TfrmConfiguracao::btConfirmarClick()
{
    btConfirmar->setFocus();  // the edit being typed in gives up its text
    vinculo_.confirmaEdicao();
    // coleta gives back the control whose content it refused, or null when the whole form was
    // taken into qrEmpresa.
    if (QWidget* recusado = vinculo_.coleta()) {
        focaControle(recusado);
        avisar(MotivoDoCampoRecusado(recusado));
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirma as alterações?"), QStringLiteral("ATENÇÃO")))
        return;
    // the form may have stayed open while its user was demoted on another terminal
    if (!PapelUsuarioLogado().algum()) {
        informar(QStringLiteral("Acesso negado!"));
        return;
    }
    if (!confereConfirmacao())
        return;
    // the company row is settled first, with nothing held and nothing written: "Não" to
    // another terminal's change of it leaves the terminal's file as it was too
    std::optional<LinhaEditada> empresa = empresaAcertada();
    if (!empresa)
        return;
    if (!gravaEmpresaEArquivo(*empresa))
        return;
    // Reached only once both stores are written, so neither the fiscal actions nor the login state
    // take values that were refused or rolled back.
    if (acoesFiscais_)
        acoesFiscais_->ConfiguracaoGravada();
    atualizaEstadoLogin();
    accept();
}

void TfrmConfiguracao::btCancelarClick() { reject(); }

// Brings the control into view before focusing it, as focus on a hidden page would show the user
// nothing. The climb goes from the inner tab widget to the outer one, so nested pages all come
// forward.
void TfrmConfiguracao::focaControle(QWidget* w)
{
    // a page's parent is its tab widget's stack: bring forward every page that holds it
    for (QWidget* p = w->parentWidget(); p && p->parentWidget(); p = p->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()); abas && abas->indexOf(p) >= 0)
            abas->setCurrentWidget(p);
    w->setFocus();
}

// Stops at the first problem, tells the user and returns false. It reads the company values from
// qrEmpresa, so coleta must have run before it.
bool TfrmConfiguracao::confereConfirmacao()
{
    // Equal numbers are refused too: 1 to 100 passes, 50 to 50 does not.
    if (qrEmpresa.inteiro(QStringLiteral("numero_comanda_inicio")) >=
        qrEmpresa.inteiro(QStringLiteral("numero_comanda_fim"))) {
        focaControle(controleEmpresa(QStringLiteral("numero_comanda_fim")));
        avisar(s("O número final das comandas deve ser maior que o número inicial!"));
        return false;
    }
    for (const auto& [couvert, mensagem] : {std::pair{"CKCOUVERTCOMANDA", "EDMENSAGEMCOUVERTCOMANDA"},
                                            std::pair{"CKCOUVERTMESA", "EDMENSAGEMCOUVERTMESA"}})
        if (marcado(controle(QString::fromLatin1(couvert))) &&
            textoDoControle(controle(QString::fromLatin1(mensagem))).trimmed().isEmpty()) {
            focaControle(controle(QString::fromLatin1(mensagem)));
            avisar(s("É necessário informar a mensagem do couvert!"));
            return false;
        }
    if (qrEmpresa.logico(QStringLiteral("b_pdv_coletivo")) && qrEmpresa.logico(QStringLiteral("b_micro_garcom"))) {
        avisar(s("NÃO É POSSIVEL DEIXAR O PDV COLETIVO SELECIONADO E O MICRO DO GARCOM SELECIONADO, POR FAVOR "
                 "SELECIONE APENAS UMA OPÇÃO"),
               kTituloAlerta);
        return false;
    }
    // Compared only while the Ifood page is in front. The tolerance is half of the fourth decimal,
    // the last one shown: 12.5 against 12.50004 passes as equal, 12.5 against 12.5001 is refused.
    if (pcPrincipal->currentWidget() == pagina(QStringLiteral("pgIfood")) &&
        std::abs(qrEmpresa.numero(QStringLiteral("porcentagem_ifood")) - PorcentagemIfood) >= 0.00005) {
        avisar(QStringLiteral("A porcentagem foi recalculada no valor de : ") +
                   br::formatFloat(QStringLiteral("0.####"), PorcentagemIfood) +
                   s("%.Será necessário recalcular o valor do produto com a nova porcentagem!"),
               kTituloAlerta);
        return false;
    }
    if (!confereEscPos())
        return false;
    // Only the second option of the group (index 1) works through the two folders, so both are
    // required just for it.
    if (marcado(controle(QStringLiteral("CKUTILIZASAT"))) &&
        qobject_cast<GrupoOpcoes*>(controle(QStringLiteral("RGTIPOSISSAT")))->itemIndex() == 1)
        for (const char* pasta : {"EDMFEINPUT", "EDMFEOUTPUT"})
            if (textoDoControle(controle(QString::fromLatin1(pasta))).trimmed().isEmpty()) {
                focaControle(qobject_cast<EditCaminho*>(controle(QString::fromLatin1(pasta)))->edit());
                avisar(s("Dados do integrador MFE não informados!"));
                return false;
            }
    // The row refuses these empty; said here, before anything is written. A blank amount
    // is no amount: the row keeps 0.
    for (const char* coluna : {"margem_preco_prazo", "comissao_vendedor", "taxa_juros", "juros_mora_valor",
                               "juros_mora_percent", "porcentagem_ifood"})
        if (qrEmpresa.valor(QString::fromLatin1(coluna)).isNull())
            qrEmpresa.setValor(QString::fromLatin1(coluna), 0.0);
    // The pairs join the column to the words shown in the message, so a column added here needs
    // its Portuguese name with the article.
    for (const auto& [coluna, nome] :
         {std::pair{"emp_002", "a razão social"}, std::pair{"emp_004", "o documento"},
          std::pair{"emp_012", "o tipo de documento"}, std::pair{"tipo_calculo_juros", "o tipo de cálculo dos juros"},
          std::pair{"ramo_atividade", "o ramo de atividade"}, std::pair{"cupom_nota_fiscal", "o cupom nota fiscal"}})
        if (qrEmpresa.vazio(QString::fromLatin1(coluna))) {
            focaControle(controleEmpresa(QString::fromLatin1(coluna)));
            avisar(s("É necessário informar %1 da empresa!").arg(s(nome)));
            return false;
        }
    return true;
}

// The outer loop sets the order of the checks and the inner one finds the place by name, so the
// first place in kLocaisEscPosConferidos without a profile file is the one reported. A place whose
// mode is not ESC/POS needs no profile.
bool TfrmConfiguracao::confereEscPos()
{
    for (const QString& nome : kLocaisEscPosConferidos)
        for (const LocalImpressao& local : LocaisImpressao()) {
            if (local.nome != nome)
                continue;
            auto* modo = qobject_cast<GrupoOpcoes*>(controle(local.chaveModo));
            if (modo->itemIndex() == int(ModoImpressao::EscPos) && !QFile::exists(CaminhoPerfilImpressora(local.nome))) {
                avisar(QStringLiteral("A impressora ") + local.descricao +
                       s(" foi definida como ESC/POS porém esta não foi configurada! ") +
                       s("Faça a configuração antes de continuar"));
                return false;
            }
        }
    return true;
}

// The caller must hold the file lock, which save asks for. The file is read again here, under that
// lock, instead of reusing what was loaded when the form opened.
void TfrmConfiguracao::gravaConfiguracao(const settings::TravaArquivo& trava)
{
    // One store for the explicit keys and the marked controls, one write of the file, over
    // the file as it is now: only the keys the user changed here (and those the file lacked,
    // with the fallback the form showed), so another program's keys written meanwhile stay.
    settings::SettingsStore store(cdsCFG.fileName());
    for (const QWidget* w : controlesGravados()) {
        const QString& chave = chaveDoControle(*w)->chave;
        // With no snapshot to compare against, each control counts as changed.
        const bool alterado = !fotografado_ || valorMostrado(*w) != mostrados_.value(chave);
        // The key is looked up again in the file as it is now: if another program added it since
        // the form opened, its value stays and the fallback is not written over it.
        const bool faltava = fotografado_ && ausentes_.contains(chave) && !store.number(chave);
        if (alterado || faltava)
            salvaValor(*w, store);
    }
    store.save(trava);
}

// 02000 means that no row had the key read at opening, which gets its own message; other states go
// through the general text for failed writes.
void TfrmConfiguracao::mostraErroEmpresa(const db::DbError& e)
{
    if (e.sqlstate() == QLatin1String("02000")) {
        mostrarErro(s("Os dados da empresa não foram gravados: a empresa %1 não foi encontrada.").arg(chaveEmpresa_));
        return;
    }
    mostrarErro(db::MensagemFalhaGravacao(s("Os dados da empresa não foram gravados."), e));
}

// Returns the row ready to be written, or nullopt when the save must stop, the user having kept
// the other terminal's values or the database having failed. The latter is already reported here,
// so the caller just returns.
std::optional<LinhaEditada> TfrmConfiguracao::empresaAcertada()
{
    const QString cnpj = controleComo<QLineEdit>(QStringLiteral("EDTCNPJCONTABIL"))->text().trimmed();
    // A blank edit becomes a null and not an empty text, so a column that was null and was left
    // blank does not turn into an empty string.
    qrEmpresa.setValor(QStringLiteral("cnpj_contabil"), cnpj.isEmpty() ? QVariant() : QVariant(cnpj));
    LinhaEditada linha = linhaEmpresa(empresaLida_, qrEmpresa.valores(), chaveEmpresa_, legendasEmpresa_);
    try {
        const QList<ConflitoColuna> conflitos = conflitosAgora(db::mainConnection(), linha);
        // the user kept what another terminal wrote: nothing written, the form stays open
        if (!conflitos.isEmpty() && !perguntaConflitos(linha, conflitos))
            return std::nullopt;
    } catch (const db::DbError& e) {
        mostraErroEmpresa(e);
        return std::nullopt;
    }
    return linha;
}

bool TfrmConfiguracao::gravaEmpresaEArquivo(const LinhaEditada& linha)
{
    // The terminal's file is locked first, the company row written (and so locked) under it,
    // then the file: the wait for another writer of the file (up to its 10 s) is over before
    // the row is held, so no till numbering an NFC-e waits on the row meanwhile. A row another
    // terminal holds stops the save with the file untouched, and a file that cannot be
    // written undoes the row. The messages come after the transaction is over, with nothing
    // held.
    try {
        const settings::TravaArquivo trava(cdsCFG.fileName());
        // Declared after the lock, so it is destroyed first: on leaving early the row is released
        // before the file.
        db::Transaction transacao(db::mainConnection());
        // Giving up leaves without a commit, and the file has not been touched yet.
        if (gravaEmpresa(linha) == ResultadoGravacao::Desistiu)
            return false;
        // The file is saved before the commit on purpose: if the save throws, the commit is not
        // reached and the row goes back to what it was.
        gravaConfiguracao(trava);
        transacao.commit();
        return true;
    } catch (const settings::SettingsError& e) {
        mostrarErro(QString::fromStdString(e.what()));
    } catch (const AlteradaEmOutroTerminal& e) {
        avisar(e.message());  // changed again after the question: asked at the next "Confirmar"
    } catch (const db::DbError& e) {
        mostraErroEmpresa(e);
    }
    return false;
}

// Copies the saved values into the shared RecProj, so code that reads them there sees the new ones
// without another login.
void TfrmConfiguracao::atualizaEstadoLogin()
{
    RecProj.iCupomNotaFiscal = qrEmpresa.inteiro(QStringLiteral("cupom_nota_fiscal"));
    RecProj.sEmpFantasia = qrEmpresa.texto(QStringLiteral("emp_003"));
    RecProj.sCnpjContabil = qrEmpresa.texto(QStringLiteral("cnpj_contabil"));
    RecProj.dPorcentagemIfood = qrEmpresa.numero(QStringLiteral("porcentagem_ifood"));
}

// --- the Ifood page and the tables -----------------------------------------------------

void TfrmConfiguracao::btRecalcularPrecoClick()
{
    vinculo_.confirmaEdicao();
    if (QWidget* recusado = vinculo_.coleta()) {
        focaControle(recusado);
        avisar(MotivoDoCampoRecusado(recusado));
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Deseja realmente recalcular o valor dos produtos?")))
        return;
    const double porcentagem = qrEmpresa.numero(QStringLiteral("porcentagem_ifood"));
    try {
        recalculaPrecoIfood(RecProj.iEmp, porcentagem);
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(s("Os valores dos produtos não foram recalculados."), e));
        return;
    }
    // Set only after the update succeeded. After a failure the old value remains, and
    // confereConfirmacao goes on asking for the recalculation while the two differ on the Ifood
    // page.
    PorcentagemIfood = porcentagem;
    informar(QStringLiteral("Valor dos produtos recalculado(s) com sucesso!"));
}

void TfrmConfiguracao::btVincularMesasClick()
{
    ScreenRegistry::instance().open(QStringLiteral("TfrmVinculacaomesaeambiente"), this, {},
                                    QStringLiteral("Vincular mesas a ambientes"));
}

// Lets the form be opened by name through the registry. The factory may return null, since Create
// refuses a user without a role, and the "empresa" argument, -1 when absent, is accepted but not
// used: the company comes from RecProj.iEmp.
void registrarTelasConfiguracao(ScreenRegistry& registro)
{
    registro.registerScreen(QStringLiteral("TfrmConfiguracao"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmConfiguracao::Create(owner, args.value(QStringLiteral("empresa"), -1).toInt());
    });
}

}  // namespace qvx::configuracao
