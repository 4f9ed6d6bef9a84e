#pragma once
// TfrmDetalheCliente, "Cadastro de Clientes": one customer of the company with its own
// Novo, Editar, Excluir, Salvar and Cancelar (F2 to F6). A new customer takes the company's
// next number as it is stored; its person type sets the taxpayer state and sex while it is
// being inserted. Postal code, city and district fill the address; a CPF/CNPJ another
// customer has is kept only when the user says so. The account moves by manual credits and
// debits, and the last tab shows the customer's purchases and receivables.

#include "shell/forms/frm_modelo.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/forms/vinculo_registro.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace qvx {
class GradeModel;
}

namespace qvx::cadastros {

class TfrmDetalheCliente : public TfrmModelo {
    Q_OBJECT
public:
    using Estado = RegistroCadastro::Estado;

    // Null, after "Acesso negado para o usuário ...!", when the user may not keep customers.
    static TfrmDetalheCliente* Create(QWidget* sender, int id_cliente);
    TfrmDetalheCliente(QWidget* sender, int id_cliente);

    RegistroCadastro qrCadastro;

    QTabWidget* pcPrincipal = nullptr;
    QLineEdit* edCodigo = nullptr;
    QLineEdit* edNome = nullptr;
    QComboBox* cbTipoPessoa = nullptr;
    QComboBox* cbSituacaoIE = nullptr;
    QComboBox* cbSexo = nullptr;
    QLineEdit* edCPFCNPJ = nullptr;
    QLineEdit* edIdCep = nullptr;
    QLineEdit* edEndereco = nullptr;
    QLineEdit* edIDBairro = nullptr;
    QLineEdit* edBairro = nullptr;
    QLineEdit* edIDCidade = nullptr;
    QLineEdit* edCidadeDesc = nullptr;
    QLineEdit* edUF = nullptr;
    CampoNumero* edLimiteCredito = nullptr;
    QLineEdit* edTotalGastos = nullptr;
    QLineEdit* edSaldoAtual = nullptr;
    QLineEdit* edPontos = nullptr;
    QLineEdit* edSituacao = nullptr;
    QLineEdit* edObsBloqueio = nullptr;
    QLineEdit* edDataCadastro = nullptr;
    QLabel* lbTotalHistorico = nullptr;
    GradeModel* dsHistoricoCompras = nullptr;
    GradeModel* dsProdutosComprados = nullptr;
    GradeModel* dsContasAReceber = nullptr;
    GradeModel* dsContasRecebidas = nullptr;

    QPushButton* btNovo = nullptr;
    QPushButton* btEditar = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btLancarCreditoCC = nullptr;
    QPushButton* btLancarDebitoCC = nullptr;
    QPushButton* btMaisPontos = nullptr;
    QPushButton* btMenosPontos = nullptr;
    QPushButton* btIncluirBairro = nullptr;
    QPushButton* btEditarBairro = nullptr;
    QPushButton* btAtivar = nullptr;
    QPushButton* btBloquear = nullptr;
    QPushButton* btDesbloquear = nullptr;

    void Novo();
    void Editar();
    void Excluir();
    void Salvar();
    void Cancelar();
    void LancarMovimento(const QString& tipo);
    void BuscaBairro();
    void BuscaCep();
    void BuscaCidade();
    void IncluirBairro();
    void EditarBairro();
    void Ativar();
    void Bloquear();
    void Desbloquear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* criaDadosCadastrais();
    QWidget* criaDadosAdicionais();
    QWidget* criaBloqueio();
    QWidget* criaMovimentoFinanceiro();
    QLineEdit* texto(QWidget* parent, const char* nome, const QString& campo, int tamanho,
                     VinculoRegistro::Texto tipo = VinculoRegistro::Texto::Livre);

    void abre(int id_cliente);
    void valorAlterado(const QString& campo);
    void regraTipoPessoa();
    void aplicaCep();
    void aplicaCidade();
    void aplicaBairro();
    void verificaDocumento();
    void mostraSaldoDisponivel();
    void leHistorico();
    void habilitaBotoes();
    void habilitaSituacao();
    bool teclaDeAtalho(int tecla);
    // Runs the picker and puts the chosen value into the field; false when cancelled.
    void escolhe(QLineEdit* edit, const QString& campo, const QString& sql, const QList<int>& visiveis,
                 const QStringList& captions, int retorno, const QString& filtro);

    VinculoRegistro vinculo_;
};

}  // namespace qvx::cadastros
