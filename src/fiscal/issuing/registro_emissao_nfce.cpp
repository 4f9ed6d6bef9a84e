#include "fiscal/issuing/registro_emissao_nfce.h"

#include <QRegularExpression>
#include <QStringList>

#include "shell/db/connection.h"

namespace qvx::issuing {
namespace {

QString textoEstado(EstadoEmissao estado)
{
    switch (estado) {
    case EstadoEmissao::Autorizada: return QStringLiteral("autorizada");
    case EstadoEmissao::Offline: return QStringLiteral("offline");
    default: return QStringLiteral("pendente");
    }
}

EstadoEmissao estadoDe(const QString& texto)
{
    if (texto == QLatin1String("autorizada"))
        return EstadoEmissao::Autorizada;
    if (texto == QLatin1String("offline"))
        return EstadoEmissao::Offline;
    return EstadoEmissao::Pendente;
}

db::Params chaveDe(const RegistroEmissaoNFCe& r)
{
    return {{QStringLiteral("empresa"), r.id_empresa}, {QStringLiteral("venda"), r.id_venda}};
}

// Consecutive numbers of a one-column result, in order, as ranges (first, last).
QList<QPair<int, int>> FaixasDeNumeros(const db::Result& r)
{
    QList<QPair<int, int>> faixas;
    for (int l = 0; l < r.rowCount(); ++l) {
        const int numero = r.value(l, 0).toInt();
        if (!faixas.isEmpty() && faixas.last().second == numero - 1)
            faixas.last().second = numero;
        else
            faixas.append({numero, numero});
    }
    return faixas;
}

}  // namespace

std::optional<RegistroEmissaoNFCe> LerRegistroEmissao(db::Connection& conexao, int id_venda, int id_empresa)
{
    const db::Result r = conexao.execPrepared(
        QStringLiteral("select serie, numero, chave, coalesce(chave_anterior, ''), emissao, tp_emis, estado, gravada,"
                       "       coalesce(documento, ''), coalesce(documento_anterior, ''), coalesce(recusa_relogio, '')"
                       "  from nfce_emissao where id_empresa = :empresa and id_venda = :venda"),
        {{QStringLiteral("empresa"), id_empresa}, {QStringLiteral("venda"), id_venda}});
    if (r.rowCount() == 0)
        return std::nullopt;
    RegistroEmissaoNFCe e;
    e.id_empresa = id_empresa;
    e.id_venda = id_venda;
    e.serie = r.value(0, 0).toInt();
    e.numero = r.value(0, 1).toInt();
    e.chave = r.text(0, 2);
    e.chave_anterior = r.text(0, 3);
    e.emissao = r.value(0, 4).toDateTime();
    e.contingencia = r.value(0, 5).toInt() == 9;
    e.estado = estadoDe(r.text(0, 6));
    e.gravada = r.value(0, 7).toBool();
    e.documento = r.text(0, 8).toStdString();
    e.documento_anterior = r.text(0, 9).toStdString();
    e.recusa_relogio = r.text(0, 10);
    return e;
}

int ProximoNumeroNFCe(db::Connection& conexao, int id_empresa, int serie, const QString& coluna_contador,
                      const QString& tabela_numeros)
{
    // the names reach the SQL text: only the schema's own are taken
    conexao.requireColumn(QStringLiteral("empresas"), coluna_contador);
    conexao.requireColumn(tabela_numeros, QStringLiteral("numero"));
    // the counter row locked, then the highest number read after it: one call
    const db::Result r = conexao.execPrepared(
        QStringLiteral("select fn_proximo_numero_dfe(:empresa, :serie, :coluna, :tabela)"),
        {{QStringLiteral("empresa"), id_empresa},
         {QStringLiteral("serie"), serie},
         {QStringLiteral("coluna"), coluna_contador},
         {QStringLiteral("tabela"), tabela_numeros}});
    if (r.rowCount() == 0 || r.isNull(0, 0))
        throw std::runtime_error(QStringLiteral("Empresa %1 não encontrada.").arg(id_empresa).toStdString());
    return r.value(0, 0).toInt();
}

bool ChaveDeDocumento(const QString& chave)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
    return digitos.match(chave).hasMatch();
}

RegistroEmissaoNFCe RegistraTentativa(db::Connection& conexao, int id_venda, int id_empresa, int serie,
                                      bool contingencia,
                                      const std::function<DocumentoNumerado(int numero)>& documento)
{
    RegistroEmissaoNFCe r;
    r.id_empresa = id_empresa;
    r.id_venda = id_venda;
    r.serie = serie;
    r.contingencia = contingencia;
    r.estado = EstadoEmissao::Pendente;
    // The company's counter row is every terminal's queue: held to take the number and, as
    // the key is known only from the document built with it, for that build too (the document
    // in memory: no signing, no network), so the key is written with the number; a build that
    // fails rolls both back and the number stays the next closing's.
    db::Transaction t(conexao);
    r.numero = ProximoNumeroNFCe(conexao, id_empresa, serie);
    const DocumentoNumerado d = documento(r.numero);
    r.chave = d.chave;
    r.emissao = d.emissao;
    // The sale's row shared after the company's (the order of every write-back) in the same
    // statement that records the attempt: a return holds it while it records, so one recorded
    // since the items were read is seen here and refuses the document (nothing recorded); one
    // that comes later sees this attempt pending and refuses itself.
    const db::Result registrada = conexao.execPrepared(
        QStringLiteral("with venda_lida as (select exists (select 1 from devolucaoitem d where d.id_venda = v.ven_001 "
                       "    and d.id_empresa = v.emp_001 and d.quantidade > 0) as devolvida "
                       "  from venda v where v.ven_001 = :venda and v.emp_001 = :empresa for share of v) "
                       "insert into nfce_emissao (id_empresa, id_venda, serie, numero, chave, emissao, tp_emis, estado) "
                       "select :empresa, :venda, :serie::integer, :numero::integer, :chave::varchar, "
                       "  :emissao::timestamp, :tp::integer, 'pendente' "
                       "where not coalesce((select devolvida from venda_lida), false) returning numero"),
        {{QStringLiteral("empresa"), id_empresa},
         {QStringLiteral("venda"), id_venda},
         {QStringLiteral("serie"), serie},
         {QStringLiteral("numero"), r.numero},
         {QStringLiteral("chave"), r.chave},
         {QStringLiteral("emissao"), r.emissao},
         {QStringLiteral("tp"), contingencia ? 9 : 1}});
    if (registrada.rowCount() == 0)
        throw std::runtime_error(QStringLiteral("Esta venda teve itens devolvidos: a NFC-e sairia com as "
                                                "quantidades vendidas antes da devolução e não é emitida.")
                                     .toStdString());
    t.commit();
    return r;
}

void TrocaPorContingencia(db::Connection& conexao, RegistroEmissaoNFCe& registro, const QString& chave,
                          const QDateTime& emissao)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("chave"), chave).set(QStringLiteral("anterior"), registro.chave).set(QStringLiteral("emissao"), emissao);
    conexao.execPrepared(QStringLiteral("update nfce_emissao set chave_anterior = :anterior, chave = :chave, emissao = :emissao,"
                                " tp_emis = 9, documento_anterior = documento"
                                " where id_empresa = :empresa and id_venda = :venda"),
                 p);
    registro.chave_anterior = registro.chave;
    registro.documento_anterior = registro.documento;
    registro.chave = chave;
    registro.emissao = emissao;
    registro.contingencia = true;
}

void MarcaEstado(db::Connection& conexao, RegistroEmissaoNFCe& registro, EstadoEmissao estado)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("estado"), textoEstado(estado));
    conexao.execPrepared(QStringLiteral("update nfce_emissao set estado = :estado where id_empresa = :empresa and id_venda = :venda"), p);
    registro.estado = estado;
}

void TrocaChave(db::Connection& conexao, RegistroEmissaoNFCe& registro, const QString& chave,
                const QDateTime& emissao, bool contingencia)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("chave"), chave).set(QStringLiteral("emissao"), emissao).set(QStringLiteral("tp"), contingencia ? 9 : 1);
    conexao.execPrepared(QStringLiteral("update nfce_emissao set chave = :chave, emissao = :emissao, tp_emis = :tp,"
                                " chave_anterior = null, documento_anterior = null"
                                " where id_empresa = :empresa and id_venda = :venda"),
                 p);
    registro.chave = chave;
    registro.emissao = emissao;
    registro.contingencia = contingencia;
    registro.chave_anterior.clear();
    registro.documento_anterior.clear();
}

void GuardaDocumento(db::Connection& conexao, RegistroEmissaoNFCe& registro, const std::string& documento)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("documento"), QString::fromStdString(documento));
    conexao.execPrepared(QStringLiteral("update nfce_emissao set documento = :documento where id_empresa = :empresa and id_venda = :venda"),
                 p);
    registro.documento = documento;
}

void MarcaEstadoComDocumento(db::Connection& conexao, RegistroEmissaoNFCe& registro, EstadoEmissao estado,
                             const std::string& documento)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("estado"), textoEstado(estado)).set(QStringLiteral("documento"), QString::fromStdString(documento));
    conexao.execPrepared(QStringLiteral("update nfce_emissao set estado = :estado, documento = :documento"
                                        " where id_empresa = :empresa and id_venda = :venda"),
                         p);
    registro.estado = estado;
    registro.documento = documento;
}

void ApagaTentativa(db::Connection& conexao, const RegistroEmissaoNFCe& registro, bool enviada)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("enviada"), enviada);
    // one statement: the number is never lost between the delete and its keeping
    conexao.execPrepared(QStringLiteral("with apagada as (delete from nfce_emissao where id_empresa = :empresa"
                                        "   and id_venda = :venda returning id_empresa, serie, numero)"
                                        " insert into nfce_numero_livre (id_empresa, serie, numero, enviado)"
                                        " select id_empresa, serie, numero, :enviada from apagada"
                                        " on conflict (id_empresa, serie, numero) do update"
                                        "   set enviado = nfce_numero_livre.enviado or excluded.enviado"),
                         p);
}

void MarcaRecusaRelogio(db::Connection& conexao, RegistroEmissaoNFCe& registro, const QString& texto)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("texto"), texto.isEmpty() ? QVariant() : QVariant(texto));
    conexao.execPrepared(QStringLiteral("update nfce_emissao set recusa_relogio = :texto"
                                        " where id_empresa = :empresa and id_venda = :venda"),
                         p);
    registro.recusa_relogio = texto;
}

void MarcaNumeroNaSefaz(db::Connection& conexao, const RegistroEmissaoNFCe& registro, const QString& chave_sefaz,
                        const QString& motivo)
{
    db::Params p = chaveDe(registro);
    p.set(QStringLiteral("chave"), chave_sefaz);
    p.set(QStringLiteral("motivo"), motivo.isEmpty() ? QVariant() : QVariant(motivo));
    // one statement: the number is out of use the moment the attempt is gone
    conexao.execPrepared(QStringLiteral("with apagada as (delete from nfce_emissao where id_empresa = :empresa"
                                        "   and id_venda = :venda returning id_empresa, serie, numero),"
                                        " livre as (delete from nfce_numero_livre l using apagada a"
                                        "   where l.id_empresa = a.id_empresa and l.serie = a.serie"
                                        "     and l.numero = a.numero)"
                                        " insert into nfce_numero_na_sefaz (id_empresa, serie, numero, chave, motivo)"
                                        " select id_empresa, serie, numero, :chave, :motivo from apagada"
                                        " on conflict (id_empresa, serie, numero) do update set chave = excluded.chave,"
                                        "   motivo = excluded.motivo"),
                         p);
}

QList<QPair<int, int>> NumerosNaSefazNFCe(db::Connection& conexao, int id_empresa, int serie)
{
    const db::Result r = conexao.execPrepared(QStringLiteral("select numero from nfce_numero_na_sefaz"
                                                             " where id_empresa = :empresa and serie = :serie"
                                                             " order by numero"),
                                              {{QStringLiteral("empresa"), id_empresa}, {QStringLiteral("serie"), serie}});
    return FaixasDeNumeros(r);
}

QList<QPair<int, int>> NumerosSemDocumentoNFCe(db::Connection& conexao, int id_empresa, int serie)
{
    const db::Result r = conexao.execPrepared(QStringLiteral("select numero from fn_numeros_nfce_sem_documento(:empresa, :serie)"),
                                              {{QStringLiteral("empresa"), id_empresa}, {QStringLiteral("serie"), serie}});
    return FaixasDeNumeros(r);
}

QString TextoFaixasNumeros(const QList<QPair<int, int>>& faixas)
{
    QStringList textos;
    for (const auto& [inicial, final] : faixas)
        textos << (inicial == final ? QString::number(inicial) : QStringLiteral("%1 a %2").arg(inicial).arg(final));
    return textos.join(QStringLiteral(", "));
}

QString NumeroEmUsoNaFaixa(db::Connection& conexao, int id_empresa, int modelo, int serie, int inicial, int final)
{
    const db::Params p{{QStringLiteral("empresa"), id_empresa},
                       {QStringLiteral("serie"), serie},
                       {QStringLiteral("inicial"), inicial},
                       {QStringLiteral("final"), final},
                       {QStringLiteral("modelo"), QStringLiteral("%1").arg(modelo, 2, 10, QLatin1Char('0'))}};
    // the attempts' record, then the keys the sales and invoices hold (series and number are
    // digits 23-25 and 26-34 of a key, its model 21-22)
    const db::Result r = conexao.execPrepared(
        QStringLiteral(
            "select numero, descricao from ("
            "  select numero, case estado when 'offline' then 'a uma NFC-e emitida em contingência ainda não enviada'"
            "    when 'pendente' then 'a uma NFC-e enviada que aguarda a resposta da SEFAZ' else 'a uma NFC-e autorizada'"
            "    end"
            "    as descricao"
            "    from nfce_emissao where :modelo = '65' and id_empresa = :empresa and serie = :serie"
            "     and numero between :inicial and :final"
            "  union all"
            "  select numero, 'à NFC-e da venda ' || ven_001 from ("
            "    select ven_001, case when ven_038 ~ '^[0-9]{44}$' and substr(ven_038, 21, 2) = '65'"
            "      then substr(ven_038, 23, 3)::integer end as serie,"
            "      case when ven_038 ~ '^[0-9]{44}$' then substr(ven_038, 26, 9)::integer end as numero"
            "    from venda where :modelo = '65' and emp_001 = :empresa) chaves"
            "   where serie = :serie and numero between :inicial and :final"
            "  union all"
            "  select numero, 'à NF-e de saída ' || id_nota_saida from nota_saida"
            "   where :modelo = '55' and id_empresa = :empresa and serie = :serie and numero between :inicial and :final"
            "  union all"
            "  select numero, 'a uma NFC-e que a SEFAZ tem sob outra chave (' || coalesce(nullif(chave, ''),"
            "    'não informada') || ')' from nfce_numero_na_sefaz"
            "   where :modelo = '65' and id_empresa = :empresa and serie = :serie and numero between :inicial and :final"
            "  union all"
            "  select numero, 'a uma NF-e que a SEFAZ tem sob outra chave (' || motivo || ')' from nfe_numero_na_sefaz"
            "   where :modelo = '55' and id_empresa = :empresa and serie = :serie and numero between :inicial and :final"
            ") usados order by numero limit 1"),
        p);
    if (r.rowCount() == 0)
        return {};
    return QStringLiteral("O número %1 da série %2 pertence %3: um número que o sistema emitiu, guarda pendente ou que "
                          "a SEFAZ já tem não é inutilizado.")
        .arg(r.value(0, 0).toInt())
        .arg(serie)
        .arg(r.text(0, 1));
}

void ReservaFaixaInutilizacao(db::Connection& conexao, int id_empresa, int modelo, int serie, int inicial, int final)
{
    if (modelo != 65)
        return;
    conexao.execPrepared(QStringLiteral("update nfce_numero_livre set enviado = true where id_empresa = :empresa"
                                        " and serie = :serie and numero between :inicial and :final"),
                         {{QStringLiteral("empresa"), id_empresa},
                          {QStringLiteral("serie"), serie},
                          {QStringLiteral("inicial"), inicial},
                          {QStringLiteral("final"), final}});
}

void ContinuaAposFaixaInutilizada(db::Connection& conexao, int id_empresa, int modelo, int serie, int inicial,
                                  int final)
{
    conexao.execPrepared(QStringLiteral("insert into nfce_faixa_inutilizada (id_empresa, modelo, serie, inicial, final)"
                                        " values (:empresa, :modelo, :serie, :inicial, :final)"),
                         {{QStringLiteral("empresa"), id_empresa},
                          {QStringLiteral("modelo"), modelo},
                          {QStringLiteral("serie"), serie},
                          {QStringLiteral("inicial"), inicial},
                          {QStringLiteral("final"), final}});
    const QString contador = modelo == 55 ? QStringLiteral("numero_nfe") : QStringLiteral("numero_nfce");
    const QString serieEmUso = modelo == 55 ? QStringLiteral("serie_nfe") : QStringLiteral("serie_nfce");
    // both names are program constants
    conexao.execPrepared(QStringLiteral("update empresas set %1 = greatest(coalesce(%1, 0), :final)"
                                        " where emp_001 = :empresa and %2 = :serie")
                             .arg(contador, serieEmUso),
                         {{QStringLiteral("final"), final},
                          {QStringLiteral("empresa"), id_empresa},
                          {QStringLiteral("serie"), serie}});
}

}  // namespace qvx::issuing
