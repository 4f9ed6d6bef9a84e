/*
 * Shows a menu of till utilities and a small form for testing the checkout scale. Most buttons
 * open another screen by its registered name, some sharing one screen and differing by caption or
 * by a "modo" argument. The SAT query, the cash drawer and the scale test are started from here
 * directly. The scale form is obtained through Create, which checks the scale's settings first and
 * gives no form when they are not valid.
 */
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/pdv/balanca_pdv.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"
#include "shell/db/connection.h"
#include "shell/db/result.h"
#include "shell/modal_dialog.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::restaurante {
namespace {

// A setting that was never saved reads as false, so the button that depends on it stays disabled.
bool utilitariosConfig(const char* chave)
{
    return LerBooleanConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), false);
}

}  // namespace

TfrmControleMesaUtilitarios::TfrmControleMesaUtilitarios(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmControleMesaUtilitarios"));
    setWindowTitle(QStringLiteral("Utilitários"));
    auto* grade = new QGridLayout(this);
    int n = 0;
    // Places the buttons two to a row in the order of the calls: n = 3 goes to row 1, column 1,
    // and Sair, with n = 10, to row 5, column 0. Adding or moving a call shifts the buttons after
    // it. It refers to the local n and grade, so it must not be kept beyond this constructor.
    const auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setMinimumSize(220, 60);
        grade->addWidget(b, n / 2, n % 2);
        ++n;
        return b;
    };
    // Captures only the dialog, which lets the click handlers below hold copies of it after the
    // constructor has returned.
    const auto tela = [this](const QString& nome, const QString& caption, const QVariantMap& args = {}) {
        ScreenRegistry::instance().open(nome, this, args, caption);
    };
    btConsultarSat = botao("btConsultarSat", QStringLiteral("Consultar aparelho sat"));
    btSangria = botao("btSangria", QStringLiteral("Sangria (Retirada de dinheiro)"));
    btCancelarSat = botao("btCancelarSat", QStringLiteral("Cancelar cupom fiscal (SAT)"));
    btReimpressaoSat = botao("btReimpressaoSat", QStringLiteral("Reimpressão cupom fiscal (SAT)"));
    btBalanca = botao("btBalanca", QStringLiteral("Balança de checkout"));
    btGaveta = botao("btGaveta", QStringLiteral("Gaveta dinheiro"));
    btSuprimento = botao("btSuprimento", QStringLiteral("Suprimento (Entrada no caixa)"));
    btEcf = botao("btEcf", QStringLiteral("Impressora fiscal (ECF)"));
    btCancelarNaoFiscal = botao("btCancelarNaoFiscal", QStringLiteral("Cancelar cupom não fiscal"));
    btReimpressaoNaoFiscal = botao("btReimpressaoNaoFiscal", QStringLiteral("Reimpressão cupom não fiscal"));
    btSair = botao("btSair", QStringLiteral("Sair"));
    // Both settings are read once, when the menu is built; a change shows only when it is opened
    // again.
    btBalanca->setEnabled(utilitariosConfig("CKUTILIZABALANCA"));
    btGaveta->setEnabled(utilitariosConfig("CKUTILIZAGAVETA"));

    connect(btConsultarSat, &QPushButton::clicked, this, &TfrmControleMesaUtilitarios::ConsultarSat);
    // Sangria and Suprimento share one screen: "S" opens it for money taken out, "E" for money put
    // in.
    connect(btSangria, &QPushButton::clicked, this, [tela] {
        tela(QStringLiteral("TfrmCaixaLancaMovimento"), QStringLiteral("Sangria"), {{QStringLiteral("modo"), QStringLiteral("S")}});
    });
    connect(btSuprimento, &QPushButton::clicked, this, [tela] {
        tela(QStringLiteral("TfrmCaixaLancaMovimento"), QStringLiteral("Suprimento"),
             {{QStringLiteral("modo"), QStringLiteral("E")}});
    });
    // This button and the reprint one open the same screen and pass no mode; just the caption
    // differs.
    connect(btCancelarSat, &QPushButton::clicked, this,
            [tela] { tela(QStringLiteral("TfrmConsVendaSAT"), QStringLiteral("Cancelar cupom fiscal (SAT)")); });
    connect(btReimpressaoSat, &QPushButton::clicked, this,
            [tela] { tela(QStringLiteral("TfrmConsVendaSAT"), QStringLiteral("Reimpressão cupom fiscal (SAT)")); });
    connect(btEcf, &QPushButton::clicked, this,
            [tela] { tela(QStringLiteral("TfrmPDVMenuFiscalECF"), QStringLiteral("Impressora fiscal (ECF)")); });
    // The non-fiscal coupon screen serves both purposes: "C" to cancel and "I" to print again.
    connect(btCancelarNaoFiscal, &QPushButton::clicked, this, [tela] {
        tela(QStringLiteral("TfrmReimpressaoCupom"), QStringLiteral("Cancelar cupom não fiscal"),
             {{QStringLiteral("modo"), QStringLiteral("C")}});
    });
    connect(btReimpressaoNaoFiscal, &QPushButton::clicked, this, [tela] {
        tela(QStringLiteral("TfrmReimpressaoCupom"), QStringLiteral("Reimpressão cupom não fiscal"),
             {{QStringLiteral("modo"), QStringLiteral("I")}});
    });
    connect(btBalanca, &QPushButton::clicked, this, &TfrmControleMesaUtilitarios::TestarBalanca);
    connect(btGaveta, &QPushButton::clicked, this, &TfrmControleMesaUtilitarios::Gaveta);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Gathers the current company's registration data, asks the SAT device for its state and shows the
// reply as it comes.
void TfrmControleMesaUtilitarios::ConsultarSat()
{
    std::unique_ptr<configuracao::AcoesFiscaisConfiguracao> acoes = configuracao::criaAcoesFiscais();
    // Null means there is no fiscal module to ask, so this ends before the company is even read.
    if (!acoes) {
        mostrarErro(QStringLiteral("O módulo fiscal não está disponível neste terminal."));
        return;
    }
    configuracao::EmitenteSat emitente;
    // The coalesce calls turn missing columns into empty text or 0, so the fields below can be
    // copied without a null test.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(emp_004, ''), coalesce(emp_005, ''), coalesce(emp_006, ''), "
                       "coalesce(crt_codigo, 0) from empresas where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    // If the company is not found, emitente keeps its initial values and the query still goes
    // ahead.
    if (r.rowCount() > 0) {
        emitente.cnpj = r.text(0, 0);
        emitente.inscricaoEstadual = r.text(0, 1);
        emitente.inscricaoMunicipal = r.text(0, 2);
        emitente.regimeTributario = r.value(0, 3).toInt();
    }
    // Only the value 1 turns mfe on; a missing setting reads as 0 and leaves it off.
    emitente.mfe = LerIntegerConfig(QStringLiteral("RGTIPOSISSAT"), settings::caminhoConfiguracaoTerminal(), 0) == 1;
    try {
        // Failures of the device call arrive as exceptions, and their text is read as UTF-8 for
        // the message.
        informar(acoes->ConsultarSAT(emitente));
    } catch (const std::exception& e) {
        mostrarErro(QString::fromUtf8(e.what()));
    }
}

void TfrmControleMesaUtilitarios::TestarBalanca()
{
    // Create has already shown the reason when it returns null, so nothing more is said here. The
    // unique_ptr deletes the form as soon as it closes; a Qt child leaves its parent when
    // destroyed, so the parent does not delete it again.
    std::unique_ptr<TfrmControleMesaUtilitariosBalanca> d(TfrmControleMesaUtilitariosBalanca::Create(this));
    if (d)
        executarModal(*d);
}

void TfrmControleMesaUtilitarios::Gaveta() { AbrirGaveta(false); }

// The settings are checked before any window exists. When they are not valid, the warnings are
// shown one per line and null is returned; otherwise the scale object passes to the form, which
// owns it from then on.
TfrmControleMesaUtilitariosBalanca* TfrmControleMesaUtilitariosBalanca::Create(QWidget* owner)
{
    auto balanca = std::make_unique<pdv::BalancaPdv>();
    if (!balanca->configuracaoValida()) {
        mostrarErro(balanca->avisosConfiguracao().join(QStringLiteral("\r\n")));
        return nullptr;
    }
    return new TfrmControleMesaUtilitariosBalanca(owner, std::move(balanca));
}

TfrmControleMesaUtilitariosBalanca::TfrmControleMesaUtilitariosBalanca(QWidget* owner,
                                                                       std::unique_ptr<pdv::BalancaPdv> balanca)
    : QDialog(owner), balanca_(std::move(balanca))
{
    setObjectName(QStringLiteral("frmControleMesaUtilitariosBalanca"));
    setWindowTitle(QStringLiteral("Testar Balança"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edPeso = new QLineEdit(this);
    edResposta = new QLineEdit(this);
    edMensagem = new QLineEdit(this);
    // The three fields only display the outcome of a test, so typing in them is blocked.
    for (QLineEdit* e : {edPeso, edResposta, edMensagem})
        e->setReadOnly(true);
    f->addRow(QStringLiteral("Peso Lido:"), edPeso);
    f->addRow(QStringLiteral("Resposta"), edResposta);
    f->addRow(QStringLiteral("Mensagem"), edMensagem);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    btTestar = new QPushButton(QStringLiteral("Testar Leitura de Peso"), this);
    btSair = new QPushButton(QStringLiteral("Sair"), this);
    b->addWidget(btTestar);
    b->addWidget(btSair);
    l->addLayout(b);
    connect(btTestar, &QPushButton::clicked, this, &TfrmControleMesaUtilitariosBalanca::TestarLeitura);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where BalancaPdv is a complete type, because destroying the unique_ptr needs its
// full definition.
TfrmControleMesaUtilitariosBalanca::~TfrmControleMesaUtilitariosBalanca() = default;

// Each test overwrites all three fields, so no result from an earlier reading is left beside a new
// one.
void TfrmControleMesaUtilitariosBalanca::TestarLeitura()
{
    // Keeps a second reading from being started by a click while this one, or its error message,
    // is still in progress. It is enabled again as the last step.
    btTestar->setEnabled(false);
    const pdv::LeituraTesteBalanca r = balanca_->LeTeste();
    edPeso->setText(br::number(r.peso, 3));
    edResposta->setText(r.resposta);
    // With no error, the weight decides the text: above 0 is a successful reading, 0 means nothing
    // was weighed. With an error, section(..., 1) drops the first line, so "A\r\nB" leaves "B" and
    // a one-line error leaves the field blank; the message box below shows the whole text.
    edMensagem->setText(r.erro.isEmpty() ? (r.peso > 0 ? QStringLiteral("Leitura realizada.")
                                                       : QStringLiteral("Nenhum peso foi lido."))
                                         : r.erro.section(QStringLiteral("\r\n"), 1));
    if (!r.erro.isEmpty())
        mostrarErro(r.erro);
    btTestar->setEnabled(true);
}

}  // namespace qvx::restaurante
