#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <exception>

#include "app/telas.h"
#include "fiscal/issuing/ambiente_fiscal.h"
#include "platform/prompt.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/programa.h"
#include "shell/startup/configura_banco.h"

namespace {

void identificaPrograma()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));
}

bool modoConfigurarBanco(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qvx::kOpcaoConfigurarBanco == QLatin1String(argv[i]))
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (modoConfigurarBanco(argc, argv)) {
        // No window: it runs from the installation's scripts, with or without a display.
        QCoreApplication app(argc, argv);
        identificaPrograma();
        QTextStream entrada(stdin);
        QTextStream erros(stderr);
        return qvx::configurarBanco(app.arguments(), entrada, erros);
    }

    QApplication app(argc, argv);
    identificaPrograma();
    qvx::issuing::instalaAmbienteFiscal();
    qvx::registrarTelas();
    try {
        const auto frmMenu = qvx::iniciarPrograma();
        if (!frmMenu)
            return 0;
        return app.exec();
    } catch (const std::exception& e) {
        qvx::mostrarErro(QString::fromUtf8(e.what()));
        return 1;
    }
}
