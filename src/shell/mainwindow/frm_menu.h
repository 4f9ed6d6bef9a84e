#pragma once
// TfrmMenu (frmMenu, "ERP - Quorvix"): the program's main window. Its start-up opens the
// one database connection, prepares the terminal's settings file, runs the login, loads
// the company row and the terminal's cash session and starts the timers; its ribbon opens
// every screen of the system through the screen registry. It owns what the screens share:
// the connection conexao, the settings file cdsCFG and the company row qrEmpresa.
//
// The start-up runs in two steps, as the window is created and as it is first shown
// (FormCreate, FormShow); each returns false when the program must end there. Timer
// handlers are ordinary methods, called by the timers and by other screens.

#include <QMainWindow>

#include "shell/db/connection.h"
#include "shell/db/query.h"
#include "shell/mainwindow/ribbon_commands.h"
#include "shell/settings/settings_file.h"
#include "shell/startup/arquivo_servidor.h"

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qvx {

class ClickablePanel;

inline const QColor kCorCaixaAberto{114, 189, 32};
inline const QColor kCorCaixaFechado{255, 70, 80};
inline const QString kServidorSemResposta =
    QStringLiteral("Servidor do banco de dados sem resposta: as operações não são gravadas até ele voltar.");
inline const QString kServidorDeVolta = QStringLiteral("Conexão com o servidor do banco de dados restabelecida.");

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget* parent = nullptr);
    ~TfrmMenu() override;

    // Version label, database connection, settings file; false when the connection failed.
    bool FormCreate();
    // Login, backup, company row, cash session, layout and timers; false when the login
    // did not succeed (or the connection is not open).
    bool FormShow();

    bool AbreDATABASE();
    void AbreXMLCFG();
    bool Chama_Login();
    void BackupAutomatico();
    void carregaCaixaUsuario();
    // Reopens qrEmpresa for RecProj.iEmp.
    void abreEmpresa();

    // Cash panel and user label.
    void tmStatusTimer();
    // Kitchen print queue and mobile pre-bills.
    void TmImpMobileTimer();
    // Hides the restaurant commands for a company that is not a restaurant.
    void AlternaLojaRestaurante();
    // The product counts of the product panel.
    void ExibirEstoqueProduto();

    // Keys of the terminal's settings file, used as given.
    QString LerString(const QString& sNome, const QString& Default);
    bool LerBoolean(const QString& sNome, bool Default);

    // What a ribbon command does; the cash panel is brought up to date once it is done.
    void executaComando(const RibbonCommand& comando);
    // The cash panel's click: the cash opening without an open session, else the status.
    void tpCaixaStatusClick();

    db::Connection conexao;
    db::Query qrEmpresa;
    ArquivoServidor cdsConexao;
    settings::SettingsFile cdsCFG;

    QTabWidget* dxRibbon1 = nullptr;
    ClickablePanel* tpCaixaStatus = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* lblQtdeProdutoEstoque = nullptr;
    QLabel* lblQtdeProdutoAtivo = nullptr;
    QLabel* lblQtdeProdutoInativo = nullptr;
    QLabel* lbVersao = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lbServidor = nullptr;  // the database server out of reach, and back
    QPushButton* imgLogoRodape = nullptr;
    QTimer* tmStatus = nullptr;
    QTimer* TmImpMobile = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the main window ends the program, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;

private:
    void criaRibbon();
    QWidget* criaPainelProdutos();
    QWidget* criaRodape();
    static void acompanhaServidor(QLabel* rotulo);
    int indiceAba(const QString& caption) const;
    void setAbaVisivel(const QString& caption, bool visivel);
    void abreSiteFabricante();
    void abreTelaDoComando(const RibbonCommand& comando);

    db::Connection* conexaoAnterior_ = nullptr;
};

// The main window while it exists; null before and after.
extern TfrmMenu* frmMenu;

}  // namespace qvx
