/*
 * Reads a supplier's NF-e file, shows it for checking and matching, and stores it as an incoming
 * invoice. The member nota is the document in memory: the mostra methods draw the screen from it,
 * and edits in the grid or the margin fields write back to it before a redraw. Slow steps go
 * through ExecutaNaConexaoAoLado, where a worker with its own connection fills a shared step
 * object and a closing function, run at its end, updates the window. CarregaArquivo must succeed
 * first; the registers' import and the invoice's import then check the document for refusals
 * before asking the user anything.
 */
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"

#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

namespace {

// These values are column positions in grItens and must stay in step with the twelve captions and
// the column count set in criaControles; itemEditado and eventFilter decide by them what an edit
// or F2 means.
enum ColunaItemImportacao { kColEncontrado, kColItem, kColCodigo, kColDescricao, kColCfop, kColQuantidade,
                            kColUnitario, kColTotal, kColTipo, kColCodInterno, kColInterno, kColCategoria };

// The order of the casts sorts the failures: a rule of the import is shown as a warning with its
// own text, a database refusal is translated by MensagemRecusaBanco, and the rest shows the
// exception's raw text.
void nxMostraFalha(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroImportacaoNFe*>(&e))
        avisar(erro->mensagem());
    else if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        mostrarErro(QStringLiteral("Não foi possível concluir a importação. Nada foi gravado.\r\n") +
                    MensagemRecusaBanco(db::mainConnection(), *db, QString(), {}));
    else
        mostrarErro(QStringLiteral("Não foi possível concluir a importação. Nada foi gravado. Detalhes do erro:\r\n") +
                    QString::fromUtf8(e.what()));
}

// Cells are read-only unless asked otherwise. mostraItens asks for it in three columns only, the
// type, the internal code and the category, which are the ones itemEditado knows how to handle.
QTableWidgetItem* nxCelula(const QString& texto, bool editavel = false)
{
    auto* c = new QTableWidgetItem(texto);
    if (!editavel)
        c->setFlags(c->flags() & ~Qt::ItemIsEditable);
    return c;
}

}  // namespace

std::optional<int> AcessoImportacaoNotaEntrada(QWidget* owner)
{
    // A flag with no value counts as not granted. Unlike AcessoNotaFiscalEntrada, no role is
    // exempt here, and the id answered is a real user's: the current one, or the one who
    // confirmed.
    if (flagDoUsuario(RecProj.iUsuario, QStringLiteral("b_acesso_nfe")).value_or(false))
        return RecProj.iUsuario;
    int id = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), id, owner))
        return std::nullopt;
    return id;
}

// Two users are kept apart: id_usuario_nota is the one the screen was opened for,
// id_usuario_importacao the one who holds the access. The second is the one passed on to
// ImportaCadastros and ImportaNFe.
TfrmControleNotaFiscalEntradaImportacao::TfrmControleNotaFiscalEntradaImportacao(QWidget* sender, int id_usuario,
                                                                                 int id_usuario_acesso)
    : QDialog(sender), id_usuario_nota(id_usuario), id_usuario_importacao(id_usuario_acesso)
{
    setObjectName(QStringLiteral("frmControleNotaFiscalEntradaImportacao"));
    setWindowTitle(QStringLiteral("Controle de Nota de Fiscal de Entrada - Importação XML"));
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(inserir_custos_impostos_importacao_nfe, false) from empresas"
                       " where emp_001 = :emp_001"),
        {{QStringLiteral("emp_001"), RecProj.iEmp}});
    // A company without a row and a null setting both count as false. The value is read once, so a
    // change in the company's set-up takes effect when the window is next opened.
    inserir_custos_impostos_importacao_nfe = r.rowCount() && r.value(0, 0).toBool();
    criaControles();
    pcPaginas->setCurrentIndex(0);
    CalculandoMargemValorVenda = false;
}

// Builds the controls, then the layouts, and connects the signals last, so that setting up the
// grids and ranges triggers none of the handlers. It must run before the mostra methods, which use
// the controls without checking them.
void TfrmControleNotaFiscalEntradaImportacao::criaControles()
{
    edArquivo = nomeado(new QLineEdit, "edArquivo");
    edArquivo->setReadOnly(true);
    btSelecionar = nomeado(new QPushButton(QStringLiteral("Selecionar")), "btSelecionar");
    // what the file holds wraps inside the window's width instead of widening it
    const auto rotulo = [](const char* nome) {
        QLabel* l = nomeado(new QLabel, nome);
        l->setWordWrap(true);
        return l;
    };
    lbNatureza = rotulo("lbNatureza");
    lbFornecedor = rotulo("lbFornecedor");
    lbCnpj = rotulo("lbCnpj");
    lbUf = rotulo("lbUf");
    lbNumero = rotulo("lbNumero");
    lbSerie = rotulo("lbSerie");
    lbCfop = rotulo("lbCfop");
    lbDataEmissao = rotulo("lbDataEmissao");
    lbChave = rotulo("lbChave");
    lbValores = rotulo("lbValores");

    grItens = nomeado(new QTableWidget, "grItens");
    grItens->setColumnCount(12);
    grItens->setHorizontalHeaderLabels({QString(), QStringLiteral("Item"), QStringLiteral("Cód. Produto NFe"),
                                        QStringLiteral("Descrição"), QStringLiteral("CFOP"),
                                        QStringLiteral("Quantidade"), QStringLiteral("Valor de Venda "),
                                        QStringLiteral("Valor Total"), QStringLiteral("Tipo Item"),
                                        QStringLiteral("Cód. Interno"), QStringLiteral("Produto Correspondente"),
                                        QStringLiteral("Categoria")});
    // before a note is read the grid is empty: its columns still show their whole captions
    for (int c = 0; c < grItens->columnCount(); ++c)
        grItens->setColumnWidth(c, std::max(grItens->columnWidth(c), grItens->horizontalHeader()->sectionSizeHint(c)));
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The margin has two decimals and may be negative, for a sale below cost; the sale price below
    // has four decimals and starts at zero.
    edMargem = campoNumero("edMargem", 2, nullptr);
    edMargem->setRange(-999999, 999999);
    edValorVenda = campoNumero("edValorVenda", 4, nullptr);
    edValorVenda->setRange(0, 999999999);
    btAplicarMargem = nomeado(new QPushButton(QStringLiteral("Aplicar Margem para todos os Itens")), "btAplicarMargem");
    btBuscaCodInterno = nomeado(new QPushButton(QStringLiteral("Pesquisar Cód. Interno (F2)")), "btBuscaCodInterno");
    btBuscaCategoria = nomeado(new QPushButton(QStringLiteral("Pesquisar Categoria (F2)")), "btBuscaCategoria");
    // In a dialog Qt makes push buttons auto-default, so Enter in a field could press one of them.
    // Turning it off lets Enter finish the margin or the price without applying it to all items or
    // opening a search.
    for (QPushButton* b : {btAplicarMargem, btBuscaCodInterno, btBuscaCategoria})
        b->setAutoDefault(false);
    // Sends the grid's key presses through eventFilter, which gives F2 its meaning.
    grItens->installEventFilter(this);
    auto* paginaItens = new QWidget;
    auto* li = new QVBoxLayout(paginaItens);
    li->addWidget(grItens, 1);
    auto* margens = new QHBoxLayout;
    margens->addWidget(new QLabel(QStringLiteral("Margem (%)")));
    margens->addWidget(edMargem);
    margens->addWidget(new QLabel(QStringLiteral("Valor Venda")));
    margens->addWidget(edValorVenda);
    margens->addWidget(btAplicarMargem);
    margens->addStretch();
    margens->addWidget(btBuscaCodInterno);
    margens->addWidget(btBuscaCategoria);
    li->addLayout(margens);

    grDocRef = nomeado(new QTableWidget, "grDocRef");
    grDocRef->setColumnCount(4);
    grDocRef->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Chave"),
                                         QStringLiteral("Número ECF"), QStringLiteral("Cupom")});
    grDocRef->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbFatura = rotulo("lbFatura");
    grDuplicatas = nomeado(new QTableWidget, "grDuplicatas");
    grDuplicatas->setColumnCount(3);
    grDuplicatas->setHorizontalHeaderLabels({QStringLiteral("Número Duplicata"), QStringLiteral("Data Vencimento"),
                                             QStringLiteral("Valor")});
    grDuplicatas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* paginaFaturamento = new QWidget;
    auto* lf = new QVBoxLayout(paginaFaturamento);
    lf->addWidget(lbFatura);
    lf->addWidget(grDuplicatas, 1);
    mmInfo = nomeado(new QPlainTextEdit, "mmInfo");
    mmInfo->setReadOnly(true);
    lbTransportador = rotulo("lbTransportador");
    lbTransportador->setWordWrap(true);
    // Nothing on this screen fills the plate, its state or the RNTC from the file: they are typed
    // here, and ImportarNFe copies them into the header just before importing.
    edPlaca = nomeado(new QLineEdit, "edPlaca");
    edPlaca->setMaxLength(8);
    edPlacaUf = nomeado(new QLineEdit, "edPlacaUf");
    edPlacaUf->setMaxLength(2);
    edRntc = nomeado(new QLineEdit, "edRntc");
    auto* paginaTransporte = new QWidget;
    auto* lt = new QFormLayout(paginaTransporte);
    lt->addRow(lbTransportador);
    lt->addRow(QStringLiteral("Placa Veículo"), edPlaca);
    lt->addRow(QStringLiteral("UF"), edPlacaUf);
    lt->addRow(QStringLiteral("RNTC (ANTT)"), edRntc);

    pcPaginas = nomeado(new QTabWidget, "pcPaginas");
    pcPaginas->addTab(paginaItens, QStringLiteral("Itens"));
    pcPaginas->addTab(grDocRef, QStringLiteral("Doc. Referenciados"));
    pcPaginas->addTab(paginaFaturamento, QStringLiteral("Faturamento"));
    pcPaginas->addTab(mmInfo, QStringLiteral("Informações Complementares"));
    pcPaginas->addTab(paginaTransporte, QStringLiteral("Transportador / Volumes"));

    btImportarNFe = nomeado(new QPushButton(QStringLiteral("Importar NFe")), "btImportarNFe");
    btVerificarCadastros =
        nomeado(new QPushButton(QStringLiteral("Verificar e Importar Cadastros")), "btVerificarCadastros");
    btSair = nomeado(new QPushButton(QStringLiteral("Sair (Esc)")), "btSair");

    auto* cabecalho = new QGridLayout;
    cabecalho->addWidget(new QLabel(QStringLiteral("Arquivo XML da Nota Fiscal")), 0, 0);
    cabecalho->addWidget(edArquivo, 0, 1, 1, 4);
    cabecalho->addWidget(btSelecionar, 0, 5);
    cabecalho->addWidget(new QLabel(QStringLiteral("Natureza da operação")), 1, 0);
    cabecalho->addWidget(lbNatureza, 1, 1, 1, 5);
    cabecalho->addWidget(new QLabel(QStringLiteral("Fornecedor")), 2, 0);
    cabecalho->addWidget(lbFornecedor, 2, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("CNPJ")), 2, 2);
    cabecalho->addWidget(lbCnpj, 2, 3);
    cabecalho->addWidget(new QLabel(QStringLiteral("UF")), 2, 4);
    cabecalho->addWidget(lbUf, 2, 5);
    cabecalho->addWidget(new QLabel(QStringLiteral("Número")), 3, 0);
    cabecalho->addWidget(lbNumero, 3, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Série")), 3, 2);
    cabecalho->addWidget(lbSerie, 3, 3);
    cabecalho->addWidget(new QLabel(QStringLiteral("CFOP")), 3, 4);
    cabecalho->addWidget(lbCfop, 3, 5);
    cabecalho->addWidget(new QLabel(QStringLiteral("Data Emissão")), 4, 0);
    cabecalho->addWidget(lbDataEmissao, 4, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Chave de Autorização")), 4, 2);
    cabecalho->addWidget(lbChave, 4, 3, 1, 3);
    cabecalho->addWidget(new QLabel(QStringLiteral("Valores")), 5, 0);
    cabecalho->addWidget(lbValores, 5, 1, 1, 5);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btImportarNFe, btVerificarCadastros, btSair})
        b->setAutoDefault(false);
    botoes->addWidget(btImportarNFe);
    botoes->addWidget(btVerificarCadastros);
    botoes->addStretch();
    botoes->addWidget(btSair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addWidget(pcPaginas, 1);
    layout->addLayout(botoes);
    resize(1000, 700);

    connect(btSelecionar, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntradaImportacao::selecionar);
    // The lambda drops the button's "checked" argument, which the method, taking an optional
    // completion function, could not accept.
    connect(btImportarNFe, &QPushButton::clicked, this, [this] { ImportarNFe(); });
    connect(btVerificarCadastros, &QPushButton::clicked, this, [this] { VerificarImportarCadastros(); });
    connect(btAplicarMargem, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntradaImportacao::AplicarMargemTodos);
    connect(btBuscaCodInterno, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntradaImportacao::BuscaCodigoInterno);
    connect(btBuscaCategoria, &QPushButton::clicked, this, &TfrmControleNotaFiscalEntradaImportacao::BuscaCategoria);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    // Moving to another row loads that item's margin and price into the two fields below the grid.
    connect(grItens, &QTableWidget::currentCellChanged, this, [this] { mostraItemAtual(); });
    // Qt emits cellChanged when the program fills a cell as well as when the user edits one;
    // itemEditado tells them apart by preenchendo_.
    connect(grItens, &QTableWidget::cellChanged, this, &TfrmControleNotaFiscalEntradaImportacao::itemEditado);
    // Fires on Enter or when the field loses focus, even if the number did not change. The value
    // goes to the current item, and a refusal from MudaMargem sends the user back to the field.
    connect(edMargem, &QDoubleSpinBox::editingFinished, this, [this] {
        const int l = grItens->currentRow();
        if (l < 0 || l >= int(nota.itens.size()) || CalculandoMargemValorVenda)
            return;
        // Marks that margin and price are being worked out, so that neither field's handler starts
        // a second calculation from inside the first.
        CalculandoMargemValorVenda = true;
        const QString recusa = MudaMargem(nota.itens[l], edMargem->value());
        CalculandoMargemValorVenda = false;
        if (!recusa.isEmpty()) {
            avisar(recusa);
            edMargem->setFocus();
            return;
        }
        // Both fields are reloaded from the item, so the price that goes with the new margin
        // appears at once.
        mostraItemAtual();
    });
    // The mirror of the margin handler: the price is given and MudaValorVenda updates the item,
    // after which both fields are reloaded.
    connect(edValorVenda, &QDoubleSpinBox::editingFinished, this, [this] {
        const int l = grItens->currentRow();
        if (l < 0 || l >= int(nota.itens.size()) || CalculandoMargemValorVenda)
            return;
        CalculandoMargemValorVenda = true;
        const QString recusa = MudaValorVenda(nota.itens[l], edValorVenda->value());
        CalculandoMargemValorVenda = false;
        if (!recusa.isEmpty()) {
            avisar(recusa);
            edValorVenda->setFocus();
            return;
        }
        mostraItemAtual();
    });
}

void TfrmControleNotaFiscalEntradaImportacao::selecionar()
{
    const QString caminho =
        QFileDialog::getOpenFileName(this, QStringLiteral("Selecionar"), QString(), QStringLiteral("Arquivo XML (*.xml)"));
    // An empty path means the file dialog was cancelled; the document already on screen stays.
    if (!caminho.isEmpty())
        CarregaArquivo(caminho);
}

namespace {

// A supplier's file read and matched beside the window: what the worker read.
struct CargaArquivoNota {
    // Empty until the worker has finished the reading and both matchings; a document matched
    // halfway never gets here.
    std::optional<NotaImportacao> lida;
};

}  // namespace

// Reads the file and matches its supplier and products in a worker, then hands the outcome to
// mostraArquivoCarregado. It returns before the reading ends, so code that needs the document
// belongs in aoCarregar, which receives true only when the document was loaded and shown.
void TfrmControleNotaFiscalEntradaImportacao::CarregaArquivo(const QString& caminho,
                                                             std::function<void(bool carregada)> aoCarregar)
{
    // Held by both functions through a shared pointer, because this method has already returned
    // when they run.
    auto carga = std::make_shared<CargaArquivoNota>();
    // Taken here so that the worker uses the company current at the start and does not read the
    // shared RecProj from its own thread.
    const int empresa = RecProj.iEmp;
    ExecutaNaConexaoAoLado(
        *this, QStringLiteral("Lendo o arquivo da nota…"),
        [carga, caminho, empresa](db::Connection& c, const AvisosDoTrabalho& avisos) {
            // The worker builds a local document and touches no member of the window; the cancel
            // check is passed on so that the reading itself can stop.
            NotaImportacao lida = CarregaNotaXML(caminho, avisos.cancelado);
            VerificaFornecedores(c, empresa, lida);
            VerificaProdutos(c, empresa, lida, false);
            carga->lida = std::move(lida);
        },
        [this, carga, caminho, aoCarregar = std::move(aoCarregar)](bool concluido, std::exception_ptr erro) {
            // cancelled (also by the window closing under the dialog): the screen stays as it was
            if (!concluido && !erro) {
                // A cancel still calls the completion function, with false, so a caller waiting
                // for the end is not left hanging.
                if (aoCarregar)
                    aoCarregar(false);
                return;
            }
            const bool carregada = mostraArquivoCarregado(caminho, carga->lida, erro);
            if (aoCarregar)
                aoCarregar(carregada);
        });
}

// Puts the worker's result on the screen. A failure replaces the previous document by an empty
// one, so buttons pressed afterwards cannot act on an older file while edArquivo shows the new
// path.
bool TfrmControleNotaFiscalEntradaImportacao::mostraArquivoCarregado(const QString& caminho,
                                                                     std::optional<NotaImportacao>& lida,
                                                                     std::exception_ptr erro)
{
    edArquivo->setText(caminho);
    try {
        // Rethrowing inside the try turns the worker's stored error into an ordinary exception,
        // handled by the catch below according to its type.
        if (erro)
            std::rethrow_exception(erro);
        // Reached only when the worker ended without error, and its last act is to fill lida, so
        // the optional holds a document here.
        nota = std::move(*lida);
        // The answers to the document's questions belong to one file; a new file must be asked
        // about again.
        documentoAceito_ = false;
    } catch (const std::exception& e) {
        nota = NotaImportacao{};
        documentoAceito_ = false;
        // Drawn before the message, so the fields are already empty behind it.
        mostraNota();
        const auto* recusa = dynamic_cast<const ErroImportacaoNFe*>(&e);
        if (recusa)
            avisar(recusa->mensagem());
        else if (dynamic_cast<const db::DbError*>(&e))
            mostrarErro(TextoDoErro(e));
        else
            avisar(kFalhaCarregarXML + QString::fromUtf8(e.what()));
        return false;
    }
    mostraNota();
    return true;
}

// Redraws the whole window from nota. With an empty document, numbers, dates and totals are left
// blank instead of showing zeros, which is why so many texts depend on nota.carregada.
void TfrmControleNotaFiscalEntradaImportacao::mostraNota()
{
    const CabecalhoImportacao& c = nota.cabecalho;
    // VerificaFornecedores runs before the document is shown; a usable internal id means that the
    // supplier is already registered.
    const bool achado = !c.id_fornecedor_interno.isNull() && c.id_fornecedor_interno.isValid();
    lbNatureza->setText(c.natureza_operacao);
    lbFornecedor->setText(nota.carregada ? c.fornecedor_razao + (achado ? QStringLiteral("  (cadastrado)")
                                                                        : QStringLiteral("  (não cadastrado)"))
                                         : QString());
    lbCnpj->setText(c.fornecedor_cnpj);
    lbUf->setText(c.fornecedor_uf);
    lbNumero->setText(nota.carregada ? QString::number(c.numero) : QString());
    lbSerie->setText(nota.carregada ? QString::number(c.serie) : QString());
    lbCfop->setText(c.cfop);
    lbDataEmissao->setText(nota.carregada ? br::date(c.data_emissao.date()) : QString());
    lbChave->setText(c.chave_autorizacao);
    // The first arg call takes nine texts, for %1 to %9, and the second fills what remains, %10
    // and %11. New values must keep the placeholders and the arguments in the same order.
    lbValores->setText(nota.carregada
                           ? QStringLiteral("Produtos %1   Desconto %2   Frete %3   Seguro %4   Despesas %5   IPI %6"
                                            "   Base ICMS %7   ICMS %8   Base ST %9   ST %10   Total %11")
                                 .arg(br::number(c.valor_produtos), br::number(c.valor_desconto),
                                      br::number(c.valor_frete), br::number(c.valor_seguro),
                                      br::number(c.valor_despesas), br::number(c.valor_ipi),
                                      br::number(c.valor_base_icms), br::number(c.valor_icms),
                                      br::number(c.valor_base_icms_sub))
                                 .arg(br::number(c.valor_icms_sub), br::number(c.valor_total))
                           : QString());
    grDocRef->setRowCount(int(nota.documentos.size()));
    for (int l = 0; l < int(nota.documentos.size()); ++l) {
        const DocRefImportacao& d = nota.documentos[l];
        // Two kinds of reference are told apart: "NFE" is one identified by a key, and any other
        // type is shown as a receipt of a fiscal printer.
        grDocRef->setItem(l, 0, nxCelula(d.tipo_doc == QLatin1String("NFE") ? QStringLiteral("SAT / NFe")
                                                                               : QStringLiteral("Cupom fiscal (ECF)")));
        grDocRef->setItem(l, 1, nxCelula(d.chave_nfe));
        grDocRef->setItem(l, 2, nxCelula(d.numero_ecf.toString()));
        grDocRef->setItem(l, 3, nxCelula(d.numero_cupom_ecf.toString()));
    }
    // Indexed by tipo_pagamento: 0 is "A Vista" and 1 "A prazo". Another number yields an empty
    // text, because value() does not fail outside the list.
    static const QStringList pagamentos{QStringLiteral("A Vista"), QStringLiteral("A prazo")};
    lbFatura->setText(nota.carregada ? QStringLiteral("Numero da Fatura: %1   Tipo de Pagamento: %2")
                                           .arg(c.numero_fatura, pagamentos.value(c.tipo_pagamento))
                                     : QString());
    grDuplicatas->setRowCount(int(nota.duplicatas.size()));
    for (int l = 0; l < int(nota.duplicatas.size()); ++l) {
        const DuplicataImportacao& d = nota.duplicatas[l];
        grDuplicatas->setItem(l, 0, nxCelula(d.numero_duplicata));
        grDuplicatas->setItem(l, 1, nxCelula(br::date(d.data_vencimento)));
        grDuplicatas->setItem(l, 2, nxCelula(br::number(d.valor)));
    }
    mmInfo->setPlainText(c.info_complementar);
    // A code outside this table is shown as its number: 3, for example, appears as "3".
    static const QHash<int, QString> modalidades{{0, QStringLiteral("Por conta do emitente")},
                                                 {1, QStringLiteral("Por conta do destinatário/remetente")},
                                                 {2, QStringLiteral("Por conta de terceiros")},
                                                 {9, QStringLiteral("Sem frete")}};
    // Tells a registered carrier from an unknown one. The mark is shown only when the file gives a
    // carrier CNPJ, so an invoice without a carrier is not labelled "não cadastrado".
    const bool transportadorAchado =
        !c.id_transportador_interno.isNull() && c.id_transportador_interno.isValid();
    lbTransportador->setText(
        nota.carregada
            ? QStringLiteral("Transportador: %1 %2   CNPJ: %3   IE: %4\nModalidade do frete: %5\n"
                             "Volumes: %6   Espécie: %7   Marca: %8   Numeração: %9")
                  .arg(c.transportador_razao,
                       c.transportador_cnpj.isEmpty() ? QString()
                       : transportadorAchado          ? QStringLiteral("(cadastrado)")
                                                      : QStringLiteral("(não cadastrado)"),
                       c.transportador_cnpj, c.transportador_ie,
                       modalidades.value(c.transp_modalidade, QString::number(c.transp_modalidade)),
                       QString::number(c.transp_quantidade_volumes), c.transp_especie, c.transp_marca,
                       c.transp_numero_volumes)
            : QString());
    mostraItens();
}

// Rebuilds the item rows from nota.itens, with grid row l always standing for nota.itens[l]; the
// other methods index the items by the grid's row, so the grid must not be sorted or have rows
// left out.
void TfrmControleNotaFiscalEntradaImportacao::mostraItens()
{
    // Set while cells are created, because each setItem emits cellChanged and itemEditado would
    // take it for typing, look the code up again and call back into this method.
    preenchendo_ = true;
    // Read before the row count changes, since removing rows can move the current cell.
    const int atual = grItens->currentRow();
    grItens->setRowCount(int(nota.itens.size()));
    for (int l = 0; l < int(nota.itens.size()); ++l) {
        const ItemImportacao& i = nota.itens[l];
        grItens->setItem(l, kColEncontrado, nxCelula(i.flag_encontrado ? QStringLiteral("✔") : QStringLiteral("✘")));
        grItens->setItem(l, kColItem, nxCelula(QString::number(i.item)));
        grItens->setItem(l, kColCodigo, nxCelula(i.codigo));
        grItens->setItem(l, kColDescricao, nxCelula(i.descricao));
        grItens->setItem(l, kColCfop, nxCelula(i.cfop));
        grItens->setItem(l, kColQuantidade, nxCelula(br::number(i.quantidade, 3)));
        grItens->setItem(l, kColUnitario, nxCelula(br::number(i.valor_unitario, 4)));
        grItens->setItem(l, kColTotal, nxCelula(br::number(i.valor_total)));
        grItens->setItem(l, kColTipo, nxCelula(i.tipo_item == QLatin1String("C") ? QStringLiteral("Matéria Prima")
                                                                                 : QStringLiteral("Produto"),
                                               true));
        grItens->setItem(l, kColCodInterno, nxCelula(i.cod_ref_interno.toString(), true));
        grItens->setItem(l, kColInterno, nxCelula(i.descricao_interna));
        grItens->setItem(l, kColCategoria, nxCelula(i.id_categoria.toString(), true));
    }
    alargaAosTitulos(*grItens);
    // Keeps the user on the same row after a redraw, or goes to the first when that row is gone:
    // with row 4 current and a new note of three items, row 0 is chosen.
    if (!nota.itens.empty())
        grItens->setCurrentCell(atual >= 0 && atual < int(nota.itens.size()) ? atual : 0, kColItem);
    preenchendo_ = false;
    // Called outright because currentCellChanged stays silent when the current cell is the same as
    // before, and the margin or price may have changed all the same.
    mostraItemAtual();
}

void TfrmControleNotaFiscalEntradaImportacao::mostraItemAtual()
{
    const int l = grItens->currentRow();
    // No current row, or an empty note, leaves the two fields as they are.
    if (l < 0 || l >= int(nota.itens.size()))
        return;
    // While this is set, the handlers of both fields return without writing to the item.
    CalculandoMargemValorVenda = true;
    edMargem->setValue(nota.itens[l].margem);
    edValorVenda->setValue(nota.itens[l].valor_venda);
    CalculandoMargemValorVenda = false;
}

// Takes over what the user typed in one of the three editable columns. The item is changed first
// and the grid is then redrawn from it, so a cell ends up showing what was accepted, not
// necessarily what was typed.
void TfrmControleNotaFiscalEntradaImportacao::itemEditado(int linha, int coluna)
{
    // Leaves out the changes made by mostraItens itself and rows that stand for no item.
    if (preenchendo_ || linha < 0 || linha >= int(nota.itens.size()))
        return;
    ItemImportacao& i = nota.itens[linha];
    const QString texto = grItens->item(linha, coluna)->text().trimmed();
    try {
        if (coluna == kColTipo) {
            // the letter or the caption: "C" or "Matéria Prima" is a raw material, anything else a product
            const QString tipo = texto.toUpper();
            // The comparison is in capitals: "c" and "mat. prima" both give "C", while
            // "Composição" is neither the letter alone nor starts with "MAT" and gives "M".
            i.tipo_item = tipo == QLatin1String("C") || tipo.startsWith(QStringLiteral("MAT")) ? QStringLiteral("C")
                                                                                             : QStringLiteral("M");
            // Changing the type drops the internal code, because the two types are looked up in
            // different tables (see BuscaCodigoInterno) and a code of one says nothing about the
            // other.
            DefineCodigoInterno(db::mainConnection(), RecProj.iEmp, i, QVariant());
        } else if (coluna == kColCodInterno) {
            // An emptied cell is passed as a null value, which undoes the match without the
            // warning given for an unknown code.
            DefineCodigoInterno(db::mainConnection(), RecProj.iEmp, i,
                                texto.isEmpty() ? QVariant() : QVariant(texto));
            // a typed code that names nothing is said so (the row is cleared as the matching does)
            if (!texto.isEmpty() && !i.flag_encontrado)
                avisar(i.tipo_item == QLatin1String("C") ? QStringLiteral("Matéria prima não encontrada!")
                                                         : QStringLiteral("Produto não encontrado!"));
        } else if (coluna == kColCategoria) {
            // DefineCategoria redraws the grid and shows its own errors, so the redraw at the end
            // is skipped.
            DefineCategoria(linha, texto);
            return;
        }
    } catch (const std::exception& e) {
        nxMostraFalha(e);
    }
    // Also runs after an error, so that a text that was not accepted does not stay in the cell.
    mostraItens();
}

// Sets an item's category from typed text, accepting only one that is active and belongs to the
// company. Empty text removes the category; an unknown one removes it too and warns, so an earlier
// valid choice does not survive a wrong entry.
void TfrmControleNotaFiscalEntradaImportacao::DefineCategoria(int linha, const QString& texto)
{
    if (linha < 0 || linha >= int(nota.itens.size()))
        return;
    ItemImportacao& i = nota.itens[linha];
    try {
        bool ok = false;
        // Text that is not a whole number, such as "12a", leaves ok false and is searched as -1,
        // so it ends in the same warning as a number that does not exist.
        const int categoria = texto.trimmed().toInt(&ok);
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp_001 and sit_001 = 4"
                           " and cat_001 = :codigo"),
            {{QStringLiteral("emp_001"), RecProj.iEmp}, {QStringLiteral("codigo"), ok ? categoria : -1}});
        if (!texto.trimmed().isEmpty() && r.rowCount() == 0) {
            i.id_categoria = QVariant();
            // The grid is redrawn before the warning, so the cell is already empty while the
            // message is open.
            mostraItens();
            avisar(QStringLiteral("CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA CADASTRADA"),
                   QStringLiteral("ALTERTA"));
            return;
        }
        // The search above also runs for empty text, but its result is ignored then and the
        // category becomes null.
        i.id_categoria = texto.trimmed().isEmpty() ? QVariant() : QVariant(categoria);
    } catch (const std::exception& e) {
        nxMostraFalha(e);
    }
    mostraItens();
}

// Opens the search that fits the item's type: compositions for "C", materials for the rest, both
// limited to active records of the company. The choice is written into the grid cell, not into the
// item, so it follows the same path as a typed code.
void TfrmControleNotaFiscalEntradaImportacao::BuscaCodigoInterno()
{
    const int l = grItens->currentRow();
    if (l < 0 || l >= int(nota.itens.size()))
        return;
    const bool composicao = nota.itens[l].tipo_item == QLatin1String("C");
    // Both searches name the same parameter in their filter, so one set of values serves either.
    const db::Params empresa{{QStringLiteral("empresa_busca"), RecProj.iEmp}};
    std::unique_ptr<TfrmBuscaRegistro> busca;
    if (composicao)
        busca = std::make_unique<TfrmBuscaRegistro>(
            this,
            QStringLiteral(" select c.id_composicao,   c.descricao,     u.uni_003,   c.valor_custo,  c.codigo_ref"
                           " from composicao c  join unidades u on u.uni_001=c.id_unidade and u.emp_001=c.id_empresa "),
            QList<int>{0, 1, 2, 3, 4},
            QStringList{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Unidade"),
                        QStringLiteral("Valor Custo"), QStringLiteral("Código referência")},
            4, 1, QStringLiteral(" c.id_situacao=4 and c.id_empresa=:empresa_busca "), 0, 0, false, QString(), empresa);
    else
        busca = std::make_unique<TfrmBuscaRegistro>(
            this,
            QStringLiteral(" SELECT MAT.MAT_001, MAT.MAT_004, MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002, MAT.MAT_008"
                           "  FROM MATERIAIS MAT "
                           " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
                           " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)"),
            QList<int>{1, 2, 3, 4, 5},
            QStringList{QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                        QStringLiteral("Unidade"), QStringLiteral("Preço")},
            1, 1, QStringLiteral(" mat.sit_001=4 and MAT.emp_001=:empresa_busca "), 800, 500, false, QString(), empresa);
    executarModal(*busca);
    // A Tag other than 1 means that nothing was chosen. A record chosen with a blank code is
    // ignored as well, because writing it would clear the item's present match.
    if (busca->Tag() != 1 || busca->valor_retorno.toString().trimmed().isEmpty())
        return;
    // through the cell, as a typed code: the lookup and the margin follow
    grItens->item(l, kColCodInterno)->setText(busca->valor_retorno.toString());
}

// Searches the company's active categories for the current item.
void TfrmControleNotaFiscalEntradaImportacao::BuscaCategoria()
{
    const int l = grItens->currentRow();
    if (l < 0 || l >= int(nota.itens.size()))
        return;
    TfrmBuscaRegistro busca(this, QStringLiteral("select cat_001, cat_002,fn_situacoes(sit_001) from categoria "),
                            {0, 1, 2},
                            {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Situação")}, 0, 1,
                            QStringLiteral(" sit_001=4 and emp_001=:empresa_busca "), 0, 0, false, {},
                            {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    // Setting the text emits cellChanged, which leads through itemEditado to DefineCategoria; the
    // choice is thus checked like a typed one.
    grItens->item(l, kColCategoria)->setText(busca.valor_retorno.toString());
}

// Gives F2 in the grid the meaning announced on the two search buttons, but only in the columns
// for the internal code and the category.
bool TfrmControleNotaFiscalEntradaImportacao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == grItens && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F2) {
        if (grItens->currentColumn() == kColCodInterno) {
            BuscaCodigoInterno();
            // True stops the event here. Otherwise the grid would also receive F2, its usual key
            // for opening the cell's editor.
            return true;
        }
        if (grItens->currentColumn() == kColCategoria) {
            BuscaCategoria();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Spreads the current item's margin to the whole note. The number comes from the item, where the
// margin field's handler stored it, and not from the field, so a margin that was refused is not
// spread.
void TfrmControleNotaFiscalEntradaImportacao::AplicarMargemTodos()
{
    const int l = grItens->currentRow();
    if (l < 0 || l >= int(nota.itens.size()))
        return;
    AplicaMargemTodos(nota, nota.itens[l].margem);
    mostraItens();
}

// Asks the questions the document raises, in order, stopping at the first "no". Both imports call
// it, and documentoAceito_ spares the user from answering twice for the same file.
bool TfrmControleNotaFiscalEntradaImportacao::perguntasAceitas()
{
    if (documentoAceito_)
        return true;
    for (const QString& pergunta : PerguntasDocumentoNFe(nota))
        if (!perguntarSimNao(pergunta))
            return false;
    // Set only after each question got a "yes"; after a "no" the next attempt asks them all again
    // from the first.
    documentoAceito_ = true;
    return true;
}

namespace {

// One step of an import beside the window: its own copy of the document (the worker may
// outlive a cancel), what the step found, and the step's error.
struct PassoImportacao {
    // The worker changes this copy alone, so the user's document is untouched if the step is
    // cancelled or fails.
    NotaImportacao nota;
    // Holds the reason when the document cannot be imported; empty means that the step found no
    // obstacle.
    std::optional<QString> recusa;
    PendenciasImportacao pendencias;
    QList<ProdutoACadastrar> produtos;  // the products the registers' import creates
    ImportacaoConcluida concluida;
};

// What the step's end shows: false when it stopped (cancelled, or its error told).
bool nxPassoConcluido(bool concluido, std::exception_ptr erro)
{
    // An error is looked at before the flag, so a failed step is explained; a cancelled one has no
    // error and returns false without a message, because the user asked for it.
    if (erro) {
        try {
            std::rethrow_exception(erro);
        } catch (const std::exception& e) {
            nxMostraFalha(e);
        } catch (...) {
            // Covers what is not a std::exception, which would otherwise escape from the closing
            // function.
            mostrarErro(QStringLiteral("Não foi possível concluir a importação. Nada foi gravado."));
        }
        return false;
    }
    return concluido;
}

}  // namespace

// Registers the supplier and the products the note needs but the database lacks. A first worker
// checks for refusals and collects what is pending, the window then asks its questions, and a
// second worker writes and matches again. It returns while the work is still going on; aoTerminar
// marks the real end.
void TfrmControleNotaFiscalEntradaImportacao::VerificarImportarCadastros(std::function<void()> aoTerminar)
{
    // Common end of the paths that follow a worker: the screen is redrawn before the caller is
    // told. The window comes as an argument so that copies of this function can be kept by the
    // closing functions.
    const auto termina = [aoTerminar](TfrmControleNotaFiscalEntradaImportacao& tela) {
        tela.mostraNota();
        if (aoTerminar)
            aoTerminar();
    };
    // While another task runs in this window the request is dropped, and aoTerminar is not called
    // for it.
    if (TrabalhoEmCursoNaJanela(*this))
        return;
    // Without a document there is nothing to check; the method ends quietly, but still reports its
    // end.
    if (!nota.carregada) {
        if (aoTerminar)
            aoTerminar();
        return;
    }
    const int empresa = RecProj.iEmp;
    auto passo = std::make_shared<PassoImportacao>();
    passo->nota = nota;
    // a document that will not be imported registers nothing either
    ExecutaNaConexaoAoLado(
        *this, QStringLiteral("Verificando os cadastros da nota…"),
        [passo, empresa](db::Connection& c, const AvisosDoTrabalho&) {
            passo->recusa = RecusaDocumentoNFe(c, empresa, passo->nota);
            // Pending records are collected only for a document that passed the check, so the
            // later questions never concern one that was refused.
            if (!passo->recusa) {
                passo->pendencias = CadastrosPendentes(c, empresa, passo->nota);
                passo->produtos = ProdutosACadastrar(c, empresa, passo->nota);
            }
        },
        [this, passo, empresa, termina](bool concluido, std::exception_ptr erro) {
            if (!nxPassoConcluido(concluido, erro))
                return termina(*this);
            if (passo->recusa) {
                avisar(*passo->recusa);
                return termina(*this);
            }
            // Copied and not moved, because the second worker goes on with passo->nota. The
            // questions below are then asked about the same document the worker checked.
            nota = passo->nota;
            if (!perguntasAceitas())
                return termina(*this);
            // a product is created in the category and with the margin its row names, told
            // before "Sim"; none is put in a category the import would have to guess
            if (const std::optional<QString> recusa = RecusaProdutosSemCategoria(passo->produtos)) {
                avisar(*recusa);
                return termina(*this);
            }
            // Stays false when nothing is pending or the user says no. The second step runs even
            // so, to match the note again with the records as they are now.
            bool importa = false;
            // The confirmation lists the products to be created only when there are some; a
            // supplier alone may be what is missing.
            if (!passo->pendencias.algum())
                informar(QStringLiteral("Todos os dados de fornecedor e produtos já encontram-se no banco de dados!"));
            else
                importa = perguntarSimNao(
                    QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?")
                    + (passo->produtos.isEmpty()
                           ? QString()
                           : QStringLiteral("\r\n\r\nProdutos a cadastrar:\r\n")
                                 + DescreveProdutosACadastrar(passo->produtos)));
            // Both values are copied here, so that the worker does not read members of a window
            // that might be closed meanwhile.
            const int usuario = id_usuario_importacao;
            const bool custos = inserir_custos_impostos_importacao_nfe;
            ExecutaNaConexaoAoLado(
                *this, QStringLiteral("Importando os cadastros da nota…"),
                [passo, empresa, usuario, custos, importa](db::Connection& c, const AvisosDoTrabalho& avisos) {
                    // a cancel (or the window closed) is asked between its statements: nothing written
                    if (importa)
                        ImportaCadastros(c, empresa, usuario, passo->nota, custos, avisos.cancelado);
                    // Matching again after the import fills in the ids of the records just
                    // created, so that their rows appear as found.
                    VerificaFornecedores(c, empresa, passo->nota);
                    VerificaProdutos(c, empresa, passo->nota, true);
                },
                [this, passo, termina, importa](bool concluido, std::exception_ptr erro) {
                    // what the worker matched is the screen's only once it has ended
                    if (nxPassoConcluido(concluido, erro))
                        nota = std::move(passo->nota);
                    else if (importa && !concluido && !erro)
                        informar(QString::fromUtf8(ImportacaoCadastrosCancelada().what()));
                    // Redraws from nota in each case; after a cancel or an error that is still the
                    // document as it stood before this second step.
                    termina(*this);
                });
        });
}

// Stores the note as an incoming invoice and closes the window. One worker looks for refusals, the
// window asks for confirmation, and a second worker does the import. A refusal, a "no" or a
// failure leaves the window open with the document still loaded.
void TfrmControleNotaFiscalEntradaImportacao::ImportarNFe(std::function<void()> aoTerminar)
{
    const auto termina = [aoTerminar] {
        if (aoTerminar)
            aoTerminar();
    };
    // As in VerificarImportarCadastros, a request made during another task is ignored without
    // calling aoTerminar.
    if (TrabalhoEmCursoNaJanela(*this))
        return;
    // The typed transport data must enter nota before it is copied into passo below, or the import
    // would not carry it. The state is put in capitals: "sp" becomes "SP".
    nota.cabecalho.transp_placa = edPlaca->text().trimmed();
    nota.cabecalho.transp_placa_uf = edPlacaUf->text().trimmed().toUpper();
    nota.cabecalho.transp_rntc = edRntc->text().trimmed();
    // Here, unlike in the registers' import, pressing the button without a document earns a
    // warning.
    if (!nota.carregada) {
        avisar(QStringLiteral("Nenhuma nota selecionada para importar!"));
        mostraNota();
        return termina();
    }
    const int empresa = RecProj.iEmp;
    auto passo = std::make_shared<PassoImportacao>();
    // From here the workers use this copy, so the invoice that is stored is the very document that
    // was checked for refusals.
    passo->nota = nota;
    // every refusal (pending records, an invoice already stored, ...) before any question
    ExecutaNaConexaoAoLado(
        *this, QStringLiteral("Verificando a nota…"),
        [passo, empresa](db::Connection& c, const AvisosDoTrabalho&) {
            passo->recusa = RecusaImportacaoNFe(c, empresa, passo->nota);
        },
        [this, passo, empresa, termina](bool concluido, std::exception_ptr erro) {
            // what the worker left is read only once it has ended (not after a cancel)
            const bool feito = nxPassoConcluido(concluido, erro);
            if (!feito || passo->recusa) {
                if (feito)
                    avisar(*passo->recusa);
                mostraNota();
                return termina();
            }
            // The document's own questions come before the general confirmation, and the short
            // circuit means a "no" to one of them skips it. Nothing has been written at this
            // point.
            if (!perguntasAceitas() || !perguntarSimNao(QStringLiteral("Confirma a importação desta nota?")))
                return termina();
            const int usuario = id_usuario_importacao;
            const bool custos = inserir_custos_impostos_importacao_nfe;
            ExecutaNaConexaoAoLado(
                *this, QStringLiteral("Importando a nota…"),
                [passo, empresa, usuario, custos](db::Connection& c, const AvisosDoTrabalho&) {
                    // The result goes into the shared step, where the closing function reads it
                    // after the worker has ended.
                    passo->concluida = ImportaNFe(c, empresa, usuario, passo->nota, custos);
                },
                [this, passo, termina](bool concluido, std::exception_ptr erro) {
                    if (!nxPassoConcluido(concluido, erro)) {
                        // The window stays open after a failure, so the user can correct the items
                        // and try again.
                        mostraNota();
                        return termina();
                    }
                    // The new invoice's id and Tag are set before accept, so that whoever opened
                    // the window finds them when it closes; Tag is 1 only after a completed
                    // import.
                    id_nota = passo->concluida.id_nota_entrada;
                    Tag = 1;
                    // A missing default account does not prevent the import; it is told as a
                    // notice before the success message.
                    if (passo->concluida.sem_conta_padrao)
                        informar(kNotaEntradaSemContaPadrao);
                    informar(QStringLiteral("Nota importada com sucesso!"));
                    accept();
                    // Called after accept, so the caller's function finds the dialog already
                    // finished with its result in place.
                    termina();
                });
        });
}

}  // namespace qvx::backoffice
