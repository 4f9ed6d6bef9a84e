/*
 * Fills and saves the dialog for one hand-typed incoming invoice, adding the supplier, number and
 * entry date to a base form that holds the remaining header fields and the child lists. Opening
 * runs in a fixed order: controls are created, the stored row is read into them, the code fields
 * are resolved to descriptions, the read-only state is applied and the child rows are loaded.
 * Leaving a field, pressing its search button or pressing F2 leads to the same lookup code.
 * id_nota_entrada ties it together: 0 means an invoice not stored yet, and saving the header
 * replaces it with the id that the item query and item editor use.
 */
#include "backoffice/nota_entrada/frm_detalhe_nota_fiscal_entrada.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_entrada_filhos.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "backoffice/notas/filhos_nota.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/fornecedores/frm_busca_fornecedores.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

namespace {

// Bundles what the shared form needs for the incoming direction: the row family, the total update
// and the row removal. It is a free function because its result goes to the base constructor,
// before any member of the derived form exists.
DirecaoNota dneDirecao()
{
    return {FamiliaNotaEntrada(), &AtualizaTotalNotaEntrada, &RemoveLinhaNotaEntrada};
}

// A code field followed by its search button.
QHBoxLayout* dneComBusca(QWidget* codigo, QPushButton* botao)
{
    // The layout starts without a parent; adding it to the header grid passes its ownership on, so
    // nobody deletes it by hand.
    auto* l = new QHBoxLayout;
    l->addWidget(codigo);
    l->addWidget(botao);
    return l;
}

}  // namespace

// Controls are built and loaded here rather than by the base constructor, where virtual calls
// would not yet reach this class's overrides. carrega writes straight into the widgets, so
// criaControles must come first.
TfrmDetalheNotaFiscalEntrada::TfrmDetalheNotaFiscalEntrada(QWidget* sender, int id_usuario, int id_nota)
    : TfrmDetalheNota(sender, dneDirecao(), id_usuario), id_nota_entrada(id_nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada"));
    criaControles();
    carrega();
    pcPaginas->setCurrentIndex(0);
}

void TfrmDetalheNotaFiscalEntrada::criaControles()
{
    edFornecedor = TextoNota("edFornecedor", 9, true);
    btBuscaFornecedor = BotaoBuscaNota("btBuscaFornecedor");
    lbFornecedor = nomeado(new QLabel, "lbFornecedor");
    lbFornecedor->setWordWrap(true);
    edNumero = TextoNota("edNumero", 9, true);
    edDataEntrada = campoData("edDataEntrada", DataServer().date());
    // These fourteen titles are matched by position with the columns selected in consultaItens;
    // adding, removing or moving one means changing both.
    criaControlesComuns({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                         QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("Quantidade"),
                         QStringLiteral("Peso"), QStringLiteral("Valor Unitário"), QStringLiteral("Subtotal"),
                         QStringLiteral("Desconto"), QStringLiteral("Total"), QStringLiteral("ICMS"),
                         QStringLiteral("IPI"), QStringLiteral("Tipo Item")});
    // Two of these buttons are not created in this method, so the loop has to stay after
    // criaControlesComuns.
    for (QPushButton* b : {btBuscaFornecedor, btBuscaCFOP, btBuscaTransportador})
        b->setToolTip(QStringLiteral("Pesquisar (F2)"));

    // The grid is six columns wide, set by row 3 with its three label and field pairs. Wide texts
    // span what is left: lbFornecedor starts at column 2 and takes 4, ending at column 5.
    auto* cab = new QGridLayout;
    cab->addWidget(new QLabel(QStringLiteral("Fornecedor")), 0, 0);
    cab->addLayout(dneComBusca(edFornecedor, btBuscaFornecedor), 0, 1);
    cab->addWidget(lbFornecedor, 0, 2, 1, 4);
    cab->addWidget(new QLabel(QStringLiteral("Chave de autorização")), 1, 0);
    cab->addWidget(lbChave, 1, 1, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("CFOP")), 2, 0);
    cab->addLayout(dneComBusca(edCFOP, btBuscaCFOP), 2, 1);
    cab->addWidget(lbCFOP, 2, 2, 1, 4);
    cab->addWidget(new QLabel(QStringLiteral("Número")), 3, 0);
    cab->addWidget(edNumero, 3, 1);
    cab->addWidget(new QLabel(QStringLiteral("Data Emissão")), 3, 2);
    cab->addWidget(edDataEmissao, 3, 3);
    cab->addWidget(new QLabel(QStringLiteral("Data Entrada")), 3, 4);
    cab->addWidget(edDataEntrada, 3, 5);
    cab->addWidget(new QLabel(QStringLiteral("Valor Frete")), 4, 0);
    cab->addWidget(edValorFrete, 4, 1);
    cab->addWidget(new QLabel(QStringLiteral("Valor Seguro")), 4, 2);
    cab->addWidget(edValorSeguro, 4, 3);
    cab->addWidget(new QLabel(QStringLiteral("Valores")), 5, 0);
    cab->addWidget(lbValores, 5, 1, 1, 5);
    montaJanela(cab, 700);

    // editingFinished comes from leaving the field or pressing Enter, not from setText. Code that
    // fills a field itself must therefore call the handler too.
    connect(edFornecedor, &QLineEdit::editingFinished, this, &TfrmDetalheNotaFiscalEntrada::saiFornecedor);
    connect(edNumero, &QLineEdit::editingFinished, this, &TfrmDetalheNotaFiscalEntrada::VerificaNumero);
    connect(btBuscaFornecedor, &QPushButton::clicked, this, &TfrmDetalheNotaFiscalEntrada::BuscaFornecedor);
    for (QLineEdit* e : {edFornecedor, edTransportador, edCFOP})
        e->installEventFilter(this);
}

void TfrmDetalheNotaFiscalEntrada::carrega()
{
    if (id_nota_entrada != 0) {
        // The company is part of the key, so an id belonging to another company finds no row. The
        // same result also goes to carregaComuns and mostraValores, so check both before dropping
        // a column that is not read here.
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select id_fornecedor, chave_autorizacao, cfop, numero, data_emissao, data_entrada,"
                           " valor_frete, valor_seguro, valor_produtos, valor_desconto, valor_despesas, valor_ipi,"
                           " valor_base_icms, valor_icms, valor_base_icms_sub, valor_icms_sub, valor_total,"
                           " numero_fatura, tipo_pagamento, info_complementar, id_transportador, transp_modalidade,"
                           " transp_quantidade_volumes, transp_numero_volumes, transp_especie, transp_marca,"
                           " transp_peso_liquido, transp_peso_bruto, transp_placa_numero, transp_placa_uf,"
                           " transp_rntc, id_situacao from nota_entrada"
                           " where id_nota_entrada = :id and id_empresa = :empresa"),
            {{QStringLiteral("id"), id_nota_entrada}, {QStringLiteral("empresa"), RecProj.iEmp}});
        if (r.rowCount() == 1) {
            const auto v = [&r](const char* c) { return r.value(0, r.columnIndex(QLatin1String(c))); };
            carregaComuns(r);
            edFornecedor->setText(v("id_fornecedor").toString());
            edNumero->setText(v("numero").toString());
            edDataEntrada->setDate(v("data_entrada").toDate());
            mostraValores(r, true);
            // Any state other than being typed locks the form. This has to be set before
            // habilitaComuns and the supplier button's setEnabled below, which apply it.
            somente_leitura = v("id_situacao").toInt() != kNotaEntradaEmDigitacao;
        }
        // Runs after the number and dates are filled in, because saiFornecedor ends in
        // VerificaNumero, which reads them. Opening a stored invoice can therefore show the
        // repeated-number warning too.
        saiFornecedor();
        saiTransportador();
        saiCFOP();
    } else {
        cbModalidade->setCurrentIndex(cbModalidade->findData(1));
        edQuantidadeVolumes->setText(QStringLiteral("1"));
    }
    // a launched invoice is shown only
    habilitaComuns();
    btBuscaFornecedor->setEnabled(!somente_leitura);
    carregaFilhos();
}

db::Result TfrmDetalheNotaFiscalEntrada::consultaItens()
{
    // The left joins keep an item in the list even when its product or raw material is not found;
    // its description is then null. The code falls back from the product's to the raw material's
    // id as text. The subtotal is rounded to cents before any discount: 3 units at 1.333 give
    // 3.999, shown as 4.00. Any tipo_item other than 'M' shows as raw material.
    return db::mainConnection().exec(
        QStringLiteral("select ni.item, coalesce(m.mat_004, ni.id_composicao::text),"
                       " coalesce(m.mat_003, co.descricao), ni.cst, ni.cfop, ni.quantidade,"
                       " ni.peso_unitario_liquido * ni.quantidade, ni.valor_unitario,"
                       " round(ni.valor_unitario * ni.quantidade, 2), ni.valor_desconto, ni.valor_total, ni.valor_icms,"
                       " ni.valor_ipi, case when ni.tipo_item = 'M' then 'Produto' else 'M. Prima' end"
                       " from nota_entrada_item ni"
                       " left join materiais m on m.mat_001 = ni.id_material and m.emp_001 = ni.id_empresa"
                       " left join composicao co on co.id_composicao = ni.id_composicao"
                       "   and co.id_empresa = ni.id_empresa"
                       " where ni.id_nota_entrada = :id and ni.id_empresa = :empresa order by ni.item"),
        {{QStringLiteral("id"), id_nota_entrada}, {QStringLiteral("empresa"), RecProj.iEmp}});
}

// Resolves the typed supplier code to a name, CNPJ and address. An empty field just clears the
// label; an unknown code is warned of and cleared as well, so neither goes on to the number check.
void TfrmDetalheNotaFiscalEntrada::saiFornecedor()
{
    const int id = CodigoFornecedorDigitado(edFornecedor->text());
    if (edFornecedor->text().trimmed().isEmpty()) {
        lbFornecedor->clear();
        return;
    }
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select razao_social, cnpj, cast(trim(concat(endereco_logradouro, ' ', endereco_numero, ' ',"
                       " endereco_cidade)) as varchar(100)) from fornecedor"
                       " where id_fornecedor = :id and id_empresa = :empresa"),
        {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Cliente não encontrado!"));
        edFornecedor->clear();
        lbFornecedor->clear();
        return;
    }
    lbFornecedor->setText(QStringLiteral("%1   CNPJ: %2   %3")
                              .arg(r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString()));
    // The number is checked per supplier, so a change of supplier needs the check again even if
    // the number stayed the same.
    VerificaNumero();
}

void TfrmDetalheNotaFiscalEntrada::VerificaNumero()
{
    const int fornecedor = CodigoFornecedorDigitado(edFornecedor->text());
    // toInt gives 0 for empty, non-numeric or overflowing text, so all of these count as no number
    // and skip the query below.
    const int numero = edNumero->text().trimmed().toInt();
    if (fornecedor == 0 || numero == 0)
        return;
    // The year comes from the issue date, not the entry date: an invoice issued in December and
    // entered in January is checked against the December year.
    if (NumeroNotaEntradaRepetido(db::mainConnection(), RecProj.iEmp, fornecedor, numero,
                                  edDataEmissao->date().year(), id_nota_entrada)) {
        avisar(kNotaEntradaNumeroRepetido);
        edNumero->setFocus();
    }
}

void TfrmDetalheNotaFiscalEntrada::BuscaFornecedor()
{
    if (somente_leitura)
        return;
    // The picker lists only this company's suppliers in one situation. saiFornecedor tests just id
    // and company, so a stored invoice still shows its supplier after that situation changes.
    cadastros::TfrmBuscafornecedores busca(
        this,
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj,"
                       " fn_situacoes(id_situacao) as status from fornecedor"),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"),
         QStringLiteral("CNPJ"), QStringLiteral("Status")},
        0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:empresa_busca "), 800, 500,
        {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    // Closing the picker without a confirmed choice leaves the current supplier untouched.
    if (busca.Tag() != 1)
        return;
    edFornecedor->setText(busca.valor_retorno.toString());
    saiFornecedor();
}

bool TfrmDetalheNotaFiscalEntrada::eventFilter(QObject* objeto, QEvent* evento)
{
    // Returning true consumes F2 once a search has run. Other keys and other objects go on to the
    // default handling, so normal typing is unaffected.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F2) {
        if (objeto == edFornecedor)
            BuscaFornecedor();
        else if (objeto == edTransportador)
            BuscaTransportador();
        else if (objeto == edCFOP)
            BuscaCFOP();
        else
            return QDialog::eventFilter(objeto, evento);
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TfrmDetalheNotaFiscalEntrada::SalvaCabecalho()
{
    QVariantMap campos = camposComuns();
    const QVariantMap proprios{{QStringLiteral("id_fornecedor"), InteiroOuNuloNota(edFornecedor)},
                               {QStringLiteral("numero"), InteiroOuNuloNota(edNumero)},
                               {QStringLiteral("data_entrada"), edDataEntrada->date()}};
    // Where both maps hold the same key, the value inserted here replaces the common one.
    campos.insert(proprios);
    // The returned id is kept so that saving a new invoice a second time updates it instead of
    // inserting another. If the service throws, the assignment never happens and the old id stays.
    // The lambda refers to the local map, so it must run before this method returns.
    return gravaCabecalho(
        [&] { id_nota_entrada = SalvaNotaEntrada(db::mainConnection(), RecProj.iEmp, id_nota_entrada, campos); });
}

std::unique_ptr<QDialog> TfrmDetalheNotaFiscalEntrada::editorItem(int item)
{
    // The invoice id is read at the moment of the call and is 0 until a new header has been
    // stored, so the header has to be saved before an item editor opens.
    return std::make_unique<TfrmDetalheNotaEntradaItem>(this, id_nota_entrada, item);
}

void TfrmDetalheNotaFiscalEntrada::mostraFalha(const std::exception& e)
{
    // The pointer form of dynamic_cast yields null for other exception types instead of throwing,
    // which lets them fall through to the base handling.
    if (const auto* erro = dynamic_cast<const ErroNotaEntrada*>(&e))
        avisar(erro->mensagem());
    else
        TfrmDetalheNota::mostraFalha(e);
}

}  // namespace qvx::backoffice
