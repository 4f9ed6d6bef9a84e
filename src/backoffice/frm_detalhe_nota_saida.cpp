/*
 * Shows one outgoing invoice in a dialog and writes its header, items, referenced documents and
 * instalments through the nota_saida services. The constructor builds the widgets first, then
 * carrega fills them from the database or, for id 0, with proposals for a new invoice. The
 * id_nota_saida field ties the steps together: SalvaCabecalho sets it on the first save, and the
 * child editors are opened with it. After a change the database is read again rather than the
 * widgets patched, and each reload decides afresh whether the invoice is read-only. Typed codes
 * and searched codes end in the same sai... methods, which look the code up and empty the field
 * when it is not found.
 */
#include "backoffice/frm_detalhe_nota_saida.h"

#include <QComboBox>
#include <QDateEdit>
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
#include "backoffice/frm_detalhe_nota_saida_item.h"
#include "backoffice/nota_saida.h"
#include "backoffice/regras_nota_saida.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

namespace {

// These strings do double duty: Adicionar, Alterar, Remover and grade compare against them to
// choose the editor and the grid, and Remover passes them on as the table to delete from. They
// must therefore stay the real table names.
const QString kTabelaItens = QStringLiteral("nota_saida_item");
const QString kTabelaDocs = QStringLiteral("nota_saida_doc_referenciado");
const QString kTabelaDuplicatas = QStringLiteral("nota_saida_duplicata");

// Chooses the wording by the type of the exception. The casts are on pointers, so a type that does
// not match gives null and falls to the next branch instead of throwing. Call it from a catch
// block, as the callers here do, since it only reports and the caller still decides what to
// return.
void dnsMostraFalha(const std::exception& e)
{
    // P0001 is the state PostgreSQL gives to a plain RAISE EXCEPTION, so that message was written
    // in the database for the user and goes out alone. Other database errors get the "Não foi
    // possível gravar" heading in front.
    if (const auto* erro = dynamic_cast<const ErroNotaSaida*>(&e))
        avisar(erro->mensagem());
    else if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        avisar(db->sqlstate() == QLatin1String("P0001")
                   ? db->message()
                   : QStringLiteral("Não foi possível gravar. Detalhes do erro:\r\n") + db->message());
    else
        mostrarErro(QStringLiteral("Não foi possível gravar. Detalhes do erro:\r\n") + QString::fromUtf8(e.what()));
}

// Makes a named line edit limited to `tamanho` characters. The limit also cuts text put in by
// code, so a longer value loaded from the database would show truncated.
QLineEdit* dnsTexto(const char* nome, int tamanho, bool digitos = false)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setMaxLength(tamanho);
    // The pattern also accepts an empty text, so a numeric field can be left blank. The edit is
    // the validator's parent and deletes it.
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Turns a blank field into a database NULL; spaces alone count as blank, and other text is stored
// trimmed.
QVariant dnsTextoOuNulo(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Gives NULL for whatever toInt refuses: "12" becomes 12, while an empty field or "9999999999",
// which does not fit an int, becomes NULL rather than 0.
QVariant dnsInteiroOuNulo(const QLineEdit* e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

}  // namespace

// Describes this kind of invoice to the child code declared in filhos_nota.h: the key column, the
// two child tables, the title and object prefix, and two functions, one to configure a child
// record and one for the amount still open in instalments. The items' table is not part of it,
// because items have their own editor.
FamiliaNota FamiliaNotaSaida()
{
    FamiliaNota f;
    f.coluna_nota = QStringLiteral("id_nota_saida");
    f.tabela_doc = kTabelaDocs;
    f.tabela_duplicata = kTabelaDuplicatas;
    f.titulo = QStringLiteral("Nota Fiscal de Saída");
    f.prefixo_objeto = QStringLiteral("frmDetalheNotaSaida");
    f.configura = &ConfiguraRegistroFilhoNotaSaida;
    f.restante = &RestanteDuplicatasSaida;
    return f;
}

// An `id_nota` of 0 opens a new invoice. The order of the calls matters: carrega writes into
// widgets that criaControles creates, and the regime read here is needed later by SalvaCabecalho.
TfrmDetalheNotaSaida::TfrmDetalheNotaSaida(QWidget* sender, int id_nota, int id_usuario)
    : QDialog(sender), id_usuario_nota(id_usuario), id_nota_saida(id_nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaSaida"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída"));
    const db::Result empresa = db::mainConnection().exec(
        QStringLiteral("select coalesce(crt_codigo, 0) from empresas where emp_001 = :empresa"),
        {{QStringLiteral("empresa"), RecProj.iEmp}});
    // The regime ends as 0 in two cases, when the company row is missing and when its crt_codigo
    // is null.
    regime = empresa.rowCount() ? empresa.value(0, 0).toInt() : 0;
    criaControles();
    carrega();
    pcPaginas->setCurrentIndex(0);
}

// Creates the widgets, places them and only then connects the signals, so filling the combo boxes
// here does not call habilita or the lookups too early. Each widget made here ends in a layout or
// a tab page, which gives it its parent and so its owner.
void TfrmDetalheNotaSaida::criaControles()
{
    const QDate hoje = DataServer().date();
    edDataEmissao = campoData("edDataEmissao", hoje);
    edDataSaida = campoData("edDataSaida", hoje);
    lbSerie = nomeado(new QLabel, "lbSerie");
    lbNumero = nomeado(new QLabel, "lbNumero");
    lbModelo = nomeado(new QLabel(QStringLiteral("NFE")), "lbModelo");
    lbChave = nomeado(new QLabel, "lbChave");
    edCFOP = dnsTexto("edCFOP", 4, true);
    btBuscaCFOP = nomeado(new QPushButton(QStringLiteral("...")), "btBuscaCFOP");
    lbCFOP = nomeado(new QLabel, "lbCFOP");
    edCliente = dnsTexto("edCliente", 10, true);
    btBuscaCliente = nomeado(new QPushButton(QStringLiteral("...")), "btBuscaCliente");
    lbCliente = nomeado(new QLabel, "lbCliente");
    lbCpfCnpj = nomeado(new QLabel, "lbCpfCnpj");
    lbEndereco = nomeado(new QLabel, "lbEndereco");
    lbRgIe = nomeado(new QLabel, "lbRgIe");
    cbFinalidade = nomeado(new QComboBox, "cbFinalidade");
    // The code to be stored travels as item data because it differs from the position: "Devolução
    // (Entrada)" sits at index 2 but is saved as 7. Read it with currentData and select it with
    // findData, not by index.
    for (const auto& [texto, valor] : {std::pair<const char*, int>{"Normal (Saída)", 0}, {"Devolução (Saída)", 3},
                                       {"Devolução (Entrada)", 7}, {"Normal (Entrada)", 8}, {"Garantia (Saída)", 9}})
        cbFinalidade->addItem(QString::fromUtf8(texto), valor);
    edChaveDevolvida = dnsTexto("edChaveDevolvida", 100);
    cbClienteFinal = nomeado(new QComboBox, "cbClienteFinal");
    // The labels are for display only. Loading and saving go by index, where 0 is SIM and 1 is
    // stored as NAO, without the accent of the label.
    cbClienteFinal->addItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    cbTipoOperacao = nomeado(new QComboBox, "cbTipoOperacao");
    // This list and the payment list below are stored by position in ind_pres and ind_pag, so
    // "Cartão de Débito" is saved as 3. Inserting or reordering entries would change the meaning
    // of invoices already saved.
    cbTipoOperacao->addItems({QStringLiteral("Operação Presencial"), QStringLiteral("Operação Não Presencial")});
    cbFormaPagamento = nomeado(new QComboBox, "cbFormaPagamento");
    cbFormaPagamento->addItems({QStringLiteral("0 - Dinheiro"), QStringLiteral("1 - Cheque"),
                                QStringLiteral("2 - Cartão de Crédito"), QStringLiteral("3 - Cartão de Débito"),
                                QStringLiteral("4 - Crédito Loja"), QStringLiteral("5 - Outros"),
                                QStringLiteral("6 - Sem Pagamento")});
    edValorFrete = campoValor("edValorFrete");
    edValorSeguro = campoValor("edValorSeguro");
    lbValores = nomeado(new QLabel, "lbValores");
    lbValores->setWordWrap(true);

    // The headings follow the column order of the matching select in carregaFilhos, here thirteen
    // in both. A column added to one must be added to the other at the same place.
    grItens = GradeFilhaNota("grItens", {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                     QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("Quantidade"),
                                     QStringLiteral("Peso"), QStringLiteral("Valor Unitário"), QStringLiteral("Subtotal"),
                                     QStringLiteral("Desconto"), QStringLiteral("Total"), QStringLiteral("ICMS"),
                                     QStringLiteral("IPI")});
    grDocRef = GradeFilhaNota("grDocRef", {QStringLiteral("Item"), QStringLiteral("Tipo"), QStringLiteral("Chave"),
                                       QStringLiteral("Número ECF"), QStringLiteral("Cupom")});
    grDuplicatas = GradeFilhaNota("grDuplicatas", {QStringLiteral("Item"), QStringLiteral("Número Duplicata"),
                                               QStringLiteral("Data Vencimento"), QStringLiteral("Valor")});
    // The three actions are given by position: add, remove, alter. They have the same signature,
    // so swapping two would still compile and only show when a button is pressed.
    const AcoesFilhaNota acoes{[this](const QString& t) { Adicionar(t); }, [this](const QString& t) { Remover(t); },
                               [this](const QString& t) { Alterar(t); }};
    // Shortens the building of a child page. `antes` is an optional layout passed along with the
    // grid, used only by the billing page, and botoesFilhos is handed over so that the page's
    // buttons can later be enabled or disabled together.
    const auto pagina = [this, acoes](QTableWidget* g, const QString& tabela, QLayout* antes = nullptr) {
        return PaginaFilhaNota(this, g, tabela, antes, acoes, botoesFilhos);
    };
    edNumeroFatura = dnsTexto("edNumeroFatura", 50);
    cbTipoPagamento = nomeado(new QComboBox, "cbTipoPagamento");
    // Stored by position as well: 0 for "A Vista", 1 for "A prazo".
    cbTipoPagamento->addItems({QStringLiteral("A Vista"), QStringLiteral("A prazo")});
    auto* fatura = new QHBoxLayout;
    fatura->addWidget(new QLabel(QStringLiteral("Numero da Fatura")));
    fatura->addWidget(edNumeroFatura);
    fatura->addWidget(new QLabel(QStringLiteral("Tipo de Pagamento")));
    fatura->addWidget(cbTipoPagamento);
    mmInfo = nomeado(new QPlainTextEdit, "mmInfo");
    lbCartaSequencia = nomeado(new QLabel, "lbCartaSequencia");
    mmCartaCorrecao = nomeado(new QPlainTextEdit, "mmCartaCorrecao");
    // The correction letter is shown but not edited here, and neither it nor its sequence is among
    // the fields SalvaCabecalho writes.
    mmCartaCorrecao->setReadOnly(true);
    auto* carta = new QWidget;
    auto* fc = new QFormLayout(carta);
    fc->addRow(QStringLiteral("Sequência"), lbCartaSequencia);
    fc->addRow(QStringLiteral("Correção"), mmCartaCorrecao);
    edTransportador = dnsTexto("edTransportador", 9, true);
    btBuscaTransportador = nomeado(new QPushButton(QStringLiteral("...")), "btBuscaTransportador");
    lbTransportador = nomeado(new QLabel, "lbTransportador");
    cbModalidade = nomeado(new QComboBox, "cbModalidade");
    // As with the purpose of the invoice, the stored code is the item data: the last entry is at
    // index 3 but is saved as 9.
    cbModalidade->addItem(QStringLiteral("Por conta do emitente"), 0);
    cbModalidade->addItem(QStringLiteral("Por conta do destinatário/remetente"), 1);
    cbModalidade->addItem(QStringLiteral("Por conta de terceiros"), 2);
    cbModalidade->addItem(QStringLiteral("Sem frete"), 9);
    // Nine digits at most keep the number within an int, so 999999999 still converts in
    // dnsInteiroOuNulo.
    edQuantidadeVolumes = dnsTexto("edQuantidadeVolumes", 9, true);
    edNumeroVolumes = dnsTexto("edNumeroVolumes", 50);
    edEspecie = dnsTexto("edEspecie", 50);
    edMarca = dnsTexto("edMarca", 50);
    edPesoLiquido = campoNumero("edPesoLiquido", 3, nullptr);
    edPesoBruto = campoNumero("edPesoBruto", 3, nullptr);
    edPlaca = dnsTexto("edPlaca", 8);
    edPlacaUf = dnsTexto("edPlacaUf", 2);
    edRntc = dnsTexto("edRntc", 20);
    auto* transporte = new QWidget;
    auto* ft = new QGridLayout(transporte);
    ft->addWidget(new QLabel(QStringLiteral("Transportador")), 0, 0);
    ft->addWidget(edTransportador, 0, 1);
    ft->addWidget(btBuscaTransportador, 0, 2);
    ft->addWidget(lbTransportador, 0, 3, 1, 3);
    ft->addWidget(new QLabel(QStringLiteral("Modalidade do frete")), 1, 0);
    ft->addWidget(cbModalidade, 1, 1, 1, 2);
    ft->addWidget(new QLabel(QStringLiteral("Quantidade de volumes")), 1, 3);
    ft->addWidget(edQuantidadeVolumes, 1, 4);
    ft->addWidget(new QLabel(QStringLiteral("Numeração")), 2, 0);
    ft->addWidget(edNumeroVolumes, 2, 1, 1, 2);
    ft->addWidget(new QLabel(QStringLiteral("Espécie")), 2, 3);
    ft->addWidget(edEspecie, 2, 4);
    ft->addWidget(new QLabel(QStringLiteral("Marca")), 3, 0);
    ft->addWidget(edMarca, 3, 1, 1, 2);
    ft->addWidget(new QLabel(QStringLiteral("Peso Líquido")), 3, 3);
    ft->addWidget(edPesoLiquido, 3, 4);
    ft->addWidget(new QLabel(QStringLiteral("Peso Bruto")), 4, 3);
    ft->addWidget(edPesoBruto, 4, 4);
    ft->addWidget(new QLabel(QStringLiteral("Placa Veículo")), 4, 0);
    ft->addWidget(edPlaca, 4, 1);
    ft->addWidget(new QLabel(QStringLiteral("UF")), 5, 0);
    ft->addWidget(edPlacaUf, 5, 1);
    ft->addWidget(new QLabel(QStringLiteral("RNTC (ANTT)")), 5, 3);
    ft->addWidget(edRntc, 5, 4);
    // The empty last row takes the spare height, which keeps the fields together at the top of the
    // page.
    ft->setRowStretch(6, 1);

    pcPaginas = nomeado(new QTabWidget, "pcPaginas");
    // The order of the pages is relied on elsewhere: index 0 must be the items (constructor and
    // keyPressEvent) and index 1 the referenced documents (Salvar). The items' page is also built
    // first so that botoesFilhos starts with its buttons, as keyPressEvent expects.
    pcPaginas->addTab(pagina(grItens, kTabelaItens), QStringLiteral("Itens"));
    pcPaginas->addTab(pagina(grDocRef, kTabelaDocs), QStringLiteral("Doc. Referenciados"));
    pcPaginas->addTab(pagina(grDuplicatas, kTabelaDuplicatas, fatura), QStringLiteral("Faturamento"));
    pcPaginas->addTab(mmInfo, QStringLiteral("Informações Complementares"));
    pcPaginas->addTab(carta, QStringLiteral("Carta de Correção"));
    pcPaginas->addTab(transporte, QStringLiteral("Transportador / Volumes"));

    btSalvar = nomeado(new QPushButton(QStringLiteral("Salvar")), "btSalvar");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // Push buttons in a QDialog are auto-default unless told otherwise and would take Enter as a
    // click. With this off, Enter on a focused button reaches keyPressEvent and moves on.
    for (QPushButton* b : {btSalvar, btCancelar, btBuscaCFOP, btBuscaCliente, btBuscaTransportador})
        b->setAutoDefault(false);

    auto* cab = new QGridLayout;
    cab->addWidget(new QLabel(QStringLiteral("Emissão")), 0, 0);
    cab->addWidget(edDataEmissao, 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("Saída")), 0, 2);
    cab->addWidget(edDataSaida, 0, 3);
    cab->addWidget(new QLabel(QStringLiteral("Série")), 0, 4);
    cab->addWidget(lbSerie, 0, 5);
    cab->addWidget(new QLabel(QStringLiteral("Número")), 0, 6);
    cab->addWidget(lbNumero, 0, 7);
    cab->addWidget(new QLabel(QStringLiteral("Modelo")), 0, 8);
    cab->addWidget(lbModelo, 0, 9);
    cab->addWidget(new QLabel(QStringLiteral("Cliente")), 1, 0);
    cab->addWidget(edCliente, 1, 1);
    cab->addWidget(btBuscaCliente, 1, 2);
    cab->addWidget(lbCliente, 1, 3, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("CPF/CNPJ")), 1, 6);
    cab->addWidget(lbCpfCnpj, 1, 7, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("Endereço")), 2, 0);
    cab->addWidget(lbEndereco, 2, 1, 1, 5);
    cab->addWidget(new QLabel(QStringLiteral("RG/IE")), 2, 6);
    cab->addWidget(lbRgIe, 2, 7, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("CFOP")), 3, 0);
    cab->addWidget(edCFOP, 3, 1);
    cab->addWidget(btBuscaCFOP, 3, 2);
    cab->addWidget(lbCFOP, 3, 3, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("Finalidade")), 3, 6);
    cab->addWidget(cbFinalidade, 3, 7, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("Chave NF devolvida")), 4, 0);
    cab->addWidget(edChaveDevolvida, 4, 1, 1, 5);
    cab->addWidget(new QLabel(QStringLiteral("Chave de acesso")), 4, 6);
    cab->addWidget(lbChave, 4, 7, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("Cliente Final?")), 5, 0);
    cab->addWidget(cbClienteFinal, 5, 1);
    cab->addWidget(new QLabel(QStringLiteral("Tipo de Operação ")), 5, 2);
    cab->addWidget(cbTipoOperacao, 5, 3, 1, 2);
    cab->addWidget(new QLabel(QStringLiteral("Forma de Pagamento")), 5, 5);
    cab->addWidget(cbFormaPagamento, 5, 6, 1, 2);
    cab->addWidget(new QLabel(QStringLiteral("Valor Frete")), 6, 0);
    cab->addWidget(edValorFrete, 6, 1);
    cab->addWidget(new QLabel(QStringLiteral("Valor Seguro")), 6, 2);
    cab->addWidget(edValorSeguro, 6, 3);
    cab->addWidget(lbValores, 7, 0, 1, 10);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cab);
    // The stretch of 1 gives the extra height of the window to the pages, not to the header or the
    // buttons.
    layout->addWidget(pcPaginas, 1);
    layout->addLayout(botoes);
    resize(1000, 720);

    // editingFinished comes from the user leaving the field or pressing Enter, not from setText.
    // Code that fills one of these fields has to call the lookup itself, as carrega and the
    // searches do.
    connect(edCliente, &QLineEdit::editingFinished, this, &TfrmDetalheNotaSaida::saiCliente);
    connect(edTransportador, &QLineEdit::editingFinished, this, &TfrmDetalheNotaSaida::saiTransportador);
    connect(edCFOP, &QLineEdit::editingFinished, this, &TfrmDetalheNotaSaida::saiCFOP);
    connect(btBuscaCliente, &QPushButton::clicked, this, &TfrmDetalheNotaSaida::buscaCliente);
    connect(btBuscaTransportador, &QPushButton::clicked, this, &TfrmDetalheNotaSaida::buscaTransportador);
    connect(btBuscaCFOP, &QPushButton::clicked, this, &TfrmDetalheNotaSaida::buscaCFOP);
    // The purpose decides whether the returned invoice's key can be typed, so each change of it
    // refreshes the state of the controls.
    connect(cbFinalidade, &QComboBox::currentIndexChanged, this, &TfrmDetalheNotaSaida::habilita);
    // freight and insurance are spread again as they change
    for (CampoNumero* c : {edValorFrete, edValorSeguro})
        connect(c, &QAbstractSpinBox::editingFinished, this, [this] {
            // A new invoice is not created just because freight was typed; that waits for Salvar
            // or Adicionar. The reload runs only after a successful save, so a refusal leaves the
            // typed values in place, and its setValue calls do not emit editingFinished, so this
            // does not call itself again.
            if (id_nota_saida != 0 && !somente_leitura && SalvaCabecalho())
                carrega();
        });
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheNotaSaida::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Handles Enter before QDialog sees it, since QDialog would use the key to press a default button.
// Other keys go to the base class, including Esc, which closes the dialog as rejected.
void TfrmDetalheNotaSaida::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on, except inside the complementary text, where it breaks the line; from the
    // CFOP it goes to the items' "Adicionar"
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != mmInfo) {
        if (focusWidget() == edCFOP && !botoesFilhos.isEmpty()) {
            // The page has to come to the front first, because a button on a hidden page cannot
            // take the focus at once.
            pcPaginas->setCurrentIndex(0);
            botoesFilhos.first()->setFocus();
        } else {
            focusNextChild();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fills the whole dialog from the database, overwriting what is typed, so callers that must keep
// typed header values save them first. It serves the first opening and the reloads after saves and
// child changes. Both branches end by setting the state of the controls and loading the three
// grids.
void TfrmDetalheNotaSaida::carrega()
{
    if (id_nota_saida != 0) {
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select * from nota_saida where id_nota_saida = :id and id_empresa = :empresa"),
            {{QStringLiteral("id"), id_nota_saida}, {QStringLiteral("empresa"), RecProj.iEmp}});
        if (r.rowCount() == 1) {
            // Reads a column of the single row by name, so the `select *` does not depend on the
            // order of the table's columns.
            const auto v = [&r](const char* c) { return r.value(0, r.columnIndex(QLatin1String(c))); };
            edDataEmissao->setDate(v("data_emissao").toDate());
            // A null exit date leaves the field as it is, which on opening means the current day
            // set by criaControles.
            if (!v("data_saida").isNull())
                edDataSaida->setDate(v("data_saida").toDate());
            // Pads the series to two digits, so 1 shows as "01". SalvaCabecalho reads this label
            // back as a number when it creates an invoice.
            lbSerie->setText(QStringLiteral("%1").arg(v("serie").toInt(), 2, 10, QLatin1Char('0')));
            lbNumero->setText(v("numero").toString());
            lbChave->setText(v("chave_autorizacao").toString());
            edCliente->setText(v("id_cliente").toString());
            edCFOP->setText(v("cfop").toString());
            // findData gives -1 for a code that is not in the list, and the max turns that into
            // index 0, so the box is not left without a selection.
            cbFinalidade->setCurrentIndex(std::max(0, cbFinalidade->findData(v("finalidade").toInt())));
            edChaveDevolvida->setText(v("chave_nf_devolvida").toString());
            cbClienteFinal->setCurrentIndex(v("tipo_consumidor").toString() == QLatin1String("SIM") ? 0 : 1);
            if (!v("ind_pres").isNull())
                cbTipoOperacao->setCurrentIndex(v("ind_pres").toInt());
            if (!v("ind_pag").isNull())
                cbFormaPagamento->setCurrentIndex(v("ind_pag").toInt());
            edValorFrete->setValue(v("valor_frete").toDouble());
            edValorSeguro->setValue(v("valor_seguro").toDouble());
            // The totals are the stored ones, not sums made here; they change on screen only when
            // AtualizaTotalNota has run and the invoice is loaded again.
            lbValores->setText(
                QStringLiteral("Produtos %1   Desconto %2   Despesas %3   Base ICMS %4   ICMS %5   Base ST %6   ST %7"
                               "   IPI %8   Total %9")
                    .arg(br::number(v("valor_produtos").toDouble()), br::number(v("valor_desconto").toDouble()),
                         br::number(v("valor_despesas").toDouble()), br::number(v("valor_base_icms").toDouble()),
                         br::number(v("valor_icms").toDouble()), br::number(v("valor_base_icms_sub").toDouble()),
                         br::number(v("valor_icms_sub").toDouble()), br::number(v("valor_ipi").toDouble()),
                         br::number(v("valor_total").toDouble())));
            edNumeroFatura->setText(v("numero_fatura").toString());
            cbTipoPagamento->setCurrentIndex(v("tipo_pagamento").toInt() == 1 ? 1 : 0);
            mmInfo->setPlainText(v("info_complementar").toString());
            lbCartaSequencia->setText(QString::number(v("carta_correcao_sequencial").toInt()));
            mmCartaCorrecao->setPlainText(v("carta_correcao").toString());
            edTransportador->setText(v("id_transportador").toString());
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
            const int situacao = v("id_situacao").toInt();
            // Worked out on each load, so an invoice that was authorised or cancelled while the
            // dialog was open becomes read-only at the next reload.
            somente_leitura = situacao == kNotaAutorizada || situacao == kNotaCancelada;
        }
        // The codes were set by setText, which does not trigger the lookups, so they are called
        // here to fill the name, document and address labels.
        saiCliente();
        saiTransportador();
        // Only the description is fetched. Going through saiCFOP would also test the code against
        // the purpose, and could warn about and empty the CFOP of a stored invoice just for
        // opening it.
        if (!edCFOP->text().isEmpty())
            lbCFOP->setText(db::mainConnection()
                                .exec(QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"),
                                      {{QStringLiteral("cfop"), edCFOP->text()}})
                                .value(0, 0)
                                .toString());
    } else {
        // a new invoice: the number shown is only a proposal, the first save takes it
        const db::Result e = db::mainConnection().exec(
            QStringLiteral("select coalesce(numero_nfe, 0) + 1, coalesce(serie_nfe, 1) from empresas"
                           " where emp_001 = :empresa"),
            {{QStringLiteral("empresa"), RecProj.iEmp}});
        // With 41 as the last number the label shows 42, and with a null it shows 1. The label is
        // not sent when saving, so another invoice may take that number in the meantime.
        lbNumero->setText(e.value(0, 0).toString());
        lbSerie->setText(QStringLiteral("%1").arg(e.value(0, 1).toInt(), 2, 10, QLatin1Char('0')));
        const QString configuracao = settings::caminhoConfiguracaoTerminal();
        // The CFOP and the complementary text start from the terminal's configuration, with an
        // empty text when nothing is set there.
        edCFOP->setText(LerStringConfig(QStringLiteral("EDNFECFOPSAIDAPADRAO"), configuracao, QString()).trimmed());
        mmInfo->setPlainText(LerStringConfig(QStringLiteral("EDNFEINFOCOMPLEMENTARPADRAO"), configuracao, QString()));
        // Selects by stored code, here "Por conta do destinatário/remetente", so the line does not
        // depend on the order of the list.
        cbModalidade->setCurrentIndex(cbModalidade->findData(1));
        edQuantidadeVolumes->setText(QStringLiteral("1"));
        if (!edCFOP->text().isEmpty())
            lbCFOP->setText(db::mainConnection()
                                .exec(QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"),
                                      {{QStringLiteral("cfop"), edCFOP->text()}})
                                .value(0, 0)
                                .toString());
    }
    // Needed even though changing the purpose box already calls habilita: that call came while the
    // fields were being filled, before somente_leitura had its new value.
    habilita();
    carregaFilhos();
}

// Puts the buttons and the returned invoice's key in line with somente_leitura and the chosen
// purpose. The disabled buttons are not the only barrier: Salvar, SalvaCabecalho and the child
// actions each test somente_leitura themselves.
void TfrmDetalheNotaSaida::habilita()
{
    // an authorised or cancelled invoice is shown only
    btSalvar->setEnabled(!somente_leitura);
    for (QPushButton* b : botoesFilhos)
        b->setEnabled(!somente_leitura);
    for (QPushButton* b : {btBuscaCFOP, btBuscaCliente, btBuscaTransportador})
        b->setEnabled(!somente_leitura);
    // The key opens for each purpose other than 0, thus for 3, 7, 8 and 9, and only while the
    // invoice can be edited. Otherwise it is read-only and grey, but its text can still be
    // selected and copied.
    const bool devolvida = !somente_leitura && cbFinalidade->currentData().toInt() != 0;
    edChaveDevolvida->setReadOnly(!devolvida);
    edChaveDevolvida->setStyleSheet(devolvida ? QString() : QStringLiteral("background-color: #d3d3d3;"));
}

// Reads the three child lists again and shows them, without touching the header fields. The
// results are kept as members, and Salvar relies on docs_ to know whether a document is
// referenced, so each change to the children must be followed by this call.
void TfrmDetalheNotaSaida::carregaFilhos()
{
    const db::Params chave{{QStringLiteral("id"), id_nota_saida}, {QStringLiteral("empresa"), RecProj.iEmp}};
    db::Connection& c = db::mainConnection();
    // Weight and subtotal are worked out per line: 4 units of 2.5 give 10 in the weight column.
    // The left join keeps an item in the list even when its material is no longer found; code and
    // description are then null.
    itens_ = c.exec(QStringLiteral("select ni.item, m.mat_004, m.mat_003, ni.cst, ni.cfop, ni.quantidade,"
                                   " ni.peso_unitario_liquido * ni.quantidade, ni.valor_unitario,"
                                   " ni.valor_unitario * ni.quantidade, ni.valor_desconto, ni.valor_total, ni.valor_icms,"
                                   " ni.valor_ipi from nota_saida_item ni"
                                   " left join materiais m on m.mat_001 = ni.id_material and m.emp_001 = ni.id_empresa"
                                   " where ni.id_nota_saida = :id and ni.id_empresa = :empresa order by ni.item"),
                    chave);
    // Anything other than 'NFE' in tipo_doc, a null included, is listed as an ECF coupon.
    docs_ = c.exec(QStringLiteral("select item, case tipo_doc when 'NFE' then 'SAT / NFe' else 'Cupom fiscal (ECF)' end,"
                                  " chave_nfe, numero_ecf, numero_cupom_ecf from nota_saida_doc_referenciado"
                                  " where id_nota_saida = :id and id_empresa = :empresa order by item"),
                   chave);
    duplicatas_ = c.exec(QStringLiteral("select item, numero_duplicata, data_vencimento, valor from nota_saida_duplicata"
                                        " where id_nota_saida = :id and id_empresa = :empresa order by item"),
                         chave);
    // 5 and 6 are the quantity and weight columns, counted from 0. They must move if a column is
    // inserted before them in the select.
    MostraGradeFilha(grItens, itens_, {5, 6});
    MostraGradeFilha(grDocRef, docs_);
    MostraGradeFilha(grDuplicatas, duplicatas_);
}

// Looks up the typed customer and fills its four labels. They are emptied first, so a blank or
// unknown code does not leave the previous customer's data beside the field.
void TfrmDetalheNotaSaida::saiCliente()
{
    for (QLabel* l : {lbCliente, lbCpfCnpj, lbEndereco, lbRgIe})
        l->clear();
    if (edCliente->text().trimmed().isEmpty())
        return;
    // Only the key and the company are tested, not the status. A code typed by hand, or one from
    // an older invoice, is therefore found even when buscaCliente would not list it.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_002, cli_004, cli_005,"
                       " cast(concat(cep_004, ' ', cli_008, ' ', cidade_desc) as varchar(100))"
                       " from clientes where cli_001 = :id and emp_001 = :empresa"),
        {{QStringLiteral("id"), edCliente->text().trimmed().toInt()}, {QStringLiteral("empresa"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Cliente não encontrado!"));
        // Emptying the field makes SalvaCabecalho refuse the header until a valid customer is
        // given, so an unknown code is not stored.
        edCliente->clear();
        return;
    }
    lbCliente->setText(r.value(0, 0).toString());
    lbCpfCnpj->setText(r.value(0, 1).toString());
    lbRgIe->setText(r.value(0, 2).toString());
    lbEndereco->setText(r.value(0, 3).toString());
}

// Works like saiCliente, but the carrier comes from the supplier table and is optional: a blank
// field is accepted and saved as NULL.
void TfrmDetalheNotaSaida::saiTransportador()
{
    lbTransportador->clear();
    if (edTransportador->text().trimmed().isEmpty())
        return;
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select nome_fantasia, cnpj, inscricao_estadual from fornecedor"
                       " where id_fornecedor = :id and id_empresa = :empresa"),
        {{QStringLiteral("id"), edTransportador->text().trimmed().toInt()}, {QStringLiteral("empresa"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Transportador (fornecedor) não encontrado!"));
        edTransportador->clear();
        return;
    }
    // The three texts go into one arg call, which replaces the markers in a single pass; a "%2"
    // inside a carrier's name would stay as it is.
    lbTransportador->setText(QStringLiteral("%1   CNPJ: %2   IE: %3")
                                 .arg(r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString()));
}

// Accepts a CFOP only after two tests, that the code exists and that it suits the chosen purpose.
// If either fails the user is told and the field emptied, and the description appears only when
// both pass.
void TfrmDetalheNotaSaida::saiCFOP()
{
    lbCFOP->clear();
    const QString cfop = edCFOP->text().trimmed();
    if (cfop.isEmpty())
        return;
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"), {{QStringLiteral("cfop"), cfop}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("CFOP não encontrada(o)!"));
        edCFOP->clear();
        return;
    }
    // RecusaCfopFinalidade answers with the reason for the refusal, and an empty text means the
    // pair is accepted.
    const QString recusa = RecusaCfopFinalidade(cfop, cbFinalidade->currentData().toInt());
    if (!recusa.isEmpty()) {
        avisar(recusa);
        edCFOP->clear();
        return;
    }
    lbCFOP->setText(r.value(0, 0).toString());
}

// Opens the search limited to this company's customers with status 4. The company goes in as a
// bound parameter, not as part of the SQL text.
void TfrmDetalheNotaSaida::buscaCliente()
{
    TfrmBuscaRegistro busca(this,
                            QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Telefone 2"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" sit_001=4 and emp_001=:empresa_busca "), 800, 500, false, {},
                            {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    // A Tag of 1 marks a confirmed choice; otherwise the field keeps what it had. The lookup is
    // called by hand because setText does not emit editingFinished.
    if (busca.Tag() == 1) {
        edCliente->setText(busca.valor_retorno.toString());
        saiCliente();
    }
}

// Searches the suppliers of this company with status 4, since a carrier is registered as a
// supplier. The confirmed code goes through saiTransportador like a typed one.
void TfrmDetalheNotaSaida::buscaTransportador()
{
    TfrmBuscaRegistro busca(
        this,
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social,"
                       " cast(case when tipo_pessoa='J' then 'Jurídica' else 'Física' end as varchar(10)) as tipo_p,"
                       " cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from fornecedor "),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"), QStringLiteral("Tipo"),
         QStringLiteral("Status")},
        0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:empresa_busca "), 800, 500, false, {},
        {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() == 1) {
        edTransportador->setText(busca.valor_retorno.toString());
        saiTransportador();
    }
}

// The CFOP table is shared by the companies, so there is no company filter. The list is not
// narrowed by purpose either, and a confirmed code can still be refused and emptied by saiCFOP.
void TfrmDetalheNotaSaida::buscaCFOP()
{
    TfrmBuscaRegistro busca(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                            {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1, {});
    executarModal(busca);
    if (busca.Tag() == 1) {
        edCFOP->setText(busca.valor_retorno.toString());
        saiCFOP();
    }
}

// Checks the required fields, collects the header, saves it and updates the totals. It returns
// true only when all of that worked, and callers use this to decide whether to reload, close or go
// on. A read-only invoice gives false without a message; the other refusals have already been
// shown to the user.
bool TfrmDetalheNotaSaida::SalvaCabecalho()
{
    if (somente_leitura)
        return false;
    // The fields are tested in this order and the first blank one ends the save, so the user sees
    // one message at a time.
    for (const auto& [vazio, rotulo] : {std::pair<bool, const char*>{edCliente->text().trimmed().isEmpty(), "Cliente"},
                                        {edCFOP->text().trimmed().isEmpty(), "CFOP"}}) {
        if (vazio) {
            avisar(QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(QString::fromUtf8(rotulo)));
            return false;
        }
    }
    // Blank texts and numbers go as NULL through the two helpers, except the plate's UF, which is
    // sent as an empty text. The complementary text saved is what InfoComplementarNota returns for
    // the company's regime, so it can differ from what was typed until the next reload.
    QVariantMap campos{{QStringLiteral("id_cliente"), dnsInteiroOuNulo(edCliente)},
                       {QStringLiteral("data_emissao"), edDataEmissao->date()},
                       {QStringLiteral("data_saida"), edDataSaida->date()},
                       {QStringLiteral("cfop"), dnsTextoOuNulo(edCFOP)},
                       {QStringLiteral("finalidade"), cbFinalidade->currentData()},
                       {QStringLiteral("chave_nf_devolvida"), dnsTextoOuNulo(edChaveDevolvida)},
                       {QStringLiteral("valor_frete"), edValorFrete->value()},
                       {QStringLiteral("valor_seguro"), edValorSeguro->value()},
                       {QStringLiteral("numero_fatura"), dnsTextoOuNulo(edNumeroFatura)},
                       {QStringLiteral("tipo_pagamento"), cbTipoPagamento->currentIndex()},
                       {QStringLiteral("info_complementar"), InfoComplementarNota(regime, mmInfo->toPlainText())},
                       {QStringLiteral("id_transportador"), dnsInteiroOuNulo(edTransportador)},
                       {QStringLiteral("transp_modalidade"), cbModalidade->currentData()},
                       {QStringLiteral("transp_quantidade_volumes"), dnsInteiroOuNulo(edQuantidadeVolumes)},
                       {QStringLiteral("transp_numero_volumes"), dnsTextoOuNulo(edNumeroVolumes)},
                       {QStringLiteral("transp_especie"), dnsTextoOuNulo(edEspecie)},
                       {QStringLiteral("transp_marca"), dnsTextoOuNulo(edMarca)},
                       {QStringLiteral("transp_peso_liquido"), edPesoLiquido->value()},
                       {QStringLiteral("transp_peso_bruto"), edPesoBruto->value()},
                       {QStringLiteral("transp_placa_numero"), dnsTextoOuNulo(edPlaca)},
                       {QStringLiteral("transp_placa_uf"), edPlacaUf->text().trimmed()},
                       {QStringLiteral("transp_rntc"), dnsTextoOuNulo(edRntc)},
                       {QStringLiteral("ind_pres"), cbTipoOperacao->currentIndex()},
                       {QStringLiteral("ind_pag"), cbFormaPagamento->currentIndex()},
                       {QStringLiteral("tipo_consumidor"),
                        cbClienteFinal->currentIndex() == 0 ? QStringLiteral("SIM") : QStringLiteral("NAO")}};
    // User, model and series are given only when the invoice is created, so later saves do not
    // change them. An id_usuario_nota of 0 or less falls back to RecProj.iUsuario, and a series
    // label that is not a positive number falls back to 1.
    if (id_nota_saida == 0) {
        campos.insert(QStringLiteral("id_usuario"), id_usuario_nota > 0 ? id_usuario_nota : RecProj.iUsuario);
        campos.insert(QStringLiteral("modelo_especie"), 6);
        campos.insert(QStringLiteral("serie"), lbSerie->text().toInt() > 0 ? lbSerie->text().toInt() : 1);
    }
    try {
        // The id is kept as soon as the save returns. If the totals then fail, the method gives
        // false but the next attempt updates this same invoice instead of creating a second one;
        // if the save itself throws, the id is unchanged.
        id_nota_saida = SalvaNotaSaida(db::mainConnection(), RecProj.iEmp, id_nota_saida, campos).id_nota_saida;
        AtualizaTotalNota(db::mainConnection(), id_nota_saida, RecProj.iEmp);
    } catch (const std::exception& e) {
        dnsMostraFalha(e);
        return false;
    }
    return true;
}

// Saves and closes, leaving the dialog open when anything is refused.
void TfrmDetalheNotaSaida::Salvar()
{
    if (somente_leitura)
        return;
    const QString cfop = edCFOP->text().trimmed();
    // Uses the list from the last load. A new invoice with such a CFOP has no documents yet and is
    // stopped here, but Adicionar can still create it, because it calls SalvaCabecalho directly;
    // that is how the first document can be added.
    if (CfopExigeDocReferenciado(cfop) && docs_.rowCount() == 0) {
        avisar(MensagemCfopExigeDocReferenciado(cfop));
        pcPaginas->setCurrentIndex(1);
        return;
    }
    if (SalvaCabecalho())
        accept();
}

// Any name other than the two tested gives the instalments' grid, the same fallback as the else
// branches of Adicionar and Alterar.
QTableWidget* TfrmDetalheNotaSaida::grade(const QString& tabela) const
{
    if (tabela == kTabelaItens)
        return grItens;
    if (tabela == kTabelaDocs)
        return grDocRef;
    return grDuplicatas;
}

// Adds a line to one child list. Children need the key of a stored invoice, so a new one is saved
// first, with the user's consent; declining or a refused save ends the action.
void TfrmDetalheNotaSaida::Adicionar(const QString& tabela)
{
    if (somente_leitura)
        return;
    if (id_nota_saida == 0) {
        if (!perguntarSimNao(
                QStringLiteral("A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?")))
            return;
        if (!SalvaCabecalho())
            return;
        // The first save gave the invoice its key and number, so the dialog is reloaded to show
        // the stored values instead of the proposal.
        carrega();
    } else if (tabela == kTabelaItens && !SalvaCabecalho()) {
        return;
    }
    // Nothing is added when no amount is left to split: a remainder of 0 or below stops here,
    // while 0.01 still opens the editor.
    if (tabela == kTabelaDuplicatas && RestanteDuplicatasSaida(db::mainConnection(), id_nota_saida, RecProj.iEmp) <= 0) {
        informar(QStringLiteral("O valor das duplicatas já atingiu o valor total da nota!"));
        return;
    }
    if (tabela == kTabelaItens) {
        // Item 0 asks the editor for a new line; Alterar passes the number of an existing one.
        TfrmDetalheNotaSaidaItem f(this, 0, id_nota_saida);
        executarModal(f);
        // The totals are updated whatever way the editor was closed, since its outcome is not
        // looked at. A failure is shown and the reload below still happens.
        try {
            AtualizaTotalNota(db::mainConnection(), id_nota_saida, RecProj.iEmp);
        } catch (const std::exception& e) {
            dnsMostraFalha(e);
        }
    } else if (tabela == kTabelaDocs) {
        TfrmDetalheNotaSaidaDocReferenciado f(this, 0, id_nota_saida);
        executarModal(f);
    } else {
        TfrmDetalheNotaSaidaDuplicata f(this, 0, id_nota_saida);
        executarModal(f);
    }
    carrega();
}

// Opens the editor of the selected line and does nothing when no line is selected.
void TfrmDetalheNotaSaida::Alterar(const QString& tabela)
{
    if (somente_leitura)
        return;
    const std::optional<int> selecionado = ItemSelecionadoFilha(grade(tabela));
    if (!selecionado)
        return;
    const int item = *selecionado;
    if (tabela == kTabelaItens) {
        TfrmDetalheNotaSaidaItem f(this, item, id_nota_saida);
        executarModal(f);
        // Saving the header also updates the totals with the changed item and keeps what was
        // typed, which the full reload would otherwise overwrite. If the save is refused, the
        // reload is skipped and the typed values stay for correction.
        if (SalvaCabecalho())
            carrega();
        return;
    }
    if (tabela == kTabelaDocs) {
        TfrmDetalheNotaSaidaDocReferenciado f(this, item, id_nota_saida);
        executarModal(f);
    } else {
        TfrmDetalheNotaSaidaDuplicata f(this, item, id_nota_saida);
        executarModal(f);
    }
    // Documents and instalments refresh only the grids, so header values typed but not yet saved
    // remain on screen.
    carregaFilhos();
}

// Deletes the selected line after the user confirms. The line is identified by its item number
// together with the invoice and the company, and `tabela` goes straight to the service as the
// table name.
void TfrmDetalheNotaSaida::Remover(const QString& tabela)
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
        RemoveLinhaNotaSaida(db::mainConnection(), tabela, id_nota_saida, RecProj.iEmp, item);
        informar(QStringLiteral("Item excluído!"));
    } catch (const std::exception& e) {
        dnsMostraFalha(e);
    }
    // Reloads after a failure too, so that the grids and totals show what is in the database
    // whatever the outcome.
    carrega();
}

}  // namespace qvx::backoffice
