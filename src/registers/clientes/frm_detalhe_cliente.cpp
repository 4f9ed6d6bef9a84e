/*
 * Edits one customer: the tabs' controls are bound to the fields of a single record, qrCadastro,
 * through vinculo_. A changed field comes back through valorAlterado, which runs the rule that
 * belongs to it, and a rule's own writes pass the same way, so a CEP can fill the city and the
 * city its UF. The record's state decides which buttons are enabled, and the acts behind buttons
 * and function keys check that before doing anything. Acts that write to the database check the
 * user's right again. What is changed on the record itself, blocking included, waits for Salvar.
 */
#include "registers/clientes/frm_detalhe_cliente.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/clientes/cliente.h"
#include "registers/clientes/frm_detalhe_cliente_movimento_conta.h"
#include "registers/comum/campos_cadastro.h"
#include "registers/localidades/endereco.h"
#include "registers/localidades/frm_detalhe_bairro.h"
#include "registers/produtos/texto_utf8.h"
#include "shell/widgets/campo_numero.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/exclusao.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"

namespace qvx::cadastros {
namespace {

// The values of sit_001 the form moves between: Ativar swaps 3 and 4, Bloquear goes from 4 to 5
// and Desbloquear from 5 to 4. With another value none of the three buttons is enabled.
constexpr int kInativo = 3;
constexpr int kAtivo = 4;
constexpr int kBloqueado = 5;

// One customer by its full key, company and number. The left joins keep the row when its city or
// one of its users is missing.
const QString kSql = QStringLiteral(
    "select c.cli_001, c.emp_001, c.cli_002, c.cli_003, c.cli_004, c.cli_005, c.tipo_pessoa, c.situacao_ie, c.sexo, "
    "c.data_nascimento, c.cep_002, c.cep_004, c.cli_008, c.cli_009, c.cli_007, c.bai_001, c.cep_003, c.cid_001, "
    "c.cidade_desc, c.uf, c.cli_012, c.cli_013, c.celular1, c.celular2, c.cli_014, c.email, c.codigo_fidelidade, "
    "cast(c.observacao as varchar(500)) as observacao, c.filiacao_mae, c.filiacao_pai, c.nome_conjuge, c.profissao, "
    "c.estado_civil, c.limite_credito, c.saldo_atual, c.b_limite_fiado, c.pontos_atuais, c.sit_001, c.obs_bloqueio, "
    "c.id_situacao_spc, c.data_consulta_spc, c.dia_vencimento, c.num_dias_atraso, c.num_dias_aviso, c.taxa_juros, "
    "c.dat_001_1, c.usu_001_1, c.usu_001_2, c.dat_001_2, c.cli_006, c.cli_017, c.ram_001, c.for_001, c.con_001, "
    "cast(fn_situacoes(c.sit_001) as varchar(40)) as situacao, d.cid_002 as nome_cidade, "
    "u1.usu_002 as nome_usuario_1, u2.usu_002 as nome_usuario_2 "
    "from clientes c left join cidades d on d.cid_001 = c.cid_001 "
    "left join usuarios u1 on u1.usu_001 = c.usu_001_1 left join usuarios u2 on u2.usu_001 = c.usu_001_2 "
    "where c.emp_001 = :emp_001 and c.cli_001 = :cli_001");

// Each pair is the code kept in the field, then the text shown for it.
Lista lista(std::initializer_list<std::pair<const char*, const char*>> itens)
{
    Lista l;
    for (const auto& [codigo, texto] : itens)
        l.append({s(codigo), s(texto)});
    return l;
}

QPushButton* botaoEm(QLayout* layout, const char* nome, const char* texto, QWidget* parent)
{
    QPushButton* b = criaBotao(s(nome), s(texto), parent);
    layout->addWidget(b);
    return b;
}

// `modelo` is a reference to the form's pointer, which is set here. The view owns the model, so
// the pointer is good as long as the grid exists, and it has to be set before leHistorico fills
// it.
QTableView* grade(GradeModel*& modelo, const QStringList& captions, QWidget* parent)
{
    auto* view = new QTableView(parent);
    modelo = new GradeModel(view);
    modelo->setCaptions(captions);
    view->setModel(modelo);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

}  // namespace

namespace {

// The customer right as the user's row is now (active, not dismissed): read at the opening
// and again at every act that writes.
bool permiteCadastroClientes()
{
    return VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_clientes")));
}

}  // namespace

// Returns null when the user lacks the right, so a caller must test the result. The constructor
// does not check it.
TfrmDetalheCliente* TfrmDetalheCliente::Create(QWidget* sender, int id_cliente)
{
    if (!permiteCadastroClientes())
        return nullptr;
    return new TfrmDetalheCliente(sender, id_cliente);
}

// vinculo_ is built from the record inside qrCadastro, so qrCadastro has to be declared before it
// in the class. Values from the controls go through qrCadastro.setValor.
TfrmDetalheCliente::TfrmDetalheCliente(QWidget* sender, int id_cliente)
    : TfrmModelo(sender), qrCadastro(db::mainConnection(), this),
      vinculo_(qrCadastro.registro(), [this](const QString& campo, const QVariant& valor) { qrCadastro.setValor(campo, valor); },
               this)
{
    setObjectName(QStringLiteral("frmDetalheCliente"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    // The company is part of the key: the same customer number may exist in another company.
    qrCadastro.setTabela(QStringLiteral("clientes"), {QStringLiteral("cli_001"), QStringLiteral("emp_001")});
    qrCadastro.numeraAoInserir(QStringLiteral("cli_001"), QStringLiteral("emp_001"));
    qrCadastro.setSql(kSql);

    auto* principal = new QVBoxLayout(pnPrincipal);
    pcPrincipal = criaControle<QTabWidget>(QStringLiteral("pcPrincipal"), pnPrincipal);
    principal->addWidget(pcPrincipal);
    // The tabs come before the connections below, which need the buttons created in them, and
    // before abre, which fills their grids.
    pcPrincipal->addTab(criaDadosCadastrais(), s("DADOS CADASTRAIS "));
    pcPrincipal->addTab(criaDadosAdicionais(), s("DADOS ADICIONAIS"));
    pcPrincipal->addTab(criaBloqueio(), s("BLOQUEIO"));
    pcPrincipal->addTab(criaMovimentoFinanceiro(), s("MOVIMENTO FINANCEIRO"));

    btNovo = botaoEm(pnBotoes->layout(), "btNovo", "Novo (F2)", pnBotoes);
    btEditar = botaoEm(pnBotoes->layout(), "btEditar", "Editar (F3)", pnBotoes);
    btExcluir = botaoEm(pnBotoes->layout(), "btExcluir", "Excluir (F4)", pnBotoes);
    btSalvar = botaoEm(pnBotoes->layout(), "btSalvar", "Salvar (F5)", pnBotoes);
    btCancelar = botaoEm(pnBotoes->layout(), "btCancelar", "Cancelar (F6)", pnBotoes);
    connect(btNovo, &QPushButton::clicked, this, &TfrmDetalheCliente::Novo);
    connect(btEditar, &QPushButton::clicked, this, &TfrmDetalheCliente::Editar);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalheCliente::Excluir);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheCliente::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmDetalheCliente::Cancelar);
    connect(btLancarCreditoCC, &QPushButton::clicked, this, [this] { LancarMovimento(QStringLiteral("C")); });
    connect(btLancarDebitoCC, &QPushButton::clicked, this, [this] { LancarMovimento(QStringLiteral("D")); });
    // Adds to the points on the record, 10 becoming 11 or 9, and leaves the writing to Salvar. It
    // works on an existing customer being edited, not on a new one, as in habilitaBotoes.
    const auto somaPontos = [this](int passo) {
        if (qrCadastro.estado() == Estado::Editando)
            qrCadastro.setValor(QStringLiteral("pontos_atuais"), qrCadastro.registro().inteiro(QStringLiteral("pontos_atuais")) + passo);
    };
    connect(btMaisPontos, &QPushButton::clicked, this, [somaPontos] { somaPontos(1); });
    connect(btMenosPontos, &QPushButton::clicked, this, [somaPontos] { somaPontos(-1); });
    connect(btIncluirBairro, &QPushButton::clicked, this, &TfrmDetalheCliente::IncluirBairro);
    connect(btEditarBairro, &QPushButton::clicked, this, &TfrmDetalheCliente::EditarBairro);
    connect(btAtivar, &QPushButton::clicked, this, &TfrmDetalheCliente::Ativar);
    connect(btBloquear, &QPushButton::clicked, this, &TfrmDetalheCliente::Bloquear);
    connect(btDesbloquear, &QPushButton::clicked, this, &TfrmDetalheCliente::Desbloquear);
    // The rules hang on the record and not on the widgets, so a value set by code, as in Novo or
    // aplicaCep, runs them too.
    connect(&qrCadastro.registro(), &Registro::valorAlterado, this, &TfrmDetalheCliente::valorAlterado);
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, [this] {
        habilitaBotoes();
        vinculo_.atualiza();
    });

    // Keys go to the focused control, not to the form, so the filter sits on the application. Qt
    // removes it when the form is destroyed.
    qApp->installEventFilter(this);
    abre(id_cliente);
    // Id 0 asks for a new customer. abre has run even so, because it sets the query's parameters
    // and opens the record that Novo then inserts into.
    if (id_cliente == 0)
        Novo();
    pcPrincipal->setCurrentIndex(0);
    edNome->setFocus();
}

// Creates an edit and binds it to a field in one step. A `tamanho` of 0 or less leaves Qt's own
// length limit in place.
QLineEdit* TfrmDetalheCliente::texto(QWidget* parent, const char* nome, const QString& campo, int tamanho,
                                     VinculoRegistro::Texto tipo)
{
    auto* edit = criaControle<QLineEdit>(s(nome), parent);
    if (tamanho > 0)
        edit->setMaxLength(tamanho);
    vinculo_.texto(edit, campo, tipo);
    return edit;
}

QWidget* TfrmDetalheCliente::criaDadosCadastrais()
{
    using T = VinculoRegistro::Texto;
    auto* aba = new QWidget(pcPrincipal);
    auto* campos = new QFormLayout(aba);
    edCodigo = criaEditCodigo(aba);
    vinculo_.mostra(edCodigo, QStringLiteral("cli_001"));
    campos->addRow(s("CÓDIGO"), edCodigo);
    edNome = texto(aba, "edNome", QStringLiteral("cli_002"), 80, T::Maiusculas);
    campos->addRow(s("NOME / RAZÃO SOCIAL:"), edNome);
    cbTipoPessoa = criaControle<QComboBox>(QStringLiteral("cbTipoPessoa"), aba);
    // regraTipoPessoa compares with these codes, so a change here has to be made there as well.
    vinculo_.lista(cbTipoPessoa, QStringLiteral("tipo_pessoa"), lista({{"F", "Física"}, {"J", "Jurídica"}}));
    campos->addRow(s("TIPO"), cbTipoPessoa);
    edCPFCNPJ = texto(aba, "edCPFCNPJ", QStringLiteral("cli_004"), 20);
    campos->addRow(s("CPF / CNPJ:"), edCPFCNPJ);
    campos->addRow(s("RG / I.E:"), texto(aba, "edRG", QStringLiteral("cli_005"), 20));
    cbSituacaoIE = criaControle<QComboBox>(QStringLiteral("cbSituacaoIE"), aba);
    // On a new customer regraTipoPessoa chooses "C" for a company and "N" for a person; "I" is
    // left for the user to pick.
    vinculo_.lista(cbSituacaoIE, QStringLiteral("situacao_ie"),
                   lista({{"I", "Isento"}, {"C", "Contribuinte"}, {"N", "Não contribuinte"}}));
    campos->addRow(s("SITUAÇÃO I.E:"), cbSituacaoIE);
    cbSexo = criaControle<QComboBox>(QStringLiteral("cbSexo"), aba);
    vinculo_.lista(cbSexo, QStringLiteral("sexo"), lista({{"F", "Feminino"}, {"M", "Masculino"}, {"N", "Não se aplica"}}));
    campos->addRow(s("SEXO"), cbSexo);
    auto* nascimento = criaControle<QLineEdit>(QStringLiteral("edDataNascimento"), aba);
    // The column's type is asked for through a function because the query has not been opened yet
    // while the tabs are being built.
    vinculo_.editor(nascimento, QStringLiteral("data_nascimento"),
                    [this] { return qrCadastro.tipoCampo(QStringLiteral("data_nascimento")); });
    campos->addRow(s("DATA NASCIMENTO"), nascimento);
    edIdCep = texto(aba, "edIdCep", QStringLiteral("cep_002"), 9);
    campos->addRow(s("CEP"), edIdCep);
    edEndereco = texto(aba, "edEndereco", QStringLiteral("cep_004"), 125, T::Maiusculas);
    campos->addRow(s("ENDEREÇO:"), edEndereco);
    campos->addRow(s("NÚMERO"), texto(aba, "edNumero", QStringLiteral("cli_008"), 20));
    campos->addRow(s("COMPLEMENTO"), texto(aba, "edComplemento", QStringLiteral("cli_009"), 100));
    campos->addRow(s("PONTO DE REFERÊNCIA"), texto(aba, "edReferencia", QStringLiteral("cli_007"), 100));

    auto* bairro = new QWidget(aba);
    auto* linhaBairro = new QHBoxLayout(bairro);
    linhaBairro->setContentsMargins(0, 0, 0, 0);
    // The code and the name are separate fields. Setting the code makes aplicaBairro fill in the
    // name, while a name typed by hand leaves the code as it was.
    edIDBairro = texto(bairro, "edIDBairro", QStringLiteral("bai_001"), 9, T::Digitos);
    edBairro = texto(bairro, "edBairro", QStringLiteral("cep_003"), 125, T::Maiusculas);
    linhaBairro->addWidget(edIDBairro);
    linhaBairro->addWidget(edBairro);
    btIncluirBairro = botaoEm(linhaBairro, "btIncluirBairro", "+", bairro);
    btEditarBairro = botaoEm(linhaBairro, "btEditarBairro", "...", bairro);
    campos->addRow(s("BAIRRO"), bairro);
    // Works like the district: aplicaCidade fills the name and UF edits below from this code, and
    // both can still be typed over.
    edIDCidade = texto(aba, "edIDCidade", QStringLiteral("cid_001"), 9, T::Digitos);
    campos->addRow(s("CÓDIGO DA CIDADE"), edIDCidade);
    edCidadeDesc = texto(aba, "edCidadeDesc", QStringLiteral("cidade_desc"), 100, T::Maiusculas);
    campos->addRow(s("CIDADE:"), edCidadeDesc);
    edUF = texto(aba, "edUF", QStringLiteral("uf"), 2, T::Maiusculas);
    campos->addRow(s("UF:"), edUF);
    campos->addRow(s("TELEFONE RESISDENCIAL"), texto(aba, "edTelefone1", QStringLiteral("cli_012"), 20));
    campos->addRow(s("TELEFONE RESISDENCIAL (2)"), texto(aba, "edTelefone2", QStringLiteral("cli_013"), 20));
    campos->addRow(s("CELULAR 1 (PARA SMS)"), texto(aba, "edCelular1", QStringLiteral("celular1"), 20));
    campos->addRow(s("CELULAR ( 2 )"), texto(aba, "edCelular2", QStringLiteral("celular2"), 20));
    campos->addRow(s("CELULAR ( 3 )"), texto(aba, "edCelular3", QStringLiteral("cli_014"), 20));
    campos->addRow(s("EMAIL:"), texto(aba, "edEmail", QStringLiteral("email"), 100));
    campos->addRow(s("CÓD. FIDELIDADE"), texto(aba, "edCodigoFidelidade", QStringLiteral("codigo_fidelidade"), 100));
    campos->addRow(s("OBSERVAÇÃO:"), texto(aba, "edObservacao", QStringLiteral("observacao"), 500));

    edLimiteCredito = criaControle<CampoNumero>(QStringLiteral("edLimiteCredito"), aba);
    edLimiteCredito->setNomeCampo(s("Limite de crédito"));
    vinculo_.numero(edLimiteCredito, QStringLiteral("limite_credito"));
    campos->addRow(s("LIMITE DE CRÉDITO:"), edLimiteCredito);
    auto* limite = criaMarca(QStringLiteral("ckLimiteFiado"), s("BLOQUEAR FIADO AO ATINGIR LIMITE DE CRÉDITO"), aba);
    vinculo_.logico(limite, QStringLiteral("b_limite_fiado"));
    campos->addRow(QString(), limite);
    edTotalGastos = criaControle<QLineEdit>(QStringLiteral("edTotalGastos"), aba);
    vinculo_.mostra(edTotalGastos, QStringLiteral("saldo_atual"), 2);
    campos->addRow(s("TOTAL GASTOS:"), edTotalGastos);
    // Not bound to a field, since no column holds this sum: mostraSaldoDisponivel writes it.
    // Without focus the edit is passed over when Enter or Tab moves on.
    edSaldoAtual = criaControle<QLineEdit>(QStringLiteral("edSaldoAtual"), aba);
    edSaldoAtual->setReadOnly(true);
    edSaldoAtual->setFocusPolicy(Qt::NoFocus);
    campos->addRow(s("SALDO ATUAL: "), edSaldoAtual);
    auto* conta = new QWidget(aba);
    auto* linhaConta = new QHBoxLayout(conta);
    btLancarCreditoCC = botaoEm(linhaConta, "btLancarCreditoCC", "Lancar Crédito na conta", conta);
    btLancarDebitoCC = botaoEm(linhaConta, "btLancarDebitoCC", "Lancar Débito na conta", conta);
    campos->addRow(QString(), conta);

    auto* pontos = new QWidget(aba);
    auto* linhaPontos = new QHBoxLayout(pontos);
    edPontos = criaControle<QLineEdit>(QStringLiteral("edPontos"), pontos);
    vinculo_.mostra(edPontos, QStringLiteral("pontos_atuais"));
    linhaPontos->addWidget(edPontos);
    btMaisPontos = botaoEm(linhaPontos, "btMaisPontos", "+", pontos);
    btMenosPontos = botaoEm(linhaPontos, "btMenosPontos", "-", pontos);
    campos->addRow(s("PONTOS"), pontos);

    auto* situacao = new QWidget(aba);
    auto* linhaSituacao = new QHBoxLayout(situacao);
    // Filled by habilitaSituacao with the text of the state on the record, which may not be saved
    // yet.
    edSituacao = criaControle<QLineEdit>(QStringLiteral("edSituacao"), situacao);
    edSituacao->setReadOnly(true);
    edSituacao->setFocusPolicy(Qt::NoFocus);
    linhaSituacao->addWidget(edSituacao);
    btAtivar = botaoEm(linhaSituacao, "btAtivar", "Desativar Cliente", situacao);
    campos->addRow(s("SITUAÇÃO"), situacao);
    edDataCadastro = criaControle<QLineEdit>(QStringLiteral("edDataCadastro"), aba);
    vinculo_.mostra(edDataCadastro, QStringLiteral("dat_001_1"));
    campos->addRow(s("DATA CADASTRO"), edDataCadastro);
    return aba;
}

QWidget* TfrmDetalheCliente::criaDadosAdicionais()
{
    auto* aba = new QWidget(pcPrincipal);
    auto* campos = new QFormLayout(aba);
    campos->addRow(s("Filiação Mãe"), texto(aba, "edFiliacaoMae", QStringLiteral("filiacao_mae"), 80));
    campos->addRow(s("Filiação Pai"), texto(aba, "edFiliacaoPai", QStringLiteral("filiacao_pai"), 80));
    campos->addRow(s("Cônjuge"), texto(aba, "edConjuge", QStringLiteral("nome_conjuge"), 80));
    campos->addRow(s("Profissão"), texto(aba, "edProfissao", QStringLiteral("profissao"), 80));
    auto* civil = criaControle<QComboBox>(QStringLiteral("cbEstadoCivil"), aba);
    // Code and label are the same text here, so the label itself is what gets stored. Rewording
    // one would no longer match the customers saved with the old wording.
    vinculo_.lista(civil, QStringLiteral("estado_civil"),
                   lista({{"Solteiro(a)", "Solteiro(a)"}, {"Casado(a)", "Casado(a)"}, {"Divorciado(a)", "Divorciado(a)"},
                          {"Viúvo(a)", "Viúvo(a)"}, {"Separado(a)", "Separado(a)"}}));
    campos->addRow(s("Estado civil"), civil);
    auto* spc = criaControle<QComboBox>(QStringLiteral("cbSituacaoSPC"), aba);
    Lista situacoesSpc;
    // The codes come from the position: "Aprovado" is 1 and "Bloqueado" 5. A new entry belongs at
    // the end, because inserting one earlier would shift the meaning of codes already stored.
    int codigo = 1;
    for (const char* texto : {"Aprovado", "Em observacao", "Inativo", "Spc", "Bloqueado"})
        situacoesSpc.append({codigo++, s(texto)});
    vinculo_.lista(spc, QStringLiteral("id_situacao_spc"), situacoesSpc);
    campos->addRow(s("Situação cadastral do cliente"), spc);
    auto* consulta = criaControle<QLineEdit>(QStringLiteral("edDataConsultaSPC"), aba);
    vinculo_.editor(consulta, QStringLiteral("data_consulta_spc"),
                    [this] { return qrCadastro.tipoCampo(QStringLiteral("data_consulta_spc")); });
    campos->addRow(s("Data consulta SPC/ Serasa"), consulta);
    struct Dia {
        const char* nome;
        const char* coluna;
        const char* rotulo;
        int maximo;
    };
    // The three day counts differ in name, column, label and upper limit alone, so one loop builds
    // them; the due day stops at 31.
    for (const Dia& d : {Dia{"edDiaVencimento", "dia_vencimento", "Dia vencimento da parcela", 31},
                         Dia{"edDiasAtraso", "num_dias_atraso", "Dias de atraso para negativar", 9999},
                         Dia{"edDiasAviso", "num_dias_aviso", "Número de dias para avisar cliente", 9999}}) {
        auto* spin = criaControle<QSpinBox>(s(d.nome), aba);
        spin->setRange(0, d.maximo);  // no negative value can be typed
        vinculo_.inteiro(spin, s(d.coluna));
        campos->addRow(s(d.rotulo), spin);
    }
    auto* juros = criaControle<CampoNumero>(QStringLiteral("edTaxaJuros"), aba);
    juros->setNomeCampo(s("Taxa de juros ao mês"));
    juros->setPercentual();
    vinculo_.numero(juros, QStringLiteral("taxa_juros"));
    campos->addRow(s("Taxa de juros ao mês (vazio = Padrão sistema)"), juros);
    auto* observacoes = criaControle<QPlainTextEdit>(QStringLiteral("edObservacoes"), aba);
    // The same field as edObservacao on the first tab, here with several lines.
    vinculo_.editor(observacoes, QStringLiteral("observacao"), [this] { return qrCadastro.tipoCampo(QStringLiteral("observacao")); });
    campos->addRow(s("Observações"), observacoes);
    return aba;
}

// The reason is shown here but asked for by Bloquear, which writes it together with the state;
// Desbloquear clears it again.
QWidget* TfrmDetalheCliente::criaBloqueio()
{
    auto* aba = new QWidget(pcPrincipal);
    auto* campos = new QFormLayout(aba);
    campos->addRow(new QLabel(s("Bloquear cliente para delivery"), aba));
    edObsBloqueio = criaControle<QLineEdit>(QStringLiteral("edObsBloqueio"), aba);
    vinculo_.mostra(edObsBloqueio, QStringLiteral("obs_bloqueio"));
    campos->addRow(s("Motivo de bloqueio:"), edObsBloqueio);
    auto* botoes = new QWidget(aba);
    auto* linha = new QHBoxLayout(botoes);
    btBloquear = botaoEm(linha, "btBloquear", "Bloquear cliente", botoes);
    btDesbloquear = botaoEm(linha, "btDesbloquear", "Desbloquear cliente", botoes);
    campos->addRow(QString(), botoes);
    return aba;
}

// Builds the four history grids empty. leHistorico fills them each time abre loads a customer. The
// captions pair with the columns by position, so a column added to a query in cliente.cpp needs
// its caption here in the same place.
QWidget* TfrmDetalheCliente::criaMovimentoFinanceiro()
{
    auto* aba = new QWidget(pcPrincipal);
    auto* paginas = new QTabWidget(aba);
    paginas->setObjectName(QStringLiteral("pcHistorico"));
    (new QVBoxLayout(aba))->addWidget(paginas);

    auto* compras = new QWidget(paginas);
    auto* colunaCompras = new QVBoxLayout(compras);
    colunaCompras->addWidget(
        grade(dsHistoricoCompras, {s("Número da venda"), s("Data"), s("Total")}, compras));
    auto* total = new QHBoxLayout;
    total->addWidget(new QLabel(s("Total:"), compras));
    lbTotalHistorico = criaControle<QLabel>(QStringLiteral("lbTotalHistorico"), compras);
    // Shown until leHistorico puts in the sum of the Total column.
    lbTotalHistorico->setText(s("R$ 0,00 "));
    total->addWidget(lbTotalHistorico);
    colunaCompras->addLayout(total);
    paginas->addTab(compras, s("HISTÓRICO DE COMPRAS"));
    paginas->addTab(grade(dsProdutosComprados, {s("Código"), s("Descrição"), s("Quantidade"), s("Valor unitário"), s("Total")},
                          paginas),
                    s("PRODUTOS COMPRADOS (TODAS AS NOTAS)"));
    paginas->addTab(grade(dsContasAReceber, {s("Venda"), s("Vencimento"), s("Valor da parcela"), s("Valor pago"),
                                             s("Valor restante")},
                          paginas),
                    s("Contas a receber"));
    paginas->addTab(grade(dsContasRecebidas, {s("Venda"), s("Vencimento"), s("Valor total"), s("Data do pagamento")}, paginas),
                    s("Contas recebidas"));
    return aba;
}

// Loads a customer by company and number, then what is derived from it: the available balance and
// the history. Runs at the opening and after each successful save, when a new customer passes from
// 0 to the number it was given.
void TfrmDetalheCliente::abre(int id_cliente)
{
    vinculo_.limitaAsColunas(QStringLiteral("clientes"));
    qrCadastro.params().set(QStringLiteral("emp_001"), RecProj.iEmp);
    qrCadastro.params().set(QStringLiteral("cli_001"), id_cliente);
    qrCadastro.abrir();
    // The screen that opened this window takes up the customer it ended on.
    setProperty("id", id_cliente);
    mostraSaldoDisponivel();
    leHistorico();
}

// Adds the signed balance to the credit limit: a limit of 500 with a balance of -120 shows 380.
// With no record, as after Excluir, the edit is emptied. It must be called again after the record
// changes, because the edit is not bound.
void TfrmDetalheCliente::mostraSaldoDisponivel()
{
    const Registro& r = qrCadastro.registro();
    edSaldoAtual->setText(r.temRegistro() ? br::number(r.numero(QStringLiteral("limite_credito")) +
                                                       r.numero(QStringLiteral("saldo_atual")))
                                          : QString());
}

// Reads the four lists for the customer now on the record.
void TfrmDetalheCliente::leHistorico()
{
    const int cliente = qrCadastro.registro().inteiro(QStringLiteral("cli_001"));
    const db::Result compras = historicoCompras(cliente, RecProj.iEmp);
    dsHistoricoCompras->mostra(compras);
    double soma = 0.0;
    // Column 2 is valor_nota, the sale's total. historicoCompras has already folded a sale's equal
    // receivables into one row, so the total is not counted once per instalment. A null value adds
    // 0.
    for (int i = 0; i < compras.rowCount(); ++i)
        soma += compras.value(i, 2).toDouble();
    lbTotalHistorico->setText(QStringLiteral("R$ %1").arg(br::number(soma)));
    dsProdutosComprados->mostra(produtosComprados(cliente, RecProj.iEmp));
    dsContasAReceber->mostra(contasAReceber(cliente, RecProj.iEmp));
    dsContasRecebidas->mostra(contasRecebidas(cliente, RecProj.iEmp));
}

// Dispatches a changed field to its rule. The rules call setValor and so come back here, which
// ends because the fields they fill in have no rule of their own, save cid_001, set by aplicaCep,
// and a field a rule clears, which then stops at the rule's test for empty.
void TfrmDetalheCliente::valorAlterado(const QString& campo)
{
    // Done outside edit as well, so the state's text and buttons follow the record whenever this
    // field changes.
    if (campo == QLatin1String("sit_001"))
        habilitaSituacao();
    // The rules below look things up, overwrite fields and ask questions, which must not happen
    // while a customer is merely being viewed.
    if (!qrCadastro.emEdicao())
        return;
    // cli_003 has no control on the form; it follows the name.
    if (campo == QLatin1String("cli_002"))
        qrCadastro.setValor(QStringLiteral("cli_003"), qrCadastro.valor(campo));
    else if (campo == QLatin1String("tipo_pessoa"))
        regraTipoPessoa();
    else if (campo == QLatin1String("cep_002"))
        aplicaCep();
    else if (campo == QLatin1String("cid_001"))
        aplicaCidade();
    else if (campo == QLatin1String("bai_001"))
        aplicaBairro();
    else if (campo == QLatin1String("cli_004"))
        verificaDocumento();
}

// Suggests the tax status and the sex from the person type on a new customer. An existing one
// keeps its values when the type is changed. A company gets "C" and "N". A person gets "N" for the
// tax status, and the sex changes to "F" only if it was "N": a chosen "M" stays.
void TfrmDetalheCliente::regraTipoPessoa()
{
    const QString tipo = qrCadastro.valor(QStringLiteral("tipo_pessoa")).toString();
    if (qrCadastro.estado() != Estado::Inserindo || tipo.isEmpty())
        return;
    if (tipo == QLatin1String("J")) {
        qrCadastro.setValor(QStringLiteral("situacao_ie"), QStringLiteral("C"));
        qrCadastro.setValor(QStringLiteral("sexo"), QStringLiteral("N"));
        return;
    }
    qrCadastro.setValor(QStringLiteral("situacao_ie"), QStringLiteral("N"));
    if (qrCadastro.valor(QStringLiteral("sexo")).toString() == QLatin1String("N"))
        qrCadastro.setValor(QStringLiteral("sexo"), QStringLiteral("F"));
}

// Fills the address from the CEP. One that is not found changes nothing and gives no message,
// unlike an unknown city or district code, so an address typed by hand is kept.
void TfrmDetalheCliente::aplicaCep()
{
    const QString cep = qrCadastro.valor(QStringLiteral("cep_002")).toString();
    if (cep.trimmed().isEmpty())
        return;
    const auto endereco = enderecoDoCep(cep);
    if (!endereco)
        return;
    // Comes before the city's name: setting the code runs aplicaCidade, which fills name and UF,
    // and the name given with the CEP is then written over that one. An id of 0 clears the code,
    // and the UF stays as it was.
    qrCadastro.setValor(QStringLiteral("cid_001"), endereco->id_cidade > 0 ? QVariant(endereco->id_cidade) : QVariant());
    qrCadastro.setValor(QStringLiteral("cep_004"), endereco->logradouro);
    qrCadastro.setValor(QStringLiteral("cidade_desc"), endereco->cidade);
}

// Fills name and UF from the city's code. Clearing the code leaves both as they are.
void TfrmDetalheCliente::aplicaCidade()
{
    if (qrCadastro.registro().vazio(QStringLiteral("cid_001")))
        return;
    const auto cidade = cidadeComUf(qrCadastro.registro().inteiro(QStringLiteral("cid_001")));
    if (!cidade) {
        avisar(QStringLiteral("Cidade não encontrada(o)!"));
        // This runs the rule again, which returns at once because the field is now empty, so the
        // message appears once.
        qrCadastro.setValor(QStringLiteral("cid_001"), QVariant());
        return;
    }
    qrCadastro.setValor(QStringLiteral("cidade_desc"), cidade->cidade);
    qrCadastro.setValor(QStringLiteral("uf"), cidade->uf);
}

// Copies the district's name into the customer's own field cep_003. An unknown code is reported
// and cleared, as with the city.
void TfrmDetalheCliente::aplicaBairro()
{
    if (qrCadastro.registro().vazio(QStringLiteral("bai_001")))
        return;
    const auto nome = nomeBairro(qrCadastro.registro().inteiro(QStringLiteral("bai_001")), RecProj.iEmp);
    if (!nome) {
        avisar(QStringLiteral("Bairro não encontrada(o)!"));
        qrCadastro.setValor(QStringLiteral("bai_001"), QVariant());
        return;
    }
    qrCadastro.setValor(QStringLiteral("cep_003"), *nome);
}

// Warns when another customer of the company has the same document, however either is punctuated.
// It is a question and not a refusal: on "yes" the duplicate stays, on "no" the field is cleared.
void TfrmDetalheCliente::verificaDocumento()
{
    const QString documento = qrCadastro.valor(QStringLiteral("cli_004")).toString();
    if (documento.trimmed().isEmpty())
        return;
    // While editing, the customer itself is left out, or it would be reported as its own
    // duplicate. A new one has no number yet, so 0 is passed.
    const int proprio =
        qrCadastro.estado() == Estado::Editando ? qrCadastro.registro().inteiro(QStringLiteral("cli_001")) : 0;
    const auto existente = clienteComDocumento(documento, RecProj.iEmp, proprio);
    if (existente && !perguntarSimNao(QStringLiteral("O CPF/CNPJ informado já está cadastrado para o cliente: \n%1\n"
                                                     "Deseja continuar com o registro mesmo assim?")
                                          .arg(*existente)))
        qrCadastro.setValor(QStringLiteral("cli_004"), QVariant());
}

// Derives the buttons from the record's state. The function keys obey this too, because the
// methods they call check isEnabled first; a button enabled wrongly here opens its key as well.
void TfrmDetalheCliente::habilitaBotoes()
{
    const Estado estado = qrCadastro.estado();
    // Browsing counts only with a customer on the record: after Excluir closes it, there is
    // nothing to edit, delete or post to.
    const bool navegando = estado == Estado::Navegando && !qrCadastro.isEmpty();
    const bool edicao = qrCadastro.emEdicao();
    btNovo->setEnabled(!edicao);
    btEditar->setEnabled(navegando);
    btExcluir->setEnabled(navegando);
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(edicao);
    btLancarCreditoCC->setEnabled(navegando);
    btLancarDebitoCC->setEnabled(navegando);
    // Narrower than `edicao`: points cannot be changed while a customer is being inserted.
    btMaisPontos->setEnabled(estado == Estado::Editando);
    btMenosPontos->setEnabled(estado == Estado::Editando);
    btIncluirBairro->setEnabled(edicao);
    btEditarBairro->setEnabled(edicao);
    habilitaSituacao();
}

// In edit, state 3 offers "Ativar", state 4 offers "Desativar" and the blocking, and state 5
// offers the unblocking alone, so a blocked customer has to be unblocked before it can be
// deactivated. Outside edit all three are off, though the caption and the text still follow the
// state.
void TfrmDetalheCliente::habilitaSituacao()
{
    const bool edicao = qrCadastro.emEdicao();
    const QVariant valor = qrCadastro.valor(QStringLiteral("sit_001"));
    // A null state counts as 0, which matches none of the three codes.
    const int situacao = valor.isNull() ? 0 : valor.toInt();
    btAtivar->setEnabled(edicao && (situacao == kInativo || situacao == kAtivo));
    btAtivar->setText(situacao == kInativo ? s("Ativar Cliente") : s("Desativar Cliente"));
    btBloquear->setEnabled(edicao && situacao == kAtivo);
    btDesbloquear->setEnabled(edicao && situacao == kBloqueado);
    // textoSituacao runs a query, so each change of state or of sit_001 costs a trip to the
    // database unless the value is null.
    edSituacao->setText(valor.isNull() ? QString() : textoSituacao(situacao));
}

void TfrmDetalheCliente::Novo()
{
    // F2 calls this in any state, and inserting during an edit would put the typing at risk.
    if (!btNovo->isEnabled())
        return;
    qrCadastro.inserir();
    // in this order: the person type's rule then makes a person a non-taxpayer woman
    qrCadastro.setValor(QStringLiteral("emp_001"), RecProj.iEmp);
    // A placeholder: the number the customer ends up with is read by Salvar from the keys that
    // qrCadastro.salvar returns.
    qrCadastro.setValor(QStringLiteral("cli_001"), 0);
    qrCadastro.setValor(QStringLiteral("sexo"), QStringLiteral("N"));
    qrCadastro.setValor(QStringLiteral("tipo_pessoa"), QStringLiteral("F"));
    qrCadastro.setValor(QStringLiteral("b_limite_fiado"), true);
    qrCadastro.setValor(QStringLiteral("dat_001_1"), DataServer());
    // The first entry of the list built in criaDadosAdicionais, "Aprovado".
    qrCadastro.setValor(QStringLiteral("id_situacao_spc"), 1);
    pcPrincipal->setCurrentIndex(0);
    edNome->setFocus();
}

void TfrmDetalheCliente::Editar()
{
    if (btEditar->isEnabled())
        qrCadastro.editar();
}

// Takes the typed values into the record, checks them, checks the right and writes, in that order.
// A check that fails returns with the form still in edit and the typing kept. After the write the
// customer is opened again by the returned key.
void TfrmDetalheCliente::Salvar()
{
    if (!btSalvar->isEnabled())
        return;
    btSalvar->setFocus();  // the edit being typed in gives up its text
    vinculo_.confirmaEdicao();
    // Returns the control whose value could not be accepted, or null when all went in. The focus
    // goes to it so the user can correct it.
    if (QWidget* recusado = vinculo_.coleta()) {
        avisar(MotivoDoCampoRecusado(recusado));
        recusado->setFocus();
        return;
    }
    // Tested after coleta, because before that the record may lack the name still being typed.
    if (qrCadastro.registro().vazio(QStringLiteral("cli_002"))) {
        avisar(QStringLiteral("Favor informar o nome"));
        edNome->setFocus();
        return;
    }
    if (!permiteCadastroClientes())
        return;  // still in edit: the typing is not lost
    try {
        const std::optional<QVariantMap> chaves = qrCadastro.salvar();
        if (!chaves)
            return;  // the user kept what another terminal wrote: still in edit
        // For a new customer this is where the assigned number replaces 0 on the screen, in the
        // query's parameters and in the "id" property.
        abre(chaves->value(QStringLiteral("cli_001")).toInt());
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível salvar o registro."), e));
    }
}

void TfrmDetalheCliente::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    // Leaving the edit first lets its editing end while the record is still open for changes,
    // before the values are dropped.
    btCancelar->setFocus();
    qrCadastro.cancelar();
    // The available balance is not bound to the record, so it has to be worked out again from the
    // restored values.
    mostraSaldoDisponivel();
}

// Hands excluiOuInativa two ways out, deleting the row or setting its sit_001 to inactive, and
// leaves the choice between them to it.
void TfrmDetalheCliente::Excluir()
{
    if (!btExcluir->isEnabled() || !permiteCadastroClientes())
        return;
    // Taken before the record is closed below, since its number is read from there. The company is
    // part of it, so the same number elsewhere is not touched.
    const ChaveRegistro chave{{QStringLiteral("cli_001"), qrCadastro.valor(QStringLiteral("cli_001"))},
                              {QStringLiteral("emp_001"), RecProj.iEmp}};
    excluiOuInativa([&] { return excluiRegistro(QStringLiteral("clientes"), chave); },
                    [&] { inativaRegistro(QStringLiteral("clientes"), QStringLiteral("sit_001"), chave); });
    // The record is closed after either outcome, and the form stays open without a customer until
    // Novo.
    qrCadastro.fechar();
    mostraSaldoDisponivel();
}

// `tipo` is "C" for a credit and "D" for a debit, as passed by the two buttons.
void TfrmDetalheCliente::LancarMovimento(const QString& tipo)
{
    // Testing the credit button covers the debit one too: habilitaBotoes gives both the same
    // state.
    if (!btLancarCreditoCC->isEnabled() || !permiteCadastroClientes())
        return;
    const int cliente = qrCadastro.registro().inteiro(QStringLiteral("cli_001"));
    TfrmDetalheClienteMovimentoConta dialogo(this, cliente, tipo);
    executarModal(dialogo);
    // Reads the customer again with the parameters abre left set, so that what the dialog wrote to
    // its row shows here.
    qrCadastro.abrir();
}

// Opens a search over `sql` and puts the chosen row's value into `campo`. `visiveis` holds the
// column indexes to show, paired with `captions`, and `retorno` is the index of the column handed
// back, which need not be visible. Outside edit it does nothing.
void TfrmDetalheCliente::escolhe(QLineEdit* edit, const QString& campo, const QString& sql, const QList<int>& visiveis,
                                 const QStringList& captions, int retorno, const QString& filtro)
{
    if (!qrCadastro.emEdicao())
        return;
    edit->setFocus();
    TfrmBuscaRegistro busca(this, sql, visiveis, captions, retorno, visiveis.first(), filtro);
    executarModal(busca);
    // Any other Tag leaves the field alone. Setting the value runs the field's rule, so picking a
    // district, CEP or city also fills the texts that go with it.
    if (busca.Tag() == 1)
        qrCadastro.setValor(campo, busca.valor_retorno);
}

// Offers the company's districts in state 4 and hands back column 0, the code, which is not shown.
// A code typed by hand is accepted in any state, since nomeBairro does not test it.
void TfrmDetalheCliente::BuscaBairro()
{
    escolhe(edIDBairro, QStringLiteral("bai_001"), QStringLiteral(" select bai_001, emp_001, bai_002, bai_003 from bairro "),
            {2, 3}, {s("Bairro"), s("Taxa de entrega")}, 0, QStringLiteral(" sit_001=4 and emp_001= %1").arg(RecProj.iEmp));
}

// Hands back column 1, the CEP itself, and not the row's id in column 0, because cep_002 is what
// the customer stores and what aplicaCep looks up.
void TfrmDetalheCliente::BuscaCep()
{
    escolhe(edIdCep, QStringLiteral("cep_002"),
            QStringLiteral("select c.cep_001, c.cep_002, c.cep_004, c.cep_003, d.cid_002, e.est_003, p.pai_002 from ceps c "
                           "left join cidades d on d.cid_001 = c.cid_001 left join estados e on e.est_001 = d.est_001 "
                           "left join paises p on p.pai_001 = e.pai_001"),
            {1, 2, 3, 4, 5, 6}, {s("CEP"), s("Endereço"), s("Bairro"), s("Cidade"), s("Estado"), s("Pais")}, 1, QString());
}

// A city without a state is not listed, because of the inner join; one without a country is.
void TfrmDetalheCliente::BuscaCidade()
{
    escolhe(edIDCidade, QStringLiteral("cid_001"),
            QStringLiteral("select d.cid_001, d.cid_002, e.est_003, p.pai_002 from cidades d "
                           "join estados e on e.est_001 = d.est_001 left join paises p on p.pai_001 = e.pai_001"),
            {1, 2, 3}, {s("Cidade"), s("Estado"), s("Pais")}, 0, QString());
}

// The number of the district just created is not taken from the dialog, so the search opens right
// after it for the user to pick.
void TfrmDetalheCliente::IncluirBairro()
{
    if (!btIncluirBairro->isEnabled())
        return;
    TfrmDetalheBairro bairro(this, 0);
    executarModal(bairro);
    BuscaBairro();
}

// Opens the customer's district already in edit. Its code stays the same, so aplicaBairro does not
// run, and the perhaps changed name is copied here. If the name cannot be found, the old one
// stays.
void TfrmDetalheCliente::EditarBairro()
{
    const int id = qrCadastro.registro().inteiro(QStringLiteral("bai_001"));
    if (!btEditarBairro->isEnabled() || id <= 0)
        return;
    TfrmDetalheBairro bairro(this, id);
    bairro.Editar();
    executarModal(bairro);
    if (const auto nome = nomeBairro(id, RecProj.iEmp))
        qrCadastro.setValor(QStringLiteral("cep_003"), *nome);
}

// Swaps inactive and active, 3 to 4 and 4 to 3. The button is enabled for these two alone, so a
// blocked customer cannot be changed this way. The new value comes back through valorAlterado,
// which updates the caption.
void TfrmDetalheCliente::Ativar()
{
    if (!btAtivar->isEnabled())
        return;
    const int situacao = qrCadastro.registro().inteiro(QStringLiteral("sit_001"));
    qrCadastro.setValor(QStringLiteral("sit_001"), situacao == kInativo ? kAtivo : kInativo);
}

// Blocks an active customer, with a reason. A blank one, as when the user gives none, leaves
// everything as it was.
void TfrmDetalheCliente::Bloquear()
{
    if (!btBloquear->isEnabled())
        return;
    const QString motivo = Chama_Justificativa(s("Motivo de bloqueio de cliente"), s("Cliente"),
                                               qrCadastro.valor(QStringLiteral("cli_001")).toString(), this);
    if (motivo.trimmed().isEmpty())
        return;
    // A longer reason is cut: of 300 characters the first 200 are kept.
    qrCadastro.setValor(QStringLiteral("obs_bloqueio"), motivo.left(200));
    qrCadastro.setValor(QStringLiteral("sit_001"), kBloqueado);
}

// Clears the reason along with the state, so an active customer does not keep the text of an old
// blocking.
void TfrmDetalheCliente::Desbloquear()
{
    if (!btDesbloquear->isEnabled() || !perguntarSimNao(QStringLiteral("Confirma o desbloqueio do cliente?")))
        return;
    qrCadastro.setValor(QStringLiteral("obs_bloqueio"), QVariant());
    qrCadastro.setValor(QStringLiteral("sit_001"), kAtivo);
}

// Returns true when the key was used up, and the control then never sees it. The function keys
// count as used even when the act behind them is disabled.
bool TfrmDetalheCliente::teclaDeAtalho(int tecla)
{
    QWidget* foco = focusWidget();
    switch (tecla) {
    case Qt::Key_F2:
        // F2 searches when the focus is on a district, CEP or city edit and starts a new customer
        // anywhere else. While browsing, the search does nothing on those edits and Novo is not
        // reached from them.
        if (foco == edIDBairro)
            BuscaBairro();
        else if (foco == edIdCep)
            BuscaCep();
        else if (foco == edIDCidade || foco == edCidadeDesc)
            BuscaCidade();
        else
            Novo();
        return true;
    case Qt::Key_F3: Editar(); return true;
    case Qt::Key_F4: Excluir(); return true;
    case Qt::Key_F5: Salvar(); return true;
    case Qt::Key_F6: Cancelar(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Here Enter has to start a new line, so the key is passed on.
        if (qobject_cast<QPlainTextEdit*>(foco))
            return false;
        // Enter works like Tab. On a focused button it also moves on, without pressing it.
        focusNextChild();
        return true;
    default: return false;
    }
}

bool TfrmDetalheCliente::eventFilter(QObject* watched, QEvent* event)
{
    // the form sees the keys of its own controls first
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter receives the keys of the whole application. The window test leaves alone
        // those of other windows, such as a dialog opened over this form. Objects that are not
        // widgets, such as the QWindow Qt delivers a key to first, fail the cast, so a key does
        // not act twice.
        if (w && w->window() == this && teclaDeAtalho(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return TfrmModelo::eventFilter(watched, event);
}

}  // namespace qvx::cadastros
