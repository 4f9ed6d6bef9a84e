/*
 * Builds the editor window of one outgoing invoice on top of TfrmDetalheNota, fills it from
 * nota_saida or with proposals for a new invoice, and writes the header back through
 * SalvaNotaSaida. The constructor reads the company's regime, creates the controls and then loads,
 * in that order, because loading writes into the controls. id_nota_saida is shared by the queries,
 * the item editor and the save: zero means not stored yet, and the first save replaces it. Loading
 * also decides somente_leitura, which habilita, SalvaCabecalho and Salvar obey.
 */
#include "backoffice/nota_saida/frm_detalhe_nota_saida.h"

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

#include "backoffice/comum/campos_contas.h"
#include "backoffice/nota_saida/frm_detalhe_nota_saida_item.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/notas/filhos_nota.h"
#include "backoffice/notas/regras_nota_saida.h"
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

// The constructor hands this description to the base class, so the shared child editors work on
// the outgoing invoice's tables and configure their records with ConfiguraRegistroFilhoNotaSaida.
FamiliaNota FamiliaNotaSaida()
{
    FamiliaNota f;
    f.tabelas = TabelasNotaSaida();
    f.titulo = QStringLiteral("Nota Fiscal de Saída");
    f.prefixo_objeto = QStringLiteral("frmDetalheNotaSaida");
    f.configura = &ConfiguraRegistroFilhoNotaSaida;
    return f;
}

// Besides the family, the base receives two functions, one for the invoice's totals and one for
// removing a line, so its shared code can do both for this kind of invoice. id_nota 0 opens a new
// invoice.
TfrmDetalheNotaSaida::TfrmDetalheNotaSaida(QWidget* sender, int id_nota, int id_usuario)
    : TfrmDetalheNota(sender,
                      {FamiliaNotaSaida(),
                       [](db::Connection& c, int id, int empresa) { AtualizaTotalNota(c, id, empresa); },
                       &RemoveLinhaNotaSaida},
                      id_usuario),
      id_nota_saida(id_nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaSaida"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída"));
    const db::Result empresa = db::mainConnection().exec(
        QStringLiteral("select coalesce(crt_codigo, 0) from empresas where emp_001 = :empresa"),
        {{QStringLiteral("empresa"), RecProj.iEmp}});
    // A company row that is not found gives 0, the same value coalesce gives a null crt_codigo, so
    // later code has a single case for an unknown regime.
    regime = empresa.rowCount() ? empresa.value(0, 0).toInt() : 0;
    criaControles();
    // A virtual called from a constructor resolves to this class's own version, so an override in
    // a further subclass would not run here.
    carrega();
    pcPaginas->setCurrentIndex(0);
}

// Creates this invoice's own widgets, passes the correction letter's page to criaControlesComuns
// and then lays out the header. The grid also places controls that are not created here, such as
// edCFOP and lbChave, so it comes after the shared controls.
void TfrmDetalheNotaSaida::criaControles()
{
    edDataSaida = campoData("edDataSaida", DataServer().date());
    lbSerie = nomeado(new QLabel, "lbSerie");
    lbNumero = nomeado(new QLabel, "lbNumero");
    lbModelo = nomeado(new QLabel(QStringLiteral("NFE")), "lbModelo");
    edCliente = TextoNota("edCliente", 10, true);
    btBuscaCliente = BotaoBuscaNota("btBuscaCliente");
    lbCliente = nomeado(new QLabel, "lbCliente");
    lbCpfCnpj = nomeado(new QLabel, "lbCpfCnpj");
    lbEndereco = nomeado(new QLabel, "lbEndereco");
    lbRgIe = nomeado(new QLabel, "lbRgIe");
    cbFinalidade = nomeado(new QComboBox, "cbFinalidade");
    // The codes are not consecutive, so each one travels as item data and the index means nothing:
    // "Devolução (Entrada)" sits at index 2 but is stored as 7. Read the choice with currentData
    // and select it with findData.
    for (const auto& [texto, valor] : {std::pair<const char*, int>{"Normal (Saída)", 0}, {"Devolução (Saída)", 3},
                                       {"Devolução (Entrada)", 7}, {"Normal (Entrada)", 8}, {"Garantia (Saída)", 9}})
        cbFinalidade->addItem(QString::fromUtf8(texto), valor);
    edChaveDevolvida = TextoNota("edChaveDevolvida", 100);
    cbClienteFinal = nomeado(new QComboBox, "cbClienteFinal");
    // The position decides, not the text: index 0 is saved as "SIM" and index 1 as "NAO", without
    // the accent shown here.
    cbClienteFinal->addItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    cbTipoOperacao = nomeado(new QComboBox, "cbTipoOperacao");
    // The index itself is stored in ind_pres, so reordering these entries would change the meaning
    // of invoices already saved.
    cbTipoOperacao->addItems({QStringLiteral("Operação Presencial"), QStringLiteral("Operação Não Presencial")});
    cbFormaPagamento = nomeado(new QComboBox, "cbFormaPagamento");
    // The index is what ind_pag stores, and it agrees with the number in each text: "4 - Faturado"
    // is index 4. A new entry belongs at the end.
    cbFormaPagamento->addItems({QStringLiteral("0 - Dinheiro"), QStringLiteral("1 - Cheque"),
                                QStringLiteral("2 - Cartão de Crédito"), QStringLiteral("3 - Cartão de Débito"),
                                QStringLiteral("4 - Faturado"), QStringLiteral("5 - Outros"),
                                QStringLiteral("6 - Sem Pagamento")});
    lbCartaSequencia = nomeado(new QLabel, "lbCartaSequencia");
    mmCartaCorrecao = nomeado(new QPlainTextEdit, "mmCartaCorrecao");
    // The letter is only shown here: SalvaCabecalho adds neither its text nor its sequence to the
    // fields it saves.
    mmCartaCorrecao->setReadOnly(true);
    auto* carta = new QWidget;
    auto* fc = new QFormLayout(carta);
    fc->addRow(QStringLiteral("Sequência"), lbCartaSequencia);
    fc->addRow(QStringLiteral("Correção"), mmCartaCorrecao);
    // The thirteen titles follow the select list of consultaItens position by position; the ninth,
    // Subtotal, is the rounded price times quantity. A column added or moved in one place must be
    // changed in the other.
    criaControlesComuns({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Descrição"),
                         QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("Quantidade"),
                         QStringLiteral("Peso"), QStringLiteral("Valor Unitário"), QStringLiteral("Subtotal"),
                         QStringLiteral("Desconto"), QStringLiteral("Total"), QStringLiteral("ICMS"),
                         QStringLiteral("IPI")},
                        carta, QStringLiteral("Carta de Correção"));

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
    montaJanela(cab, 720);

    // editingFinished comes from the user leaving the field or pressing Enter, not from setText,
    // so code that fills edCliente has to call saiCliente itself.
    connect(edCliente, &QLineEdit::editingFinished, this, &TfrmDetalheNotaSaida::saiCliente);
    connect(btBuscaCliente, &QPushButton::clicked, this, &TfrmDetalheNotaSaida::buscaCliente);
    // This signal also fires when code changes the index. It is connected after the combo is
    // filled, so adding the entries does not call habilita, but loading a stored purpose can.
    connect(cbFinalidade, &QComboBox::currentIndexChanged, this, &TfrmDetalheNotaSaida::habilita);
}

void TfrmDetalheNotaSaida::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on, except inside the complementary text, where it breaks the line; from the
    // CFOP it goes to the items' "Adicionar"
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != mmInfo) {
        // The page is brought to the front before its button takes the focus, since a widget on a
        // hidden page cannot receive keys. Without child buttons, Enter in the CFOP simply moves
        // to the next field.
        if (focusWidget() == edCFOP && !botoesFilhos.isEmpty()) {
            pcPaginas->setCurrentIndex(0);
            botoesFilhos.first()->setFocus();
        } else {
            focusNextChild();
        }
        // The key stops here because QDialog's own handling of Enter presses the default button.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fills the controls along one of two paths, a stored invoice or a new one, and then runs the
// steps both need: the CFOP's description, the enabled state and the child lists.
void TfrmDetalheNotaSaida::carrega()
{
    if (id_nota_saida != 0) {
        // The company is part of the condition, so an id that belongs to another company finds no
        // row.
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select * from nota_saida where id_nota_saida = :id and id_empresa = :empresa"),
            {{QStringLiteral("id"), id_nota_saida}, {QStringLiteral("empresa"), RecProj.iEmp}});
        if (r.rowCount() == 1) {
            const auto v = [&r](const char* c) { return r.value(0, r.columnIndex(QLatin1String(c))); };
            carregaComuns(r);
            // A null departure date leaves the server's date, which criaControles put in the
            // field.
            if (!v("data_saida").isNull())
                edDataSaida->setDate(v("data_saida").toDate());
            // Series 1 is shown as "01", while 100 stays "100" because two is a minimum width.
            // Converting the text back with toInt drops the padding.
            lbSerie->setText(QStringLiteral("%1").arg(v("serie").toInt(), 2, 10, QLatin1Char('0')));
            lbNumero->setText(v("numero").toString());
            edCliente->setText(v("id_cliente").toString());
            // findData answers -1 for a code the combo does not have, and max turns that into
            // index 0, "Normal (Saída)", instead of an empty selection.
            cbFinalidade->setCurrentIndex(std::max(0, cbFinalidade->findData(v("finalidade").toInt())));
            edChaveDevolvida->setText(v("chave_nf_devolvida").toString());
            // Whatever is not exactly "SIM", a null included, selects "NÃO".
            cbClienteFinal->setCurrentIndex(v("tipo_consumidor").toString() == QLatin1String("SIM") ? 0 : 1);
            if (!v("ind_pres").isNull())
                cbTipoOperacao->setCurrentIndex(v("ind_pres").toInt());
            if (!v("ind_pag").isNull())
                cbFormaPagamento->setCurrentIndex(v("ind_pag").toInt());
            mostraValores(r, false);
            lbCartaSequencia->setText(QString::number(v("carta_correcao_sequencial").toInt()));
            mmCartaCorrecao->setPlainText(v("carta_correcao").toString());
            const int situacao = v("id_situacao").toInt();
            // This comes after cbFinalidade was set, so a habilita call triggered by that change
            // did not know it yet; the call at the end of carrega applies it.
            somente_leitura = situacao == kNotaAutorizada || situacao == kNotaCancelada;
        }
        // The fields were filled by setText, which emits no editingFinished, so the steps that
        // follow leaving them are called by hand.
        saiCliente();
        saiTransportador();
    } else {
        // a new invoice: the number shown is only a proposal, the first save takes it
        const db::Result e = db::mainConnection().exec(
            QStringLiteral("select coalesce(numero_nfe, 0) + 1, coalesce(serie_nfe, 1) from empresas"
                           " where emp_001 = :empresa"),
            {{QStringLiteral("empresa"), RecProj.iEmp}});
        // The company's counter plus one is proposed: 41 gives 42, and a null counts as 0 and
        // gives 1. SalvaCabecalho adds the series shown to a new invoice's fields, but not this
        // number.
        lbNumero->setText(e.value(0, 0).toString());
        lbSerie->setText(QStringLiteral("%1").arg(e.value(0, 1).toInt(), 2, 10, QLatin1Char('0')));
        const QString configuracao = settings::caminhoConfiguracaoTerminal();
        edCFOP->setText(LerStringConfig(QStringLiteral("EDNFECFOPSAIDAPADRAO"), configuracao, QString()).trimmed());
        mmInfo->setPlainText(LerStringConfig(QStringLiteral("EDNFEINFOCOMPLEMENTARPADRAO"), configuracao, QString()));
        cbModalidade->setCurrentIndex(cbModalidade->findData(1));
        edQuantidadeVolumes->setText(QStringLiteral("1"));
    }
    // the stored or proposed CFOP is shown as it is: its checks run when it is typed
    mostraDescricaoCfop();
    habilita();
    carregaFilhos();
}

void TfrmDetalheNotaSaida::habilita()
{
    // an authorised or cancelled invoice is shown only
    habilitaComuns();
    btBuscaCliente->setEnabled(!somente_leitura);
    // Purpose 0 locks the returned invoice's key; the other codes of the combo, 3, 7, 8 and 9,
    // open it. Locking greys the field but does not clear its text.
    const bool devolvida = !somente_leitura && cbFinalidade->currentData().toInt() != 0;
    edChaveDevolvida->setReadOnly(!devolvida);
    edChaveDevolvida->setStyleSheet(devolvida ? QString() : QStringLiteral("background-color: #d3d3d3;"));
}

// The left join keeps an item in the list when its material row is missing, with code and
// description empty. Weight is net unit weight times quantity, so 0.5 by 4 shows 2, and the
// subtotal is taken before the discount: 10.55 by 3 shows 31.65.
db::Result TfrmDetalheNotaSaida::consultaItens()
{
    return db::mainConnection().exec(
        QStringLiteral("select ni.item, m.mat_004, m.mat_003, ni.cst, ni.cfop, ni.quantidade,"
                       " ni.peso_unitario_liquido * ni.quantidade, ni.valor_unitario,"
                       " round(ni.valor_unitario * ni.quantidade, 2), ni.valor_desconto, ni.valor_total, ni.valor_icms,"
                       " ni.valor_ipi from nota_saida_item ni"
                       " left join materiais m on m.mat_001 = ni.id_material and m.emp_001 = ni.id_empresa"
                       " where ni.id_nota_saida = :id and ni.id_empresa = :empresa order by ni.item"),
        {{QStringLiteral("id"), id_nota_saida}, {QStringLiteral("empresa"), RecProj.iEmp}});
}

// The labels are cleared first, so a previous client's name and address cannot stay beside a new
// code. An empty code ends there without a message; an unknown one warns and empties the field.
void TfrmDetalheNotaSaida::saiCliente()
{
    for (QLabel* l : {lbCliente, lbCpfCnpj, lbEndereco, lbRgIe})
        l->clear();
    if (edCliente->text().trimmed().isEmpty())
        return;
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cli_002, cli_004, cli_005,"
                       " cast(concat(cep_004, ' ', cli_008, ' ', cidade_desc) as varchar(100))"
                       " from clientes where cli_001 = :id and emp_001 = :empresa"),
        {{QStringLiteral("id"), edCliente->text().trimmed().toInt()}, {QStringLiteral("empresa"), RecProj.iEmp}});
    if (r.rowCount() == 0) {
        avisar(QStringLiteral("Cliente não encontrado!"));
        edCliente->clear();
        return;
    }
    lbCliente->setText(r.value(0, 0).toString());
    lbCpfCnpj->setText(r.value(0, 1).toString());
    lbRgIe->setText(r.value(0, 2).toString());
    lbEndereco->setText(r.value(0, 3).toString());
}

// The answer depends on the purpose selected at the moment of the check, because some CFOPs are
// judged against it.
QString TfrmDetalheNotaSaida::recusaCfop(const QString& cfop)
{
    return RecusaCfopFinalidade(cfop, cbFinalidade->currentData().toInt());
}

// The search offers the company's clients with sit_001 = 4, while a typed code is looked up by
// saiCliente by company and code alone.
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
    // Any other Tag means no choice was made, and the client already in the field stays.
    if (busca.Tag() == 1) {
        edCliente->setText(busca.valor_retorno.toString());
        saiCliente();
    }
}

// Answers false without writing when the invoice is read-only or a required field is empty.
// Otherwise it merges the shared fields with this form's own and answers what gravaCabecalho
// reports.
bool TfrmDetalheNotaSaida::SalvaCabecalho()
{
    if (somente_leitura)
        return false;
    // The fields are checked in this order and the first empty one ends the save, so the user gets
    // one message at a time.
    for (const auto& [vazio, rotulo] : {std::pair<bool, const char*>{edCliente->text().trimmed().isEmpty(), "Cliente"},
                                        {edCFOP->text().trimmed().isEmpty(), "CFOP"}}) {
        if (vazio) {
            avisar(QStringLiteral("O campo obrigatório %1 não foi preenchido!").arg(QString::fromUtf8(rotulo)));
            return false;
        }
    }
    QVariantMap campos = camposComuns();
    const QVariantMap proprios{
        {QStringLiteral("id_cliente"), InteiroOuNuloNota(edCliente)},
        {QStringLiteral("data_saida"), edDataSaida->date()},
        {QStringLiteral("finalidade"), cbFinalidade->currentData()},
        {QStringLiteral("chave_nf_devolvida"), TextoOuNuloNota(edChaveDevolvida)},
        {QStringLiteral("info_complementar"), InfoComplementarNota(regime, mmInfo->toPlainText())},
        {QStringLiteral("ind_pres"), cbTipoOperacao->currentIndex()},
        {QStringLiteral("ind_pag"), cbFormaPagamento->currentIndex()},
        {QStringLiteral("tipo_consumidor"),
         cbClienteFinal->currentIndex() == 0 ? QStringLiteral("SIM") : QStringLiteral("NAO")}};
    // Inserting a map replaces equal keys, so this form's values win over those of camposComuns.
    campos.insert(proprios);
    // Model and series are added only on the first save. A label of "01" gives 1, and an empty or
    // zero one also falls back to 1.
    if (id_nota_saida == 0) {
        campos.insert(QStringLiteral("modelo_especie"), 6);
        campos.insert(QStringLiteral("serie"), lbSerie->text().toInt() > 0 ? lbSerie->text().toInt() : 1);
    }
    // The id is assigned only after SalvaNotaSaida returns. If it throws, a new invoice still has
    // id 0 and the next attempt is again a first save; once stored, later saves pass the real id.
    return gravaCabecalho([&] {
        id_nota_saida = SalvaNotaSaida(db::mainConnection(), RecProj.iEmp, id_nota_saida, campos).id_nota_saida;
    });
}

void TfrmDetalheNotaSaida::Salvar()
{
    if (somente_leitura)
        return;
    const QString cfop = edCFOP->text().trimmed();
    // This check stands here and not in SalvaCabecalho, so the header can be stored before its
    // referenced documents are entered. The page change takes the user to where they are missing.
    if (CfopExigeDocReferenciado(cfop) && docs_.rowCount() == 0) {
        avisar(MensagemCfopExigeDocReferenciado(cfop));
        pcPaginas->setCurrentIndex(1);
        return;
    }
    TfrmDetalheNota::Salvar();
}

// Item 0 asks for a new item. The editor receives the invoice's id as it is now, so a new invoice
// has to be saved first, or the item would carry id 0.
std::unique_ptr<QDialog> TfrmDetalheNotaSaida::editorItem(int item)
{
    return std::make_unique<TfrmDetalheNotaSaidaItem>(this, item, id_nota_saida);
}

// Chooses the text by the exception's type. P0001 is PostgreSQL's code for an error raised by a
// database function, whose message is meant for the user and is shown alone; other database errors
// get an introduction, and the remaining types go to the base class.
void TfrmDetalheNotaSaida::mostraFalha(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const ErroNotaSaida*>(&e))
        avisar(erro->mensagem());
    else if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        avisar(db->sqlstate() == QLatin1String("P0001")
                   ? db->message()
                   : QStringLiteral("Não foi possível gravar. Detalhes do erro:\r\n") + db->message());
    else
        TfrmDetalheNota::mostraFalha(e);
}

}  // namespace qvx::backoffice
