/*
 * Lists the company's incoming invoices and lets the user delete, launch or import them. The base
 * class TfrmListaNotas supplies the shared filters, buttons and row helpers, configured by the
 * description built here; this class adds the status choices, the launch and the import. Filtrar
 * is the centre: it turns the filter controls into a query, keeps the result in qrNotas and
 * redraws the grid from it. The actions take their row from that last result and call Filtrar
 * again when done, so the grid follows what the database now holds.
 */
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/permissoes.h"

namespace qvx::backoffice {

namespace {

struct ColunaNotaEntrada {
    const char* campo;
    const char* titulo;
};
// The order here is the order of the grid's columns. Each campo must be a column name of the
// ConsultaNotasEntrada result, since Filtrar looks the values up by it.
const ColunaNotaEntrada kColunasNotaEntrada[] = {
    {"numero", "Número"},          {"serie", "Série"},       {"data_entrada", "Data de Entrada"},
    {"nome_fornecedor", "Fornecedor"}, {"cfop", "CFOP"},     {"valor_total", "Valor Total"},
    {"valor_desconto", "Valor Desconto"}, {"valor_base_icms", "Base ICMS"}, {"valor_icms", "ICMS"},
    {"status", "Status"}};

// An ErroNotaEntrada carries a sentence meant for the user and is shown as plain information; any
// other exception is shown as an error that opens by saying nothing was saved.
void cneMostraFalha(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroNotaEntrada*>(&e))
        informar(erro->mensagem());
    else
        mostrarErro(
            MensagemFalhaGravacao(QStringLiteral("Não foi possível concluir a operação. Nada foi gravado."), e));
}

DescricaoListaNotas cneDescricao()
{
    DescricaoListaNotas d;
    d.tela_editor = QStringLiteral("TfrmDetalheNotaFiscalEntrada");
    d.chave_editor = QStringLiteral("id_nota_entrada");
    d.parte = {QStringLiteral("Fornecedor"), &NomeFornecedorNotaEntrada,
               QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj,"
                              " fn_situacoes(id_situacao) as status from fornecedor"),
               {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"),
                QStringLiteral("CNPJ"), QStringLiteral("Status")},
               QStringLiteral(" id_situacao=4 and id_empresa=:empresa_busca ")};
    d.filtro_busca_cfop = QStringLiteral(" substring(cfop_codigo,1,1) in ('5','6') ");
    return d;
}

}  // namespace

std::optional<int> AcessoNotaFiscalEntrada(QWidget* owner)
{
    // A user with one of these roles passes without a password, and 0 stands for "nobody had to
    // confirm"; callers must therefore test the optional itself, not the number inside it.
    if (PapelUsuarioLogado().algum())
        return 0;
    int id = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), id, owner))
        return std::nullopt;
    return id;
}

TfrmControleNotaFiscalEntrada::TfrmControleNotaFiscalEntrada(QWidget* sender, int id_usuario)
    : TfrmListaNotas(sender, id_usuario, cneDescricao())
{
    setObjectName(QStringLiteral("frmControleNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada"));
    cbFiltroData->addItems({QStringLiteral("Entrada"), QStringLiteral("Emissão")});
    cbFiltroSituacao->addItems({QStringLiteral("Todas"), QStringLiteral("Em digitação"), QStringLiteral("Lançada")});
    // The base class owns these three controls under neutral names; the supplier names are further
    // pointers to the same widgets, not new ones.
    edCodFornecedor = edCodParte;
    btBuscaFornecedor = btBuscaParte;
    lbFornecedor = lbParte;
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
    linhaParteECfop(*filtros, 3);
    montaLista(filtros, grNotas, {}, {btIncluir, btAlterar, btExcluir, btLancarNota, btImportarXML}, btSair);

    connect(btLancarNota, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::LancarNotaClick);
    connect(btImportarXML, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntrada::ImportarXML);
    // The first search comes last, because it reads the combo boxes and fills the grid that the
    // lines above set up.
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::Filtrar()
{
    FiltroNotaEntrada f;
    f.por_emissao = cbFiltroData->currentIndex() == 1;
    f.de = dtpDataInicial->date();
    f.ate = dtpDataFinal->date();
    // Shifts the combo index to the status value: "Todas" gives -1, "Em digitação" 0 and "Lançada"
    // 1. Reordering the items of cbFiltroSituacao would change what is searched.
    f.situacao = cbFiltroSituacao->currentIndex() - 1;
    f.id_fornecedor = codigoParte();
    f.cfop = cfopFiltro();
    try {
        // When the query throws, the assignment does not happen, so qrNotas and the grid both keep
        // the previous rows and still agree with each other.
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
            // The name's prefix picks the format, so a new money column needs a field name
            // starting with "valor_" to be shown as a number in Brazilian format.
            if (nome.startsWith(QLatin1String("valor_")))
                texto = br::number(v.toDouble());
            else if (nome == QLatin1String("data_entrada"))
                texto = br::date(v.toDate());
            grNotas->setItem(l, c, new QTableWidgetItem(texto));
        }
    alargaAosTitulos(*grNotas);
    if (qrNotas.rowCount() > 0)
        grNotas->selectRow(0);
}

void TfrmControleNotaFiscalEntrada::Excluir()
{
    const int l = linhaSelecionada();
    if (l < 0)
        return;
    // The status comes from the last search, so this only spares the user a pointless question;
    // the row may have changed in the database since.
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
    // The search is repeated after a failure too, since the refusal may come from a change made
    // elsewhere that the grid does not show yet.
    Filtrar();
}

void TfrmControleNotaFiscalEntrada::LancarNotaClick()
{
    const int l = linhaSelecionada();
    if (l < 0)
        return;
    if (campo(l, "id_situacao").toInt() != kNotaEntradaEmDigitacao) {
        informar(kMsgNotaEntradaLancada);
        // Unlike Excluir, the refusal also refreshes the list.
        Filtrar();
        return;
    }
    // The id is copied out before the question, so the launch uses the invoice that was selected
    // when the button was pressed.
    const int id = campo(l, "id_nota_entrada").toInt();
    if (perguntarSimNao(QStringLiteral("Confirma o lançamento dos itens em estoque e contas a pagar da nota %1?")
                            .arg(campo(l, "numero").toInt()))) {
        try {
            const LancamentoNotaEntrada r =
                LancarNota(db::mainConnection(), id, RecProj.iEmp, id_usuario_nota, id_setor_estoque);
            // told after the commit, so the message never stands for something undone
            if (r.sem_conta_padrao)
                informar(kNotaEntradaSemContaPadrao);
            // A launch can return without an exception and without having launched; the success
            // message appears only when lancada says so.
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
    // Searches again as soon as open returns, whether or not an invoice was imported.
    Filtrar();
}

}  // namespace qvx::backoffice
