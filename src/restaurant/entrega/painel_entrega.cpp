/*
 * Supplies the delivery boards with their rows, counts, captions and colours, and looks up
 * customers for a new delivery order. CarregaPainelEntrega takes a snapshot of the current orders;
 * filtering and one of the two counts then work on that list without touching the database. Row
 * colour takes two steps, first a band chosen from pickup and minutes, then its RGB value. The
 * customer functions query directly and hand their findings back as data, leaving messages and
 * decisions to the caller. Each query is limited to the company in RecProj.iEmp.
 */
#include "restaurant/entrega/painel_entrega.h"

#include <algorithm>

#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {

namespace {

// Keeps "no value" apart from zero: toInt() on a null would give 0, as if the order had left this
// very minute.
std::optional<int> painelMinutos(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

}  // namespace

// The left joins keep orders whose customer or driver is missing. Minutes are rounded, not cut, so
// an order 29 min 40 s old counts as 30. Orders without a scheduled date come first, then the
// scheduled ones by date.
QList<LinhaPainelEntrega> CarregaPainelEntrega()
{
    // run every 30 seconds by each board: prepared once per connection
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral(
            "select v.ven_001, coalesce(v.ven_029, v.ven_001), c.cli_002, "
            "  to_char(v.ven_004, 'DD/MM/YYYY'), to_char(v.ven_004, 'HH24:MI'), "
            "  round(extract(epoch from localtimestamp - v.ven_004) / 60)::int, "
            "  round(extract(epoch from localtimestamp - v.data_saida) / 60)::int, "
            "  to_char(localtimestamp - v.ven_004, 'HH24:MI'), to_char(localtimestamp - v.data_saida, 'HH24:MI'), "
            "  v.sit_001, u.usu_002, to_char(v.data_saida, 'HH24:MI'), "
            "  case when v.b_taxa_entrega then '' else 'SIM' end, "
            "  coalesce(v.ven_009, 0), c.cli_012, c.cli_013, c.celular1, c.celular2, c.cli_014, "
            "  v.data_agendamento, left(v.hora_agendamento::text, 5), c.observacao, c.cep_003 "
            "from venda v "
            "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
            "left join usuarios u on u.usu_001 = v.id_entregador "
            "where v.emp_001 = :emp and v.ven_024 = 'D' and v.sit_001 in (6, 8, 19) "
            "order by v.data_agendamento nulls first, v.ven_029"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    QList<LinhaPainelEntrega> linhas;
    linhas.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        LinhaPainelEntrega l;
        // Walks the columns in select order, so a column added to or moved in the query must be
        // added or moved at the same place here.
        int c = 0;
        l.id_venda = r.value(i, c++).toInt();
        l.nro_venda = r.value(i, c++).toInt();
        l.nome_cliente = r.text(i, c++);
        l.data_pedido = r.text(i, c++);
        l.hora_pedido = r.text(i, c++);
        l.minutos = painelMinutos(r.value(i, c++));
        l.minutos_saida = painelMinutos(r.value(i, c++));
        l.minutos_desc = r.text(i, c++);
        l.minutos_saida_desc = r.text(i, c++);
        l.sit_001 = r.value(i, c++).toInt();
        l.nome_entregador = r.text(i, c++);
        l.hora_saida = r.text(i, c++);
        // Holds 'SIM' or an empty text rather than a flag. A null b_taxa_entrega falls into the
        // else branch of the query and also gives 'SIM'.
        l.retirada_balcao = r.text(i, c++);
        l.valor_venda = r.value(i, c++).toDouble();
        l.telefone1 = r.text(i, c++);
        l.telefone2 = r.text(i, c++);
        l.celular1 = r.text(i, c++);
        l.celular2 = r.text(i, c++);
        l.celular3 = r.text(i, c++);
        // The column is looked at twice, so the index advances after the test, for null and filled
        // dates alike; otherwise the fields after it would shift by one.
        if (!r.isNull(i, c))
            l.data_agendamento = r.value(i, c).toDate();
        ++c;
        l.hora_agendamento = r.text(i, c++);
        l.observacao = r.text(i, c++);
        l.cep_003 = r.text(i, c++);
        linhas.append(std::move(l));
    }
    return linhas;
}

// Counts from a list already loaded, so the figures agree with the rows on screen. Rows in any
// other situation are left out of all three counts.
ContagemEntrega ContaEntregas(const QList<LinhaPainelEntrega>& linhas)
{
    ContagemEntrega n;
    for (const LinhaPainelEntrega& l : linhas) {
        if (l.sit_001 == kEntregaEmProcesso)
            ++n.em_processo;
        else if (l.sit_001 == kEntregaEmTransito)
            ++n.em_transito;
        else if (l.sit_001 == kEntregaAgendada)
            ++n.agendadas;
    }
    return n;
}

// For callers without a loaded list: one count query per situation. An aggregate returns a row
// even when nothing matches, so value(0, 0) exists and gives 0.
ContagemEntrega ContaEntregas()
{
    db::Connection& c = db::mainConnection();
    const auto conta = [&](int situacao) {
        return c
            .exec(QStringLiteral("select count(*) from venda where emp_001 = :emp and ven_024 = 'D' and sit_001 = :sit"),
                  {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("sit"), situacao}})
            .value(0, 0)
            .toInt();
    };
    // The values are matched by position, so their order must follow the fields of
    // ContagemEntrega.
    return {conta(kEntregaEmProcesso), conta(kEntregaEmTransito), conta(kEntregaAgendada)};
}

QString LegendaSituacaoEntrega(int situacao, int quantidade)
{
    switch (situacao) {
    case kEntregaEmProcesso:
        return QStringLiteral("EM PROCESSO (%1)").arg(quantidade);
    case kEntregaEmTransito:
        return QStringLiteral("EM TRÂNSITO (%1)").arg(quantidade);
    // Any situation other than the two above gets the scheduling caption, not just
    // kEntregaAgendada.
    default:
        return QStringLiteral("EM AGENDAMENTO (%1)").arg(quantidade);
    }
}

// The situation must match first; the search text then narrows the rows by name or phone, and a
// blank search keeps them all. The input order is preserved.
QList<LinhaPainelEntrega> FiltraPainelEntrega(const QList<LinhaPainelEntrega>& linhas, int situacao,
                                              const QString& busca)
{
    const QString texto = busca.trimmed();
    const QString maiusculo = texto.toUpper();
    QList<LinhaPainelEntrega> filtradas;
    for (const LinhaPainelEntrega& l : linhas) {
        if (l.sit_001 != situacao)
            continue;
        // Names are compared without regard to case. Phones are tried only when the name does not
        // match, and are compared as stored, so punctuation counts: "55550100" is not found in
        // "5555-0100".
        if (!texto.isEmpty() && !l.nome_cliente.toUpper().contains(maiusculo)) {
            bool telefone = false;
            for (const QString* t : {&l.telefone1, &l.telefone2, &l.celular1, &l.celular2, &l.celular3})
                telefone = telefone || t->contains(texto);
            if (!telefone)
                continue;
        }
        filtradas.append(l);
    }
    return filtradas;
}

// The order of the tests matters. Pickup wins over any waiting time, and the limits run from the
// highest down, so each test needs only its lower bound: 45 gives Vermelho, 44 Amarelo, 29 Verde
// and 14 Zebra. Unknown minutes are also Zebra.
CorEntrega CorLinhaEntrega(bool retirada, std::optional<int> minutos)
{
    if (retirada)
        return CorEntrega::Azul;
    if (!minutos)
        return CorEntrega::Zebra;
    if (*minutos >= 45)
        return CorEntrega::Vermelho;
    if (*minutos >= 30)
        return CorEntrega::Amarelo;
    if (*minutos >= 15)
        return CorEntrega::Verde;
    return CorEntrega::Zebra;
}

QColor CorDeFundoEntrega(CorEntrega cor)
{
    switch (cor) {
    case CorEntrega::Azul:
        return QColor(108, 179, 255);
    case CorEntrega::Vermelho:
        return QColor(255, 100, 100);
    case CorEntrega::Amarelo:
        return QColor(255, 255, 50);
    case CorEntrega::Verde:
        return QColor(100, 255, 100);
    // Zebra leaves the switch for the light grey below, which also serves as the fallback for a
    // value outside the enum.
    case CorEntrega::Zebra:
        break;
    }
    return QColor(238, 238, 238);
}

// A tipo of "T", in either case, searches the five phone columns; anything else searches the name.
// Blocked customers (sit_001 5) are listed too, and VerificaClienteEntrega is what refuses them
// with the reason.
QList<ClienteEntrega> BuscaClientesEntrega(const QString& tipo, const QString& filtro)
{
    // fixed fragments only: the typed text is a bound parameter, matched as typed
    const bool telefone = tipo.toUpper() == QStringLiteral("T");
    // Drops hyphens, spaces and parentheses from the stored number, so "(11) 5555-0100" is
    // compared as "1155550100" and plain digits find it. The coalesce turns a null phone into an
    // empty text.
    const auto limpo = [](const char* coluna) {
        return QStringLiteral("upper(translate(coalesce(%1, ''), '- ()', '')) like upper(:filtro)")
            .arg(QString::fromLatin1(coluna));
    };
    const QString condicao =
        telefone ? QStringList{limpo("c.cli_012"), limpo("c.cli_013"), limpo("c.cli_014"), limpo("c.celular1"),
                               limpo("c.celular2")}
                       .join(QStringLiteral(" or "))
                 : QStringLiteral("upper(c.cli_002) like upper(:filtro)");
    // The parentheses around the condition are essential: without them the "or" of the phone
    // columns would escape the company and status filters.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.cli_001, c.cli_002, c.cli_012, c.cli_013, c.celular1, c.celular2, c.cli_014, "
                       "  c.cep_004, c.cli_008, c.cli_009, c.cep_003, c.cidade_desc, c.cep_002, c.sit_001, "
                       "  c.obs_bloqueio "
                       "from clientes c where c.emp_001 = :emp and c.sit_001 in (4, 5) and (") +
            condicao + QStringLiteral(") order by c.cli_002"),
        {{QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("filtro"), db::likePattern(filtro, db::LikeMatch::Contains)}});
    QList<ClienteEntrega> clientes;
    for (int i = 0; i < r.rowCount(); ++i) {
        ClienteEntrega c;
        int k = 0;
        c.cli_001 = r.value(i, k++).toInt();
        c.nome = r.text(i, k++);
        c.telefone1 = r.text(i, k++);
        c.telefone2 = r.text(i, k++);
        c.celular1 = r.text(i, k++);
        c.celular2 = r.text(i, k++);
        c.celular3 = r.text(i, k++);
        c.endereco = r.text(i, k++);
        c.endereco_numero = r.text(i, k++);
        c.complemento = r.text(i, k++);
        c.bairro = r.text(i, k++);
        c.cidade = r.text(i, k++);
        c.cep = r.text(i, k++);
        c.status = r.value(i, k++).toInt();
        c.obs_bloqueio = r.text(i, k++);
        clientes.append(c);
    }
    return clientes;
}

// The result is read in order: encontrado, then recusa, which forbids the order, then pergunta,
// which asks the user to confirm. With the customer found and both texts empty, the order can be
// opened without asking.
VerificacaoClienteEntrega VerificaClienteEntrega(int id_cliente)
{
    VerificacaoClienteEntrega v;
    db::Connection& c = db::mainConnection();
    const db::Params cliente{{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}};
    const db::Result r = c.exec(QStringLiteral("select cli_002, sit_001, coalesce(obs_bloqueio, '') from clientes "
                                               "where cli_001 = :cliente and emp_001 = :emp"),
                                cliente);
    if (!r.rowCount())
        return v;
    v.encontrado = true;
    v.nome = r.text(0, 0);
    // Returns before looking for open orders, so recusa and pergunta are never both filled.
    if (r.value(0, 1).toInt() == 5) {
        v.recusa = QStringLiteral("Não é possível abrir a venda para este cliente pois o mesmo encontra-se BLOQUEADO! "
                                  "Motivo do bloqueio:\r\n") +
                   r.text(0, 2);
        return v;
    }
    // Only the oldest open order is read, and it decides the wording: with order 10 in situation 6
    // and order 12 in situation 8, the question says "em trânsito".
    const db::Result aberta = c.exec(QStringLiteral("select sit_001 from venda where cli_001 = :cliente "
                                                    "and emp_001 = :emp and ven_024 = 'D' and sit_001 in (4, 6, 8, 19) "
                                                    "order by ven_001 limit 1"),
                                     cliente);
    if (aberta.rowCount()) {
        const int sit = aberta.value(0, 0).toInt();
        // Of the four situations the query lets through, 4 is the one left for "ativa".
        const QString estado = sit == 6   ? QStringLiteral("em trânsito")
                               : sit == 8 ? QStringLiteral("em processo")
                               : sit == 19 ? QStringLiteral("agendada")
                                           : QStringLiteral("ativa");
        // Both values go in one arg() call, so a "%1" inside a customer's name is not taken for a
        // placeholder.
        v.pergunta = QStringLiteral("Já existe uma venda %1 para o cliente %2, gostaria de abrir uma nova venda mesmo "
                                    "assim?")
                         .arg(estado, v.nome);
    }
    return v;
}

// Turns "01310100" into "01310-100". Anything that is not exactly eight digits after trimming,
// such as an already masked or incomplete code, comes back as received, with its spaces.
QString CepComMascara(const QString& cep)
{
    const QString t = cep.trimmed();
    if (t.size() != 8 || std::any_of(t.begin(), t.end(), [](QChar c) { return !c.isDigit(); }))
        return cep;
    return t.left(5) + QLatin1Char('-') + t.mid(5);
}

}  // namespace qvx::restaurante
