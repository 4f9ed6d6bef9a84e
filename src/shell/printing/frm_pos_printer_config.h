#pragma once
// TFrmPosPrinterConfig: the editor of one printing place's profile CONF/IMP_<PLACE>.xml,
// with the test prints of its own printer component (never the main window's). Closing
// the form writes every key of the profile from the controls.

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "platform/escpos/qvx_pos_printer.h"
#include "shell/printing/perfil_impressora.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qvx {

class TFrmPosPrinterConfig : public QDialog {
    Q_OBJECT
public:
    // Nothing for an empty or blank place name. Creates CONF and an empty profile when
    // missing.
    static std::unique_ptr<TFrmPosPrinterConfig> Create(QWidget* owner, const QString& nome_impressora);
    ~TFrmPosPrinterConfig() override;

    const QString& CaminhoPerfil() const { return caminho_; }
    TQvxPosPrinter& PosPrinter() { return impressora_; }
    // The profile as the controls hold it.
    PerfilImpressora PerfilDosControles() const;

    // The test samples appended to the memo by the editor's buttons.
    QString AmostraFormatacao() const;
    QString AmostraAlinhamento() const;
    static QString AmostraCodigoBarras();
    static QString AmostraQRCode();
    QString AmostraLogotipo() const;
    static QString AmostraTagsInvalidas();
    static QString AmostraPaginaCodigo();

    void done(int resultado) override;

private:
    TFrmPosPrinterConfig(QWidget* owner, const QString& nome);

    // A number control, its profile key and the printer property it sets at once.
    struct Spin {
        QSpinBox* controle;
        int PerfilImpressora::*campo;
        std::function<void(TQvxPosPrinter&, int)> aplicar;
    };

    void montarTela();
    QSpinBox* novoSpin(const char* nome, int PerfilImpressora::*campo, int minimo, int maximo,
                       std::function<void(TQvxPosPrinter&, int)> aplicar);
    void mostrarPerfil(const PerfilImpressora& p);
    void mostrarModeloEPorta();
    void salvarPerfil();
    void ativarOuDesativar();
    void configurarPorta();
    void modeloMudou(int indice);
    void portaMudou();
    void paginaMudou(int indice);
    void spinMudou(const Spin& s);
    void acrescentar(const QString& texto);
    void imprimir();
    void imprimirLinhaALinha();
    void lerStatus();
    void lerInformacoes();
    void abrirGaveta();
    // Runs a printer operation; its failure is shown to the user.
    template <class F>
    void comImpressora(F&& operacao);

    QString nome_;
    QString caminho_;
    TQvxPosPrinter impressora_;
    int modeloMostrado_ = 0;
    bool carregando_ = false;

    QComboBox* cbxModelo;
    QComboBox* cbxPorta;
    QComboBox* cbxPagCodigo;
    QLineEdit* edLog;
    QCheckBox* cbControlePorta;
    QCheckBox* cbTraduzirTags;
    QCheckBox* cbIgnorarTags;
    QCheckBox* cbHRI;
    QList<Spin> spins_;
    QPushButton* btAtivar;
    QPushButton* btConfiguraPorta;
    QPlainTextEdit* mImp;
    QPlainTextEdit* mLog;
};

}  // namespace qvx
