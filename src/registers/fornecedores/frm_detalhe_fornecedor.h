#pragma once
// TfrmDetalheFornecedor, "Cadastro de Fornecedor": one supplier of the company. A new
// supplier is a company ("J") and needs a CNPJ; a person ("F") needs a CPF instead. A CNPJ
// or CPF with wrong check digits, or one another supplier of the company has, is kept only
// when the user says so. A postal code fills only the address fields still empty; a city
// sets the city name and state, over what they held. The key comes from the database.

#include "registers/comum/frm_cadastro_codigo.h"
#include "registers/fornecedores/fornecedor.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qvx::cadastros {

class TfrmDetalheFornecedor : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    TfrmDetalheFornecedor(QWidget* sender, int id_fornecedor);

    QLineEdit* edFornecedor = nullptr;
    QLineEdit* edRazaoSocial = nullptr;
    QComboBox* cbTipoPessoa = nullptr;
    QLineEdit* edCNPJ = nullptr;
    QLineEdit* edCPF = nullptr;
    QLineEdit* edCEP = nullptr;
    QLineEdit* edEndereco = nullptr;
    QLineEdit* edBairro = nullptr;
    QLineEdit* edCidade = nullptr;
    QLineEdit* edNomeCidade = nullptr;
    QLineEdit* edUF = nullptr;
    QLineEdit* edDataCadastro = nullptr;
    QPlainTextEdit* edObservacoes = nullptr;
    QPushButton* btBuscaCep = nullptr;
    QPushButton* btBuscaCidade = nullptr;

    // The pickers of the postal code and the city, while the record is being edited: the
    // chosen value goes into the field and runs its lookup.
    void BuscaCep();
    void BuscaCidade();

protected:
    bool validaCadastro() override;

private:
    void valorAlterado(const QString& campo);
    // The CNPJ and CPF edits follow the person type while the record is open.
    void habilitaDocumentos();
    void verificaDocumento(Documento documento);
    void aplicaCep();
    void aplicaCidade();
    void escolhe(QLineEdit* edit, const QString& coluna, const QString& sql, const QList<int>& visiveis,
                 const QStringList& captions, int retorno);
    // The edit's text goes into its column as it is left, so its rule runs at once.
    void gravaAoSair(QLineEdit* edit, const QString& coluna);
};

}  // namespace qvx::cadastros
