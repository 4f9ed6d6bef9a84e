/*
 * Runs the invoice window that both directions share: header fields, grids of items, referenced
 * documents and instalments, and the saving of them all. criaControlesComuns makes the controls
 * and montaJanela then places and connects them; the table names and the functions that total the
 * invoice or delete a row come in direcao_. An idNota() of 0 means the header is not stored yet,
 * and a child row can be added only after it is. Changes go to the database first and are then
 * read back, so the grids and totals show stored values, not sums made on the screen.
 */
#include "backoffice/notas/editor_nota.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/comum/recusa_banco.h"
#include "backoffice/notas/consultas_nota.h"
#include "backoffice/notas/filhos_nota.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::backoffice {

// `tamanho` also guards the conversions further down: the digit fields read with toInt are made
// with 9, and 999999999 still fits an int. A longer limit would let a typed number overflow and be
// taken as no number.
QLineEdit* TextoNota(const char* nome, int tamanho, bool digitos)
{
    auto* e = nomeado(new QLineEdit, nome);
    e->setMaxLength(tamanho);
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Blanks alone count as empty and give an invalid QVariant, while " ABC " is kept as "ABC".
QVariant TextoOuNuloNota(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The success flag decides, not the value: "0" gives 0, whereas an empty text, which toInt cannot
// convert, gives an invalid QVariant.
QVariant InteiroOuNuloNota(const QLineEdit* e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

QPushButton* BotaoBuscaNota(const char* nome)
{
    auto* b = nomeado(new QPushButton(QStringLiteral("...")), nome);
    // Without this, a QPushButton in a dialog may become the one that Enter presses, and Enter in
    // a header field would open a search.
    b->setAutoDefault(false);
    // A click does not move the focus, so it does not by itself end the editing of the code field
    // and set off its check.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(32);
    return b;
}

// Stores the user and the direction only. The window has no controls until criaControlesComuns and
// montaJanela have run, in that order.
TfrmDetalheNota::TfrmDetalheNota(QWidget* sender, DirecaoNota direcao, int id_usuario)
    : QDialog(sender), id_usuario_nota(id_usuario), direcao_(std::move(direcao))
{
}

// `colunasItens` are the titles of the item grid, which differ by direction; `extra` may be null,
// and then no page is added for it.
void TfrmDetalheNota::criaControlesComuns(const QStringList& colunasItens, QWidget* extra, const QString& tituloExtra)
{
    edDataEmissao = campoData("edDataEmissao", DataServer().date());
    lbChave = nomeado(new QLabel, "lbChave");
    edCFOP = TextoNota("edCFOP", 4, true);
    btBuscaCFOP = BotaoBuscaNota("btBuscaCFOP");
    lbCFOP = nomeado(new QLabel, "lbCFOP");
    edValorFrete = campoValor("edValorFrete");
    edValorSeguro = campoValor("edValorSeguro");
    lbValores = nomeado(new QLabel, "lbValores");
    lbValores->setWordWrap(true);

    grItens = GradeFilhaNota("grItens", colunasItens);
    grDocRef = GradeFilhaNota("grDocRef", {QStringLiteral("Item"), QStringLiteral("Tipo"), QStringLiteral("Chave"),
                                           QStringLiteral("Número ECF"), QStringLiteral("Cupom")});
    grDuplicatas = GradeFilhaNota("grDuplicatas", {QStringLiteral("Item"), QStringLiteral("Número Duplicata"),
                                                   QStringLiteral("Data Vencimento"), QStringLiteral("Valor")});
    // Each action receives the name of the child table, so one set of three methods serves all
    // three grids by comparing that name with those in direcao_.
    const AcoesFilhaNota acoes{[this](const QString& t) { Adicionar(t); }, [this](const QString& t) { Remover(t); },
                               [this](const QString& t) { Alterar(t); }};
    // botoesFilhos goes to every child page and is the list that habilitaComuns later switches on
    // and off. `antes` is an optional layout for the page; only the instalments use it, for the
    // invoice number and payment type.
    const auto pagina = [this, acoes](QTableWidget* g, const QString& tabela, QLayout* antes = nullptr) {
        return PaginaFilhaNota(this, g, tabela, antes, acoes, botoesFilhos);
    };
    edNumeroFatura = TextoNota("edNumeroFatura", 50);
    cbTipoPagamento = nomeado(new QComboBox, "cbTipoPagamento");
    // Here the index itself is the stored value, 0 or 1, so the order of these two entries must
    // not change.
    cbTipoPagamento->addItems({QStringLiteral("A Vista"), QStringLiteral("A prazo")});
    auto* fatura = new QHBoxLayout;
    fatura->addWidget(new QLabel(QStringLiteral("Numero da Fatura")));
    fatura->addWidget(edNumeroFatura);
    fatura->addWidget(new QLabel(QStringLiteral("Tipo de Pagamento")));
    fatura->addWidget(cbTipoPagamento);
    mmInfo = nomeado(new QPlainTextEdit, "mmInfo");

    edTransportador = TextoNota("edTransportador", 9, true);
    btBuscaTransportador = BotaoBuscaNota("btBuscaTransportador");
    lbTransportador = nomeado(new QLabel, "lbTransportador");
    cbModalidade = nomeado(new QComboBox, "cbModalidade");
    // The number beside each text is what gets stored, not the position: "Sem frete" stands at
    // index 3 but is saved as 9. Loading therefore searches with findData and saving reads
    // currentData.
    cbModalidade->addItem(QStringLiteral("Por conta do emitente"), 0);
    cbModalidade->addItem(QStringLiteral("Por conta do destinatário/remetente"), 1);
    cbModalidade->addItem(QStringLiteral("Por conta de terceiros"), 2);
    cbModalidade->addItem(QStringLiteral("Sem frete"), 9);
    edQuantidadeVolumes = TextoNota("edQuantidadeVolumes", 9, true);
    edNumeroVolumes = TextoNota("edNumeroVolumes", 50);
    edEspecie = TextoNota("edEspecie", 50);
    edMarca = TextoNota("edMarca", 50);
    edPesoLiquido = campoNumero("edPesoLiquido", 3, nullptr);
    edPesoBruto = campoNumero("edPesoBruto", 3, nullptr);
    edPlaca = TextoNota("edPlaca", 8);
    edPlacaUf = TextoNota("edPlacaUf", 2);
    edRntc = TextoNota("edRntc", 20);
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
    ft->setRowStretch(6, 1);

    pcPaginas = nomeado(new QTabWidget, "pcPaginas");
    pcPaginas->addTab(pagina(grItens, direcao_.familia.tabelas.itens), QStringLiteral("Itens"));
    pcPaginas->addTab(pagina(grDocRef, direcao_.familia.tabelas.docs), QStringLiteral("Doc. Referenciados"));
    pcPaginas->addTab(pagina(grDuplicatas, direcao_.familia.tabelas.duplicatas, fatura), QStringLiteral("Faturamento"));
    pcPaginas->addTab(mmInfo, QStringLiteral("Informações Complementares"));
    // The direction's own page goes before the transport page, whose index is then 5 instead of 4;
    // code that selects pages by number has to allow for that.
    if (extra)
        pcPaginas->addTab(extra, tituloExtra);
    pcPaginas->addTab(transporte, QStringLiteral("Transportador / Volumes"));

    btSalvar = nomeado(new QPushButton(QStringLiteral("Salvar")), "btSalvar");
    btCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar (Esc)")), "btCancelar");
    // Enter in a header field then ends the editing of that field without pressing either of these
    // buttons.
    for (QPushButton* b : {btSalvar, btCancelar})
        b->setAutoDefault(false);
}

// Uses the pointers filled by criaControlesComuns, so it must come after it. `cabecalho` is the
// direction's own header layout; the stretch of 1 gives the pages the height that the header and
// the buttons leave.
void TfrmDetalheNota::montaJanela(QLayout* cabecalho, int altura)
{
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btSalvar);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addWidget(pcPaginas, 1);
    layout->addLayout(botoes);
    resize(1000, altura);

    connect(edTransportador, &QLineEdit::editingFinished, this, &TfrmDetalheNota::saiTransportador);
    connect(edCFOP, &QLineEdit::editingFinished, this, &TfrmDetalheNota::saiCFOP);
    connect(btBuscaTransportador, &QPushButton::clicked, this, &TfrmDetalheNota::BuscaTransportador);
    connect(btBuscaCFOP, &QPushButton::clicked, this, &TfrmDetalheNota::BuscaCFOP);
    // freight and insurance are spread again as they change
    for (CampoNumero* c : {edValorFrete, edValorSeguro})
        connect(c, &QAbstractSpinBox::editingFinished, this, [this] {
            // A new invoice is skipped, since it has no stored items to spread the amounts over.
            // The signal also comes when the field is left unchanged, which still saves and
            // reloads. After a refused save there is no reload, so what was typed stays on the
            // screen.
            if (idNota() != 0 && !somente_leitura && SalvaCabecalho())
                carrega();
        });
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheNota::Salvar);
    // Closes without writing the fields. It does not take back header saves already made while
    // items were added or changed or the freight was edited.
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads row 0 only, so the caller makes sure that the invoice was found. Values are fetched by
// column name: the select may list them in any order but has to include every one used here. Nulls
// become empty texts and zeros.
void TfrmDetalheNota::carregaComuns(const db::Result& r)
{
    const auto v = [&r](const char* c) { return r.value(0, r.columnIndex(QLatin1String(c))); };
    edDataEmissao->setDate(v("data_emissao").toDate());
    lbChave->setText(v("chave_autorizacao").toString());
    // setText does not emit editingFinished, so loading does not run saiCFOP or saiTransportador;
    // their labels have to be filled separately.
    edCFOP->setText(v("cfop").toString());
    edValorFrete->setValue(v("valor_frete").toDouble());
    edValorSeguro->setValue(v("valor_seguro").toDouble());
    edNumeroFatura->setText(v("numero_fatura").toString());
    // Anything but 1, a null included, shows as "A Vista".
    cbTipoPagamento->setCurrentIndex(v("tipo_pagamento").toInt() == 1 ? 1 : 0);
    mmInfo->setPlainText(v("info_complementar").toString());
    edTransportador->setText(v("id_transportador").toString());
    // findData gives -1 for a value that is not in the list, and the max turns it into the first
    // entry. A stored 9 selects index 3; a null reads as 0 and selects index 0.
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
}

// Takes its figures from the stored row, not from the fields being edited. `ipiPrimeiro` only
// swaps the IPI part and the ICMS part between places 4 and 5.
void TfrmDetalheNota::mostraValores(const db::Result& r, bool ipiPrimeiro)
{
    const auto n = [&r](const char* c) { return br::number(r.value(0, r.columnIndex(QLatin1String(c))).toDouble()); };
    const QString ipi = QStringLiteral("IPI ") + n("valor_ipi");
    const QString icms = QStringLiteral("Base ICMS %1   ICMS %2   Base ST %3   ST %4")
                             .arg(n("valor_base_icms"), n("valor_icms"), n("valor_base_icms_sub"), n("valor_icms_sub"));
    // The several texts given to one arg() call are put in together, so a part already composed is
    // not searched for place marks again.
    lbValores->setText(QStringLiteral("Produtos %1   Desconto %2   Despesas %3   %4   %5   Total %6")
                           .arg(n("valor_produtos"), n("valor_desconto"), n("valor_despesas"), ipiPrimeiro ? ipi : icms,
                                ipiPrimeiro ? icms : ipi, n("valor_total")));
}

// The counterpart of carregaComuns, keyed by column name: a field added to one belongs in the
// other, or it would be shown but not saved, or the reverse. chave_autorizacao is left out on
// purpose of display only, as its label is never a source for the save.
QVariantMap TfrmDetalheNota::camposComuns() const
{
    QVariantMap campos{{QStringLiteral("data_emissao"), edDataEmissao->date()},
                       {QStringLiteral("cfop"), TextoOuNuloNota(edCFOP)},
                       {QStringLiteral("valor_frete"), edValorFrete->value()},
                       {QStringLiteral("valor_seguro"), edValorSeguro->value()},
                       {QStringLiteral("numero_fatura"), TextoOuNuloNota(edNumeroFatura)},
                       {QStringLiteral("tipo_pagamento"), cbTipoPagamento->currentIndex()},
                       {QStringLiteral("info_complementar"), mmInfo->toPlainText()},
                       {QStringLiteral("id_transportador"), InteiroOuNuloNota(edTransportador)},
                       {QStringLiteral("transp_modalidade"), cbModalidade->currentData()},
                       {QStringLiteral("transp_quantidade_volumes"), InteiroOuNuloNota(edQuantidadeVolumes)},
                       {QStringLiteral("transp_numero_volumes"), TextoOuNuloNota(edNumeroVolumes)},
                       {QStringLiteral("transp_especie"), TextoOuNuloNota(edEspecie)},
                       {QStringLiteral("transp_marca"), TextoOuNuloNota(edMarca)},
                       {QStringLiteral("transp_peso_liquido"), edPesoLiquido->value()},
                       {QStringLiteral("transp_peso_bruto"), edPesoBruto->value()},
                       {QStringLiteral("transp_placa_numero"), TextoOuNuloNota(edPlaca)},
                       {QStringLiteral("transp_placa_uf"), edPlacaUf->text().trimmed()},
                       {QStringLiteral("transp_rntc"), TextoOuNuloNota(edRntc)}};
    // The user is written with the first save only, so a later change by somebody else does not
    // replace it. A positive id_usuario_nota goes before the logged user: with 0 there and 7 in
    // RecProj.iUsuario, 7 is stored.
    if (idNota() == 0)
        campos.insert(QStringLiteral("id_usuario"), id_usuario_nota > 0 ? id_usuario_nota : RecProj.iUsuario);
    return campos;
}

bool TfrmDetalheNota::gravaCabecalho(const std::function<void()>& salva)
{
    try {
        // Has to come before the totals: for a new invoice idNota() is 0 until `salva` has
        // inserted the header.
        salva();
        direcao_.atualiza_total(db::mainConnection(), idNota(), RecProj.iEmp);
    } catch (const std::exception& e) {
        mostraFalha(e);
        // False tells the caller to neither reload nor close, so the typed values remain for
        // correction; the message has already been shown.
        return false;
    }
    return true;
}

void TfrmDetalheNota::carregaFilhos()
{
    const db::Params chave{{QStringLiteral("id"), idNota()}, {QStringLiteral("empresa"), RecProj.iEmp}};
    db::Connection& c = db::mainConnection();
    // The columns of the items depend on the direction, so their query is asked of consultaItens.
    // The other two tables share one shape and differ in the names of table and key column, which
    // cannot be bound as parameters and are therefore put into the text; the invoice and company
    // are bound.
    itens_ = consultaItens();
    // the table and key names are the direction's own constants, never typed text
    docs_ = c.exec(QStringLiteral("select item, case tipo_doc when 'NFE' then 'SAT / NFe' "
                                  "else 'Cupom fiscal (ECF)' end,"
                                  " chave_nfe, numero_ecf, numero_cupom_ecf from %1"
                                  " where %2 = :id and id_empresa = :empresa order by item")
                       .arg(direcao_.familia.tabelas.docs, direcao_.familia.tabelas.coluna_nota),
                   chave);
    duplicatas_ = c.exec(QStringLiteral("select item, numero_duplicata, data_vencimento, valor from %1"
                                        " where %2 = :id and id_empresa = :empresa order by item")
                             .arg(direcao_.familia.tabelas.duplicatas, direcao_.familia.tabelas.coluna_nota),
                         chave);
    MostraGradeFilha(grItens, itens_, {5, 6});
    MostraGradeFilha(grDocRef, docs_);
    MostraGradeFilha(grDuplicatas, duplicatas_);
}

// Reads somente_leitura, so it has to be called again whenever that changes. The actions behind
// these buttons test the flag themselves as well, because a method may also be reached without its
// button.
void TfrmDetalheNota::habilitaComuns()
{
    btSalvar->setEnabled(!somente_leitura);
    for (QPushButton* b : botoesFilhos)
        b->setEnabled(!somente_leitura);
    for (QPushButton* b : {btBuscaCFOP, btBuscaTransportador})
        b->setEnabled(!somente_leitura);
}

void TfrmDetalheNota::mostraFalha(const std::exception& e)
{
    // the header's fields that point at other registers, as the form names them
    static const QList<CampoGravado> kReferencias{
        {QStringLiteral("id_cliente"), QStringLiteral("Cliente"), {}},
        {QStringLiteral("id_fornecedor"), QStringLiteral("Fornecedor"), {}},
        {QStringLiteral("id_transportador"), QStringLiteral("Transportador"), {}},
        {QStringLiteral("cfop"), QStringLiteral("CFOP"), {}},
        {QStringLiteral("id_material"), QStringLiteral("Produto"), {}}};
    // The list covers the reference columns of both directions, so the same one is passed
    // whichever header table is being written.
    mostrarErro(MensagemFalhaGravacao(QStringLiteral("Não foi possível gravar."), e, direcao_.familia.tabelas.nota,
                                      kReferencias));
}

void TfrmDetalheNota::saiTransportador()
{
    // Cleared before any check, so that no early return leaves the former carrier's name beside a
    // new or empty code.
    lbTransportador->clear();
    bool ok = false;
    const int id = edTransportador->text().trimmed().toInt(&ok);
    if (edTransportador->text().trimmed().isEmpty())
        return;
    // Text that is not a number is looked up as id 0 and so goes the way of an unknown code. The
    // company is part of the condition: a supplier registered under another one counts as not
    // found.
    const db::Result r =
        db::mainConnection().exec(QStringLiteral("select nome_fantasia, cnpj, inscricao_estadual from fornecedor"
                                                 " where id_fornecedor = :id and id_empresa = :empresa"),
                                  {{QStringLiteral("id"), ok ? id : 0}, {QStringLiteral("empresa"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Transportador (fornecedor) não encontrado!"));
        // clear() does not emit editingFinished, so emptying the field does not start this check
        // again.
        edTransportador->clear();
        return;
    }
    lbTransportador->setText(QStringLiteral("%1   CNPJ: %2   IE: %3")
                                 .arg(r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString()));
}

void TfrmDetalheNota::saiCFOP()
{
    lbCFOP->clear();
    const QString cfop = edCFOP->text().trimmed();
    if (cfop.isEmpty())
        return;
    const std::optional<QString> descricao = DescricaoCfop(db::mainConnection(), cfop);
    if (!descricao) {
        avisar(QStringLiteral("CFOP não encontrada(o)!"));
        edCFOP->clear();
        return;
    }
    // An empty answer means that the code is accepted, any other text is the reason shown to the
    // user. It is asked only after the code was found, and the description appears only when both
    // checks have passed.
    const QString recusa = recusaCfop(cfop);
    if (!recusa.isEmpty()) {
        avisar(recusa);
        edCFOP->clear();
        return;
    }
    lbCFOP->setText(*descricao);
}

// Shows the description of a loaded code without the checks of saiCFOP: a stored code that the
// table lacks stays in the field with an empty label and no message.
void TfrmDetalheNota::mostraDescricaoCfop()
{
    const QString cfop = edCFOP->text();
    lbCFOP->setText(cfop.isEmpty() ? QString() : DescricaoCfop(db::mainConnection(), cfop).value_or(QString()));
}

void TfrmDetalheNota::BuscaTransportador()
{
    if (somente_leitura)
        return;
    // The search lists the current company's suppliers with id_situacao 4, while a code typed by
    // hand is checked for the company alone. Column 0, the id, is the one that ends up in the
    // field.
    TfrmBuscaRegistro busca(this,
                            QStringLiteral("select id_fornecedor, nome_fantasia, razao_social,"
                                           " cast(case when tipo_pessoa='J' then 'Jurídica' else "
                                           "'Física' end as varchar(10)) as tipo_p,"
                                           " cast(fn_situacoes(id_situacao) as varchar(100)) as "
                                           "situacao from fornecedor "),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"),
                             QStringLiteral("Tipo"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" id_situacao=4 and id_empresa=:empresa_busca "), 800, 500, false, {},
                            {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    if (busca.Tag() != 1)
        return;
    edTransportador->setText(busca.valor_retorno.toString());
    // Called by hand because setText does not emit editingFinished; without it the label would
    // keep the former carrier.
    saiTransportador();
}

void TfrmDetalheNota::BuscaCFOP()
{
    if (somente_leitura)
        return;
    // No filter is given, so the search offers every CFOP; one that does not suit this invoice is
    // turned down afterwards by recusaCfop, through saiCFOP.
    if (const std::optional<QString> cfop = EscolheCfop(this)) {
        edCFOP->setText(*cfop);
        saiCFOP();
    }
}

void TfrmDetalheNota::Salvar()
{
    if (somente_leitura)
        return;
    // a freight, insurance or weight refused as typed ends the save here, naming its field
    ComNumerosDigitados([this] {
        // The window closes only after a successful save; otherwise it stays open with everything
        // as typed.
        if (SalvaCabecalho())
            accept();
    });
}

// Item 0 opens the editor for a new row, any other number for that existing row. The editors are
// modal, so the caller goes on only once the editor has closed and can read the stored rows again.
void TfrmDetalheNota::abreFilha(const QString& tabela, int item)
{
    if (tabela == direcao_.familia.tabelas.itens) {
        // The item editor is a class of the direction's own, so it arrives as a pointer that owns
        // it and is destroyed at the end of this block.
        const std::unique_ptr<QDialog> f = editorItem(item);
        executarModal(*f);
    } else if (tabela == direcao_.familia.tabelas.docs) {
        TfrmDetalheNotaDocReferenciado f(this, direcao_.familia, idNota(), item);
        executarModal(f);
    } else {
        TfrmDetalheNotaDuplicata f(this, direcao_.familia, idNota(), item);
        executarModal(f);
    }
}

// Any name other than the items' and the documents' means the instalments, as in abreFilha; a
// fourth child table would need a branch in both.
QTableWidget* TfrmDetalheNota::grade(const QString& tabela) const
{
    if (tabela == direcao_.familia.tabelas.itens)
        return grItens;
    if (tabela == direcao_.familia.tabelas.docs)
        return grDocRef;
    return grDuplicatas;
}

void TfrmDetalheNota::Adicionar(const QString& tabela)
{
    if (somente_leitura)
        return;
    if (idNota() == 0) {
        if (!perguntarSimNao(QStringLiteral("A nota atual deve ser salva para poder inserir os "
                                            "itens, gostaria de salvar agora?")))
            return;
        // A new invoice needs its header stored first, since the child rows are keyed by idNota().
        // The reload that follows shows it as stored before the editor opens.
        if (!SalvaCabecalho())
            return;
        carrega();
    } else if (tabela == direcao_.familia.tabelas.itens && !SalvaCabecalho()) {
        return;
    }
    // With a total of 1000 and instalments of 600 and 400 nothing remains, and no editor opens;
    // with 600 alone, 400 remains and it does.
    if (tabela == direcao_.familia.tabelas.duplicatas
        && RestanteDuplicatasNota(db::mainConnection(), direcao_.familia.tabelas, idNota(), RecProj.iEmp) <= 0) {
        informar(QStringLiteral("O valor das duplicatas já atingiu o valor total da nota!"));
        return;
    }
    abreFilha(tabela, 0);
    if (tabela == direcao_.familia.tabelas.itens) {
        // Runs whether the editor was confirmed or cancelled, as abreFilha does not report which.
        // A failure is shown, and the reload below still happens.
        try {
            direcao_.atualiza_total(db::mainConnection(), idNota(), RecProj.iEmp);
        } catch (const std::exception& e) {
            mostraFalha(e);
        }
    }
    carrega();
}

void TfrmDetalheNota::Alterar(const QString& tabela)
{
    if (somente_leitura)
        return;
    // With no row selected there is nothing to change, and the method ends without a message.
    const std::optional<int> selecionado = ItemSelecionadoFilha(grade(tabela));
    if (!selecionado)
        return;
    abreFilha(tabela, *selecionado);
    // a changed item changes the header's totals: they are written again
    if (tabela == direcao_.familia.tabelas.itens) {
        // Saves the whole header, not just the totals, so that fields typed but not yet stored
        // survive the reload. If the save is refused, the reload is skipped and they stay on the
        // screen.
        if (SalvaCabecalho())
            carrega();
        return;
    }
    // Documents and instalments leave the header's totals alone, so only the grids are read again
    // and unsaved header fields are kept.
    carregaFilhos();
}

void TfrmDetalheNota::Remover(const QString& tabela)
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
        // The row is identified by table, invoice, company and item number together. The
        // confirmation below is reached only if no exception was thrown.
        direcao_.remove_linha(db::mainConnection(), tabela, idNota(), RecProj.iEmp, item);
        informar(QStringLiteral("Item excluído!"));
    } catch (const std::exception& e) {
        mostraFalha(e);
    }
    // Reloads after a failure too, so the grids show what the database holds.
    carrega();
}

}  // namespace qvx::backoffice
