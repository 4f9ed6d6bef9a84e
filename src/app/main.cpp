#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ERP - Quorvix"));
    window.setCentralWidget(new QLabel(QStringLiteral("Quorvix"), &window));
    window.showMaximized();
    return app.exec();
}
