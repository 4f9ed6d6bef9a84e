/*
 * Edits one category through qrCadastro, the record held by the base form. The fields added with
 * campo or vincula are tied to columns there, while the code and the picture are refreshed by
 * mostraRegistro whenever the record's state changes. Choosing a picture writes its name into
 * edArquivoImg, the field of the arquivo_img column.
 */
#include "registers/produtos/frm_detalhe_categoria.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/environment.h"
#include "registers/produtos/imagens_categoria.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

TfrmDetalheCategoria::TfrmDetalheCategoria(QWidget* sender, int id_categoria)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("cat_001"), QStringLiteral("sit_001"), id_categoria, true, true,
                                true)
{
    setObjectName(QStringLiteral("frmDetalheCategoria"));
    setWindowTitle(QStringLiteral("Cadastro de Categoria"));
    // The key is the pair: cat_001 alone does not identify a row, because NovoId numbers the
    // categories within a company.
    qrCadastro.setTabela(QStringLiteral("categoria"), {QStringLiteral("cat_001"), QStringLiteral("emp_001")});
    qrCadastro.setSql(QStringLiteral("select * from categoria where cat_001 = :cat_001 and emp_001 = :id_empresa"));

    edCodigo = new QLineEdit(pnPrincipal);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setReadOnly(true);
    edCodigo->setFocusPolicy(Qt::NoFocus);
    edDescricao = new QLineEdit(pnPrincipal);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setMaxLength(40);
    // Capitals as the user types. setText moves the cursor to the end, so its position is saved
    // and put back; without that, a letter inserted in the middle would send the next one to the
    // end. setText does not emit textEdited, so the handler does not call itself.
    connect(edDescricao, &QLineEdit::textEdited, edDescricao, [this](const QString& t) {
        const int pos = edDescricao->cursorPosition();
        edDescricao->setText(t.toUpper());
        edDescricao->setCursorPosition(pos);
    });
    ckExibirIcone = new QCheckBox(QStringLiteral("Exibir Imagem"), pnPrincipal);
    ckExibirIcone->setObjectName(QStringLiteral("ckExibirIcone"));
    edDepartamento = new QSpinBox(pnPrincipal);
    edDepartamento->setObjectName(QStringLiteral("edDepartamento"));
    edDepartamento->setRange(0, 99);
    edArquivoImg = new QLineEdit(pnPrincipal);
    edArquivoImg->setObjectName(QStringLiteral("edArquivoImg"));
    edArquivoImg->setFocusPolicy(Qt::NoFocus);
    imagens = new ImagensCategoria(pnPrincipal);
    imagens->setObjectName(QStringLiteral("imagensCategoria"));

    auto* campos = new QFormLayout();
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("cat_002"));
    campo(*campos, QStringLiteral("Departamento (balança)"), edDepartamento, QStringLiteral("codigo_departamento_balanca"));
    campos->addRow(QString(), ckExibirIcone);
    campo(*campos, QStringLiteral("Imagem"), edArquivoImg, QStringLiteral("arquivo_img"));
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addLayout(campos);
    coluna->addWidget(imagens, 1);
    vincula(ckExibirIcone, QStringLiteral("b_exibir_icone"), QStringLiteral("Exibir Imagem"));
    campoObrigatorio(QStringLiteral("cat_002"));

    connect(imagens, &ImagensCategoria::imagemEscolhida, edArquivoImg, &QLineEdit::setText);
    // Connected before iniciaCadastro so that state changes during the start are shown too; the
    // direct call afterwards fills the form even if none was signalled.
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheCategoria::mostraRegistro);
    iniciaCadastro();
    mostraRegistro();
}

// Fills in what the form does not ask for: the key, the company, the user and time of creation,
// and the active status.
void TfrmDetalheCategoria::novoRegistro()
{
    qrCadastro.setValor(QStringLiteral("cat_001"),
                        NovoId(QStringLiteral("categoria"), QStringLiteral("cat_001"), RecProj.iEmp, QStringLiteral("emp_001")));
    qrCadastro.setValor(QStringLiteral("emp_001"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("usu_001_1"), RecProj.iUsuario);
    qrCadastro.setValor(QStringLiteral("dat_001_1"), environment::now());
    qrCadastro.setValor(QStringLiteral("sit_001"), situacao::kAtivo);
    qrCadastro.setValor(QStringLiteral("cat_003"), 1);
    qrCadastro.setValor(QStringLiteral("b_exibir_icone"), false);
    // edCodigo is not tied to a column, so the new number appears only through this call.
    mostraRegistro();
}

void TfrmDetalheCategoria::mostraRegistro()
{
    edCodigo->setText(qrCadastro.valor(QStringLiteral("cat_001")).toString());
    edArquivoImg->setReadOnly(true);
    // Pictures can be picked only while the record is being edited.
    imagens->setEscolhaPermitida(qrCadastro.emEdicao());
    imagens->mostra(qrCadastro.valor(QStringLiteral("arquivo_img")).toString());
}

}  // namespace qvx::cadastros
