#include <QApplication>
#include <QEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <exception>

#include "app/telas.h"
#include "fiscal/issuing/ambiente_fiscal.h"
#include "platform/ao_lado.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "platform/traducao_qt.h"
#include "shell/exportacao/backup.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/programa.h"
#include "shell/printing/configura_cozinha.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/protecao.h"
#include "shell/startup/configura_banco.h"

namespace {

void identificaPrograma()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));
}

// Ends the program once the main window has been painted for the first time, so the
// start-up can be timed as a whole process (bench/bench_inicio.cpp): nothing is asked, the
// login that follows is left as if cancelled.
const QLatin1String kOpcaoSairAoMostrar("--sair-ao-mostrar");

class SaiAoMostrar final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (!saindo_ && evento->type() == QEvent::Paint) {
            const auto* widget = qobject_cast<QWidget*>(alvo);
            if (widget && widget->window()->objectName() == QLatin1String("frmMenu")) {
                saindo_ = true;
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
        }
        return QObject::eventFilter(alvo, evento);
    }

private:
    bool saindo_ = false;
};

bool temOpcao(int argc, char** argv, QLatin1String opcao)
{
    for (int i = 1; i < argc; ++i)
        if (opcao == QLatin1String(argv[i]))
            return true;
    return false;
}

bool modoConfiguracao(int argc, char** argv, const QString& modo)
{
    for (int i = 1; i < argc; ++i)
        if (modo == QLatin1String(argv[i]))
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (modoConfiguracao(argc, argv, qvx::kOpcaoConfigurarBanco)) {
        // No window: it runs from the installation's scripts, with or without a display.
        QCoreApplication app(argc, argv);
        identificaPrograma();
        QTextStream entrada(stdin);
        QTextStream erros(stderr);
        return qvx::configurarBanco(app.arguments(), entrada, erros);
    }
    if (modoConfiguracao(argc, argv, qvx::kOpcaoConfigurarCozinha)) {
        QCoreApplication app(argc, argv);
        identificaPrograma();
        QTextStream erros(stderr);
        return qvx::configurarCozinha(app.arguments(), erros);
    }
    if (modoConfiguracao(argc, argv, qvx::kOpcaoConfigurarCaixa)) {
        QCoreApplication app(argc, argv);
        identificaPrograma();
        QTextStream erros(stderr);
        return qvx::configurarCaixa(app.arguments(), erros);
    }

    // An exception that an event handler lets through is shown, and the program goes on.
    qvx::AplicacaoProtegida app(argc, argv);
    identificaPrograma();
    // Qt's own dialogs and menus in Portuguese, where the machine has the translation
    qvx::instalaTraducaoQt();
    if (temOpcao(argc, argv, kOpcaoSairAoMostrar))
        app.installEventFilter(new SaiAoMostrar(&app));
    qvx::issuing::instalaAmbienteFiscal();
    // every page preview prints and exports beside the window, under its progress dialog
    qvx::report::setDefaultPrintRunner(&qvx::ImprimeAoLadoDaJanela);
    qvx::registrarTelas();
    try {
        const auto frmMenu = qvx::iniciarPrograma();
        if (!frmMenu)
            return 0;
        const int codigo = app.exec();
        // a print or a report cancelled at the end ends on its own, before the process does,
        // and so does a backup under way
        qvx::CancelaBackupEmAndamento();
        qvx::AguardaFimDosTrabalhosAoLado(std::chrono::seconds(10));
        return codigo;
    } catch (const std::exception& e) {
        qvx::mostrarErro(QString::fromUtf8(e.what()));
        return 1;
    }
}
