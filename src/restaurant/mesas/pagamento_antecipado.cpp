/*
 * Reads, checks, records and cancels the payments made on a sale before it is closed.
 * pagamentoAntecipadoVenda supplies state and totals, with or without the row lock. Both writes
 * run in one transaction and begin alike: the sale's row is locked first, then its state and the
 * answer of RecusaEscritaVenda are tested, and the cash session and cash line come after. Keep
 * that order, as two writers taking the rows in opposite order could block each other. Nothing
 * stands until commit(), so an early return or throw leaves the sale and the drawer as they were.
 */
#include "restaurant/mesas/pagamento_antecipado.h"

#include <cmath>

#include "platform/brformat.h"
#include "platform/rounding.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/postings/caixa_item.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::restaurante {

namespace {

// Cancelled rows stay in the table; the list and the sum leave them out because they ask for
// situacao::kAtivo.
constexpr int kPagamentoCancelado = 2;

db::Params pagamentoAntecipadoParams(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

// The sale's row lock, waited for: a payment or cancellation of another terminal is short.
// The state, the total, the active payments and the description read under it.
struct VendaAntecipadoTravada {
    bool existe = false;
    int situacao = 0;
    TotaisPagamentoAntecipado totais;
};

// With trava set the caller must have a transaction open, since the lock lasts no longer than
// that. The lock names v alone because PostgreSQL refuses for update on the nullable side of a
// left join, here mesa.
VendaAntecipadoTravada pagamentoAntecipadoVenda(db::Connection& c, int id_venda, bool trava)
{
    const db::Params p{{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp},
                       {QStringLiteral("ativo"), situacao::kAtivo}};
    const db::Result r = c.exec(
        QStringLiteral("select v.sit_001, coalesce(v.ven_009, 0), "
                       "  case v.ven_024 when 'M' then coalesce(m.mes_002, '') "
                       "    when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '') else 'VENDA' end "
                       "from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                       "where v.ven_001 = :venda and v.emp_001 = :emp") +
            (trava ? QStringLiteral(" for update of v") : QString()),
        p);
    VendaAntecipadoTravada v;
    if (!r.rowCount())
        return v;
    v.existe = true;
    v.situacao = r.value(0, 0).toInt();
    v.totais.valor_venda = r.value(0, 1).toDouble();
    v.totais.descricao = r.text(0, 2);
    // a statement of its own, after the lock: it sees what the terminal that held it wrote
    v.totais.total_antecipado =
        c.exec(QStringLiteral("select coalesce(sum(valor), 0) from venda_pag_antecipado "
                              "where id_venda = :venda and id_empresa = :emp and id_situacao = :ativo"),
               p)
            .value(0, 0)
            .toDouble();
    return v;
}

}  // namespace

// Rounded so that binary residue does not turn into a fraction of a cent: 100.10 less 30.05 gives
// 70.05. Negative when the active payments already exceed the total.
double TotaisPagamentoAntecipado::valor_maximo() const { return roundCents(valor_venda - total_antecipado); }

QList<PagamentoAntecipado> PagamentosAntecipados(int id_venda)
{
    db::Params p = pagamentoAntecipadoParams(id_venda);
    p.set(QStringLiteral("ativo"), situacao::kAtivo);
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select p.id_venda_pag_antecipado, p.id_formapgto, coalesce(f.for_002, ''), p.valor, "
                       "  p.data_hora, coalesce(p.observacao, ''), coalesce(u.usu_002, ''), coalesce(p.id_caixa, 0), "
                       "  coalesce(p.id_caixaitem, 0) "
                       "from venda_pag_antecipado p "
                       "left join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = p.id_empresa "
                       "left join usuarios u on u.usu_001 = p.id_usuario "
                       "where p.id_venda = :venda and p.id_empresa = :emp and p.id_situacao = :ativo "
                       "order by p.id_venda_pag_antecipado"),
        p);
    // The braces fill PagamentoAntecipado by position, so the select list, these indexes and the
    // order of the struct's fields must change together.
    QList<PagamentoAntecipado> l;
    for (int i = 0; i < r.rowCount(); ++i)
        l.append({r.value(i, 0).toInt(), r.value(i, 1).toInt(), r.text(i, 2), r.value(i, 3).toDouble(),
                  r.value(i, 4).toDateTime(), r.text(i, 5), r.text(i, 6), r.value(i, 7).toInt(),
                  r.value(i, 8).toInt()});
    return l;
}

TotaisPagamentoAntecipado TotaisAntecipados(int id_venda)
{
    // Read without a lock, so the figures can be out of date by the time of saving;
    // GravaPagamentoAntecipado reads them again.
    return pagamentoAntecipadoVenda(db::mainConnection(), id_venda, false).totais;
}

std::optional<QString> VerificaPagamentoAntecipado(double valor, double valor_maximo, int id_formapgto)
{
    if (valor <= 0)
        return QStringLiteral("Valor inválido!");
    // The difference is compared in whole cents: with 70.05 still to pay, 70.05 passes, while
    // 70.06 leaves 0.01 and is refused. With nothing left to pay, one cent is already too much.
    if (roundCents(valor - valor_maximo) > 0)
        return kPagamentoSuperiorVenda;
    if (id_formapgto <= 0)
        return QStringLiteral("Selecione uma forma de pagamento!");
    return std::nullopt;
}

int GravaPagamentoAntecipado(const NovoPagamentoAntecipado& p)
{
    db::Connection& c = db::mainConnection();
    db::Transaction t(c);
    // Locked before the checks, so state and remaining amount cannot change between the test and
    // the insert. Of two terminals each paying 60.00 on a sale of 100.00, the second waits, then
    // finds 40.00 left and is refused.
    const VendaAntecipadoTravada v = pagamentoAntecipadoVenda(c, p.id_venda, true);
    if (!v.existe || (v.situacao != 8 && v.situacao != situacao::kPreFechada))
        throw RecusaPagamentoAntecipado(QStringLiteral("A venda não está aberta!"));
    if (const std::optional<QString> recusa = RecusaEscritaVenda(p.id_venda, c))
        throw RecusaPagamentoAntecipado(*recusa);
    if (const auto recusa = VerificaPagamentoAntecipado(p.valor, v.totais.valor_maximo(), p.id_formapgto))
        throw RecusaPagamentoAntecipado(*recusa);
    // a session closed meanwhile would not count this line in its closing
    if (!TravaCaixaAberto(c, RecProj.iEmp, p.id_caixa))
        throw RecusaPagamentoAntecipado(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario +
                                        QStringLiteral("!"));
    CaixaItem linha;
    linha.id_caixa = p.id_caixa;
    linha.id_formapgto = p.id_formapgto;
    linha.valor = p.valor;
    linha.tipo_mov = QStringLiteral("E");
    linha.obs = QStringLiteral("Pagamento antecipado ") + v.totais.descricao + p.observacao;
    linha.id_venda = p.id_venda;
    linha.antecipado = true;
    linha.classificacao_mov = classificacao_caixa::kVenda;
    linha.id_usuario = p.id_usuario;
    // Posted first because the payment row stores its id; ExcluiPagamentoAntecipado later finds
    // the line to reverse through it.
    const int item = InserirCaixaItem(linha);
    // The state and the time are not in the column list, so the database has to supply them; the
    // row must end up as situacao::kAtivo, or the totals would miss it.
    const db::Result r = c.exec(
        QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, observacao, "
                       "  id_caixa, id_caixaitem, id_usuario) "
                       "values (:venda, :emp, :forma, :valor, :obs, :caixa, :item, :usuario) "
                       "returning id_venda_pag_antecipado"),
        {{QStringLiteral("venda"), p.id_venda},
         {QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("forma"), p.id_formapgto},
         {QStringLiteral("valor"), p.valor},
         {QStringLiteral("obs"), p.observacao},
         {QStringLiteral("caixa"), p.id_caixa},
         {QStringLiteral("item"), item},
         {QStringLiteral("usuario"), p.id_usuario}});
    t.commit();
    return r.value(0, 0).toInt();
}

bool ExcluiPagamentoAntecipado(int id, int id_usuario, int id_caixa_atual)
{
    db::Connection& c = db::mainConnection();
    db::Transaction t(c);
    // the sale first, as every writer of the sale takes it: a closing linking this payment's
    // line, or a join moving it, is not crossed; a sale no longer open keeps its payments
    const db::Result venda = c.exec(
        QStringLiteral("select v.sit_001, v.ven_001 from venda_pag_antecipado p "
                       "join venda v on v.ven_001 = p.id_venda and v.emp_001 = p.id_empresa "
                       "where p.id_venda_pag_antecipado = :id and p.id_empresa = :emp for update of v"),
        {{QStringLiteral("id"), id}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (!venda.rowCount() || (venda.value(0, 0).toInt() != 8 && venda.value(0, 0).toInt() != situacao::kPreFechada))
        return false;
    if (const std::optional<QString> recusa = RecusaEscritaVenda(venda.value(0, 1).toInt(), c))
        throw RecusaPagamentoAntecipado(*recusa);
    // Locks the payment row and filters on its active state: a second cancellation waits at the
    // sale, then finds no row and returns false, so the line is not reversed twice. The parameter
    // aberto serves both the cash session's state and the payment's.
    const db::Result r = c.exec(
        QStringLiteral("select p.id_caixa, p.id_caixaitem, coalesce(cx.id_situacao, 0) = :aberto, "
                       "  coalesce(p.observacao, ''), p.id_venda "
                       "from venda_pag_antecipado p "
                       "left join caixa cx on cx.id_caixa = p.id_caixa and cx.id_empresa = p.id_empresa "
                       "where p.id_venda_pag_antecipado = :id and p.id_empresa = :emp and p.id_situacao = :aberto "
                       "for update of p"),
        {{QStringLiteral("id"), id}, {QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("aberto"), situacao::kAtivo}});
    if (!r.rowCount())
        return false;
    const int caixa = r.value(0, 0).toInt();
    const bool sessaoAberta = r.value(0, 2).toBool();
    const QString observacao = QStringLiteral("Estorno do pagamento antecipado ") +
                               pagamentoAntecipadoVenda(c, r.value(0, 4).toInt(), false).totais.descricao +
                               QStringLiteral(" ") + r.text(0, 3);
    // money given back at a terminal goes out of that terminal's drawer, which must hold it
    const int destino = id_caixa_atual > 0 ? id_caixa_atual : (sessaoAberta ? caixa : 0);
    // With the line in session 5, a current session 7 makes destino 7; without a current one it is
    // 5 while that session is open and 0 once it is closed. The figure is taken before the
    // reversal and handed to the check after it.
    const std::optional<double> dinheiro = TravaDinheiroCaixa(c, RecProj.iEmp, destino);
    if (!dinheiro)
        return false;
    // The line's own session is passed as 0 and another one by its id: for a line in 5, drawer 7
    // passes 7 and drawer 5 passes 0.
    if (!EstornoCaixaItem(caixa, r.value(0, 1).toInt(), RecProj.iEmp, id_usuario, destino == caixa ? 0 : destino,
                          observacao))
        return false;
    try {
        // Checked after the reversal is posted; the throw below leaves before commit(), so that
        // reversal does not stand.
        ConfereSaidaDinheiroCaixa(c, RecProj.iEmp, destino, *dinheiro);
    } catch (const DinheiroInsuficiente& e) {
        throw RecusaPagamentoAntecipado(
            QStringLiteral("O caixa não tem dinheiro suficiente para devolver este pagamento!\r\n"
                           "Dinheiro no caixa: %1\r\nValor do pagamento: %2")
                .arg(br::money(e.disponivel()), br::money(e.pedido())));
    }
    // From here the row's id_usuario names who cancelled, replacing the user stored with the
    // payment.
    c.exec(QStringLiteral("update venda_pag_antecipado set id_situacao = :cancelado, id_usuario = :usuario "
                          "where id_venda_pag_antecipado = :id and id_empresa = :emp"),
           {{QStringLiteral("cancelado"), kPagamentoCancelado},
            {QStringLiteral("usuario"), id_usuario},
            {QStringLiteral("id"), id},
            {QStringLiteral("emp"), RecProj.iEmp}});
    t.commit();
    return true;
}

}  // namespace qvx::restaurante
