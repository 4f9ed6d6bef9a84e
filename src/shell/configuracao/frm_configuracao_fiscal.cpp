// The SAT device's buttons and network panel, and the certificate and security libraries of
// the NF-e page: the fiscal work itself is done by the fiscal actions the program installed.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/prompt.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/grupo_opcoes.h"

namespace qvx::configuracao {
namespace {

// These are positions in the option groups RGSATREDETIPOINTER and RGSATREDETIPOLAN and in the
// CBSATREDEPROXY list, so the numbers must change if the order of the entries does.
constexpr int kInterfaceWifi = 1;
constexpr int kRedePPPoE = 1;
constexpr int kRedeIPFIX = 2;
constexpr int kSemProxy = 0;
// TSSLHttpLib positions of the libraries that take an SSL type.
constexpr int kHttpWinHttp = 2;
constexpr int kHttpOpenSSL = 3;

// Auto-default is switched off because in a dialog Enter would otherwise press such a button, and
// here that could start a fiscal action. The caller adds the button to a layout and connects it.
QPushButton* botaoFiscal(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// A null pointer or another kind of widget, such as a combo box, gives an empty text, which a
// caller cannot tell from an empty field.
QString textoDe(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* caminho = qobject_cast<const EditCaminho*>(w))
        return caminho->text();
    return {};
}

void mostraLinha(QWidget* campo, bool visivel)
{
    // Climbs from the field until a form layout holds it in a row, then switches the whole row
    // with its label, which hiding the field alone would not do. A field that linha places beside
    // a button is not matched, since its row holds the wrapper widget.
    for (QWidget* w = campo->parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<QFormLayout*>(w->layout()); f && f->indexOf(campo) >= 0) {
            f->setRowVisible(campo, visivel);
            return;
        }
}

}  // namespace

// Needs the pages and their catalogue controls to exist, since it adds to their form layouts and
// connects to their controls.
void TfrmConfiguracao::criaPaineisFiscais()
{
    auto* sat = pagina(QStringLiteral("pgSATNFC"))->findChild<QFormLayout*>();
    QWidget* paiSat = sat->parentWidget();
    btnAtivarSAT = botaoFiscal(paiSat, "btnAtivarSAT", QStringLiteral("Ativar SAT"));
    btnAtualizacaoSW = botaoFiscal(paiSat, "btnAtualizacaoSW", QStringLiteral("Atualizar SW Básico"));
    btnConsultarSAT = botaoFiscal(paiSat, "btnConsultarSAT", QStringLiteral("Consultar SAT"));
    btnStatusOperacional = botaoFiscal(paiSat, "btnStatusOperacional", QStringLiteral("Status Operacional"));
    btnExtrairLog = botaoFiscal(paiSat, "btnExtrairLog", QStringLiteral("Extrair Log"));
    btnTesteFimAFim = botaoFiscal(paiSat, "btnTesteFimAFim", QStringLiteral("Teste Fim a Fim"));
    for (QPushButton* b : {btnAtivarSAT, btnAtualizacaoSW, btnConsultarSAT, btnStatusOperacional, btnExtrairLog,
                           btnTesteFimAFim})
        sat->addRow(b);
    connect(btnAtivarSAT, &QPushButton::clicked, this, &TfrmConfiguracao::btnAtivarSATClick);
    connect(btnAtualizacaoSW, &QPushButton::clicked, this, &TfrmConfiguracao::btnAtualizacaoSWClick);
    connect(btnConsultarSAT, &QPushButton::clicked, this, &TfrmConfiguracao::btnConsultarSATClick);
    connect(btnStatusOperacional, &QPushButton::clicked, this, &TfrmConfiguracao::btnStatusOperacionalClick);
    connect(btnExtrairLog, &QPushButton::clicked, this, &TfrmConfiguracao::btnExtrairLogClick);
    connect(btnTesteFimAFim, &QPushButton::clicked, this, &TfrmConfiguracao::btnTesteFimAFimClick);
    // Interface, network type and proxy share one method that reads all three again. Connecting
    // does not run it, so the first state of the rows needs a call of its own.
    for (const char* grupo : {"RGSATREDETIPOINTER", "RGSATREDETIPOLAN"})
        connect(controleComo<GrupoOpcoes>(QString::fromLatin1(grupo)), &GrupoOpcoes::itemIndexChanged, this,
                &TfrmConfiguracao::atualizaRedeSat);
    connect(controleComo<QComboBox>(QStringLiteral("CBSATREDEPROXY")), &QComboBox::currentIndexChanged, this,
            &TfrmConfiguracao::atualizaRedeSat);

    auto* cert = pagina(QStringLiteral("pgConfigNFCEQVXCertificado"))->findChild<QFormLayout*>();
    QWidget* paiCert = cert->parentWidget();
    btSelecionarCertificado = botaoFiscal(paiCert, "btSelecionarCertificado", QStringLiteral("Selecionar Certificado"));
    btCNPJ = botaoFiscal(paiCert, "btCNPJ", QStringLiteral("CNPJ"));
    btDataValidade = botaoFiscal(paiCert, "btDataValidade", QStringLiteral("Data de Validade"));
    btNumSerie = botaoFiscal(paiCert, "btNumSerie", QStringLiteral("Num.Série"));
    btSubjectName = botaoFiscal(paiCert, "btSubjectName", QStringLiteral("Subject Name"));
    btSHA256 = botaoFiscal(paiCert, "btSHA256", QStringLiteral("SHA256+RSA"));
    for (QPushButton* b : {btSelecionarCertificado, btCNPJ, btDataValidade, btNumSerie, btSubjectName, btSHA256})
        cert->addRow(b);
    connect(btSelecionarCertificado, &QPushButton::clicked, this, &TfrmConfiguracao::btSelecionarCertificadoClick);
    connect(btSHA256, &QPushButton::clicked, this, &TfrmConfiguracao::btSHA256Click);
    const std::pair<QPushButton*, DadoCertificado> dados[] = {{btCNPJ, DadoCertificado::CNPJ},
                                                              {btDataValidade, DadoCertificado::DataValidade},
                                                              {btNumSerie, DadoCertificado::NumeroSerie},
                                                              {btSubjectName, DadoCertificado::SubjectName}};
    // The value is copied into the closure as d and goes through an int, because
    // mostraDadoCertificado takes one and casts it back.
    for (const auto& [b, dado] : dados)
        connect(b, &QPushButton::clicked, this, [this, d = dado] { mostraDadoCertificado(int(d)); });
    // textChanged also fires when code sets a new text, so picking a certificate in
    // btSelecionarCertificadoClick updates the buttons without a further call.
    connect(controleComo<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO")), &QLineEdit::textChanged, this,
            &TfrmConfiguracao::habilitaBotoesCertificado);
    // activated reports only choices made by the user. With currentIndexChanged, setting the list
    // from code would also run cbSSLLibChange and replace the crypt, HTTP and signing libraries.
    connect(controleComo<QComboBox>(QStringLiteral("CBNFCETIPOEMISSAOSSLLIB")), &QComboBox::activated, this,
            &TfrmConfiguracao::cbSSLLibChange);
}

// Shows the fields that the chosen network needs: interface position 1 shows the wireless rows,
// network type 1 shows user and password, type 2 the five address rows, and another type neither
// set.
void TfrmConfiguracao::atualizaRedeSat()
{
    const bool wifi = controleComo<GrupoOpcoes>(QStringLiteral("RGSATREDETIPOINTER"))->itemIndex() == kInterfaceWifi;
    const int rede = controleComo<GrupoOpcoes>(QStringLiteral("RGSATREDETIPOLAN"))->itemIndex();
    for (const char* chave : {"EDSATREDESSID", "CBSATREDESEG", "EDSATREDECODIGO"})
        mostraLinha(controle(QString::fromLatin1(chave)), wifi);
    for (const char* chave : {"EDSATREDEUSUARIO", "EDSATREDESENHA"})
        mostraLinha(controle(QString::fromLatin1(chave)), rede == kRedePPPoE);
    for (const char* chave : {"EDSATREDEIP", "EDSATREDEMASK", "EDSATREDEGW", "EDSATREDEDNS1", "EDSATREDEDNS2"})
        mostraLinha(controle(QString::fromLatin1(chave)), rede == kRedeIPFIX);
    // Proxy fields stay visible and are just disabled; position 0, and the -1 of a list with no
    // choice, both fail the test.
    const int proxy = controleComo<QComboBox>(QStringLiteral("CBSATREDEPROXY"))->currentIndex();
    for (const char* chave : {"EDSATREDEPROXYIP", "EDSATREDEPROXYPORTA", "EDSATREDEPROXYUSER", "EDSATREDEPROXYSENHA"})
        controle(QString::fromLatin1(chave))->setEnabled(proxy > kSemProxy);
}

// The texts come from the controls, so what is on screen is sent even if not yet saved. crt_codigo
// is read from the row because its control is a combo box, for which textoDe gives an empty text.
// The order must match the fields of EmitenteSat.
EmitenteSat TfrmConfiguracao::emitenteSat() const
{
    return {textoDe(controleEmpresa(QStringLiteral("emp_004"))), textoDe(controleEmpresa(QStringLiteral("emp_005"))),
            textoDe(controleEmpresa(QStringLiteral("emp_006"))), qrEmpresa.inteiro(QStringLiteral("crt_codigo")),
            controleComo<GrupoOpcoes>(QStringLiteral("RGTIPOSISSAT"))->itemIndex() == 1};
}

// Runs an action against the installed fiscal actions. Without them it warns and the action is not
// run; a std::exception from the action is shown as an error and ends here, so the handlers need
// no try of their own. Control changes made before the failure stay.
void TfrmConfiguracao::executaFiscal(const std::function<void(AcoesFiscaisConfiguracao&)>& acao)
{
    if (!acoesFiscais_) {
        avisar(QStringLiteral("Os recursos fiscais não estão disponíveis nesta versão do sistema."));
        return;
    }
    try {
        acao(*acoesFiscais_);
    } catch (const std::exception& e) {
        mostrarErro(QString::fromUtf8(e.what()));
    }
}

void TfrmConfiguracao::btnAtivarSATClick()
{
    // emitenteSat is called inside the action, so the data is gathered at the click and only if
    // fiscal actions exist. The SAT buttons below follow the same pattern.
    executaFiscal([this](AcoesFiscaisConfiguracao& a) { informar(a.AtivarSAT(emitenteSat())); });
}

void TfrmConfiguracao::btnAtualizacaoSWClick()
{
    executaFiscal([this](AcoesFiscaisConfiguracao& a) { informar(a.AtualizarSoftwareSAT(emitenteSat())); });
}

void TfrmConfiguracao::btnConsultarSATClick()
{
    executaFiscal([this](AcoesFiscaisConfiguracao& a) { informar(a.ConsultarSAT(emitenteSat())); });
}

void TfrmConfiguracao::btnStatusOperacionalClick()
{
    executaFiscal([this](AcoesFiscaisConfiguracao& a) { informar(a.StatusOperacional(emitenteSat())); });
}

void TfrmConfiguracao::btnExtrairLogClick()
{
    // ExtrairLog also receives the form, and no answer is shown from here, unlike the other SAT
    // actions.
    executaFiscal([this](AcoesFiscaisConfiguracao& a) { a.ExtrairLog(emitenteSat(), this); });
}

void TfrmConfiguracao::btnTesteFimAFimClick()
{
    executaFiscal([this](AcoesFiscaisConfiguracao& a) { informar(a.TesteFimAFim(emitenteSat())); });
}

void TfrmConfiguracao::cbSSLLibChange(int posicao)
{
    if (posicao < 0)
        return;
    executaFiscal([this, posicao](AcoesFiscaisConfiguracao& a) {
        // The three lists are set after DefineSSLLib returns, so a failure in it leaves them as
        // they were.
        const BibliotecasSsl libs = a.DefineSSLLib(posicao);
        controleComo<QComboBox>(QStringLiteral("CBNFCECRYPTLIB"))->setCurrentIndex(libs.crypt);
        controleComo<QComboBox>(QStringLiteral("CBNFCEHTTPLIB"))->setCurrentIndex(libs.http);
        controleComo<QComboBox>(QStringLiteral("CBNFCEXMLSIGNLIB"))->setCurrentIndex(libs.xmlSign);
        controle(QStringLiteral("CBSSLTYPE"))->setEnabled(libs.http == kHttpWinHttp || libs.http == kHttpOpenSSL);
    });
}

void TfrmConfiguracao::habilitaBotoesCertificado()
{
    // A serial number of blanks counts as none. The picker and SHA256 buttons are left out, so a
    // certificate can still be chosen while the others are off.
    const bool comSerie = !textoDe(controle(QStringLiteral("EDNFCENUMSERIECERTIFICADO"))).trimmed().isEmpty();
    for (QPushButton* b : {btCNPJ, btDataValidade, btNumSerie, btSubjectName})
        b->setEnabled(comSerie);
}

void TfrmConfiguracao::btSelecionarCertificadoClick()
{
    executaFiscal([this](AcoesFiscaisConfiguracao& a) {
        auto* caminho = controleComo<EditCaminho>(QStringLiteral("EDNFCECAMINHOCERTIFICADO"));
        // The picker is given the path and password now in the fields; if it returns nothing, path
        // and serial number stay unchanged.
        const auto escolhido = a.SelecionarCertificado(
            this, caminho->text(), textoDe(controle(QStringLiteral("EDNFCESENHACERTIFICADO"))));
        if (!escolhido)
            return;
        controleComo<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO"))->setText(escolhido->numeroSerie);
        caminho->setText(escolhido->caminho);
    });
}

void TfrmConfiguracao::mostraDadoCertificado(int dado)
{
    executaFiscal([this, dado](AcoesFiscaisConfiguracao& a) {
        // Path, password and serial number are read at the click, so unsaved edits are used.
        informar(a.DadoDoCertificado(DadoCertificado(dado), textoDe(controle(QStringLiteral("EDNFCECAMINHOCERTIFICADO"))),
                                     textoDe(controle(QStringLiteral("EDNFCESENHACERTIFICADO"))),
                                     textoDe(controle(QStringLiteral("EDNFCENUMSERIECERTIFICADO"))).trimmed()));
    });
}

void TfrmConfiguracao::btSHA256Click()
{
    executaFiscal([this](AcoesFiscaisConfiguracao& a) {
        // The test uses the text and certificate fields as they stand and passes the tick of
        // CKNFCEASSINAR along; no serial number is sent.
        informar(a.SHA256RSA(textoDe(controle(QStringLiteral("EDNFCESHA256"))),
                             controleComo<QCheckBox>(QStringLiteral("CKNFCEASSINAR"))->isChecked(),
                             textoDe(controle(QStringLiteral("EDNFCECAMINHOCERTIFICADO"))),
                             textoDe(controle(QStringLiteral("EDNFCESENHACERTIFICADO")))));
    });
}

}  // namespace qvx::configuracao
