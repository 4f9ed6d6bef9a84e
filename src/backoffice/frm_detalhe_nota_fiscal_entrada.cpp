/*
 * Edits one incoming invoice: its header, the carrier data and three grids of child rows (items,
 * referenced documents, instalments). The controls are built first, then carrega copies the stored
 * row into them and carregaFilhos fills the grids. SalvaCabecalho goes the other way, writing the
 * header and then refreshing the totals. Child rows hang on the invoice id, so Adicionar stores
 * the header first while that id is still 0. The table name given to each grid page travels with
 * its actions and picks the grid, the child editor and the row to remove. When the stored
 * situation is no longer the typing one, somente_leitura turns the editing actions off.
 */
#include "backoffice/frm_detalhe_nota_fiscal_entrada.h"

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

#include "backoffice/campos_contas.h"
#include "backoffice/filhos_nota.h"
#include "backoffice/frm_detalhe_nota_entrada_filhos.h"
#include "backoffice/nota_entrada.h"
#include "backoffice/regras_nota_entrada.h"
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

// Sorts a failure by its dynamic type: an invoice rule that refused the write is shown as a plain
// warning in its own words, while a database or other error gets the "could not save" heading with
// the details below. It must receive the exception by reference, since a copy would lose the type
// the casts look for.
void dneMostraFalha(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroNotaEntrada*>(&e))
        avisar(erro->mensagem());
    else if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        mostrarErro(QStringLiteral("Não foi possível gravar. Detalhes do erro:\r\n") + db->message());
    else
        mostrarErro(QStringLiteral("Não foi possível gravar. Detalhes do erro:\r\n") + QString::fromUtf8(e.what()));
}

// The length is also a range guard for the numeric fields: nine digits give at most 999999999,
// which still fits a 32-bit int when the text is converted.
QLineEdit* dneTexto(const char* nome, int tamanho, bool digitos = false)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setMaxLength(tamanho);
    // The pattern accepts empty text on purpose. QLineEdit holds back editingFinished while its
    // validator is not satisfied, so a cleared code field must still count as valid for its label
    // to be cleared too. The validator is owned by the field.
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Blank text becomes an invalid QVariant rather than an empty string, so "  " and "" are handed on
// as no value, while " AB " is handed on as "AB".
QVariant dneTextoOuNulo(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The ok flag tells a blank field from a typed zero: "" fails to convert and gives an invalid
// QVariant, "0" gives 0 and "007" gives 7.
QVariant dneInteiroOuNulo(const QLineEdit* e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

QPushButton* dneBotaoBusca(const char* nome)
{
    auto* b = nomeado(new QPushButton(QStringLiteral("...")), nome);
    b->setToolTip(QStringLiteral("Pesquisar (F2)"));
    // Inside a QDialog a push button is auto-default, so Enter typed in a field could press it and
    // open the search.
    b->setAutoDefault(false);
    // A click leaves the focus in the code field, so editingFinished does not fire on a half-typed
    // code, with its "not found" message, just before the search opens.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(32);
    return b;
}

// A code field followed by its search button.
QHBoxLayout* dneComBusca(QWidget* codigo, QPushButton* botao)
{
    // Created without a parent: the form or grid that takes the layout in becomes its owner and
    // gives both widgets their parent.
    auto* l = new QHBoxLayout;
    l->addWidget(codigo);
    l->addWidget(botao);
    return l;
}

}  // namespace

// The order matters: carrega writes straight into the controls, so criaControles must have made
// them. The signals are already connected by then, but setting a text or a value from code does
// not emit editingFinished, so loading does not set off the save tied to freight and insurance.
TfrmDetalheNotaFiscalEntrada::TfrmDetalheNotaFiscalEntrada(QWidget* sender, int id_usuario, int id_nota)
    : QDialog(sender), id_usuario_nota(id_usuario), id_nota_entrada(id_nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Entrada"));
    criaControles();
    carrega();
    pcPaginas->setCurrentIndex(0);
}

// Builds the controls, then the pages, then the layout, and connects the signals last. The child
// buttons are gathered in botoesFilhos so that carrega can switch them together.
void TfrmDetalheNotaFiscalEntrada::criaControles()
{
    edFornecedor = dneTexto("edFornecedor", 9, true);
    btBuscaFornecedor = dneBotaoBusca("btBuscaFornecedor");
    lbFornecedor = nomeado(new QLabel, "lbFornecedor");
    lbFornecedor->setWordWrap(true);
    lbChave = nomeado(new QLabel, "lbChave");
    edCFOP = dneTexto("edCFOP", 4, true);
    btBuscaCFOP = dneBotaoBusca("btBuscaCFOP");
    lbCFOP = nomeado(new QLabel, "lbCFOP");
    edNumero = dneTexto("edNumero", 9, true);
    // Both dates start at the current date given by DataServer, which is what a new invoice keeps;
    // carrega replaces them when a stored invoice is opened.
    edDataEmissao = campoData("edDataEmissao", DataServer().date());
    edDataEntrada = campoData("edDataEntrada", DataServer().date());
    edValorFrete = backoffice::campoValor("edValorFrete");
    edValorSeguro = backoffice::campoValor("edValorSeguro");
    lbValores = nomeado(new QLabel, "lbValores");
    lbValores->setWordWrap(true);

    // The titles follow the column order of the select in carregaFilhos, 14 in both places. A
    // column added, dropped or moved there has to be matched here, or the values appear under the
    // wrong heading.
    grItens = GradeFilhaNota("grItens", {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                     QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("Quantidade"),
                                     QStringLiteral("Peso"), QStringLiteral("Valor Unitário"), QStringLiteral("Subtotal"),
                                     QStringLiteral("Desconto"), QStringLiteral("Total"), QStringLiteral("ICMS"),
                                     QStringLiteral("IPI"), QStringLiteral("Tipo Item")});
    grDocRef = GradeFilhaNota("grDocRef", {QStringLiteral("Item"), QStringLiteral("Tipo"), QStringLiteral("Chave"),
                                       QStringLiteral("Número ECF"), QStringLiteral("Cupom")});
    grDuplicatas = GradeFilhaNota("grDuplicatas", {QStringLiteral("Item"), QStringLiteral("Número Duplicata"),
                                               QStringLiteral("Data Vencimento"), QStringLiteral("Valor")});
    // The three actions are shared by the three pages; the table name they receive is what tells
    // Adicionar, Remover and Alterar which kind of row is meant.
    const AcoesFilhaNota acoes{[this](const QString& t) { Adicionar(t); }, [this](const QString& t) { Remover(t); },
                               [this](const QString& t) { Alterar(t); }};
    const auto pagina = [this, acoes](QTableWidget* g, const QString& tabela, QLayout* antes = nullptr) {
        return PaginaFilhaNota(this, g, tabela, antes, acoes, botoesFilhos);
    };
    edNumeroFatura = dneTexto("edNumeroFatura", 50);
    cbTipoPagamento = nomeado(new QComboBox, "cbTipoPagamento");
    // The position in this list is the stored value: 0 for cash, 1 for instalments. SalvaCabecalho
    // writes currentIndex, so reordering the entries would change the meaning of invoices already
    // stored.
    cbTipoPagamento->addItems({QStringLiteral("A Vista"), QStringLiteral("A prazo")});
    auto* fatura = new QHBoxLayout;
    fatura->addWidget(new QLabel(QStringLiteral("Numero da Fatura")));
    fatura->addWidget(edNumeroFatura);
    fatura->addWidget(new QLabel(QStringLiteral("Tipo de Pagamento")));
    fatura->addWidget(cbTipoPagamento);
    mmInfo = nomeado(new QPlainTextEdit, "mmInfo");
    edTransportador = dneTexto("edTransportador", 9, true);
    btBuscaTransportador = dneBotaoBusca("btBuscaTransportador");
    lbTransportador = nomeado(new QLabel, "lbTransportador");
    cbModalidade = nomeado(new QComboBox, "cbModalidade");
    // Here the stored code is the item's data and not its position, because the codes have a gap:
    // "Sem frete" is fourth in the list, index 3, but is stored as 9. Reading and writing
    // therefore go through findData and currentData.
    cbModalidade->addItem(QStringLiteral("Por conta do emitente"), 0);
    cbModalidade->addItem(QStringLiteral("Por conta do destinatário/remetente"), 1);
    cbModalidade->addItem(QStringLiteral("Por conta de terceiros"), 2);
    cbModalidade->addItem(QStringLiteral("Sem frete"), 9);
    edQuantidadeVolumes = dneTexto("edQuantidadeVolumes", 9, true);
    edNumeroVolumes = dneTexto("edNumeroVolumes", 50);
    edEspecie = dneTexto("edEspecie", 50);
    edMarca = dneTexto("edMarca", 50);
    edPesoLiquido = campoNumero("edPesoLiquido", 3, nullptr);
    edPesoBruto = campoNumero("edPesoBruto", 3, nullptr);
    edPlaca = dneTexto("edPlaca", 8);
    edPlacaUf = dneTexto("edPlacaUf", 2);
    edRntc = dneTexto("edRntc", 20);
    auto* transporte = new QWidget;
    auto* ft = new QFormLayout(transporte);
    ft->addRow(QStringLiteral("Transportador"), dneComBusca(edTransportador, btBuscaTransportador));
    ft->addRow(QString(), lbTransportador);
    ft->addRow(QStringLiteral("Modalidade do frete"), cbModalidade);
    ft->addRow(QStringLiteral("Quantidade de volumes"), edQuantidadeVolumes);
    ft->addRow(QStringLiteral("Numeração"), edNumeroVolumes);
    ft->addRow(QStringLiteral("Espécie"), edEspecie);
    ft->addRow(QStringLiteral("Marca"), edMarca);
    ft->addRow(QStringLiteral("Peso Líquido"), edPesoLiquido);
    ft->addRow(QStringLiteral("Peso Bruto"), edPesoBruto);
    ft->addRow(QStringLiteral("Placa Veículo"), edPlaca);
    ft->addRow(QStringLiteral("UF"), edPlacaUf);
    ft->addRow(QStringLiteral("RNTC (ANTT)"), edRntc);

    pcPaginas = nomeado(new QTabWidget, "pcPaginas");
    // These table names must match the strings compared in grade, Adicionar, Alterar and Remover.
    // A misspelt one would not fail there but fall through to the instalment branch.
    pcPaginas->addTab(pagina(grItens, QStringLiteral("nota_entrada_item")), QStringLiteral("Itens"));
    pcPaginas->addTab(pagina(grDocRef, QStringLiteral("nota_entrada_doc_referenciado")),
                      QStringLiteral("Doc. Referenciados"));
    pcPaginas->addTab(pagina(grDuplicatas, QStringLiteral("nota_entrada_duplicata"), fatura),
                      QStringLiteral("Faturamento"));
    pcPaginas->addTab(mmInfo, QStringLiteral("Informações Complementares"));
    pcPaginas->addTab(transporte, QStringLiteral("Transportador / Volumes"));

    btSalvar = nomeado(new QPushButton(QStringLiteral("Salvar")), "btSalvar");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // Keeps Enter, pressed to finish a field, from also pressing Salvar or Cancelar and closing
    // the dialog.
    for (QPushButton* b : {btSalvar, btCancelar})
        b->setAutoDefault(false);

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
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cab);
    layout->addWidget(pcPaginas, 1);
    layout->addLayout(botoes);
    resize(1000, 700);

    // editingFinished comes from the user's Enter or from leaving the field, not from setText.
    // Code that fills one of these fields itself, as carrega and the searches do, has to call the
    // matching sai method afterwards.
    connect(edFornecedor, &QLineEdit::editingFinished, this, &TfrmDetalheNotaFiscalEntrada::saiFornecedor);
    connect(edTransportador, &QLineEdit::editingFinished, this, &TfrmDetalheNotaFiscalEntrada::saiTransportador);
    connect(edCFOP, &QLineEdit::editingFinished, this, &TfrmDetalheNotaFiscalEntrada::saiCFOP);
    connect(edNumero, &QLineEdit::editingFinished, this, &TfrmDetalheNotaFiscalEntrada::VerificaNumero);
    connect(btBuscaFornecedor, &QPushButton::clicked, this, &TfrmDetalheNotaFiscalEntrada::BuscaFornecedor);
    connect(btBuscaTransportador, &QPushButton::clicked, this, &TfrmDetalheNotaFiscalEntrada::BuscaTransportador);
    connect(btBuscaCFOP, &QPushButton::clicked, this, &TfrmDetalheNotaFiscalEntrada::BuscaCFOP);
    // These three fields have a search, so their key presses pass through eventFilter, which looks
    // for F2.
    for (QLineEdit* e : {edFornecedor, edTransportador, edCFOP})
        e->installEventFilter(this);
    // freight and insurance are spread again as they change
    for (CampoNumero* c : {edValorFrete, edValorSeguro})
        connect(c, &QAbstractSpinBox::editingFinished, this, [this] {
            // An invoice not yet stored is left alone, since saving here would create it just
            // because the user left the field. carrega runs after a successful save to show the
            // new totals; if the save fails, the typed values stay on screen.
            if (id_nota_entrada != 0 && !somente_leitura && SalvaCabecalho())
                carrega();
        });
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheNotaFiscalEntrada::Salvar);
    // Closing this way drops what is typed in the header but undoes nothing already stored, such
    // as a header that Adicionar saved before opening a child editor.
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces what is on screen with the stored row, for an existing invoice, or sets the defaults of
// a new one. It then applies the read-only state and reloads the grids. It is run again after
// changes, so the totals and the situation shown are those in the database.
void TfrmDetalheNotaFiscalEntrada::carrega()
{
    if (id_nota_entrada != 0) {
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
            // Values are looked up by column name, so the order of this select is free, unlike the
            // grid queries, where position counts.
            const auto v = [&r](const char* c) { return r.value(0, r.columnIndex(QLatin1String(c))); };
            edFornecedor->setText(v("id_fornecedor").toString());
            lbChave->setText(v("chave_autorizacao").toString());
            edCFOP->setText(v("cfop").toString());
            edNumero->setText(v("numero").toString());
            edDataEmissao->setDate(v("data_emissao").toDate());
            edDataEntrada->setDate(v("data_entrada").toDate());
            edValorFrete->setValue(v("valor_frete").toDouble());
            edValorSeguro->setValue(v("valor_seguro").toDouble());
            // The totals are shown as text in a label and are not sent back by SalvaCabecalho;
            // AtualizaTotalNotaEntrada is left to work them out.
            lbValores->setText(QStringLiteral("Produtos %1   Desconto %2   Despesas %3   IPI %4   Base ICMS %5   ICMS %6"
                                              "   Base ST %7   ST %8   Total %9")
                                   .arg(br::number(v("valor_produtos").toDouble()),
                                        br::number(v("valor_desconto").toDouble()),
                                        br::number(v("valor_despesas").toDouble()), br::number(v("valor_ipi").toDouble()),
                                        br::number(v("valor_base_icms").toDouble()),
                                        br::number(v("valor_icms").toDouble()),
                                        br::number(v("valor_base_icms_sub").toDouble()),
                                        br::number(v("valor_icms_sub").toDouble()),
                                        br::number(v("valor_total").toDouble())));
            edNumeroFatura->setText(v("numero_fatura").toString());
            // A null or unexpected value falls back to index 0, cash; 1 alone selects instalments.
            cbTipoPagamento->setCurrentIndex(v("tipo_pagamento").toInt() == 1 ? 1 : 0);
            mmInfo->setPlainText(v("info_complementar").toString());
            edTransportador->setText(v("id_transportador").toString());
            // findData returns -1 for a code not in the list, and max turns that into the first
            // entry so the combo is not left blank. A stored 9 gives index 3, a stored 5 gives -1
            // and so index 0.
            cbModalidade->setCurrentIndex(std::max(0, cbModalidade->findData(v("transp_modalidade").toInt())));
            edQuantidadeVolumes->setText(v("transp_quantidade_volumes").toString());
            edNumeroVolumes->setText(v("transp_numero_volumes").toString());
            edEspecie->setText(v("transp_especie").toString());
            edMarca->setText(v("transp_marca").toString());
            edPesoLiquido->setValue(v("transp_peso_liquido").toDouble());
            edPesoBruto->setValue(v("transp_peso_bruto").toDouble());
            edPlaca->setText(v("transp_placa_numero").toString());
            edPlacaUf->setText(v("transp_placa_uf").toString());
            edRntc->setText(v("transp_rntc").toString());
            // Worked out again at each load, so an invoice launched elsewhere while this dialog is
            // open becomes read-only here at the next reload.
            somente_leitura = v("id_situacao").toInt() != kNotaEntradaEmDigitacao;
        }
        // The labels beside the codes are filled by these lookups, as setText does not trigger
        // them. They come after the number and the issue date are set, because saiFornecedor ends
        // in VerificaNumero, which reads both.
        saiFornecedor();
        saiTransportador();
        saiCFOP();
    } else {
        // Looked up by the code 1 and not by position, so the default survives a reordering of the
        // list.
        cbModalidade->setCurrentIndex(cbModalidade->findData(1));
        edQuantidadeVolumes->setText(QStringLiteral("1"));
    }
    // a launched invoice is shown only
    btSalvar->setEnabled(!somente_leitura);
    // Disabling the buttons is not enough alone, since F2 reaches the searches without them; the
    // action methods test somente_leitura again for that reason.
    for (QPushButton* b : botoesFilhos)
        b->setEnabled(!somente_leitura);
    for (QPushButton* b : {btBuscaFornecedor, btBuscaTransportador, btBuscaCFOP})
        b->setEnabled(!somente_leitura);
    carregaFilhos();
}

// Reloads the grids and leaves the header controls untouched, so a caller can refresh the rows
// without losing header values typed but not yet stored.
void TfrmDetalheNotaFiscalEntrada::carregaFilhos()
{
    const db::Params chave{{QStringLiteral("id"), id_nota_entrada}, {QStringLiteral("empresa"), RecProj.iEmp}};
    db::Connection& c = db::mainConnection();
    // An item points to a material or to a composition, so both are left-joined and coalesce takes
    // whichever was found; the row still appears if neither was. The composition id is cast to
    // text to share a column with the material code. Weight and subtotal are worked out per row:
    // 2.5 kg a unit times 4 units shows 10, and the subtotal is before the discount.
    itens_ = c.exec(QStringLiteral("select ni.item, coalesce(m.mat_004, ni.id_composicao::text),"
                                   " coalesce(m.mat_003, co.descricao), ni.cst, ni.cfop, ni.quantidade,"
                                   " ni.peso_unitario_liquido * ni.quantidade, ni.valor_unitario,"
                                   " ni.valor_unitario * ni.quantidade, ni.valor_desconto, ni.valor_total, ni.valor_icms,"
                                   " ni.valor_ipi, case when ni.tipo_item = 'M' then 'Produto' else 'M. Prima' end"
                                   " from nota_entrada_item ni"
                                   " left join materiais m on m.mat_001 = ni.id_material and m.emp_001 = ni.id_empresa"
                                   " left join composicao co on co.id_composicao = ni.id_composicao"
                                   "   and co.id_empresa = ni.id_empresa"
                                   " where ni.id_nota_entrada = :id and ni.id_empresa = :empresa order by ni.item"),
                    chave);
    // Just 'NFE' is told apart; any other type, null included, is shown as a fiscal coupon.
    docs_ = c.exec(QStringLiteral("select item, case tipo_doc when 'NFE' then 'SAT / NFe' else 'Cupom fiscal (ECF)' end,"
                                  " chave_nfe, numero_ecf, numero_cupom_ecf from nota_entrada_doc_referenciado"
                                  " where id_nota_entrada = :id and id_empresa = :empresa order by item"),
                   chave);
    duplicatas_ = c.exec(QStringLiteral("select item, numero_duplicata, data_vencimento, valor from nota_entrada_duplicata"
                                        " where id_nota_entrada = :id and id_empresa = :empresa order by item"),
                         chave);
    // 5 and 6 are zero-based columns, Quantidade and Peso, which get separate treatment in the
    // grid. They must be renumbered if a column is added ahead of them in the select.
    MostraGradeFilha(grItens, itens_, {5, 6});
    MostraGradeFilha(grDocRef, docs_);
    MostraGradeFilha(grDuplicatas, duplicatas_);
}

// Resolves the typed supplier code within the current company. Blank text clears the label without
// a message; an unknown code is warned about and erased, so SalvaCabecalho cannot send a code the
// lookup has just rejected.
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
    // A repeated number is judged per supplier, so a change of supplier calls for the check again
    // even if the number itself was not touched.
    VerificaNumero();
}

// The carrier is a row of the supplier table too, so it follows the same steps as saiFornecedor,
// but without the number check, in which the carrier plays no part.
void TfrmDetalheNotaFiscalEntrada::saiTransportador()
{
    if (edTransportador->text().trimmed().isEmpty()) {
        lbTransportador->clear();
        return;
    }
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select nome_fantasia, cnpj, inscricao_estadual from fornecedor"
                       " where id_fornecedor = :id and id_empresa = :empresa"),
        {{QStringLiteral("id"), CodigoFornecedorDigitado(edTransportador->text())},
         {QStringLiteral("empresa"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Transportador (fornecedor) não encontrado!"));
        edTransportador->clear();
        lbTransportador->clear();
        return;
    }
    lbTransportador->setText(QStringLiteral("%1   CNPJ: %2   IE: %3")
                                 .arg(r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString()));
}

void TfrmDetalheNotaFiscalEntrada::saiCFOP()
{
    if (edCFOP->text().trimmed().isEmpty()) {
        lbCFOP->clear();
        return;
    }
    const QString d = DescricaoCfopNotaEntrada(db::mainConnection(), edCFOP->text());
    if (d.isEmpty()) {
        avisar(QStringLiteral("CFOP não encontrada(o)!"));
        edCFOP->clear();
    }
    // Serves both outcomes: for an unknown code the description is empty, so the same call clears
    // the label left by the previous one.
    lbCFOP->setText(d);
}

// Warns as soon as supplier and number are both known; while either is blank or zero there is
// nothing to compare. It puts the cursor back in the number but neither erases it nor stops a save
// by itself.
void TfrmDetalheNotaFiscalEntrada::VerificaNumero()
{
    const int fornecedor = CodigoFornecedorDigitado(edFornecedor->text());
    const int numero = edNumero->text().trimmed().toInt();
    if (fornecedor == 0 || numero == 0)
        return;
    // The year of issue is part of the check along with the supplier and the number. The invoice's
    // own id, 0 when it is new, goes along so that a stored invoice can be told from another one
    // with the same number.
    if (NumeroNotaEntradaRepetido(db::mainConnection(), RecProj.iEmp, fornecedor, numero,
                                  edDataEmissao->date().year(), id_nota_entrada)) {
        avisar(kNotaEntradaNumeroRepetido);
        edNumero->setFocus();
    }
}

// Reached by the button and by F2, hence the test of somente_leitura. The search is limited to the
// current company's suppliers, and its Tag is 1 when a row was chosen; closing it otherwise leaves
// the field as it was.
void TfrmDetalheNotaFiscalEntrada::BuscaFornecedor()
{
    if (somente_leitura)
        return;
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
    if (busca.Tag() != 1)
        return;
    edFornecedor->setText(busca.valor_retorno.toString());
    // Called by hand because setText does not emit editingFinished; without it the label would
    // still show the previous supplier.
    saiFornecedor();
}

// Lists the same supplier table and company as BuscaFornecedor, through the general search form
// and with the person type in place of the CNPJ.
void TfrmDetalheNotaFiscalEntrada::BuscaTransportador()
{
    if (somente_leitura)
        return;
    TfrmBuscaRegistro busca(
        this,
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social,"
                       "  cast(case when tipo_pessoa='J' then 'Jurídica' else 'Física' end as varchar(10)) as tipo_p,"
                       "  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from fornecedor"),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"),
         QStringLiteral("Tipo"), QStringLiteral("Status")},
        0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:empresa_busca "), 800, 500, false, {},
        {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edTransportador->setText(busca.valor_retorno.toString());
    saiTransportador();
}

// The CFOP table is read without a company filter, unlike the two supplier searches, and so needs
// no parameters.
void TfrmDetalheNotaFiscalEntrada::BuscaCFOP()
{
    if (somente_leitura)
        return;
    TfrmBuscaRegistro busca(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                            {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1, QString());
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edCFOP->setText(busca.valor_retorno.toString());
    saiCFOP();
}

// Turns F2 in a code field into its search. Returning true consumes the key, so the field does not
// see it as well; other keys and other objects go on to QDialog.
bool TfrmDetalheNotaFiscalEntrada::eventFilter(QObject* objeto, QEvent* evento)
{
    // The type must be tested first: the cast to QKeyEvent is valid for key events alone, and the
    // && keeps it from running on others.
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

// Writes the whole header from the controls, creating the invoice when the id is 0, and then
// refreshes its totals. On failure it shows the message itself and returns false, so callers just
// stop without reporting again.
bool TfrmDetalheNotaFiscalEntrada::SalvaCabecalho()
{
    // The keys are the column names that carrega reads back, so a new header field needs an entry
    // in both places. Blank codes and texts go through the OuNulo helpers, so a missing carrier is
    // sent as no value and not as 0.
    QVariantMap campos{{QStringLiteral("id_fornecedor"), dneInteiroOuNulo(edFornecedor)},
                       {QStringLiteral("numero"), dneInteiroOuNulo(edNumero)},
                       {QStringLiteral("data_emissao"), edDataEmissao->date()},
                       {QStringLiteral("data_entrada"), edDataEntrada->date()},
                       {QStringLiteral("cfop"), dneTextoOuNulo(edCFOP)},
                       {QStringLiteral("valor_frete"), edValorFrete->value()},
                       {QStringLiteral("valor_seguro"), edValorSeguro->value()},
                       {QStringLiteral("numero_fatura"), dneTextoOuNulo(edNumeroFatura)},
                       {QStringLiteral("tipo_pagamento"), cbTipoPagamento->currentIndex()},
                       {QStringLiteral("info_complementar"), mmInfo->toPlainText()},
                       {QStringLiteral("id_transportador"), dneInteiroOuNulo(edTransportador)},
                       {QStringLiteral("transp_modalidade"), cbModalidade->currentData()},
                       {QStringLiteral("transp_quantidade_volumes"), dneInteiroOuNulo(edQuantidadeVolumes)},
                       {QStringLiteral("transp_numero_volumes"), dneTextoOuNulo(edNumeroVolumes)},
                       {QStringLiteral("transp_especie"), dneTextoOuNulo(edEspecie)},
                       {QStringLiteral("transp_marca"), dneTextoOuNulo(edMarca)},
                       {QStringLiteral("transp_peso_liquido"), edPesoLiquido->value()},
                       {QStringLiteral("transp_peso_bruto"), edPesoBruto->value()},
                       {QStringLiteral("transp_placa_numero"), dneTextoOuNulo(edPlaca)},
                       {QStringLiteral("transp_placa_uf"), edPlacaUf->text().trimmed()},
                       {QStringLiteral("transp_rntc"), dneTextoOuNulo(edRntc)}};
    // Sent on creation only, so a later edit by someone else does not replace the user recorded.
    // The id given to the constructor wins if it is above zero; with 0 the logged-in user is
    // taken.
    if (id_nota_entrada == 0)
        campos.insert(QStringLiteral("id_usuario"), id_usuario_nota > 0 ? id_usuario_nota : RecProj.iUsuario);
    try {
        // The id is kept as soon as the row is stored. If the totals then fail, the method returns
        // false but the next attempt updates this invoice instead of creating a second one; if the
        // store itself throws, the id stays as it was.
        id_nota_entrada = SalvaNotaEntrada(db::mainConnection(), RecProj.iEmp, id_nota_entrada, campos);
        AtualizaTotalNotaEntrada(db::mainConnection(), id_nota_entrada, RecProj.iEmp);
    } catch (const std::exception& e) {
        dneMostraFalha(e);
        return false;
    }
    return true;
}

void TfrmDetalheNotaFiscalEntrada::Salvar()
{
    if (somente_leitura)
        return;
    // The dialog closes just on success; after a failure it stays open with the typed values,
    // ready for another try.
    if (SalvaCabecalho())
        accept();
}

// Maps a table name to its grid. Instalments are the fallback, so a fourth child table would need
// its own test before the last return.
QTableWidget* TfrmDetalheNotaFiscalEntrada::grade(const QString& tabela) const
{
    if (tabela == QLatin1String("nota_entrada_item"))
        return grItens;
    if (tabela == QLatin1String("nota_entrada_doc_referenciado"))
        return grDocRef;
    return grDuplicatas;
}

// Gets the invoice into a state that can take a child row, opens the matching editor on a new row,
// then refreshes the totals and the form. A refusal or a failed save along the way ends it before
// the editor opens.
void TfrmDetalheNotaFiscalEntrada::Adicionar(const QString& tabela)
{
    if (somente_leitura)
        return;
    // The child editors need a real invoice id, which exists only after the first save. Answering
    // no leaves the new invoice unstored and adds nothing.
    if (id_nota_entrada == 0) {
        if (!perguntarSimNao(
                QStringLiteral("A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?")))
            return;
        if (!SalvaCabecalho())
            return;
    } else if (tabela == QLatin1String("nota_entrada_item") && !SalvaCabecalho()) {
        return;
    }
    // Asked after the saves above because it works on the stored invoice and needs its id. When it
    // says no, the user is told that the instalments are complete and no editor opens.
    if (tabela == QLatin1String("nota_entrada_duplicata")
        && !PodeAdicionarDuplicataEntrada(db::mainConnection(), id_nota_entrada, RecProj.iEmp)) {
        informar(kNotaEntradaDuplicatasCompletas);
        return;
    }
    if (tabela == QLatin1String("nota_entrada_item")) {
        // The 0 asks for a new row; Alterar passes the item number instead. The editor lives on
        // the stack, so it is gone once the modal call returns and the block ends.
        TfrmDetalheNotaEntradaItem f(this, id_nota_entrada, 0);
        executarModal(f);
    } else if (tabela == QLatin1String("nota_entrada_doc_referenciado")) {
        TfrmDetalheNotaEntradaDocReferenciado f(this, id_nota_entrada, 0);
        executarModal(f);
    } else {
        TfrmDetalheNotaEntradaDuplicata f(this, id_nota_entrada, 0);
        executarModal(f);
    }
    // The outcome of the editor is not looked at, so this also runs after a cancelled one. It
    // comes before carrega so that the label shows the new totals; a failure is reported and the
    // form is reloaded all the same.
    if (tabela == QLatin1String("nota_entrada_item")) {
        try {
            AtualizaTotalNotaEntrada(db::mainConnection(), id_nota_entrada, RecProj.iEmp);
        } catch (const std::exception& e) {
            dneMostraFalha(e);
        }
    }
    carrega();
}

// Opens the selected row in its editor, and does nothing when no row is selected.
void TfrmDetalheNotaFiscalEntrada::Alterar(const QString& tabela)
{
    if (somente_leitura)
        return;
    const std::optional<int> selecionado = ItemSelecionadoFilha(grade(tabela));
    if (!selecionado)
        return;
    const int item = *selecionado;
    if (tabela == QLatin1String("nota_entrada_item")) {
        TfrmDetalheNotaEntradaItem f(this, id_nota_entrada, item);
        executarModal(f);
        // Changing an item affects the invoice totals, so the header is stored, which also
        // refreshes them, and then read back. The reload depends on the save: after a failure,
        // carrega would wipe the header values still waiting on screen.
        if (SalvaCabecalho())
            carrega();
        return;
    }
    if (tabela == QLatin1String("nota_entrada_doc_referenciado")) {
        TfrmDetalheNotaEntradaDocReferenciado f(this, id_nota_entrada, item);
        executarModal(f);
    } else {
        TfrmDetalheNotaEntradaDuplicata f(this, id_nota_entrada, item);
        executarModal(f);
    }
    // Editing a document or an instalment does not go through the totals, so the grids alone are
    // reloaded and unsaved header values stay in place.
    carregaFilhos();
}

// Removes the selected row after a confirmation. The table name goes straight to
// RemoveLinhaNotaEntrada, which finds the row by invoice, company and item number.
void TfrmDetalheNotaFiscalEntrada::Remover(const QString& tabela)
{
    if (somente_leitura)
        return;
    const std::optional<int> selecionado = ItemSelecionadoFilha(grade(tabela));
    if (!selecionado)
        return;
    const int item = *selecionado;
    if (!perguntarSimNao(QStringLiteral("Confirma a exclusão do item %1?").arg(item)))
        return;
    try {
        RemoveLinhaNotaEntrada(db::mainConnection(), tabela, id_nota_entrada, RecProj.iEmp, item);
        informar(QStringLiteral("Item excluído!"));
    } catch (const std::exception& e) {
        dneMostraFalha(e);
    }
    // Runs after a failure too: if the removal was refused because the invoice had been launched
    // meanwhile, the reload picks up the new situation and locks the form.
    carrega();
}

}  // namespace qvx::backoffice
