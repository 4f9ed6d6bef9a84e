#pragma once
// TfrmConfiguracao, "Configurações ": the window in which an administrator sets up the
// terminal (CONF/CONFIGURACAO.XML, the controls of the key catalogue) and the login
// company's row of empresas. Only the master user or an administrator opens it; for an
// administrator who is not the master the SAT, ECF, TEF, server-reset and "Quorvix" pages
// are hidden.
//
// The company row is held in edit the whole time and written only by "Confirmar", after
// the checks and after the terminal's settings were saved in one write of the file: a
// check that fails, or a file that cannot be written, leaves both stores as they were.

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "shell/db/params.h"
#include "shell/forms/frm_padrao.h"
#include "shell/forms/gravacao_alteracoes.h"
#include "shell/forms/registro.h"
#include "shell/forms/vinculo_registro.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qvx {
class ScreenRegistry;
struct LocalImpressao;
}  // namespace qvx
namespace qvx::dispositivos {
class LinhaIdentificadorChamada;
class TQvxBAL;
}  // namespace qvx::dispositivos
namespace qvx::report {
class ReportJob;
struct PrintSettings;
}  // namespace qvx::report
namespace qvx::settings {
class SettingsStore;
class TravaArquivo;
}

namespace qvx::configuracao {

class AcoesFiscaisConfiguracao;
class GrupoOpcoes;
class TConsoleECF;
class TConsoleTEF;
struct EmitenteSat;

class TfrmConfiguracao : public TfrmPadrao {
    Q_OBJECT
public:
    // Null, after "Acesso negado!", for a user neither master nor administrator.
    // `tab_visivel` is accepted and not used.
    static TfrmConfiguracao* Create(QWidget* sender, int tab_visivel);
    ~TfrmConfiguracao() override;

    // The last percentage of a delivery-platform price recalculation in this run.
    static double PorcentagemIfood;

    Registro qrEmpresa;

    QTabWidget* pcPrincipal = nullptr;
    QTabWidget* pcConfigNFCEQVX = nullptr;
    QTabWidget* pcEcf = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btVincularMesas = nullptr;
    QPushButton* btRecalcularPreco = nullptr;
    QPushButton* btBuscaCep = nullptr;
    QPushButton* btBuscaCidade = nullptr;
    QPushButton* btBuscaConta = nullptr;
    QPushButton* btBuscaCfop = nullptr;

    // The device and fiscal panels.
    QPushButton* btnAtivarSAT = nullptr;
    QPushButton* btnAtualizacaoSW = nullptr;
    QPushButton* btnConsultarSAT = nullptr;
    QPushButton* btnStatusOperacional = nullptr;
    QPushButton* btnExtrairLog = nullptr;
    QPushButton* btnTesteFimAFim = nullptr;
    QPushButton* btSelecionarCertificado = nullptr;
    QPushButton* btCNPJ = nullptr;
    QPushButton* btDataValidade = nullptr;
    QPushButton* btNumSerie = nullptr;
    QPushButton* btSubjectName = nullptr;
    QPushButton* btSHA256 = nullptr;
    QPushButton* btTestarGaveta = nullptr;
    QPushButton* btTestarBalanca = nullptr;
    QLineEdit* edPesoLido = nullptr;
    QLineEdit* edRespostaBalanca = nullptr;
    QLabel* lbMensagemBalanca = nullptr;
    QPushButton* btTestarIdentificador = nullptr;
    QLabel* lbIdentificador = nullptr;
    QPushButton* btImportarIBPT = nullptr;
    QProgressBar* pbIBPT = nullptr;
    QLabel* lbIBPT = nullptr;
    QPushButton* btRessetarServer = nullptr;
    dispositivos::TQvxBAL* QvxBAL1 = nullptr;
    dispositivos::LinhaIdentificadorChamada* ComPort1 = nullptr;
    // The test consoles of the fiscal printer and of the card-payment managers.
    TConsoleECF* consoleECF = nullptr;
    TConsoleTEF* consoleTEF = nullptr;

    // Prints the page test on a printer; tests write the job elsewhere.
    std::function<void(const report::ReportJob&, const report::PrintSettings&)> imprimeRelatorio;
    // The IBPT file the user chooses; empty when none.
    std::function<QString(QWidget*)> escolheArquivoIBPT;

    // The control of a company-row column: "db" + the column ("dbemp_002").
    QWidget* controleEmpresa(const QString& coluna) const;
    void registraEmpresa(const QString& coluna, QWidget* controle, const QString& legenda);
    // The page (or sub-page) widget by its object name.
    QWidget* pagina(const QString& nome) const;

    void FormShow();
    void btConfirmarClick();
    void btCancelarClick();
    void btRecalcularPrecoClick();
    void btVincularMesasClick();
    void BuscaCep();
    void BuscaCidade();
    void BuscaConta();
    void BuscaCfop();

    void btnAtivarSATClick();
    void btnAtualizacaoSWClick();
    void btnConsultarSATClick();
    void btnStatusOperacionalClick();
    void btnExtrairLogClick();
    void btnTesteFimAFimClick();
    void cbSSLLibChange(int posicao);
    void btSelecionarCertificadoClick();
    void btSHA256Click();
    void btConfigurarClick(const QString& local);
    void btTestarImpressaoClick(const QString& local);
    void btTestarGavetaClick();
    void btTestarBalancaClick();
    void btTestarIdentificadorClick();
    void ComPort1RxChar(const QString& recebido);
    void btImportarIBPTClick();
    void btRessetarServerClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // `suporte`: the support user, who also sees the pages kept for him.
    TfrmConfiguracao(QWidget* sender, bool suporte);

    // Building the window (frm_configuracao_paginas.cpp).
    void criaPaginas();
    QWidget* criaPagina(QTabWidget* pai, const QString& nome, const QString& legenda);
    QFormLayout* formularioDe(QWidget* pagina);
    // The catalogue's controls of `nomePagina` into `formulario`, but those of `fora`.
    void adicionaControles(const QString& nomePagina, QWidget* pai, QFormLayout* formulario,
                           const QStringList& fora = {});
    QWidget* adicionaControle(const QString& chave, QWidget* pai, QFormLayout* formulario);
    void criaPaginaGeral();
    void criaPaginaEmpresa();
    void criaPaginaSat();
    void criaPaginaNfe();
    void criaPaginaEcf();
    void criaPaginaMesa();
    void criaPaginaDelivery();
    void criaPaginaComanda();
    void criaPaginaSimples(const QString& nome, const QString& legenda);
    void criaPaginaGaveta();
    void criaPaginaBalanca();
    void criaPaginaFinanceiro();
    void criaPaginaQuorvix();
    void criaPaginaIfood();
    void criaBotoes();

    // The device and fiscal panels (frm_configuracao_fiscal.cpp, frm_configuracao_dispositivos.cpp).
    void criaPaineisFiscais();
    void criaPaineisDispositivos();
    void atualizaRedeSat();
    void habilitaBotoesCertificado();
    EmitenteSat emitenteSat() const;
    // Runs a fiscal action, showing its failure; nothing without the fiscal actions.
    void executaFiscal(const std::function<void(AcoesFiscaisConfiguracao&)>& acao);
    void mostraDadoCertificado(int dado);
    const LocalImpressao& localImpressao(const QString& nome) const;

    // Company-row controls bound to qrEmpresa.
    QLineEdit* textoEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f, int tamanho = 0);
    CampoNumero* numeroEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f, int casas = 2);
    QSpinBox* inteiroEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f);
    QCheckBox* logicoEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f);
    QComboBox* listaEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f, const Lista& itens);
    QLineEdit* mostraEmpresa(const QString& coluna, const QString& legenda, QFormLayout* f);

    // Showing.
    void carregaConfiguracao(const settings::SettingsStore& store);
    void aplicaReservas(const QStringList& chaves);
    void mostraPadroesLeitor(const settings::SettingsStore& store, const QStringList& chaves);
    void abreEmpresa();
    void atualizaDependentes();

    // The rules of the company row (frm_configuracao_empresa.cpp).
    void valorEmpresaAlterado(const QString& campo);
    void aplicaMascaraDocumento();
    void aplicaCep();
    void aplicaCidade();
    void aplicaConta();
    void habilitaJuros();
    void habilitaMargem();
    void verificaPgDump(bool marcado);
    void escolhe(QWidget* foco, const QString& sql, const QList<int>& visiveis, const QStringList& captions,
                 int retorno, const QString& filtro, const db::Params& params,
                 const std::function<void(const QVariant&)>& aplica);

    // Confirming.
    bool confereConfirmacao();
    bool confereEscPos();
    void focaControle(QWidget* controle);
    void gravaConfiguracao(const settings::TravaArquivo& trava);
    QList<const QWidget*> controlesGravados() const;
    void fotografaControles();
    // The company row as the form edited it, its conflicts with another terminal asked
    // about (nothing held): nothing when the user keeps the other's or the row is gone.
    std::optional<LinhaEditada> empresaAcertada();
    // The company row and then the terminal's file, in one transaction; false after its message.
    bool gravaEmpresaEArquivo(const LinhaEditada& linha);
    void mostraErroEmpresa(const db::DbError& e);
    void atualizaEstadoLogin();

    QWidget* controle(const QString& chave) const;
    template <class W>
    W* controleComo(const QString& chave) const
    {
        return qobject_cast<W*>(controle(chave));
    }

    std::unique_ptr<AcoesFiscaisConfiguracao> acoesFiscais_;
    VinculoRegistro vinculo_;
    QHash<QString, QWidget*> paginas_;
    QHash<QString, QWidget*> controles_;  // the catalogue's, by key
    QHash<QString, QWidget*> empresa_;
    QHash<QString, QString> legendasEmpresa_;  // captions of the company columns, for a conflict's warning
    QList<QLabel*> obrigatorios_;
    QWidget* areaSat_ = nullptr;
    QWidget* areaNfe_ = nullptr;
    QWidget* areaEcf_ = nullptr;
    QWidget* grupoGaveta_ = nullptr;
    QWidget* grupoBalanca_ = nullptr;
    int chaveEmpresa_ = 0;
    QVariantMap empresaLida_;  // the company row as read, so confirming writes only what changed here
    bool mostrado_ = false;
    // Each saved control's value as the form showed it on opening, and the keys the file
    // lacked then: confirming writes only what differs.
    QHash<QString, QVariant> mostrados_;
    QSet<QString> ausentes_;
    bool fotografado_ = false;
};

// "TfrmConfiguracao", its argument "empresa" standing for tab_visivel.
void registrarTelasConfiguracao(ScreenRegistry& registro);

}  // namespace qvx::configuracao
