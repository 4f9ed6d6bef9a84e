/*
 * Provides the small dialogs of table control: renaming a sale, reserving a table, setting the
 * people and customer of a sale, and choosing what the kitchen prints. Free functions read and
 * write the database, and the dialogs edit what those functions loaded. The first three dialogs
 * write on saving and then accept. The kitchen dialog writes nothing itself: its changed rows come
 * from itens(), in the form that GravaImpressaoCozinha and CopiaImpressaoCozinhaLancamento take.
 * Reservations are guarded by a condition in their update, people and kitchen choices by the
 * sale's lock.
 */
#include "restaurant/mesas/dialogos_mesa.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QRegularExpression>
#include <QTableWidget>
#include <algorithm>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "sales/venda.h"
#include "shell/db/result.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/teclas_consulta.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::restaurante {
namespace {

// Only Cancelar is connected here, because what saving means differs by dialog. The stretch is
// entry 0 of the layout, and TfrmControleMesaReservar counts on that when it inserts Limpar at
// index 1, just before Salvar.
QHBoxLayout* dialogosMesaBotoes(QDialog* d, QPushButton*& salvar, QPushButton*& cancelar)
{
    auto* l = new QHBoxLayout;
    l->addStretch();
    salvar = new QPushButton(QStringLiteral("Salvar"), d);
    salvar->setObjectName(QStringLiteral("btSalvar"));
    cancelar = new QPushButton(QStringLiteral("Cancelar"), d);
    cancelar->setObjectName(QStringLiteral("btCancelar"));
    l->addWidget(salvar);
    l->addWidget(cancelar);
    QObject::connect(cancelar, &QPushButton::clicked, d, &QDialog::reject);
    return l;
}

// The sale is live on a table while open, pre-closed or closed awaiting cleaning.
const QString kDialogosMesaVendaViva = QStringLiteral(
    "exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 and v.ven_024 = 'M' "
    "and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)))");

// The header labels and the cells of the kitchen grid follow this order. kIcImprimir must stay
// last, since the grid's column count is kIcImprimir + 1.
enum ColunaImpressaoCozinha { kIcItem, kIcProduto, kIcObservacao, kIcQtde, kIcQtdeImprimir, kIcImpressora, kIcImprimir };

// The position in this list is the value kept in ite_013, so Cozinha is 2. Reordering the entries,
// or inserting one before the end, would send stored items to another printer.
const QStringList& setoresImpressaoCozinha()
{
    static const QStringList s{QStringLiteral("(NENHUMA)"), QStringLiteral("Balcão"), QStringLiteral("Cozinha"),
                               QStringLiteral("Bar"), QStringLiteral("Cozinha 2"), QStringLiteral("Bar 2")};
    return s;
}

// The quantity to print is typed in the system's number editor.
class QuantidadeImpressaoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new CampoNumero("edQtdeImprimir", 3, parent);
        c->setNomeCampo(QStringLiteral("Quantidade"));
        c->setMaximum(999999);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The number is taken from Qt::UserRole, not from the displayed text, so the formatted
        // quantity never has to be parsed back.
        static_cast<CampoNumero*>(editor)->setValue(index.data(Qt::UserRole).toDouble());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // a refused quantity changes nothing in the grid, and says why
        const std::optional<double> lido = static_cast<CampoNumero*>(editor)->valor();
        if (!lido) {
            avisar(static_cast<CampoNumero*>(editor)->motivoRecusa());
            return;
        }
        const double v = *lido;
        // The two roles must change together: itens() reads UserRole, while the user sees
        // DisplayRole. With only one written, the quantity sent would differ from the one on
        // screen.
        model->setData(index, v, Qt::UserRole);
        model->setData(index, br::number(v, 3), Qt::DisplayRole);
    }
};

}  // namespace

// ---- title ----

void GravaTituloVenda(int id_venda, const QString& titulo, db::Connection& c)
{
    // Trimming makes a title of blanks alone an empty one. The sale's state is not tested here,
    // and an unknown sale number updates no row.
    c.exec(QStringLiteral("update venda set ven_027 = :titulo where ven_001 = :venda and emp_001 = :emp"),
           {{QStringLiteral("titulo"), titulo.trimmed()},
            {QStringLiteral("venda"), id_venda},
            {QStringLiteral("emp"), RecProj.iEmp}});
}

TfrmControleMesaRenomear::TfrmControleMesaRenomear(QWidget* owner, int id_venda) : QDialog(owner), idVenda_(id_venda)
{
    setObjectName(QStringLiteral("frmControleMesaRenomear"));
    setWindowTitle(QStringLiteral("Controle de mesa - Renomear"));
    auto* l = new QVBoxLayout(this);
    lbInfo = new QLabel(this);
    l->addWidget(lbInfo);
    edTitulo = new QLineEdit(this);
    edTitulo->setObjectName(QStringLiteral("edTitulo"));
    // This limit is the only length check on the title; Salvar and GravaTituloVenda do no more
    // than trim it.
    edTitulo->setMaxLength(200);
    l->addWidget(edTitulo);
    l->addLayout(dialogosMesaBotoes(this, btSalvar, btCancelar));
    btSalvar->setDefault(true);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmControleMesaRenomear::Salvar);
    connect(edTitulo, &QLineEdit::returnPressed, this, &TfrmControleMesaRenomear::Salvar);
    // The table is a left join so that a sale without one still brings its title. The information
    // line is filled only for type M.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select v.ven_027, v.ven_024, m.mes_003, coalesce(v.ven_009, 0)::float8, fn_situacoes(v.sit_001) "
                       "from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                       "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() > 0) {
        edTitulo->setText(r.text(0, 0));
        if (r.text(0, 1) == QLatin1String("M"))
            lbInfo->setText(QStringLiteral("Mesa %1 - Total: %2 - %3")
                                .arg(r.text(0, 2), br::number(r.value(0, 3).toDouble(), 2), r.text(0, 4)));
    }
    edTitulo->setFocus();
}

void TfrmControleMesaRenomear::Salvar()
{
    GravaTituloVenda(idVenda_, edTitulo->text());
    accept();
}

// ---- reservation ----

QList<MesaReserva> MesasReservaveis(db::Connection& c)
{
    // Free (4) and reserved (19) tables qualify, but a live sale excludes them whatever their own
    // state says. The shared condition refers to the alias m, so a query using it must name the
    // table `mesa m`.
    const db::Result r = c.exec(
        QStringLiteral("select m.mes_001, m.mes_003, m.mes_002, m.sit_001, "
                       "  case when m.sit_001 = 4 then 'LIVRE' else fn_situacoes(m.sit_001) end, "
                       "  coalesce(m.nome_reserva, ''), coalesce(m.telefone_reserva, ''), m.data_reserva, m.hora_reserva "
                       "from mesa m where m.emp_001 = :emp and m.sit_001 in (4, 19) and not ") +
            kDialogosMesaVendaViva + QStringLiteral(" order by m.mes_003"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    QList<MesaReserva> mesas;
    for (int k = 0; k < r.rowCount(); ++k) {
        MesaReserva m;
        m.id_mesa = r.value(k, 0).toInt();
        m.nro_mesa = r.value(k, 1).toInt();
        m.descricao = r.text(k, 2);
        m.situacao = r.value(k, 3).toInt();
        m.situacao_desc = r.text(k, 4);
        m.nome_reserva = r.text(k, 5);
        m.telefone_reserva = r.text(k, 6);
        // A null date or time stays an empty optional, which ValidaReserva reports as not given;
        // converting it would give an invalid value instead.
        if (!r.isNull(k, 7))
            m.data_reserva = r.value(k, 7).toDate();
        if (!r.isNull(k, 8))
            m.hora_reserva = r.value(k, 8).toTime();
        mesas << m;
    }
    return mesas;
}

// Answers with the first gap only, in the order name, telephone, time, date, so a form left wholly
// blank asks for the name. An empty text means the reservation can be written.
QString ValidaReserva(const MesaReserva& m)
{
    if (m.nome_reserva.trimmed().isEmpty())
        return QStringLiteral("Informe o nome da reserva!");
    if (m.telefone_reserva.trimmed().isEmpty())
        return QStringLiteral("Informe o telefone da reserva!");
    if (!m.hora_reserva || !m.hora_reserva->isValid())
        return QStringLiteral("Informe a hora da reserva!");
    if (!m.data_reserva || !m.data_reserva->isValid())
        return QStringLiteral("Informe a data da reserva!");
    return {};
}

// One update serves both uses: saving writes the data with state 19, clearing writes nulls with
// state 4. The live sale condition is tested again here because a sale may have opened on the
// table since the list was loaded; then no row matches and the result is false. The data are not
// validated here, so ValidaReserva has to run before a save.
bool GravaReserva(const MesaReserva& m, bool limpar, db::Connection& c)
{
    const auto ouNulo = [&](const QVariant& v) { return limpar ? QVariant() : v; };
    const db::Result r = c.exec(
        QStringLiteral("update mesa m set nome_reserva = :nome, telefone_reserva = :telefone, data_reserva = :data, "
                       "  hora_reserva = :hora, sit_001 = :situacao "
                       "where m.mes_001 = :mesa and m.emp_001 = :emp and not ") +
            kDialogosMesaVendaViva,
        {{QStringLiteral("nome"), ouNulo(m.nome_reserva.trimmed())},
         {QStringLiteral("telefone"), ouNulo(m.telefone_reserva.trimmed())},
         {QStringLiteral("data"), ouNulo(m.data_reserva ? QVariant(*m.data_reserva) : QVariant())},
         {QStringLiteral("hora"), ouNulo(m.hora_reserva ? QVariant(m.hora_reserva->toString(QStringLiteral("HH:mm")))
                                                        : QVariant())},
         {QStringLiteral("situacao"), limpar ? 4 : 19},
         {QStringLiteral("mesa"), m.id_mesa},
         {QStringLiteral("emp"), RecProj.iEmp}});
    return r.rowsAffected() > 0;
}

TfrmControleMesaReservar::TfrmControleMesaReservar(QWidget* owner, int) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmControleMesaReservar"));
    setWindowTitle(QStringLiteral("Controle de mesa - Reservar"));
    mesas = MesasReservaveis();
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbMesa = new QComboBox(this);
    cbMesa->setObjectName(QStringLiteral("cbMesa"));
    for (const MesaReserva& m : mesas)
        cbMesa->addItem(m.descricao);
    lbSituacao = new QLabel(this);
    edNome = new QLineEdit(this);
    edNome->setMaxLength(100);
    edData = new QLineEdit(this);
    // With an input mask, text() keeps the separators even when nothing was typed, giving "//".
    // That is why Salvar judges the parsed date and not whether the text is empty.
    edData->setInputMask(QStringLiteral("99/99/9999;_"));
    edHora = new QLineEdit(this);
    edHora->setInputMask(QStringLiteral("99:99;_"));
    edTelefone = new QLineEdit(this);
    edTelefone->setMaxLength(20);
    f->addRow(QStringLiteral("Mesa"), cbMesa);
    f->addRow(QStringLiteral("Situação"), lbSituacao);
    f->addRow(QStringLiteral("Nome reserva"), edNome);
    f->addRow(QStringLiteral("Data"), edData);
    f->addRow(QStringLiteral("Horário"), edHora);
    f->addRow(QStringLiteral("Telefone"), edTelefone);
    l->addLayout(f);
    auto* b = dialogosMesaBotoes(this, btSalvar, btCancelar);
    btLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    btLimpar->setObjectName(QStringLiteral("btLimpar"));
    b->insertWidget(1, btLimpar);
    l->addLayout(b);
    // The filter makes Enter move to the next field and proposes today and now in the date and
    // time.
    for (QWidget* w : std::initializer_list<QWidget*>{cbMesa, edNome, edData, edHora, edTelefone})
        w->installEventFilter(this);
    // textEdited follows the user's typing and not setText, so filling the fields from a table
    // does not count as an edit.
    for (QLineEdit* e : {edNome, edData, edHora, edTelefone})
        connect(e, &QLineEdit::textEdited, this, &TfrmControleMesaReservar::editando);
    // Connected only after the combo box is filled: adding the first entry already changes the
    // current index, and at that moment the fields mostraMesa writes to did not exist. The direct
    // call below shows the first table.
    connect(cbMesa, &QComboBox::currentIndexChanged, this, &TfrmControleMesaReservar::mostraMesa);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmControleMesaReservar::Salvar);
    connect(btLimpar, &QPushButton::clicked, this, &TfrmControleMesaReservar::Limpar);
    mostraMesa();
}

void TfrmControleMesaReservar::mostraMesa()
{
    // While mostrando_ is set, editando() ignores changes. Dropping editando_ makes every newly
    // shown table start as unedited, and what was typed for the previous one is discarded.
    mostrando_ = true;
    editando_ = false;
    const int i = cbMesa->currentIndex();
    // With no table to offer the index is -1 and m stays null, so the fields are blanked and both
    // Salvar and Limpar are disabled.
    const MesaReserva* m = i >= 0 && i < mesas.size() ? &mesas[i] : nullptr;
    lbSituacao->setText(m ? m->situacao_desc : QString());
    edNome->setText(m ? m->nome_reserva : QString());
    edTelefone->setText(m ? m->telefone_reserva : QString());
    edData->setText(m && m->data_reserva ? m->data_reserva->toString(QStringLiteral("dd/MM/yyyy")) : QString());
    edHora->setText(m && m->hora_reserva ? m->hora_reserva->toString(QStringLiteral("HH:mm")) : QString());
    btSalvar->setEnabled(false);
    // Only a reserved table (19) has reservation data to clear.
    btLimpar->setEnabled(m && m->situacao == 19);
    mostrando_ = false;
}

void TfrmControleMesaReservar::editando()
{
    if (mostrando_ || cbMesa->currentIndex() < 0)
        return;
    editando_ = true;
    btSalvar->setEnabled(true);
}

bool TfrmControleMesaReservar::eventFilter(QObject* watched, QEvent* event)
{
    // Requiring editando_ lets the user tab through a stored reservation without altering it. Once
    // something has been typed, entering either field replaces what it held.
    if (event->type() == QEvent::FocusIn && editando_) {
        // entering the date or the time while editing proposes today and now
        const QDateTime agora = environment::now();
        if (watched == edData)
            edData->setText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
        else if (watched == edHora)
            edHora->setText(agora.time().toString(QStringLiteral("HH:mm")));
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Returning true consumes the key; passed on, Enter would reach the dialog and could
            // press one of its buttons.
            moveFocoProximo(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmControleMesaReservar::Salvar()
{
    const int i = cbMesa->currentIndex();
    if (i < 0 || !editando_)
        return;
    // Works on a copy, so a refused save leaves the loaded list as it was.
    MesaReserva m = mesas.at(i);
    m.nome_reserva = edNome->text().trimmed();
    m.telefone_reserva = edTelefone->text().trimmed();
    // A half-filled mask and an impossible date such as 31/02 both fail to parse. They become
    // empty optionals, and ValidaReserva then asks for the field.
    const QDate data = QDate::fromString(edData->text(), QStringLiteral("dd/MM/yyyy"));
    const QTime hora = QTime::fromString(edHora->text(), QStringLiteral("HH:mm"));
    m.data_reserva = data.isValid() ? std::optional<QDate>(data) : std::nullopt;
    m.hora_reserva = hora.isValid() ? std::optional<QTime>(hora) : std::nullopt;
    const QString erro = ValidaReserva(m);
    if (!erro.isEmpty()) {
        informar(erro);
        // The field is found by a word in the message, and the date's message, which has none of
        // the three, falls to the last case. Rewording a text in ValidaReserva can therefore send
        // the focus elsewhere.
        QLineEdit* campo = erro.contains(QStringLiteral("nome"))       ? edNome
                           : erro.contains(QStringLiteral("telefone")) ? edTelefone
                           : erro.contains(QStringLiteral("hora"))     ? edHora
                                                                       : edData;
        campo->setFocus();
        return;
    }
    // The dialog stays open with what was typed, so the user can read the reason and decide what
    // to do.
    if (!GravaReserva(m, false)) {
        informar(kMesaOcupadaReserva);
        return;
    }
    accept();
}

void TfrmControleMesaReservar::Limpar()
{
    const int i = cbMesa->currentIndex();
    // Repeats the condition that enables the button, for a call that does not come through it.
    if (i < 0 || mesas.at(i).situacao != 19)
        return;
    if (!perguntarSimNao(QStringLiteral("Confirma a limpeza dos dados de reserva?")))
        return;
    // The loaded row is passed and not the fields, because clearing needs only the table's id and
    // ignores anything typed.
    if (!GravaReserva(mesas.at(i), true)) {
        informar(kMesaOcupadaReserva);
        return;
    }
    accept();
}

// ---- people ----

PessoasVenda CarregaPessoasVenda(int id_venda, int id_empresa, db::Connection& c)
{
    // A sale counts at least one person, so a null or 0 in the database reads as 1. When the sale
    // is not found, the struct's defaults are returned and the caller gets no sign of it.
    const db::Result r = c.exec(QStringLiteral("select coalesce(nro_pessoas, 1), coalesce(nro_couvert_m, 0), "
                                               "coalesce(nro_couvert_f, 0), coalesce(cpf_cliente, ''), coalesce(cli_001, 0) "
                                               "from venda where ven_001 = :venda and emp_001 = :emp"),
                                {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), id_empresa}});
    PessoasVenda p;
    if (r.rowCount() > 0) {
        p.nro_pessoas = std::max(1, r.value(0, 0).toInt());
        p.nro_couvert_m = r.value(0, 1).toInt();
        p.nro_couvert_f = r.value(0, 2).toInt();
        p.cpf_cliente = r.text(0, 3);
        p.id_cliente = r.value(0, 4).toInt();
    }
    return p;
}

// Limits are applied here too, so a caller without the dialog's ranges still stores valid counts:
// 0 people become 1 and 150 couverts become 100. A blank CPF and a customer of 0 are stored as
// null, which CarregaPessoasVenda turns back into an empty text and 0. It takes no lock, so the
// caller must hold the sale, as TfrmControleMesaPessoas does.
void GravaPessoasVenda(int id_venda, int id_empresa, const PessoasVenda& p, db::Connection& c)
{
    c.exec(QStringLiteral("update venda set nro_pessoas = :pessoas, nro_couvert_m = :m, nro_couvert_f = :f, "
                          "cpf_cliente = :cpf, cli_001 = :cliente where ven_001 = :venda and emp_001 = :emp"),
           {{QStringLiteral("pessoas"), std::max(1, p.nro_pessoas)},
            {QStringLiteral("m"), std::clamp(p.nro_couvert_m, 0, 100)},
            {QStringLiteral("f"), std::clamp(p.nro_couvert_f, 0, 100)},
            {QStringLiteral("cpf"), p.cpf_cliente.trimmed().isEmpty() ? QVariant() : QVariant(p.cpf_cliente.trimmed())},
            {QStringLiteral("cliente"), p.id_cliente > 0 ? QVariant(p.id_cliente) : QVariant()},
            {QStringLiteral("venda"), id_venda},
            {QStringLiteral("emp"), id_empresa}});
}

// The search is confined to the current company, so a code that exists only in another one gives
// nullopt. The customer's state is not looked at.
std::optional<ClienteMesa> BuscaClienteMesa(int id_cliente, db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select cli_002, coalesce(cli_004, '') from clientes "
                                               "where cli_001 = :cliente and emp_001 = :emp"),
                                {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return ClienteMesa{r.text(0, 0), r.text(0, 1)};
}

TfrmControleMesaPessoas::TfrmControleMesaPessoas(QWidget* owner, int id_venda, int id_empresa)
    : QDialog(owner), idVenda_(id_venda), idEmpresa_(id_empresa)
{
    setObjectName(QStringLiteral("frmControleMesaPessoas"));
    setWindowTitle(QStringLiteral("Controle de Mesa - Pessoas"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edPessoas = new CampoNumero("edPessoas", 0, this);
    edPessoas->setRange(1, 9999);
    edCouvertM = new CampoNumero("edCouvertM", 0, this);
    // The same range that GravaPessoasVenda enforces, so what the user enters is what gets stored;
    // the two should change together.
    edCouvertM->setRange(0, 100);
    edCouvertF = new CampoNumero("edCouvertF", 0, this);
    edCouvertF->setRange(0, 100);
    edCliente = new QLineEdit(this);
    edCliente->setObjectName(QStringLiteral("edCliente"));
    lbCliente = new QLabel(this);
    btPesquisa = new QPushButton(QStringLiteral("..."), this);
    edCpf = new QLineEdit(this);
    edCpf->setObjectName(QStringLiteral("edCpf"));
    edCpf->setMaxLength(11);
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edCliente);
    cliente->addWidget(btPesquisa);
    cliente->addWidget(lbCliente, 1);
    f->addRow(QStringLiteral("Pessoas"), edPessoas);
    f->addRow(QStringLiteral("Couvert masculino"), edCouvertM);
    f->addRow(QStringLiteral("Couvert feminino"), edCouvertF);
    f->addRow(QStringLiteral("Cliente"), cliente);
    f->addRow(QStringLiteral("CPF"), edCpf);
    l->addLayout(f);
    l->addLayout(dialogosMesaBotoes(this, btSalvar, btCancelar));
    connect(btSalvar, &QPushButton::clicked, this, &TfrmControleMesaPessoas::Salvar);
    connect(btPesquisa, &QPushButton::clicked, this, &TfrmControleMesaPessoas::PesquisaCliente);
    connect(edCliente, &QLineEdit::editingFinished, this, &TfrmControleMesaPessoas::ClienteExit);

    // While this flag is set, a stored customer that can no longer be found is cleared from the
    // field without a message, since the user has typed nothing yet.
    carregando_ = true;
    const PessoasVenda p = CarregaPessoasVenda(id_venda, id_empresa);
    edPessoas->setValue(p.nro_pessoas);
    edCouvertM->setValue(p.nro_couvert_m);
    edCouvertF->setValue(p.nro_couvert_f);
    // The CPF must be filled before ClienteExit runs: that method copies the customer's CPF only
    // into an empty field, so the one stored with the sale wins.
    edCpf->setText(p.cpf_cliente);
    edCliente->setText(p.id_cliente > 0 ? QString::number(p.id_cliente) : QString());
    ClienteExit();
    carregando_ = false;
}

void TfrmControleMesaPessoas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edPessoas->setFocus();
}

// Runs when the field is left, after a search and once during loading. The name is cleared first,
// so an old name does not stand beside a new or empty code.
void TfrmControleMesaPessoas::ClienteExit()
{
    const QString texto = edCliente->text().trimmed();
    lbCliente->clear();
    if (texto.isEmpty())
        return;
    // toInt gives 0 for text that is not a number, so letters are looked up as customer 0.
    const std::optional<ClienteMesa> c = BuscaClienteMesa(texto.toInt());
    if (!c) {
        if (!carregando_)
            informar(QStringLiteral("Cliente") + QStringLiteral(" não encontrada(o)!"));
        edCliente->clear();
        return;
    }
    lbCliente->setText(c->nome);
    // A CPF already present is kept. Otherwise the punctuation goes before the cut at 11, because
    // dots and a dash would take up places and push out the last digits.
    if (edCpf->text().trimmed().isEmpty())
        edCpf->setText(QString(c->cpf).remove(QRegularExpression(QStringLiteral("[^0-9]"))).left(11));
}

void TfrmControleMesaPessoas::PesquisaCliente()
{
    // The list offers only customers in state 4, while BuscaClienteMesa accepts any state; a code
    // typed by hand can therefore name a customer who is not listed here.
    TfrmBuscaRegistro busca(this,
                            QStringLiteral("select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) as status "
                                           "from clientes"),
                            {0, 1, 2, 3, 4},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Telefone 2"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" sit_001 = 4 and emp_001 = :emp"), 0, 0, false, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
    // Only a Tag of 1 counts as a choice; with any other value the customer already in the field
    // stays.
    if (busca.Tag() != 1)
        return;
    // setText does not raise editingFinished, so the name and CPF are brought in by calling
    // ClienteExit directly.
    edCliente->setText(busca.valor_retorno.toString());
    ClienteExit();
}

void TfrmControleMesaPessoas::Salvar()
{
    // salva reads the number fields, so it is run through ComNumerosDigitados and not called
    // directly.
    ComNumerosDigitados([this] { salva(); });
}

void TfrmControleMesaPessoas::salva()
{
    PessoasVenda p;
    p.nro_pessoas = int(edPessoas->value());
    p.nro_couvert_m = int(edCouvertM->value());
    p.nro_couvert_f = int(edCouvertF->value());
    p.cpf_cliente = edCpf->text();
    // An empty field gives 0, which GravaPessoasVenda stores as no customer.
    p.id_cliente = edCliente->text().trimmed().toInt();
    // the people, couverts and customer are the sale's as its items are: refused, said and kept
    // open, while another terminal holds it or its closing waits for its document
    if (!GravaComVendaTravada(idVenda_, [&] { GravaPessoasVenda(idVenda_, idEmpresa_, p); }))
        return;
    accept();
}

// ---- kitchen choice ----

QList<ItemImpressaoCozinha> CarregaImpressaoCozinha(int id_venda, db::Connection& c)
{
    // Items in states 0 to 3 are left out. The inner coalesce around the size is needed because
    // text joined with null is null in SQL: without it, an item sold by size whose size has no
    // name would lose its whole description. The left join keeps the items of a company that has
    // no size names at all.
    const db::Result r = c.exec(QStringLiteral(R"(
select i.ite_001,
  m.mat_003 || case when coalesce(i.b_venda_tamanho, false) then coalesce(' (' || case i.tamanho
    when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g
    when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end || ')', '') else '' end,
  coalesce(i.ite_006, ''), i.ite_002::float8, coalesce(i.quantidade_impressao, 0)::float8, coalesce(i.ite_013, 0),
  coalesce(i.ite_008, 'N')
from vendaitem i
join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001
left join desc_tamanho_material d on d.id_empresa = i.emp_001
where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)
order by i.ite_001)"),
                                {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    QList<ItemImpressaoCozinha> itens;
    for (int k = 0; k < r.rowCount(); ++k) {
        ItemImpressaoCozinha i;
        i.ordem_item = k + 1;
        i.nro_item = r.value(k, 0).toInt();
        i.descricao_item = r.text(k, 1);
        i.observacao = r.text(k, 2);
        i.qtdevenda = r.value(k, 3).toDouble();
        // A quantity to print of 0 or null means none was set, so the quantity sold is proposed: 3
        // sold with 0 stored shows 3.
        i.quantidade_impressao = r.value(k, 4).toDouble() != 0 ? r.value(k, 4).toDouble() : i.qtdevenda;
        i.ite_013 = r.value(k, 5).toInt();
        i.ite_008 = r.text(k, 6);
        // Keeps the flag as it was read. GravaImpressaoCozinha compares it with the database to
        // notice a print made meanwhile, so it must not follow later changes of ite_008.
        i.ite_008_lido = i.ite_008;
        // An item still to be printed comes ticked, one already printed comes unticked.
        i.ite_011 = i.ite_008 == QLatin1String("N") ? QStringLiteral("S") : QStringLiteral("N");
        itens << i;
    }
    return itens;
}

// Builds the same rows from an order held in memory. Here ite_011 is taken as the order has it,
// not derived from ite_008 as in CarregaImpressaoCozinha. ordem_item counts the live items from 1
// for display, while nro_item keeps the number by which CopiaImpressaoCozinhaLancamento finds the
// item again.
QList<ItemImpressaoCozinha> ImpressaoCozinhaDoLancamento(const LancamentoMesa& lancamento)
{
    QList<ItemImpressaoCozinha> itens;
    for (const ItemLancamento* l : lancamento.itensVivos()) {
        ItemImpressaoCozinha i;
        i.ordem_item = int(itens.size()) + 1;
        i.nro_item = l->nro_item;
        i.descricao_item = l->item.descricao;
        i.observacao = l->item.observacao;
        i.qtdevenda = l->item.quantidade;
        i.quantidade_impressao = l->quantidade_impressao > 0 ? l->quantidade_impressao : l->item.quantidade;
        i.ite_013 = l->item.setor;
        i.ite_011 = l->ite_011;
        i.ite_008 = l->ite_008;
        i.ite_008_lido = l->ite_008;
        itens << i;
    }
    return itens;
}

bool GravaImpressaoCozinha(int id_venda, const QList<ItemImpressaoCozinha>& itens, db::Connection& c)
{
    // the observations are the sale's content: written only into an open sale, under its lock
    QStringList jaImpressos;
    const bool gravou = GravaComVendaTravada(id_venda, [&] {
        // Starts the list afresh whenever the callback runs, so that no item could be named twice.
        jaImpressos.clear();
        for (const ItemImpressaoCozinha& i : itens) {
            // the claim check: a row printed since it was read, or claimed by a pass now, is
            // the kitchen's; writing its flags back would print it again
            const db::Result r = c.exec(
                QStringLiteral("update vendaitem set ite_006 = :observacao, quantidade_impressao = :impressao, "
                               "  ite_013 = :setor, ite_011 = :fila, ite_008 = :impresso, b_producao = :producao, "
                               "  b_entregue = :entregue "
                               "where emp_001 = :emp and ven_001 = :venda and ite_001 = :item "
                               "  and coalesce(ite_008, 'N') = :lido and not (" QVX_RESERVA_VIVA("") ") "
                               "returning ite_001"),
                {{QStringLiteral("observacao"), i.observacao.trimmed().isEmpty() ? QVariant() : QVariant(i.observacao)},
                 {QStringLiteral("impressao"), i.quantidade_impressao},
                 {QStringLiteral("setor"), i.ite_013},
                 {QStringLiteral("fila"), i.ite_011},
                 {QStringLiteral("impresso"), i.ite_008},
                 {QStringLiteral("producao"), i.b_producao},
                 {QStringLiteral("entregue"), i.b_entregue},
                 {QStringLiteral("emp"), RecProj.iEmp},
                 {QStringLiteral("venda"), id_venda},
                 {QStringLiteral("item"), i.nro_item},
                 {QStringLiteral("lido"), i.ite_008_lido}});
            // The update returns a row only when its conditions held. A row that fails them is
            // noted and the loop goes on, so one printed item does not hold back the others.
            if (r.rowCount() == 0)
                jaImpressos << QStringLiteral("%1 - %2").arg(i.nro_item).arg(i.descricao_item);
        }
    }, c);
    // Said only when the rest was written. The result is still true, since skipped rows do not
    // count as a failure.
    if (gravou && !jaImpressos.isEmpty())
        avisar(QStringLiteral("A cozinha imprimiu estes itens enquanto esta tela estava aberta; eles não foram "
                              "enviados de novo:\r\n") +
               jaImpressos.join(QStringLiteral("\r\n")));
    return gravou;
}

// The in-memory counterpart of GravaImpressaoCozinha, pairing rows by nro_item. The production and
// delivery flags set by itens() are not carried over, and there is no check on ite_008_lido.
void CopiaImpressaoCozinhaLancamento(const QList<ItemImpressaoCozinha>& itens, LancamentoMesa& lancamento)
{
    for (const ItemImpressaoCozinha& i : itens)
        lancamento.altera(i.nro_item, [&](ItemLancamento& l) {
            l.item.observacao = i.observacao;
            l.quantidade_impressao = i.quantidade_impressao;
            l.item.setor = i.ite_013;
            l.ite_011 = i.ite_011;
            l.ite_008 = i.ite_008;
        });
}

TfrmControleMesaImpressaoCozinha::TfrmControleMesaImpressaoCozinha(QWidget* owner, int id_venda, bool temporario,
                                                                   const LancamentoMesa* lancamento)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmControleMesaImpressaoCozinha"));
    setWindowTitle(QStringLiteral("Controle Mesa - Impressão à Cozinha"));
    resize(900, 500);
    // A temporary order without its LancamentoMesa falls back to the rows stored for the sale.
    itens_ = temporario && lancamento ? ImpressaoCozinhaDoLancamento(*lancamento) : CarregaImpressaoCozinha(id_venda);
    // The reference by which itens() finds the changed rows. Both lists and the grid share one row
    // index, so sorting the grid would pair texts with the wrong items.
    originais_ = itens_;
    auto* l = new QVBoxLayout(this);
    grItens = new QTableWidget(int(itens_.size()), kIcImprimir + 1, this);
    grItens->setObjectName(QStringLiteral("grItens"));
    grItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Observações"),
                                        QStringLiteral("Quantidade"), QStringLiteral("Qtde. a Imprimir"),
                                        QStringLiteral("Impressora"), QStringLiteral("Imprimir")});
    grItens->horizontalHeader()->setSectionResizeMode(kIcProduto, QHeaderView::Stretch);
    grItens->setItemDelegateForColumn(kIcQtdeImprimir, new QuantidadeImpressaoDelegate(grItens));
    montando_ = true;
    for (int k = 0; k < itens_.size(); ++k) {
        const ItemImpressaoCozinha& i = itens_.at(k);
        // Items of a table widget are editable by default; removing the flag leaves only the
        // observation and the quantity to print open to typing.
        const auto fixo = [&](int coluna, const QString& texto) {
            auto* c = new QTableWidgetItem(texto);
            c->setFlags(c->flags() & ~Qt::ItemIsEditable);
            grItens->setItem(k, coluna, c);
        };
        fixo(kIcItem, QString::number(i.ordem_item));
        fixo(kIcProduto, i.descricao_item);
        grItens->setItem(k, kIcObservacao, new QTableWidgetItem(i.observacao));
        fixo(kIcQtde, br::number(i.qtdevenda, 3));
        auto* q = new QTableWidgetItem(br::number(i.quantidade_impressao, 3));
        // The number must be there from the start: the delegate and itens() read this role, and a
        // cell without it would come back as 0.
        q->setData(Qt::UserRole, i.quantidade_impressao);
        grItens->setItem(k, kIcQtdeImprimir, q);
        auto* setor = new QComboBox(grItens);
        setor->addItems(setoresImpressaoCozinha());
        // A value outside the list shows the nearest entry, so a stored 8 appears as the last one.
        setor->setCurrentIndex(std::clamp(i.ite_013, 0, 5));
        grItens->setCellWidget(k, kIcImpressora, setor);
        auto* marca = new QTableWidgetItem;
        marca->setFlags((marca->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        marca->setCheckState(i.ite_011 == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
        grItens->setItem(k, kIcImprimir, marca);
    }
    montando_ = false;
    // Only the tick needs handling at once, because it also changes ite_008. The observation,
    // quantity and printer stay in the grid until itens() collects them.
    connect(grItens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!montando_ && item->column() == kIcImprimir)
            MarcaImprimir(item->row(), item->checkState() == Qt::Checked);
    });
    l->addWidget(grItens, 1);
    l->addLayout(dialogosMesaBotoes(this, btSalvar, btCancelar));
    connect(btSalvar, &QPushButton::clicked, this, &QDialog::accept);
}

// Keeps the item's flags and the grid's tick in step, whether the change began with a click or
// with a direct call. A row out of range is ignored.
void TfrmControleMesaImpressaoCozinha::MarcaImprimir(int linha, bool imprimir)
{
    if (linha < 0 || linha >= itens_.size())
        return;
    ItemImpressaoCozinha& i = itens_[linha];
    i.ite_011 = imprimir ? QStringLiteral("S") : QStringLiteral("N");
    // Ticking an item that was already printed also marks it as not printed, so that it is taken
    // again. Unticking changes only ite_011.
    if (imprimir)
        i.ite_008 = QStringLiteral("N");
    // Setting the tick raises itemChanged, which would call this method again; montando_ stops
    // that round trip.
    if (QTableWidgetItem* marca = grItens->item(linha, kIcImprimir); marca && !montando_) {
        montando_ = true;
        marca->setCheckState(imprimir ? Qt::Checked : Qt::Unchecked);
        montando_ = false;
    }
}

QList<ItemImpressaoCozinha> TfrmControleMesaImpressaoCozinha::itens() const
{
    // Only the rows changed here go back: an untouched item keeps its place on the
    // production monitor.
    QList<ItemImpressaoCozinha> r;
    for (int k = 0; k < itens_.size(); ++k) {
        // A copy takes the grid's values, so itens_ keeps its state and the method can be called
        // more than once. The flags need no reading, since MarcaImprimir has already put them in
        // itens_.
        ItemImpressaoCozinha i = itens_.at(k);
        if (QTableWidgetItem* o = grItens->item(k, kIcObservacao))
            i.observacao = o->text();
        if (QTableWidgetItem* q = grItens->item(k, kIcQtdeImprimir))
            i.quantidade_impressao = q->data(Qt::UserRole).toDouble();
        if (auto* s = qobject_cast<QComboBox*>(grItens->cellWidget(k, kIcImpressora)))
            i.ite_013 = s->currentIndex();
        const ItemImpressaoCozinha& o = originais_.at(k);
        // Comparing doubles exactly works here because an untouched cell returns the very number
        // put into it. A quantity proposed on loading is also in originais_, so the proposal alone
        // is not a change.
        if (i.observacao == o.observacao && i.quantidade_impressao == o.quantidade_impressao &&
            i.ite_013 == o.ite_013 && i.ite_011 == o.ite_011 && i.ite_008 == o.ite_008)
            continue;
        // A changed row enters production anew, so an item already delivered loses that mark when
        // GravaImpressaoCozinha writes it.
        i.b_producao = true;
        i.b_entregue = false;
        r << i;
    }
    return r;
}

}  // namespace qvx::restaurante
