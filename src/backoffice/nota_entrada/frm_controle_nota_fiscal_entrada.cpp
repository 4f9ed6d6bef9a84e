#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {

namespace {

struct ColunaNotaEntrada {
    const char* campo;
    const char* titulo;
};
const ColunaNotaEntrada kColunasNotaEntrada[] = {
    {"numero", "Número"},          {"serie", "Série"},       {"data_entrada", "Data de Entrada"},
    {"nome_fornecedor", "Fornecedor"}, {"cfop", "CFOP"},     {"valor_total", "Valor Total"},
    {"valor_desconto", "Valor Desconto"}, {"valor_base_icms", "Base ICMS"}, {"valor_icms", "ICMS"},
    {"status", "Status"}};

void cneMostraFalha(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroNotaEntrada*>(&e))
        informar(erro->mensagem());
    else if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        mostrarErro(QStringLiteral("Não foi possível concluir a operação. Nada foi gravado. Detalhes do erro:\r\n") +
                    db->message());
    else
        mostrarErro(QStringLiteral("Não foi possível concluir a operação. Nada foi gravado. Detalhes do erro:\r\n") +
                    QString::fromUtf8(e.what()));
}

}  // namespace

std::optional<int> AcessoNotaFiscalEntrada(QWidget* owner)
{
    if (RecProj.isUsuarioMaster || RecProj.isUsuarioAdmin)
        return 0;
    int id = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), id, owner))
        return std::nullopt;
    return id;
}

TfrmControleNotaFiscalEntrada::TfrmControleNotaFiscalEntrada(QWidget* sender, int id_usuario)
    : TfrmListaBackoffice(sender), id_usuario_nota(id_usuario)
{
    setObjectName(QStringLiteral("frmControleNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada"));
    criaControles();
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::criaControles()
{
    const QDate hoje = DataServer().date();
    dtpDataInicial = campoData("dtpDataInicial", QDate(hoje.year(), hoje.month(), 1));
    dtpDataFinal = campoData("dtpDataFinal", hoje);
    cbFiltroData = nomeado(new QComboBox, "cbFiltroData");
    cbFiltroData->addItems({QStringLiteral("Entrada"), QStringLiteral("Emissão")});
    cbFiltroSituacao = nomeado(new QComboBox, "cbFiltroSituacao");
    cbFiltroSituacao->addItems({QStringLiteral("Todas"), QStringLiteral("Em digitação"), QStringLiteral("Lançada")});
    edCodFornecedor = campoCodigo("edCodFornecedor");
    btBuscaFornecedor = nomeado(new QPushButton(QStringLiteral("...")), "btBuscaFornecedor");
    lbFornecedor = nomeado(new QLabel, "lbFornecedor");
    edCFOP = nomeado(new QLineEdit, "edCFOP");
    edCFOP->setMaxLength(4);
    btBuscaCFOP = nomeado(new QPushButton(QStringLiteral("...")), "btBuscaCFOP");
    lbCFOP = nomeado(new QLabel, "lbCFOP");
    btFiltrar = nomeado(new QPushButton(QStringLiteral("Filtrar")), "btFiltrar");
    grNotas = nomeado(new QTableWidget, "grNotas");
    grNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    grNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btSair = nomeado(new QPushButton(QStringLiteral("Sair (Esc)")), "btSair");
    btIncluir = nomeado(new QPushButton(QStringLiteral("Incluir")), "btIncluir");
    btAlterar = nomeado(new QPushButton(QStringLiteral("Alterar")), "btAlterar");
    btExcluir = nomeado(new QPushButton(QStringLiteral("Excluir")), "btExcluir");
    btLancarNota = nomeado(new QPushButton(QStringLiteral("Lançar Nota")), "btLancarNota");
    btImportarXML = nomeado(new QPushButton(QStringLiteral("Importar XML")), "btImportarXML");

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Período")), 0, 0);
    filtros->addWidget(dtpDataInicial, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("a")), 0, 2);
    filtros->addWidget(dtpDataFinal, 0, 3);
    filtros->addWidget(cbFiltroData, 0, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Status")), 0, 5);
    filtros->addWidget(cbFiltroSituacao, 0, 6);
    filtros->addWidget(btFiltrar, 0, 7);
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor")), 1, 0);
    filtros->addWidget(edCodFornecedor, 1, 1);
    filtros->addWidget(btBuscaFornecedor, 1, 2);
    filtros->addWidget(lbFornecedor, 1, 3, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("CFOP")), 1, 5);
    filtros->addWidget(edCFOP, 1, 6);
    filtros->addWidget(btBuscaCFOP, 1, 7);
    filtros->addWidget(lbCFOP, 2, 5, 1, 3);
    montaLista(filtros, grNotas, {},
               {btIncluir, btAlterar, btExcluir, btLancarNota, btImportarXML}, btSair);

    connect(edCodFornecedor, &QLineEdit::editingFinished, this, &TfrmControleNotaFiscalEntrada::saiFornecedor);
    connect(edCFOP, &QLineEdit::editingFinished, this, &TfrmControleNotaFiscalEntrada::saiCFOP);
    connect(btBuscaFornecedor, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::buscaFornecedor);
    connect(btBuscaCFOP, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::buscaCFOP);
    connect(btFiltrar, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::Filtrar);
    connect(btIncluir, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::Incluir);
    connect(btAlterar, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::Alterar);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::Excluir);
    connect(btLancarNota, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::LancarNotaClick);
    connect(btImportarXML, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::ImportarXML);
    connect(grNotas, &QTableWidget::cellDoubleClicked, this, [this] { Alterar(); });
}

void TfrmControleNotaFiscalEntrada::saiFornecedor()
{
    cod_fornecedor_filtro = CodigoFornecedorDigitado(edCodFornecedor->text());
    const QString nome = NomeFornecedorNotaEntrada(db::mainConnection(), RecProj.iEmp, cod_fornecedor_filtro);
    if (nome.isEmpty()) {
        cod_fornecedor_filtro = 0;
        edCodFornecedor->clear();
    }
    lbFornecedor->setText(nome);
}

void TfrmControleNotaFiscalEntrada::saiCFOP()
{
    const QString descricao = DescricaoCfopNotaEntrada(db::mainConnection(), edCFOP->text());
    if (descricao.isEmpty()) {
        cfop_filtro.clear();
        edCFOP->clear();
    } else {
        cfop_filtro = edCFOP->text().trimmed();
    }
    lbCFOP->setText(descricao);
}

void TfrmControleNotaFiscalEntrada::buscaFornecedor()
{
    TfrmBuscaRegistro busca(this,
                            QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj,"
                                           " fn_situacoes(id_situacao) as status from fornecedor"),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"),
                             QStringLiteral("CNPJ"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:empresa_busca "), 800, 500, false, {},
                            {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() == 1) {
        edCodFornecedor->setText(busca.valor_retorno.toString());
        saiFornecedor();
    }
}

void TfrmControleNotaFiscalEntrada::buscaCFOP()
{
    TfrmBuscaRegistro busca(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                            {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1,
                            QStringLiteral(" substring(cfop_codigo,1,1) in ('5','6') "));
    executarModal(busca);
    if (busca.Tag() == 1) {
        edCFOP->setText(busca.valor_retorno.toString());
        saiCFOP();
    }
}

void TfrmControleNotaFiscalEntrada::Filtrar()
{
    FiltroNotaEntrada f;
    f.por_emissao = cbFiltroData->currentIndex() == 1;
    f.de = dtpDataInicial->date();
    f.ate = dtpDataFinal->date();
    f.situacao = cbFiltroSituacao->currentIndex() - 1;
    f.id_fornecedor = cod_fornecedor_filtro;
    f.cfop = cfop_filtro;
    try {
        qrNotas = ConsultaNotasEntrada(db::mainConnection(), RecProj.iEmp, f);
    } catch (const std::exception& e) {
        cneMostraFalha(e);
        return;
    }
    grNotas->clear();
    grNotas->setColumnCount(int(std::size(kColunasNotaEntrada)));
    grNotas->setRowCount(qrNotas.rowCount());
    QStringList titulos;
    for (const auto& c : kColunasNotaEntrada)
        titulos << QString::fromUtf8(c.titulo);
    grNotas->setHorizontalHeaderLabels(titulos);
    for (int l = 0; l < qrNotas.rowCount(); ++l)
        for (int c = 0; c < int(std::size(kColunasNotaEntrada)); ++c) {
            const QString nome = QLatin1String(kColunasNotaEntrada[c].campo);
            const QVariant v = qrNotas.value(l, qrNotas.columnIndex(nome));
            QString texto = v.toString();
            if (nome.startsWith(QLatin1String("valor_")))
                texto = br::number(v.toDouble());
            else if (nome == QLatin1String("data_entrada"))
                texto = br::date(v.toDate());
            grNotas->setItem(l, c, new QTableWidgetItem(texto));
        }
    grNotas->resizeColumnsToContents();
    if (qrNotas.rowCount() > 0)
        grNotas->selectRow(0);
}

int TfrmControleNotaFiscalEntrada::linhaAtual() const
{
    const int l = grNotas->currentRow();
    return l >= 0 && l < qrNotas.rowCount() ? l : -1;
}

QVariant TfrmControleNotaFiscalEntrada::campo(int linha, const char* nome) const
{
    return qrNotas.value(linha, qrNotas.columnIndex(QLatin1String(nome)));
}

void TfrmControleNotaFiscalEntrada::Incluir()
{
    ScreenRegistry::instance().open(QStringLiteral("TfrmDetalheNotaFiscalEntrada"), this,
                                    {{QStringLiteral("id_usuario_nota"), id_usuario_nota},
                                     {QStringLiteral("id_nota_entrada"), 0}},
                                    btIncluir->text());
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::Alterar()
{
    const int l = linhaAtual();
    if (l < 0) {
        informar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    ScreenRegistry::instance().open(QStringLiteral("TfrmDetalheNotaFiscalEntrada"), this,
                                    {{QStringLiteral("id_usuario_nota"), id_usuario_nota},
                                     {QStringLiteral("id_nota_entrada"), campo(l, "id_nota_entrada")}},
                                    btAlterar->text());
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::Excluir()
{
    const int l = linhaAtual();
    if (l < 0) {
        informar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    if (campo(l, "id_situacao").toInt() != kNotaEntradaEmDigitacao) {
        informar(kNotaEntradaExclusaoLancada);
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Confirma a exclusão da nota %1?").arg(campo(l, "numero").toInt())))
        return;
    try {
        ExcluiNotaEntrada(db::mainConnection(), campo(l, "id_nota_entrada").toInt(), RecProj.iEmp);
        informar(QStringLiteral("Nota excluída com sucesso!"));
    } catch (const std::exception& e) {
        cneMostraFalha(e);
    }
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::LancarNotaClick()
{
    const int l = linhaAtual();
    if (l < 0) {
        informar(QStringLiteral("Nenhuma nota selecionada!"));
        return;
    }
    if (campo(l, "id_situacao").toInt() != kNotaEntradaEmDigitacao) {
        informar(kMsgNotaEntradaLancada);
        Filtrar();
        return;
    }
    const int id = campo(l, "id_nota_entrada").toInt();
    if (perguntarSimNao(QStringLiteral("Confirma o lançamento dos itens em estoque e contas a pagar da nota %1?")
                            .arg(campo(l, "numero").toInt()))) {
        try {
            const LancamentoNotaEntrada r =
                LancarNota(db::mainConnection(), id, RecProj.iEmp, id_usuario_nota, id_setor_estoque);
            // told after the commit, so the message never stands for something undone
            if (r.sem_conta_padrao)
                informar(kNotaEntradaSemContaPadrao);
            if (r.lancada)
                informar(QStringLiteral("Nota itens em estoque e contas a pagar lançados com sucesso!"));
        } catch (const std::exception& e) {
            cneMostraFalha(e);
        }
    }
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::ImportarXML()
{
    ScreenRegistry::instance().open(QStringLiteral("TfrmControleNotaFiscalEntradaImportacao"), this,
                                    {{QStringLiteral("id_usuario"), RecProj.iUsuario}}, btImportarXML->text());
    Filtrar();
}

}  // namespace qvx::backoffice
