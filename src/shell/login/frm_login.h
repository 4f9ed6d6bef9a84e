#pragma once
// TfrmLogin: the login window shown once at start-up. The user picks his company (hidden
// when the database has only one), types his login and password, and "Acessar" fills the
// login state. Enter in any control runs "Acessar".

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvx {

// One company of the company list.
struct TEmpresa {
    int iEMP = 0;
    QString sEMP;
};

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    static inline const QString kSelecione = QStringLiteral("SELECIONE...");

    bool Valida_Usuario(const QString& login, const QString& senha);
    // "Acessar": the checks in order; closes with OK when the user gets in.
    void btnAcessarClick();

    QComboBox* cbEmpresa = nullptr;
    QLineEdit* edUsuario = nullptr;
    QLineEdit* edSenha = nullptr;
    QPushButton* btnAcessar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QLabel* lbEmpresa = nullptr;
    QLabel* lbVersao = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void carregaEmpresas();
    const TEmpresa* empresaSelecionada() const;

    std::vector<TEmpresa> empresas_;
};

// Creates the login window, shows it modally and frees it; false when it did not close
// with OK (the program then ends). Legacy clear passwords are hashed first.
bool Chama_Login(QWidget* owner = nullptr);

}  // namespace qvx
