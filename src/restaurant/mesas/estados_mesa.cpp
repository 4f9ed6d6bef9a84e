/*
 * Takes the sale of a table or tab through its states: opening, pre-closing, closing, reopening,
 * release and cancellation. Since several terminals work on the same sales, decisions rest on the
 * state in the database, and updates repeat the expected state in their condition, so that a lost
 * race shows as no row changed and the user is told. Questions are asked before a transaction
 * starts, so no lock waits for an answer. Where a bill must be printed first, the next step is
 * handed to the printing function as a callback.
 */
#include "restaurant/mesas/estados_mesa.h"

#include <QDialog>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/venda.h"
#include "shell/db/db_error.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/venda_postings.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/situacao_restaurante.h"
#include "shell/situacao_venda.h"

namespace qvx::restaurante {
namespace {

// Binds the names :venda and :emp, which the statements using it must contain; sales are addressed
// by number and company together.
db::Params estadosMesaParams(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

// Anything other than "M" is named as a tab.
QString estadosMesaNome(const QString& tipo)
{
    return tipo == QLatin1String("M") ? QStringLiteral("mesa") : QStringLiteral("comanda");
}

// The sale's state as the database holds it now; -1 when it is gone.
int estadosMesaSituacao(int id_venda, db::Connection& c, bool travar = false)
{
    // With travar the row stays locked until the transaction ends, so that form is of use only
    // inside one, as in CancelaVendaMesa.
    const db::Result r = c.exec(QStringLiteral("select sit_001 from venda where ven_001 = :venda and emp_001 = :emp") +
                                    (travar ? QStringLiteral(" for update") : QString()),
                                estadosMesaParams(id_venda));
    return r.rowCount() == 0 ? -1 : r.value(0, 0).toInt();
}

// Open and pre-closed are the states in which a sale can still be worked on. The -1 of a missing
// sale is neither, so callers treat it like a closed one.
bool estadosMesaViva(int sit)
{
    return sit == CodigoSituacao(SituacaoVenda::Aberta) || sit == CodigoSituacao(SituacaoVenda::PreFechada);
}

}  // namespace

// Returns the new sale's number, or 0 when none was opened, the user having declined or been told
// why. Database errors other than the duplicate sale go on to the caller.
int AbreVendaMesa(const QString& tipo, int comanda, int id_mesa, int situacaoMapa, db::Connection& c,
                  const PessoasAbertura& pessoas)
{
    const bool mesa = tipo == QLatin1String("M");
    if (mesa && situacaoMapa == CodigoSituacao(SituacaoMesa::Reservada) &&
        !perguntarSimNao(QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")))
        return 0;
    // The number that does not apply is zeroed here and bound as null below. For table 12 the
    // query compares ven_025 with 12 and ven_026 with null, which matches no row, so only the
    // table counts.
    if (mesa)
        comanda = 0;
    else
        id_mesa = 0;
    db::Params p{{QStringLiteral("tipo"), tipo},
                 {QStringLiteral("mesa"), id_mesa > 0 ? QVariant(id_mesa) : QVariant()},
                 {QStringLiteral("comanda"), comanda > 0 ? QVariant(comanda) : QVariant()},
                 {QStringLiteral("emp"), RecProj.iEmp}};
    // This answers the usual case before anything is written. It cannot stop two terminals opening
    // at the same moment; the unique index, handled in the catch below, does that.
    const db::Result viva = c.exec(QStringLiteral("select 1 from venda where ven_024 = :tipo "
                                                  "and (ven_025 = :mesa or ven_026 = :comanda) "
                                                  "and sit_001 in (8, 15, 19, 21) and emp_001 = :emp"),
                                   p);
    if (viva.rowCount() > 0) {
        informar(kVendaJaAtiva);
        return 0;
    }
    NovaVenda v;
    v.tipo = mesa ? TipoVenda::Mesa : TipoVenda::Comanda;
    v.situacao = SituacaoVenda::Aberta;
    v.id_mesa = id_mesa;
    v.comanda = comanda;
    v.nro_pessoas = pessoas.nro_pessoas;
    v.id_garcom = pessoas.id_garcom;
    int id = 0;
    try {
        db::Transaction t(c);
        // the table's row held till the sale is written: the register's "Excluir" deletes
        // no table an opening is under way on, and an opening after it finds the table gone
        if (mesa && !c.exec(QStringLiteral("select 1 from mesa where mes_001 = :mesa and emp_001 = :emp for key share"),
                            {{QStringLiteral("mesa"), id_mesa}, {QStringLiteral("emp"), RecProj.iEmp}})
                         .rowCount()) {
            // Rolled back before the message, so that no transaction stays open while the user
            // reads it.
            t.rollback();
            informar(QStringLiteral("Mesa inexistente!"));
            return 0;
        }
        id = InsereVenda(v, c);
        // The two cover counts are stored only when a number of people was given.
        if (pessoas.nro_pessoas > 0)
            c.exec(QStringLiteral("update venda set nro_couvert_m = :m, nro_couvert_f = :f "
                                  "where ven_001 = :venda and emp_001 = :emp"),
                   {{QStringLiteral("m"), pessoas.nro_couvert_m},
                    {QStringLiteral("f"), pessoas.nro_couvert_f},
                    {QStringLiteral("venda"), id},
                    {QStringLiteral("emp"), RecProj.iEmp}});
        // The table is marked and its reservation cleared in the transaction that inserts the
        // sale, so neither change can stand without the other.
        if (mesa)
            c.exec(QStringLiteral("update mesa set sit_001 = 4, nome_reserva = null, telefone_reserva = null, "
                                  "data_reserva = null, hora_reserva = null where mes_001 = :mesa and emp_001 = :emp"),
                   {{QStringLiteral("mesa"), id_mesa}, {QStringLiteral("emp"), RecProj.iEmp}});
        t.commit();
    } catch (const db::DbError& e) {
        // The other terminal's sale got there first: the unique index of live sales refuses
        // the second one.
        if (!e.isUniqueViolation())
            throw;
        // The transaction object was destroyed on leaving the try block, so it is no longer alive
        // while this message is open.
        informar(kVendaJaAtiva);
        return 0;
    }
    return id;
}

// With imprime given, its answer is returned and the state changes only when it runs the callback;
// without it, the state changes at once.
bool PreFechaVendaMesa(int id_venda, const ImprimePreConta& imprime)
{
    // Tested before printing, so that no bill is printed for a sale already closed, cancelled or
    // gone.
    if (!estadosMesaViva(estadosMesaSituacao(id_venda, db::mainConnection()))) {
        informar(kSituacaoVendaMudou);
        return false;
    }
    // a customer who got no bill is not asked to pay: the table stays open for more items
    // until the pre-bill printed. The sale closed or cancelled meanwhile keeps its state
    // (the update applies to an open or pre-closed sale only).
    if (imprime)
        return imprime(id_venda, [id_venda] { MudaStatusVendaImpresso(id_venda); });
    if (!MudaStatusVendaImpresso(id_venda)) {
        informar(kSituacaoVendaMudou);
        return false;
    }
    return true;
}

// True tells the caller to open the closing now. False means it must not: either a check failed
// and the user was told, or the printing has taken over and abreFechamento will open it.
bool PreparaFechamentoMesa(int id_venda, bool exigePreFechamento, const ImprimePreConta& imprime,
                           std::function<void()> abreFechamento)
{
    db::Connection& c = db::mainConnection();
    const int sit = estadosMesaSituacao(id_venda, c);
    if (!estadosMesaViva(sit)) {
        informar(kSituacaoVendaMudou);
        return false;
    }
    // One item still open is enough; a sale with no such item has nothing to close.
    const db::Result itens = c.exec(QStringLiteral("select 1 from vendaitem where ven_001 = :venda and emp_001 = :emp "
                                                   "and ") + CondicaoSituacaoEmAberto(QStringLiteral("sit_001")) +
                                        QStringLiteral(" limit 1"),
                                    estadosMesaParams(id_venda));
    if (itens.rowCount() == 0) {
        informar(TextoVendaSemItens(id_venda));
        return false;
    }
    // A sale already pre-closed skips this block, so its pre-bill is not printed a second time.
    if (exigePreFechamento && sit != CodigoSituacao(SituacaoVenda::PreFechada)) {
        // the closing opens once the pre-bill printed, never on a bill the customer did not get
        if (!imprime) {
            if (!MudaStatusVendaImpresso(id_venda)) {
                informar(kSituacaoVendaMudou);
                return false;
            }
        } else {
            // The callback owns its copies of the sale number and of the moved function, so it may
            // run after this function has returned. Nothing in it may refer to the locals here.
            imprime(id_venda, [id_venda, abre = std::move(abreFechamento)] {
                if (!MudaStatusVendaImpresso(id_venda))
                    return;  // closed or cancelled meanwhile: no closing
                AtualizaTotalVenda(id_venda);
                if (abre)
                    abre();
            });
            // Not a failure: returning true as well could open the closing twice, or before the
            // bill is out.
            return false;
        }
    }
    // The total is taken again right before the closing opens, as the callback above does on its
    // own path.
    AtualizaTotalVenda(id_venda);
    return true;
}

bool AbreFechamentoMesa(int id_venda, QWidget* owner)
{
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmControleMesaFechamento"), owner,
        {{QStringLiteral("id_venda"), id_venda}, {QStringLiteral("touch"), false}});
    // An empty result counts as not closed, just like a dialog left without acceptance.
    return r && *r == QDialog::Accepted;
}

bool ReabreVendaMesa(int id_venda, const QString& tipo, const std::function<bool()>& guarda)
{
    const QString nome = estadosMesaNome(tipo);
    if (!perguntarSimNao(QStringLiteral("A %1 encontra-se fechada, deseja reabrir a %1 selecionada?").arg(nome)))
        return false;
    // The guard runs only after the user said yes, and an empty one means no further permission is
    // needed.
    if (guarda && !guarda())
        return false;
    // The condition on state 21 makes the check and the change one step: if another terminal has
    // reopened or closed the sale meanwhile, no row matches and its state is kept.
    const int n = db::mainConnection()
                      .exec(QStringLiteral("update venda set sit_001 = 8 where emp_001 = :emp and ven_001 = :venda "
                                           "and sit_001 = 21"),
                            estadosMesaParams(id_venda))
                      .rowsAffected();
    if (n == 0) {
        informar(kSituacaoVendaMudou);
        return false;
    }
    return true;
}

bool LiberaVendaMesa(int id_venda, const QString& tipo)
{
    if (!perguntarSimNao(QStringLiteral("Deseja liberar esta %1?").arg(estadosMesaNome(tipo))))
        return false;
    // Only ven_015 goes from 1 to 0; the sale's state stays 1. A second release finds ven_015
    // already 0, changes nothing and ends in the message below.
    const int n = db::mainConnection()
                      .exec(QStringLiteral("update venda set ven_015 = 0 where ven_001 = :venda and emp_001 = :emp "
                                           "and sit_001 = 1 and ven_015 = 1"),
                            estadosMesaParams(id_venda))
                      .rowsAffected();
    if (n == 0) {
        informar(kSituacaoVendaMudou);
        return false;
    }
    return true;
}

// The checks that need no answer come first, then the question, the permission and the reason, and
// only then the transaction. True means the sale was cancelled or, having no items, deleted.
bool CancelaVendaMesa(int id_venda, const std::function<bool(int& idUsuario)>& guarda, const QString& pergunta)
{
    db::Connection& c = db::mainConnection();
    if (!estadosMesaViva(estadosMesaSituacao(id_venda, c))) {
        informar(kSituacaoVendaMudou);
        return false;
    }
    // An advance payment in situation 4 blocks the cancellation, even for a sale without items.
    if (c.exec(QStringLiteral("select 1 from venda_pag_antecipado where id_venda = :venda and id_situacao = 4 "
                              "and id_empresa = :emp"),
               estadosMesaParams(id_venda))
            .rowCount() > 0) {
        informar(TextoVendaComAntecipado(id_venda));
        return false;
    }
    if (!perguntarSimNao(pergunta))
        return false;
    // There is no condition on the item's status: a sale whose items were all cancelled still
    // counts as having items and takes the full path, with permission and reason.
    const bool temItens =
        c.exec(QStringLiteral("select 1 from vendaitem where ven_001 = :venda and emp_001 = :emp limit 1"),
               estadosMesaParams(id_venda))
            .rowCount() > 0;
    // Without items the sale is deleted instead of cancelled, so neither the guard nor a reason is
    // asked for.
    if (!temItens) {
        if (!ExcluiVendaSemItens(id_venda)) {
            informar(kSituacaoVendaMudou);
            return false;
        }
        informar(QStringLiteral("Venda cancelada com sucesso!"));
        return true;
    }
    // The guard receives this by reference and may replace it, so the cancellation is made in the
    // name of whoever confirmed it; otherwise it stays the current user.
    int usuario = RecProj.iUsuario;
    if (guarda && !guarda(usuario))
        return false;
    // The reason is asked, and the cancellation's messages shown, with the sale's row free.
    const QString justificativa = PedeJustificativaCancelamento(id_venda);
    if (justificativa.isEmpty()) {
        informar(QStringLiteral("É necessário uma justificativa!"));
        return false;
    }
    // Must be declared before the transaction: locals are destroyed in reverse order, so this one
    // outlives t and the lock on the sale's row.
    const MensagensRetidas retidas;
    db::Transaction t(c);
    // Read again under the row's lock: a closing on another terminal between the question
    // and now keeps its sale.
    if (!estadosMesaViva(estadosMesaSituacao(id_venda, c, true))) {
        t.rollback();
        informar(kSituacaoVendaMudou);
        return false;
    }
    // A refused cancellation is rolled back, so nothing it had written by then remains.
    if (!CancelaVenda(id_venda, usuario, justificativa, true, true, true)) {
        t.rollback();
        return false;
    }
    t.commit();
    return true;
}

// Discards without a question or message. Stricter than CancelaVendaMesa about the sale: it must
// be in state 8, so a pre-closed one stays, and an advance payment in any situation keeps it, not
// only one in situation 4.
bool DescartaVendaAbertaVazia(int id_venda, db::Connection& c)
{
    return ExcluiVendaSemItens(id_venda,
                               QStringLiteral("v.sit_001 = 8 and not exists (select 1 from venda_pag_antecipado a "
                                              "  where a.id_venda = v.ven_001 and a.id_empresa = v.emp_001)"),
                               c);
}

}  // namespace qvx::restaurante
