/*
 * Builds the supplier form and applies its rules while a record is edited. The constructor makes
 * the edits from a table, ties them to columns of qrCadastro, connects the signals and only then
 * starts the register. Changed values come back through valorAlterado, which sends each column to
 * its document check, postal code lookup or city lookup. The pickers write through the same
 * record, so a picked value takes the same path as a typed one. validaCadastro is the last check,
 * for the document the person type asks for.
 */
#include "registers/fornecedores/frm_detalhe_fornecedor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/ufuncoes.h"

namespace qvx::cadastros {
namespace {

// These codes are what tipo_pessoa stores, what the combo carries as item data and what the
// document rules compare. The supplier list also tests for 'J' in its SQL, so a change here has to
// be made there too.
const QString kJuridica = QStringLiteral("J");
const QString kFisica = QStringLiteral("F");

// Handed to the base constructor as a function rather than a finished map, so the number and the
// server time are read when it is called, not when the form's arguments are built.
QVariantMap valoresNovoFornecedor()
{
    // The number is asked for within the login company, the same company stored beside it, because
    // the record's key is the pair of both columns.
    return {{QStringLiteral("id_fornecedor"),
             NovoId(QStringLiteral("fornecedor"), QStringLiteral("id_fornecedor"), RecProj.iEmp, QStringLiteral("id_empresa"))},
            {QStringLiteral("id_empresa"), RecProj.iEmp},
            {QStringLiteral("id_usuario_cadastro"), RecProj.iUsuario},
            {QStringLiteral("tipo_pessoa"), kJuridica},
            {QStringLiteral("id_situacao"), situacao::kAtivo},
            {QStringLiteral("data_cadastro"), DataServer()}};
}

}  // namespace

// Order matters here: the edits must exist before they are limited, bound or connected, and the
// table, SQL, required columns and signals must be in place before iniciaCadastro starts the
// record.
TfrmDetalheFornecedor::TfrmDetalheFornecedor(QWidget* sender, int id_fornecedor)
    : TfrmCadastroCodigo(sender, QStringLiteral("id_fornecedor"), QStringLiteral("id_situacao"), id_fornecedor,
                         valoresNovoFornecedor, OrigemChave::Banco)
{
    setObjectName(QStringLiteral("frmDetalheFornecedor"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedor"));
    // two columns of fields: one column of thirty rows would be taller than a 768 screen and
    // cut the buttons off; the contacts, bank and registrations go to the right
    auto* colunas = new QHBoxLayout(pnPrincipal);
    auto* esquerda = new QFormLayout;
    auto* direita = new QFormLayout;
    colunas->addLayout(esquerda);
    colunas->addLayout(direita);
    // The column being filled; it starts on the left and moves to the right once, inside the loop.
    QFormLayout* campos = esquerda;
    campos->addRow(QStringLiteral("Código"), edCodigo);

    // One row of the form. The label is turned into a QString as UTF-8 because it may hold
    // accents; the object and column names are plain Latin-1.
    struct Texto {
        // Address of the pointer that receives the new edit, so the loop can fill the form's
        // members.
        QLineEdit** edit;
        const char* nome;
        const char* rotulo;
        const char* coluna;
        int tamanho;
        // True sends the edit through editorMaiusculas, which is also given the length; false sets
        // just the maximum length.
        bool maiusculas;
    };
    // Shared target for edits that need no member. Each such row overwrites it, so after the loop
    // it merely points to the last one, edCNAE.
    QLineEdit* outro = nullptr;
    // The order of the entries is the order of the rows on screen. The postal code takes 9
    // characters, room for eight digits and a hyphen; the lookup compares digits alone.
    const Texto textos[] = {
        {&edFornecedor, "edFornecedor", "Fornecedor", "nome_fantasia", 100, true},
        {&edRazaoSocial, "edRazaoSocial", "Razão social", "razao_social", 100, true},
        {&edCNPJ, "edCNPJ", "CNPJ", "cnpj", 14, false},
        {&edCPF, "edCPF", "CPF", "cpf", 11, false},
        {&edCEP, "edCEP", "CEP", "endereco_cep", 9, false},
        {&edEndereco, "edEndereco", "Endereço", "endereco_logradouro", 100, true},
        {&outro, "edNumero", "Número", "endereco_numero", 20, false},
        {&outro, "edComplemento", "Complemento", "endereco_complemento", 100, true},
        {&edBairro, "edBairro", "Bairro", "endereco_bairro", 100, true},
        {&edCidade, "edCidade", "Código da cidade", "id_cidade", 9, false},
        {&edNomeCidade, "edNomeCidade", "Cidade", "endereco_cidade", 100, true},
        {&edUF, "edUF", "UF", "endereco_uf", 2, true},
        {&outro, "edTelefone1", "Telefone 1", "telefone1", 20, false},
        {&outro, "edTelefone2", "Telefone 2", "telefone2", 20, false},
        {&outro, "edCelular1", "Celular 1", "celular1", 20, false},
        {&outro, "edCelular2", "Celular 2", "celular2", 20, false},
        {&outro, "edContato1", "Contato 1", "nome_contato1", 100, true},
        {&outro, "edContato2", "Contato 2", "nome_contato2", 100, true},
        {&outro, "edEmail", "Email", "email", 100, false},
        {&outro, "edSite", "Site", "site", 100, false},
        {&outro, "edBanco", "Banco", "banco", 100, false},
        {&outro, "edAgencia", "Agência", "agencia", 20, false},
        {&outro, "edConta", "Conta", "conta", 20, false},
        {&outro, "edInscricaoEstadual", "Inscrição Estadual", "inscricao_estadual", 20, false},
        {&outro, "edInscricaoMunicipal", "Inscrição municipal", "inscricao_municipal", 20, false},
        {&outro, "edCodigoMunicipio", "Código do município", "codigo_municipio", 20, false},
        {&outro, "edCodigoIBGE", "Código IBGE", "codigo_ibge", 20, false},
        {&outro, "edCNAE", "CNAE", "cnae", 20, false},
    };
    for (const Texto& t : textos) {
        // Tested by name because this row shares `outro` with others and its address would not
        // tell it apart. The switch comes before the row is added, so Telefone 1 itself already
        // lands on the right.
        if (qstrcmp(t.nome, "edTelefone1") == 0)
            campos = direita;
        auto* edit = criaControle<QLineEdit>(QString::fromLatin1(t.nome), pnPrincipal);
        if (t.maiusculas)
            editorMaiusculas(edit, t.tamanho);
        else
            edit->setMaxLength(t.tamanho);
        *t.edit = edit;
        // These two members have addresses of their own, so comparing the pointers is enough to
        // recognise them.
        if (t.edit == &edCEP || t.edit == &edCidade) {
            // the postal code and the city have their pickers beside them
            auto* linha = new QWidget(pnPrincipal);
            auto* caixa = new QHBoxLayout(linha);
            // Without margins the wrapped edit lines up with the plain edits above and below it.
            caixa->setContentsMargins(0, 0, 0, 0);
            auto* busca = criaControle<QPushButton>(t.edit == &edCEP ? QStringLiteral("btBuscaCep")
                                                                      : QStringLiteral("btBuscaCidade"),
                                                    linha);
            busca->setText(QStringLiteral("..."));
            // A click leaves the keyboard focus where it is, and the Tab key passes over the
            // button.
            busca->setFocusPolicy(Qt::NoFocus);
            caixa->addWidget(edit);
            caixa->addWidget(busca);
            (t.edit == &edCEP ? btBuscaCep : btBuscaCidade) = busca;
            // The layout must receive the wrapper while the column must be tied to the edit inside
            // it, so adding the row and binding are two steps here instead of one call to campo.
            campos->addRow(QString::fromUtf8(t.rotulo), linha);
            vincula(edit, QString::fromLatin1(t.coluna), QString::fromUtf8(t.rotulo));
        } else {
            campo(*campos, QString::fromUtf8(t.rotulo), edit, QString::fromLatin1(t.coluna));
        }
        if (t.edit == &edFornecedor) {
            // the person type sits before the documents it governs
            cbTipoPessoa = criaControle<QComboBox>(QStringLiteral("cbTipoPessoa"), pnPrincipal);
            cbTipoPessoa->addItem(QStringLiteral("Jurídica"), kJuridica);
            cbTipoPessoa->addItem(QStringLiteral("Física"), kFisica);
            campo(*campos, QStringLiteral("Tipo"), cbTipoPessoa, QStringLiteral("tipo_pessoa"));
        }
    }
    // Done after the loop, when the members are filled. Nine digits for the city give at most
    // 999999999, which fits the int that aplicaCidade converts it to.
    editorDigitos(edCNPJ, 14);
    editorDigitos(edCPF, 11);
    editorDigitos(edCidade, 9);
    edObservacoes = criaControle<QPlainTextEdit>(QStringLiteral("edObservacoes"), pnPrincipal);
    // Room for about four lines of text plus 12 pixels: with a line spacing of 16 the limit is 76.
    edObservacoes->setMaximumHeight(edObservacoes->fontMetrics().lineSpacing() * 4 + 12);
    // Names the left column outright, since `campos` has pointed to the right one since Telefone
    // 1.
    campo(*esquerda, QStringLiteral("Observações"), edObservacoes, QStringLiteral("observacoes"));
    // Display only and tied to no column: habilitaDocumentos and valorAlterado write its text from
    // data_cadastro.
    edDataCadastro = criaControle<QLineEdit>(QStringLiteral("edDataCadastro"), pnPrincipal);
    edDataCadastro->setReadOnly(true);
    edDataCadastro->setFocusPolicy(Qt::NoFocus);
    esquerda->addRow(QStringLiteral("Data de cadastro"), edDataCadastro);

    connect(btBuscaCep, &QPushButton::clicked, this, &TfrmDetalheFornecedor::BuscaCep);
    connect(btBuscaCidade, &QPushButton::clicked, this, &TfrmDetalheFornecedor::BuscaCidade);

    // The key pairs the supplier with its company, and the where clause below asks for the same
    // pair.
    qrCadastro.setTabela(QStringLiteral("fornecedor"), {QStringLiteral("id_fornecedor"), QStringLiteral("id_empresa")});
    // Holds every column bound to a control above and every column valoresNovoFornecedor fills,
    // including the user and the situation, which have no control here. A new field needs its
    // column in this list as well.
    qrCadastro.setSql(QStringLiteral(
        "select id_fornecedor, id_empresa, nome_fantasia, razao_social, tipo_pessoa, cnpj, cpf, endereco_cep, "
        "endereco_logradouro, endereco_numero, endereco_complemento, endereco_bairro, id_cidade, endereco_cidade, "
        "endereco_uf, telefone1, telefone2, celular1, celular2, nome_contato1, nome_contato2, email, site, banco, "
        "agencia, conta, inscricao_estadual, inscricao_municipal, codigo_municipio, codigo_ibge, cnae, observacoes, "
        "data_cadastro, id_usuario_cadastro, id_situacao from fornecedor "
        "where id_fornecedor = :id_fornecedor and id_empresa = :id_empresa"));
    // CNPJ and CPF are left out because which of them is required depends on the person type;
    // validaCadastro decides that.
    for (const char* coluna : {"nome_fantasia", "razao_social", "tipo_pessoa"})
        campoObrigatorio(QString::fromLatin1(coluna));

    // These are the edits whose columns start a check or a lookup in valorAlterado.
    for (auto [edit, coluna] : {std::pair{edCNPJ, "cnpj"}, std::pair{edCPF, "cpf"}, std::pair{edCEP, "endereco_cep"},
                                std::pair{edCidade, "id_cidade"}})
        gravaAoSair(edit, QString::fromLatin1(coluna));
    // activated comes only from a choice made by the user, so showing a loaded record in the combo
    // does not write the type back.
    connect(cbTipoPessoa, &QComboBox::activated, this, [this] {
        if (qrCadastro.emEdicao())
            qrCadastro.setValor(QStringLiteral("tipo_pessoa"), cbTipoPessoa->currentData());
    });
    connect(&qrCadastro.registro(), &Registro::valorAlterado, this, &TfrmDetalheFornecedor::valorAlterado);
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheFornecedor::habilitaDocumentos);
    iniciaCadastro();
    // Called directly as well, so the document edits and the date match the state reached at the
    // start whether or not a signal announced it.
    habilitaDocumentos();
}

// Surrounding spaces are dropped and blank text becomes a null value: " 123 " is stored as "123",
// and "   " as null.
void TfrmDetalheFornecedor::gravaAoSair(QLineEdit* edit, const QString& coluna)
{
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, coluna] {
        // editingFinished also comes when the user just passes through the edit, so a record
        // merely being viewed must be left alone.
        if (!qrCadastro.emEdicao())
            return;
        const QString texto = edit->text().trimmed();
        qrCadastro.setValor(coluna, texto.isEmpty() ? QVariant() : QVariant(texto));
    });
}

// Outside editing nothing runs, so loading a record starts no question and no lookup. A handler
// may set columns itself and so come back here; this ends because an emptied document or city
// returns at once and the name and state columns have no handler.
void TfrmDetalheFornecedor::valorAlterado(const QString& campo)
{
    if (!qrCadastro.emEdicao())
        return;
    if (campo == QLatin1String("tipo_pessoa"))
        habilitaDocumentos();
    else if (campo == QLatin1String("cnpj"))
        verificaDocumento(Documento::Cnpj);
    else if (campo == QLatin1String("cpf"))
        verificaDocumento(Documento::Cpf);
    else if (campo == QLatin1String("endereco_cep"))
        aplicaCep();
    else if (campo == QLatin1String("id_cidade"))
        aplicaCidade();
    else if (campo == QLatin1String("data_cadastro"))
        edDataCadastro->setText(br::dateTime(qrCadastro.valor(campo).toDateTime()).left(16));
}

// Runs on a change of state and on a change of type. "J" enables only the CNPJ and "F" only the
// CPF; a type that is neither, or a closed record, disables both.
void TfrmDetalheFornecedor::habilitaDocumentos()
{
    const bool aberto = qrCadastro.estado() != RegistroCadastro::Estado::Fechado;
    const QString tipo = qrCadastro.valor(QStringLiteral("tipo_pessoa")).toString();
    edCNPJ->setEnabled(aberto && tipo == kJuridica);
    edCPF->setEnabled(aberto && tipo == kFisica);
    const QDateTime cadastro = qrCadastro.valor(QStringLiteral("data_cadastro")).toDateTime();
    // A missing date clears the text, so the date of a record shown before does not stay behind.
    edDataCadastro->setText(cadastro.isValid() ? br::dateTime(cadastro).left(16) : QString());
}

// Asks up to two questions, first about the check digits and then about a duplicate. Answering no
// to either empties the column; answering yes to the first still leads to the second.
void TfrmDetalheFornecedor::verificaDocumento(Documento documento)
{
    const bool cnpj = documento == Documento::Cnpj;
    const QString coluna = cnpj ? QStringLiteral("cnpj") : QStringLiteral("cpf");
    const QString digitado = qrCadastro.valor(coluna).toString();
    // Also stops the second pass that follows when this method empties the column itself.
    if (digitado.trimmed().isEmpty())
        return;
    const QString nome = cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
    const bool valido = cnpj ? Valida_CNPJ(digitado) : Valida_CPF(digitado);
    if (!valido && !perguntarSimNao(QStringLiteral("O %1 informado é inválido! Deseja continuar com o registro mesmo "
                                                   "assim?").arg(nome))) {
        qrCadastro.setValor(coluna, QVariant());
        // The document has just been removed, so there is nothing left to compare with other
        // suppliers.
        return;
    }
    // While editing, the supplier's own number goes to the search so its stored row does not count
    // as a duplicate: supplier 12 passes 12. While inserting there is no stored row yet, and 0 is
    // passed rather than the proposed number.
    const int proprio = qrCadastro.estado() == RegistroCadastro::Estado::Editando
                            ? qrCadastro.valor(QStringLiteral("id_fornecedor")).toInt()
                            : 0;
    const auto existente = fornecedorComDocumento(documento, digitado, RecProj.iEmp, proprio);
    // The document's name and the supplier found are given to arg together, so a percent sign with
    // a digit inside the supplier's name is not taken for a placeholder.
    if (existente && !perguntarSimNao(QStringLiteral("O %1 informado já está cadastrado para o fornecedor: \n%2\n"
                                                     "Deseja continuar com o registro mesmo assim?")
                                          .arg(nome, *existente)))
        qrCadastro.setValor(coluna, QVariant());
}

// An unknown postal code changes nothing, and what was typed stays.
void TfrmDetalheFornecedor::aplicaCep()
{
    const auto endereco = enderecoDoCep(qrCadastro.valor(QStringLiteral("endereco_cep")).toString());
    if (!endereco)
        return;
    // Writes only when the column is empty and there is something to write; a district already
    // typed survives the lookup.
    const auto preenche = [this](const QString& coluna, const QVariant& valor) {
        if (qrCadastro.registro().vazio(coluna) && !valor.toString().isEmpty())
            qrCadastro.setValor(coluna, valor);
    };
    // The city number goes first because setting it runs aplicaCidade, which fills the city name
    // and state; the later calls then find those filled. A number of 0 is turned into a null
    // value, whose text is empty and is skipped, whereas "0" would have been stored as a city.
    preenche(QStringLiteral("id_cidade"), endereco->id_cidade > 0 ? QVariant(endereco->id_cidade) : QVariant());
    preenche(QStringLiteral("endereco_logradouro"), endereco->logradouro);
    preenche(QStringLiteral("endereco_cidade"), endereco->cidade);
    preenche(QStringLiteral("endereco_bairro"), endereco->bairro);
    preenche(QStringLiteral("endereco_uf"), endereco->uf);
}

// A blank code is left alone, which also ends the pass caused by clearing an unknown one.
void TfrmDetalheFornecedor::aplicaCidade()
{
    const QVariant cidade = qrCadastro.valor(QStringLiteral("id_cidade"));
    if (cidade.toString().trimmed().isEmpty())
        return;
    const auto encontrada = cidadeComUf(cidade.toInt());
    // Only the code is cleared; the city name and state keep what they held.
    if (!encontrada) {
        avisar(QStringLiteral("Cidade não encontrada(o)!"));
        qrCadastro.setValor(QStringLiteral("id_cidade"), QVariant());
        return;
    }
    qrCadastro.setValor(QStringLiteral("endereco_cidade"), encontrada->cidade);
    qrCadastro.setValor(QStringLiteral("endereco_uf"), encontrada->uf);
}

// Shared by both pickers. `visiveis` and `retorno` are positions in the select, and `captions`
// name the visible ones in the same order.
void TfrmDetalheFornecedor::escolhe(QLineEdit* edit, const QString& coluna, const QString& sql,
                                    const QList<int>& visiveis, const QStringList& captions, int retorno)
{
    // only a record being edited or inserted takes a picked value
    if (!qrCadastro.emEdicao())
        return;
    // Taking the focus finishes any other edit the user was typing in, so a value waiting in
    // gravaAoSair is stored before the search opens.
    edit->setFocus();
    TfrmBuscaRegistro busca(this, sql, visiveis, captions, retorno, visiveis.first(), QString());
    executarModal(busca);
    // The column changes only when the search ends with Tag 1; any other ending keeps the old
    // value. Setting it leads to valorAlterado and from there to the lookup.
    if (busca.Tag() == 1)
        qrCadastro.setValor(coluna, busca.valor_retorno);
}

void TfrmDetalheFornecedor::BuscaCep()
{
    // Position 1 is the postal code itself, both shown and returned, while cep_001 at 0 stays
    // hidden. The left joins keep postal codes that have no city.
    escolhe(edCEP, QStringLiteral("endereco_cep"),
            QStringLiteral("select c.cep_001, c.cep_002, c.cep_004, c.cep_003, d.cid_002, e.est_003, p.pai_002 from ceps c "
                           "left join cidades d on d.cid_001 = c.cid_001 left join estados e on e.est_001 = d.est_001 "
                           "left join paises p on p.pai_001 = e.pai_001"),
            {1, 2, 3, 4, 5, 6},
            {QStringLiteral("CEP"), QStringLiteral("Endereço"), QStringLiteral("Bairro"), QStringLiteral("Cidade"),
             QStringLiteral("Estado"), QStringLiteral("Pais")},
            1);
}

void TfrmDetalheFornecedor::BuscaCidade()
{
    // Shows the names but returns position 0, the city number. States are joined strictly, as in
    // cidadeComUf, so a city offered here is one that lookup can find.
    escolhe(edCidade, QStringLiteral("id_cidade"),
            QStringLiteral("select d.cid_001, d.cid_002, e.est_003, p.pai_002 from cidades d "
                           "join estados e on e.est_001 = d.est_001 left join paises p on p.pai_001 = e.pai_001"),
            {1, 2, 3}, {QStringLiteral("Cidade"), QStringLiteral("Estado"), QStringLiteral("Pais")}, 0);
}

// The document is checked before the base's own rules, and the first failure stops the save. A
// type other than "J" is asked for a CPF.
bool TfrmDetalheFornecedor::validaCadastro()
{
    const bool juridica = qrCadastro.valor(QStringLiteral("tipo_pessoa")).toString() == kJuridica;
    const QString coluna = juridica ? QStringLiteral("cnpj") : QStringLiteral("cpf");
    if (qrCadastro.registro().vazio(coluna)) {
        avisar(juridica ? QStringLiteral("O CNPJ não foi informado!") : QStringLiteral("O CPF não foi informado!"));
        QLineEdit* edit = juridica ? edCNPJ : edCPF;
        // A disabled edit cannot take the focus.
        if (edit->isEnabled())
            edit->setFocus();
        return false;
    }
    return TfrmCadastroCodigo::validaCadastro();
}

}  // namespace qvx::cadastros
