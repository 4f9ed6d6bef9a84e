/*
 * Holds the database work behind the two table windows: creating and deleting tables, and reading,
 * checking and storing the four environments. Every query is limited to the login company through
 * RecProj.iEmp. Names live in one row of ambiente whose id_ambiente is null, while a range is not
 * stored as such: it is derived from the environment number on each table. A save therefore
 * compares the texts of leAmbientes before and now to find what changed.
 */
#include "registers/mesas/mesas.h"

#include "shell/db/connection.h"
#include "shell/forms/gravacao_alteracoes.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {
namespace {

db::Connection& conexao() { return db::mainConnection(); }

// A free table `m`: in state 4 (a reservation sets 19) and no live sale of it: open,
// pre-closed, reserved, or closed and awaiting cleaning. An opened table keeps state 4.
const QString kCondicaoMesaLivre = QStringLiteral(
    "m.sit_001 = 4 and not exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 "
    "  and v.ven_024 = 'M' and (v.sit_001 in (0, 8, 15, 19, 21) or (v.sit_001 = 1 and v.ven_015 = 1)))");

}  // namespace

// An alias `m` for mesa is required by the shared condition, which correlates its subquery with
// m.emp_001 and m.mes_001.
std::optional<int> mesaLivreNaFaixa(const FaixaMesas& faixa)
{
    const db::Result r = conexao().exec(
        QStringLiteral("select m.mes_003 from mesa m where m.emp_001=:emp_001 and m.mes_003>=:inicial and "
                       "m.mes_003<=:final and ") + kCondicaoMesaLivre,
        {{QStringLiteral("emp_001"), RecProj.iEmp},
         {QStringLiteral("inicial"), faixa.inicial},
         {QStringLiteral("final"), faixa.final}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toInt();
}

void criaMesas(const QString& prefixo, const FaixaMesas& faixa, int idAmbiente)
{
    // Opened before the first insert and committed after the last, so an exception midway leaves
    // no part of the range behind.
    db::Transaction transacao(conexao());
    // Read once from the server, so all tables of the range carry the same creation time.
    const QDateTime agora = DataServer(conexao());
    // Both ends are included: prefix "MESA" with 5 to 7 creates "MESA 5", "MESA 6" and "MESA 7".
    // An end below the start creates nothing.
    for (int n = faixa.inicial; n <= faixa.final; ++n) {
        InsereComNovoId(QStringLiteral("mesa"), QStringLiteral("mes_001"), RecProj.iEmp, QStringLiteral("emp_001"),
                        [&](int id) {
                            ExecutaComandoSQL(
                                QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001, "
                                               "  usu_001_1, dat_001_1, ambiente) "
                                               "values (:id, :emp, :nome, :numero, :livre, :usuario, :agora, "
                                               "  :ambiente)"),
                                Params{{QStringLiteral("id"), id},
                                       {QStringLiteral("emp"), RecProj.iEmp},
                                       {QStringLiteral("nome"), (prefixo + QLatin1Char(' ') + QString::number(n)).trimmed()},
                                       {QStringLiteral("numero"), n},
                                       {QStringLiteral("livre"), situacao::kAtivo},
                                       {QStringLiteral("usuario"), RecProj.iUsuario},
                                       {QStringLiteral("agora"), agora},
                                       {QStringLiteral("ambiente"), idAmbiente}});
                        });
    }
    transacao.commit();
}

int excluiMesasLivres()
{
    const Params empresa{{QStringLiteral("emp_001"), RecProj.iEmp}};
    db::Transaction transacao(conexao());
    // The tables locked first, as the opening of a table locks its row (AbreVendaMesa): an
    // opening under way ends before, and its sale is seen by the delete's own statement; one
    // that comes later waits and finds its table gone.
    conexao().exec(QStringLiteral("select mes_001 from mesa where emp_001=:emp_001 and sit_001=4 "
                                  "order by mes_001 for update"),
                   empresa);
    // Narrower than the lock above: a table in state 4 with a live sale was locked too but is kept
    // here. The count is that of the rows deleted.
    const int excluidas =
        conexao()
            .exec(QStringLiteral("delete from mesa m where m.emp_001=:emp_001 and ") + kCondicaoMesaLivre, empresa)
            .rowsAffected();
    transacao.commit();
    return excluidas;
}

// Returns the first refusal found, or nothing when the set is valid. Reversed ranges are looked
// for first, so the overlap check can rely on each final being at least its inicial.
std::optional<RecusaFaixas> validaFaixas(const FaixasAmbientes& faixas)
{
    for (int i = 0; i < 4; ++i)
        if (faixas[i].final < faixas[i].inicial)
            return RecusaFaixas{QStringLiteral("Faixa de mesa inválida para o ambiente %1!").arg(i + 1), i};
    // Each used range must start after the end of all earlier ones, so ranges have to ascend with
    // the environment number. With 1 to 10, 11 to 20 and 15 to 30, the third is refused at m = 2
    // because 20 >= 15. Ranges 11 to 20 then 1 to 10 are refused as well, although they share no
    // number.
    for (int m = 1; m < 4; ++m) {
        // A range starting at 0 counts as unused. As an earlier range, 0 to 0 blocks nothing,
        // since its final is below any used start.
        if (faixas[m].inicial == 0)
            continue;
        for (int n = 0; n < m; ++n)
            if (faixas[n].final >= faixas[m].inicial)
                return RecusaFaixas{QStringLiteral("Faixas de mesas inválidas! O número da mesa não deve repetir em "
                                                   "outro ambiente, verifique se não houve sobreposição!"),
                                    m};
    }
    return std::nullopt;
}

AmbientesEmpresa leAmbientes()
{
    AmbientesEmpresa a;
    const db::Params empresa{{QStringLiteral("emp"), RecProj.iEmp}};
    const db::Result nomes = conexao().exec(
        QStringLiteral("select ambiente1, ambiente2, ambiente3, ambiente4 from ambiente "
                       " where id_empresa = :emp and id_ambiente is null"),
        empresa);
    a.existe = nomes.rowCount() > 0;
    // Without a stored row the four names keep their empty defaults.
    for (int i = 0; a.existe && i < 4; ++i)
        a.nomes[i] = nomes.value(0, i).toString();
    // Only the lowest and highest numbers are read, so gaps do not show: tables 1, 2 and 9 of one
    // environment come back as 1 to 9.
    const db::Result faixas = conexao().exec(
        QStringLiteral("select  ambiente ,min(mes_003) as numeroinicial,max(mes_003) as numerofinal from mesa "
                       " where sit_001=4 and emp_001=:emp GROUP BY ambiente order by ambiente"),
        empresa);
    for (int r = 0; r < faixas.rowCount(); ++r) {
        const int ambiente = faixas.value(r, 0).toInt();
        // Environment 3 goes to index 2. Tables with another number, or with none, which toInt
        // turns into 0, belong to no row of the form.
        if (ambiente >= 1 && ambiente <= 4)
            a.faixas[ambiente - 1] = {faixas.value(r, 1).toInt(), faixas.value(r, 2).toInt()};
    }
    return a;
}

namespace {

// One environment as one value: what the conflict check compares and the warning shows.
QString textoAmbiente(const QString& nome, const FaixaMesas& faixa)
{
    // Names are trimmed and a blank one becomes "sem nome", so a change of outer spaces alone does
    // not count as a change. A typical value is "Varanda (mesas 1 a 10)".
    return QStringLiteral("%1 (mesas %2 a %3)")
        .arg(nome.trimmed().isEmpty() ? QStringLiteral("sem nome") : nome.trimmed())
        .arg(faixa.inicial)
        .arg(faixa.final);
}

void gravaAmbiente(int i, const QString& nome, const FaixaMesas& faixa)
{
    const Params params{{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("nome"), nome}};
    const QString coluna = QStringLiteral("ambiente%1").arg(i + 1);
    // The update comes first and its row count decides: 0 means the company has no names row yet,
    // so one is inserted with this column. The next environment written then finds it and updates
    // it.
    if (ExecutaComandoSQL(QStringLiteral("update ambiente set %1 = :nome where id_empresa = :emp and id_ambiente is null")
                              .arg(coluna),
                          params) == 0)
        ExecutaComandoSQL(QStringLiteral("insert into ambiente (id_empresa, %1) values (:emp, :nome)").arg(coluna), params);
    // For environments 2 to 4 a first number of 0 stores the name alone and moves no table.
    if (i > 0 && faixa.inicial <= 0)
        return;
    ExecutaComandoSQL(QStringLiteral("update mesa set ambiente =:ambiente where mes_003 >=:mesainicial and "
                                     "mes_003 <=:mesafinal and emp_001=:id_empresa"),
                      Params{{QStringLiteral("ambiente"), i + 1},
                             {QStringLiteral("mesainicial"), faixa.inicial},
                             {QStringLiteral("mesafinal"), faixa.final},
                             {QStringLiteral("id_empresa"), RecProj.iEmp}});
}

}  // namespace

bool gravaAmbientes(const AmbientesEmpresa& lidos, const QStringList& nomes, const FaixasAmbientes& faixas)
{
    // The names row has no key of its own: the company's row is locked for it, and each
    // environment (its name and its range) is one list of the company, written only when this
    // form changed it.
    LinhaEditada linha;
    linha.tabela = QStringLiteral("empresas");
    linha.chaves = {{QStringLiteral("emp_001"), RecProj.iEmp}};
    for (int i = 0; i < 4; ++i) {
        ListaFilha a;
        a.nome = QStringLiteral("ambiente%1").arg(i + 1);
        a.legenda = QStringLiteral("Ambiente %1").arg(i + 1);
        // `lida` is what the form opened with and `atual` what it holds now; both go through the
        // same function, or equal data could look changed.
        a.lida = textoAmbiente(lidos.nomes.value(i), lidos.faixas[i]);
        a.atual = textoAmbiente(nomes.value(i), faixas[i]);
        // Reads the database again when called, so that a change by another terminal since the
        // form opened can be noticed.
        a.le = [i](db::Connection&) {
            const AmbientesEmpresa agora = leAmbientes();
            return QVariant(textoAmbiente(agora.nomes.value(i), agora.faixas[i]));
        };
        // Name and range are captured by value, so the stored function does not depend on the
        // caller's lists.
        a.grava = [i, nome = nomes.value(i), faixa = faixas[i]](db::Connection&) { gravaAmbiente(i, nome, faixa); };
        linha.listas << a;
    }
    // Only Desistiu gives false; database errors are not caught here and reach the form.
    return gravaAlteracoes(conexao(), linha).resultado != ResultadoGravacao::Desistiu;
}

}  // namespace qvx::cadastros
