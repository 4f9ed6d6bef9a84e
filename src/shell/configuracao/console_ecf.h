#pragma once
// The fiscal-printer test console of the settings form's ECF page: activation with the
// values typed on the page, the printer's state, the Z-reduction data and the reduction
// itself, and the fiscal-menu readings to the printer or to a file. Nothing it does saves
// the page's settings.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ecf/qvx_ecf.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qvx::configuracao {

// The lines "Ler Dados RZ" writes for a Z reduction's data.
QStringList LinhasDadosReducaoZ(const ecf::DadosReducaoZ& dados);
// Every character outside 32 to 127 written as "#" + its code.
QString TextoVisivelECF(const QString& texto);

class TConsoleECF : public QWidget {
    Q_OBJECT
public:
    // `controle` finds the page's settings controls by key (CBECFPORTA ...). The Z-reduction
    // and fiscal-menu controls go into their pages.
    TConsoleECF(QWidget* parent, QWidget* paginaReducaoZ, QWidget* paginaMenuFiscal,
                std::function<QWidget*(const QString&)> controle);
    ~TConsoleECF() override;

    std::unique_ptr<ecf::TQvxECF> QvxECF1;

    QPushButton* btAtivar = nullptr;
    QLabel* lbECFStatus = nullptr;
    QLabel* lbECFUltimoComando = nullptr;
    QPlainTextEdit* mResp = nullptr;
    QPushButton* btLerDadosRZ = nullptr;
    QPushButton* btLerDadosUltimaRZ = nullptr;
    QPushButton* btReducaoZ = nullptr;
    QPlainTextEdit* mRZ = nullptr;
    QPushButton* btArqMF = nullptr;
    QPushButton* btLX = nullptr;
    QPushButton* btLMFC = nullptr;
    QPushButton* btLMFS = nullptr;
    QCheckBox* ckGerarArquivo = nullptr;
    QCheckBox* ckCotepe = nullptr;
    QTabWidget* pcIntervalo = nullptr;
    QDateEdit* edDataInicial = nullptr;
    QDateEdit* edDataFinal = nullptr;
    QSpinBox* edCOOInicial = nullptr;
    QSpinBox* edCOOFinal = nullptr;

    // The file the user chooses to write (title, filter as "Texto (*.ext)", extension);
    // empty when none. Tests answer it.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> escolheArquivo;

    void btAtivarClick();
    void btLerDadosRZClick();
    void btLerDadosUltimaRZClick();
    void btReducaoZClick();
    void btArqMFClick();
    void btLXClick();
    void btLMFCClick();
    void btLMFSClick();

private:
    void criaPaginaReducaoZ(QWidget* pagina);
    void criaPaginaMenuFiscal(QWidget* pagina);
    void ativa();
    void aplicaValoresDaPagina();
    void mostraValoresDoComponente();
    void atualizaStatus();
    void log(const QString& linha);
    // Runs an action of an active printer, showing its failure.
    void executa(const std::function<void()>& acao);
    void mostraDadosRZ(const ecf::DadosReducaoZ& dados);
    ecf::IntervaloMF intervalo() const;
    QString arquivoTexto();
    static void informaArquivo(const QString& inicio, const QString& caminho);
    template <class W>
    W* controleComo(const char* chave) const;

    std::function<QWidget*(const QString&)> controle_;
};

}  // namespace qvx::configuracao
