#include "restaurant/cozinha/fila_cozinha.h"

#include <QCoreApplication>
#include <algorithm>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/escpos/descritor.h"
#include "platform/escpos/pos_erro.h"
#include "platform/mutacoes.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/scope_guard.h"
#include "restaurant/cozinha/rep_impressao_cozinha.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "shell/db/db_error.h"
#include "shell/db/result.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::restaurante {
namespace {

// The queued production orders: one row per sale and sector with an item waiting.
const QString kSqlFilaSelecao = QStringLiteral(
    "select distinct v.ven_001, coalesce(v.cli_001, 0) as cli_001, v.ven_024, i.ite_013 "
    "  from vendaitem i "
    "  join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
    " where i.emp_001 = :emp and v.ven_024 in ('M', 'D', 'B', 'C') and v.ven_023 = 'N' "
    "   and i.ite_013 in (1, 2, 3, 4, 5) and i.ite_008 = 'N' and i.ite_011 = 'S' "
    " order by v.ven_001, i.ite_013");


// The claim, one statement committed on its own: the order's unprinted live items (queued
// or not) and its queued rows that are no longer live are stamped with this pass's token,
// its server session (so a killed station's claim is free at once) and a short time, and
// nothing else is held: the ticket is read afterwards, and no row stays locked while a
// printer is awaited. Nothing when another pass holds a claim on part of the order; rows
// another statement holds at that moment are skipped (the next pass takes them), so the
// claim never waits on another station.
const QString kSqlFilaReserva = QStringLiteral(
    "with livres as (select ite_001 from vendaitem "
    "  where emp_001 = :emp and ven_001 = :venda and ite_013 = any(:setores::integer[]) and ite_008 = 'N' "
    "    and (sit_001 = 4 or ite_011 = 'S') and not (" QVX_RESERVA_VIVA("") ") "
    "    and not exists (select 1 from vendaitem o "
    "                     where o.emp_001 = :emp and o.ven_001 = :venda and o.ite_013 = any(:setores::integer[]) "
    "                       and o.ite_008 = 'N' and (o.sit_001 = 4 or o.ite_011 = 'S') and " QVX_RESERVA_VIVA("o.") ") "
    "  order by ite_001 for update skip locked) "
    "update vendaitem v set fila_reserva = :token::uuid, "
    "       fila_reserva_ate = clock_timestamp() + make_interval(secs => :segundos), "
    "       fila_reserva_pid = pg_backend_pid(), "
    "       fila_reserva_sessao = (select backend_start from pg_stat_activity where pid = pg_backend_pid()) "
    "  from livres l where v.emp_001 = :emp and v.ven_001 = :venda and v.ite_001 = l.ite_001 "
    "returning v.ite_001, v.ite_013, v.quantidade_impressao");

// The statements on this pass's claimed rows after the claim lock them in item order and skip
// those another statement holds at that moment, so none waits nor deadlocks. Each answers how
// many rows it changed ("feitas") and how many of the rows named are still this pass's
// ("nossas").
#define QVX_NOSSAS_TRAVADAS                                                                        \
    "with nossas as (select ite_001 from vendaitem "                                               \
    "                 where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[]) " \
    "                   and fila_reserva = :token::uuid order by ite_001 for update skip locked), "
#define QVX_FEITAS_E_NOSSAS                                                                        \
    "select (select count(*) from feitas) as feitas, "                                             \
    "       (select count(*) from vendaitem where emp_001 = :emp and ven_001 = :venda "            \
    "           and ite_001 = any(:itens::integer[]) and fila_reserva = :token::uuid) as nossas"

// Just before a ticket goes out: the claim is taken again on its current session.
const QString kSqlFilaRetoma = QStringLiteral(
    QVX_NOSSAS_TRAVADAS
    "feitas as (update vendaitem v set fila_reserva_ate = clock_timestamp() + make_interval(secs => :segundos), "
    "       fila_reserva_pid = pg_backend_pid(), "
    "       fila_reserva_sessao = (select backend_start from pg_stat_activity where pid = pg_backend_pid()) "
    "  from nossas n where v.emp_001 = :emp and v.ven_001 = :venda and v.ite_001 = n.ite_001 returning 1) "
    QVX_FEITAS_E_NOSSAS);

const QString kSqlFilaTicket = QStringLiteral(
    "select case v.ven_024 when 'M' then coalesce(m.mes_002, '') when 'D' then 'DELIVERY' "
    "            when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '') else 'VENDA' end as mesa_delivery, "
    "       v.ven_029, i.ite_001, "
    "       left(p.mat_003 || case when i.b_venda_tamanho then ' (' || coalesce(case i.tamanho "
    "            when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g "
    "            when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, '') || ')' else '' end, 100) as produto, "
    "       case when u.usu_001 is null then '' else 'GARÇOM: ' || u.usu_002 end as garcom, "
    "       coalesce(i.item_fracionado, 0) as item_fracionado, i.quantidade_impressao, i.mat_001, "
    "       v.ven_024, coalesce(v.ven_027, '') as nome_mesa, v.b_taxa_entrega, v.data_agendamento, "
    "       v.hora_agendamento "
    "  from vendaitem i "
    "  join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
    "  join materiais p on p.mat_001 = i.mat_001 and p.emp_001 = i.emp_001 "
    "  left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
    "  left join usuarios u on u.usu_001 = i.gar_001 "
    "  left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
    " where i.emp_001 = :emp and i.ven_001 = :venda and i.ite_001 = any(:itens::integer[]) and i.sit_001 = 4 "
    "   and i.fila_reserva = :token::uuid "
    " order by i.ite_001");

// Observations first, then the add-ons; a fraction group's add-ons are those recorded on
// its highest-numbered item and print under that item only.
const QString kSqlFilaExtras = QStringLiteral(
    "select ite_001 as item, 0 as ordem, left('OBS.: ' || ite_006, 100) as texto, '' as chave, 0 as id "
    "  from vendaitem "
    " where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[]) and coalesce(ite_006, '') <> '' "
    "union all "
    "select vo.id_vendaitem, 1, left('OPC.: ' || o.descricao, 100), o.descricao, o.id_opcional "
    "  from vendaitemopcional vo "
    "  join opcional o on o.id_opcional = vo.id_opcional "
    "  join vendaitem i on i.emp_001 = vo.id_empresa and i.ven_001 = vo.id_venda and i.ite_001 = vo.id_vendaitem "
    " where vo.id_empresa = :emp and vo.id_venda = :venda and vo.id_vendaitem = any(:itens::integer[]) "
    "   and (coalesce(i.item_fracionado, 0) = 0 "
    "        or i.ite_001 = (select max(g.ite_001) from vendaitem g where g.emp_001 = i.emp_001 "
    "                          and g.ven_001 = i.ven_001 and g.item_fracionado = i.item_fracionado and g.sit_001 = 4)) "
    " order by 1, 2, 4, 5");

const QString kSqlFilaIngredientes = QStringLiteral(
    "select mc.id_material, coalesce(c.descricao, '') as descricao, coalesce(u.uni_003, '') as unidade, mc.quantidade "
    "  from materiais_composicao mc "
    "  join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa "
    "  left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa "
    " where mc.id_empresa = :emp and mc.id_material = any(:materiais::integer[]) "
    " order by mc.id_material, c.descricao, mc.id_composicao");

const QString kSqlFilaCliente = QStringLiteral(
    "select coalesce(cli_002, '') as nome, coalesce(cep_004, '') as rua, coalesce(cep_003, '') as bairro "
    "  from clientes where cli_001 = :cli and emp_001 = :emp");

// Printed: the rows the ticket read. A row whose quantity grew while the ticket printed
// keeps the rest to print (and its own queued flag); the others are done.
const QString kSqlFilaMarca = QStringLiteral(
    QVX_NOSSAS_TRAVADAS
    "feitas as (update vendaitem v "
    "   set ite_008 = case when v.quantidade_impressao > t.qtd then 'N' else 'S' end, "
    "       ite_011 = case when v.quantidade_impressao > t.qtd then v.ite_011 else 'N' end, "
    "       quantidade_impressao = case when v.quantidade_impressao > t.qtd "
    "                                   then v.quantidade_impressao - t.qtd else 0 end, "
    "       fila_reserva = null, fila_reserva_ate = null "
    "  from unnest(:itens::integer[], :quantidades::numeric[]) as t(ite, qtd), nossas n "
    " where v.emp_001 = :emp and v.ven_001 = :venda and v.ite_001 = t.ite and n.ite_001 = t.ite returning 1) "
    QVX_FEITAS_E_NOSSAS);

// A claim still this pass's lasts longer; rows that another statement holds at that moment
// are skipped (the next renewal takes them), so the renewal never waits nor deadlocks.
const QString kSqlFilaRenova = QStringLiteral(
    "update vendaitem v set fila_reserva_ate = clock_timestamp() + make_interval(secs => :segundos) "
    "  from (select ite_001 from vendaitem "
    "         where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[]) "
    "           and fila_reserva = :token::uuid order by ite_001 for update skip locked) r "
    " where v.emp_001 = :emp and v.ven_001 = :venda and v.ite_001 = r.ite_001");

const QString kSqlFilaDevolve = QStringLiteral(
    QVX_NOSSAS_TRAVADAS
    "feitas as (update vendaitem v set fila_reserva = null, fila_reserva_ate = null "
    "  from nossas n where v.emp_001 = :emp and v.ven_001 = :venda and v.ite_001 = n.ite_001 returning 1) "
    QVX_FEITAS_E_NOSSAS);

// An unconfirmed ticket sent again: its rows queued with what it printed.
const QString kSqlFilaReimprime = QStringLiteral(
    "update vendaitem v set ite_008 = 'N', ite_011 = 'S', "
    "       quantidade_impressao = coalesce(v.quantidade_impressao, 0) + t.qtd "
    "  from unnest(:itens::integer[], :quantidades::numeric[]) as t(ite, qtd) "
    " where v.emp_001 = :emp and v.ven_001 = :venda and v.ite_001 = t.ite and v.sit_001 = 4");

#undef QVX_RESERVA_VIVA
#undef QVX_NOSSAS_TRAVADAS
#undef QVX_FEITAS_E_NOSSAS

QString filaArray(const QList<int>& valores)
{
    QStringList t;
    for (int v : valores)
        t << QString::number(v);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString filaArrayNumeros(const QList<double>& valores)
{
    QStringList t;
    for (double v : valores)
        t << QString::number(v, 'f', 3);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

int filaInt(const db::Result& r, int linha, const char* coluna)
{
    return r.value(linha, r.columnIndex(QLatin1String(coluna))).toInt();
}

QString filaTexto(const db::Result& r, int linha, const char* coluna)
{
    return r.text(linha, r.columnIndex(QLatin1String(coluna)));
}

double filaNumero(const db::Result& r, int linha, const char* coluna)
{
    return r.value(linha, r.columnIndex(QLatin1String(coluna))).toDouble();
}

// A claim another station took: this pass sends nothing more of its order.
struct ReservaPerdida {};
// Rows of an order that another session kept holding: the order waits for the next pass.
struct LinhasPresas {};

// A lock conflict the server reported: the order waits for the next pass, no text shown.
bool conflitoDeTrava(const db::DbError& e)
{
    return e.isLockNotAvailable() || e.sqlstate() == QLatin1String("40P01") || e.sqlstate() == QLatin1String("40001");
}

// A held row is tried again after this pause.
constexpr std::chrono::milliseconds kPausaLinhaPresa(100);
constexpr int kTentativasRetoma = 5;
constexpr int kTentativasMarca = 20;

// Holds back the messages of one pre-bill's print, to show them once for its request; the
// questions go on to the prompt in use.
class PromptRetido final : public Prompt {
public:
    explicit PromptRetido(Prompt& seguinte) : seguinte_(seguinte) {}
    void show(const QString& text, const QString& title, PromptIcon icon) override
    {
        mensagens.append({text, title, icon});
    }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons, PromptAnswer padrao,
                     PromptIcon icon) override
    {
        return seguinte_.ask(text, title, buttons, padrao, icon);
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override
    {
        return seguinte_.input(title, label, initial, secret);
    }
    struct Mensagem {
        QString texto, titulo;
        PromptIcon icone;
    };
    QList<Mensagem> mensagens;

private:
    Prompt& seguinte_;
};

}  // namespace

ConfigFilaCozinha LerConfigFilaCozinha()
{
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    ConfigFilaCozinha c;
    c.replicar = LerBooleanConfig(QStringLiteral("CKREPLICAIMPRESSAOCOZINHA"), cfg, false);
    c.copias = std::max(LerIntegerConfig(QStringLiteral("edQtdeViasProducao"), cfg, 1), 1);
    c.expandido = LerBooleanConfig(QStringLiteral("ckImpressaoProducaoExpandido"), cfg, false);
    c.ingredientesMesa = LerBooleanConfig(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHAMESA"), cfg, false);
    c.ingredientesComanda = LerBooleanConfig(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHACOMANDA"), cfg, false);
    c.ingredientesDelivery = LerBooleanConfig(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHADELIVERY"), cfg, false);
    c.enderecoCliente = LerBooleanConfig(QStringLiteral("ckImprimirDadosEndClienteCozinhaDelivery"), cfg, false);
    for (int setor = 1; setor <= 5; ++setor) {
        const auto local = LocalDoSetor(setor);
        if (!local)
            continue;
        LocalFilaCozinha l;
        l.nome = local->nome;
        l.impressora = LerStringConfig(local->chaveImpressora, cfg, QString());
        // Only the counter, the kitchen and the bar can print on pages; the second kitchen
        // and bar are always receipt printers.
        l.escpos = setor > 3 || LerIntegerConfig(local->chaveModo, cfg, 0) == int(ModoImpressao::EscPos);
        l.colunas = LerIntegerConfig(QStringLiteral("COLUNAS"), CaminhoPerfilImpressora(local->nome), 0);
        c.locais.insert(setor, l);
    }
    return c;
}

// Renews the claims of one pass from a connection of its own, every few seconds, while
// the pass's own connection may be waiting on a printer. Ends with the pass; a station
// that dies takes it along, and its claims lapse.
class RenovaReservasFila {
public:
    RenovaReservasFila(db::ConnectionSettings conexao, int segundosReserva, int segundosRenovacao)
        : conexao_(std::move(conexao)), segundosReserva_(segundosReserva),
          intervalo_(std::chrono::seconds(std::max(segundosRenovacao, 1))), thread_([this] { executa(); })
    {
    }
    ~RenovaReservasFila()
    {
        {
            std::lock_guard<std::mutex> l(mutex_);
            parar_ = true;
        }
        acorda_.notify_all();
        thread_.join();
    }
    RenovaReservasFila(const RenovaReservasFila&) = delete;
    RenovaReservasFila& operator=(const RenovaReservasFila&) = delete;

    void acrescenta(const QString& token, int empresa, int venda, const QList<int>& itens)
    {
        std::lock_guard<std::mutex> l(mutex_);
        reservas_.insert(token, {empresa, venda, itens});
    }
    void retira(const QString& token)
    {
        std::lock_guard<std::mutex> l(mutex_);
        reservas_.remove(token);
    }

private:
    struct Reservada {
        int empresa = 0;
        int venda = 0;
        QList<int> itens;
    };

    void executa()
    {
        db::Connection c;
        std::unique_lock<std::mutex> l(mutex_);
        for (;;) {
            acorda_.wait_for(l, intervalo_, [this] { return parar_; });
            if (parar_)
                return;
            const QMap<QString, Reservada> reservas = reservas_;
            l.unlock();
            try {
                if (!reservas.isEmpty() && !c.isOpen())
                    c.open(conexao_);
                for (auto it = reservas.cbegin(); it != reservas.cend(); ++it)
                    c.exec(kSqlFilaRenova, {{QStringLiteral("segundos"), segundosReserva_},
                                            {QStringLiteral("emp"), it->empresa},
                                            {QStringLiteral("venda"), it->venda},
                                            {QStringLiteral("itens"), filaArray(it->itens)},
                                            {QStringLiteral("token"), it.key()}});
            } catch (const std::exception&) {
                c.close();  // tried again at the next renewal, on a new connection
            }
            l.lock();
        }
    }

    const db::ConnectionSettings conexao_;
    const int segundosReserva_;
    const std::chrono::milliseconds intervalo_;
    std::mutex mutex_;
    std::condition_variable acorda_;
    bool parar_ = false;
    QMap<QString, Reservada> reservas_;
    std::thread thread_;
};

FilaCozinha::FilaCozinha(db::Connection& conexao)
    : conexao_(conexao), passe_(&conexao), viva_(std::make_shared<const bool>(true)),
      janela_(std::make_unique<QObject>())
{
    criaImpressora = [] { return std::make_unique<TQvxPosPrinter>(); };
    imprimeRelatorio = [](const report::ReportJob& job, const report::PrintSettings& impressora) {
        job.print(impressora);
    };
}

FilaCozinha::~FilaCozinha() { encerra(); }

void FilaCozinha::encerra()
{
    parar_ = true;
    if (threadDoPasse_.joinable())
        threadDoPasse_.join();
    viva_.reset();
    janela_.reset();  // an end posted by the pass is dropped with it
    executando_ = false;
}

FilaCozinha* FilaCozinha::DoPrograma()
{
    static FilaCozinha* fila = nullptr;
    static bool encerrada = false;
    if (!fila && !encerrada && QCoreApplication::instance()) {
        fila = new FilaCozinha();
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            encerrada = true;
            delete std::exchange(fila, nullptr);
        });
    }
    return fila;
}

void FilaCozinha::TmImpMobileTimer(QTimer* timer)
{
    if (executando_ || parar_)
        return;
    if (!LerBooleanConfig(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), settings::caminhoConfiguracaoTerminal(), false))
        return;
    executando_ = true;
    timerDoPasse_ = timer;
    if (timer)
        timer->stop();
    if (passeAoLado) {
        iniciaPasseAoLado();
        return;
    }
    try {
        ImprimePedidoProducao();
        ImprimePrefechamentoMobile();
    } catch (...) {
        erroDoPasse_ = std::current_exception();
    }
    concluiPasse();
}

void FilaCozinha::ImprimePedidoProducao() { ImprimePedidoProducao(LerConfigFilaCozinha()); }

// The window's thread never waits for a printer nor for the pass: the pass runs on a thread
// of its own, on a connection of its own (opened again when it breaks), and its end is posted
// back to the window's thread.
void FilaCozinha::iniciaPasseAoLado()
{
    std::optional<ConfigFilaCozinha> config;
    try {
        config = LerConfigFilaCozinha();
        preContasDoPasse_ = montaPreContas();
    } catch (...) {
        erroDoPasse_ = std::current_exception();
        concluiPasse();
        return;
    }
    threadDoPasse_ = std::thread([this, config = *config] {
        pthread_setname_np(pthread_self(), "fila_cozinha");
        const escpos::EsperasInterrompiveis interrompiveis(parar_);
        try {
            if (!conexaoPropria_ || !conexaoPropria_->isOpen()) {
                auto c = std::make_unique<db::Connection>();
                c->open(conexao_.settings());
                conexaoPropria_ = std::move(c);
            }
            passe_ = conexaoPropria_.get();
            const ScopeExit volta([this] { passe_ = &conexao_; });
            ImprimePedidoProducao(config);
            enviaPreContas(preContasDoPasse_);
        } catch (...) {
            erroDoPasse_ = std::current_exception();
        }
        if (!parar_)
            QMetaObject::invokeMethod(janela_.get(), [this] { concluiPasse(); }, Qt::QueuedConnection);
    });
}

// On the window's thread, once the pass is over: the pre-bills' outcomes written, the timer
// started again, and only then what the pass has to say (a message box left open holds no
// pass back).
void FilaCozinha::concluiPasse()
{
    if (threadDoPasse_.joinable())
        threadDoPasse_.join();
    const QList<PedidoPreConta> preContas = std::exchange(preContasDoPasse_, {});
    std::exception_ptr erro = std::exchange(erroDoPasse_, nullptr);
    QList<MensagemDoPasse> mensagens;
    try {
        mensagens = registraPreContas(preContas);
    } catch (...) {
        if (!erro)
            erro = std::current_exception();
    }
    if (const std::optional<QString> falha = falhaDoPasse(erro))
        mensagens.append({*falha, kTituloAtencao, PromptIcon::Erro});
    executando_ = false;
    if (timerDoPasse_)
        timerDoPasse_->start();
    timerDoPasse_ = nullptr;
    mostra(mensagens);
}

// What a pass the database stopped tells, once until a pass runs through again.
std::optional<QString> FilaCozinha::falhaDoPasse(std::exception_ptr erro)
{
    const bool jaDito = std::exchange(passeEmFalha_, erro != nullptr);
    if (!erro || jaDito)
        return std::nullopt;
    QString texto = QStringLiteral("A impressão dos pedidos foi interrompida; os pedidos continuam na fila.");
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        // what it did not mark stays queued for a later pass
        texto += QStringLiteral("\r\n") + TextoDoErro(e);
    } catch (...) {
    }
    return texto;
}

void FilaCozinha::ImprimePedidoProducao(const ConfigFilaCozinha& config)
{
    const db::Result selecao = passe_->exec(kSqlFilaSelecao, {{QStringLiteral("emp"), RecProj.iEmp}});
    if (selecao.rowCount() == 0)
        return;
    atrasadas_.clear();
    const ScopeExit libera([this] {
        impressoras_.clear();
        renovacao_.reset();
    });

    // Replicating, each sale is one order whose ticket lists all its queued sectors and
    // goes to each of their places; otherwise each sale and sector is an order of its own.
    QList<Pedido> pedidos;
    for (int i = 0; i < selecao.rowCount(); ++i) {
        const int venda = filaInt(selecao, i, "ven_001");
        const int setor = filaInt(selecao, i, "ite_013");
        if (config.replicar && !pedidos.isEmpty() && pedidos.last().id_venda == venda) {
            pedidos.last().setores << setor;
            continue;
        }
        pedidos.append({venda, filaInt(selecao, i, "cli_001"), filaTexto(selecao, i, "ven_024"), {setor}});
    }

    const QString dataHora = br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), environment::now());
    QSet<int> setoresFalhos;
    for (const Pedido& pedido : pedidos) {
        if (parar_)
            break;  // the program ends: what was not printed stays queued
        bool algumLocal = false;
        for (int setor : pedido.setores)
            algumLocal = algumLocal || !setoresFalhos.contains(setor);
        if (!algumLocal)
            continue;
        std::optional<Reserva> r;
        try {
            r = reserva(pedido, config);
        } catch (const db::DbError& e) {
            if (!conflitoDeTrava(e))
                throw;
            continue;  // left for the next pass
        }
        if (!r)
            continue;
        const ScopeExit semRenovar([this, &r] { renovacao_->retira(r->token); });
        QList<int> pendentes = pedido.setores;
        while (!pendentes.isEmpty()) {
            const int setor = pendentes.takeFirst();
            if (setoresFalhos.contains(setor) || !config.locais.contains(setor)) {
                devolve(pedido, *r, setor);
                continue;
            }
            const LocalFilaCozinha& local = config.locais[setor];
            bool confirmada = true;
            // marked as soon as its last copy's bytes went out, before the printer's answer is
            // awaited: a session cut while it is awaited leaves it marked, never printed again
            std::optional<Alcance> marcado;
            try {
                if (!r->ticket.itens.isEmpty())
                    imprime(*r, local, config, dataHora, [&] { retoma(pedido, *r, setor); },
                            [&] { marcado = marcaImpresso(pedido, *r, setor); });
            } catch (const escpos::EImpressaoNaoConfirmada& e) {
                // its bytes went out: marked printed below, never sent again by itself, and
                // named with its order. A late printer keeps taking this pass's tickets (each
                // wait is bounded), so the queue keeps moving; one that answered off line is
                // asked before its next ticket.
                confirmada = false;
                if (e.foraDeLinha())
                    foraDeLinha_.insert(local.nome);
                // late once in this pass: its answer is not awaited again in it, so a late
                // printer costs the pass its lateness once, not once a ticket
                if (e.semResposta())
                    atrasadas_.insert(local.nome);
                naoConfirmada(local, pedido, *r, setor, e.mensagem());
            } catch (const ReservaPerdida&) {
                break;  // told once; nothing more of this order from here
            } catch (const LinhasPresas&) {
                for (int s : QList<int>{setor} + pendentes)
                    devolve(pedido, *r, s);
                break;  // the next pass takes it
            } catch (const db::DbError&) {
                throw;  // the database stopped the pass
            } catch (const std::exception& e) {
                if (marcado) {
                    // its bytes went out and it is marked: named, never sent again by itself
                    confirmada = false;
                    naoConfirmada(local, pedido, *r, setor, QString::fromUtf8(e.what()));
                    goto marcadoAntes;
                }
#ifdef QVX_MUTACOES
                // broken on purpose: the rows marked as if before the printer had answered
                if (mutacao_ativa("cozinha_marcada_antes_da_resposta")) {
                    marcaImpresso(pedido, *r, setor);
                    setoresFalhos.insert(setor);
                    falhou(local, QString::fromUtf8(e.what()));
                    continue;
                }
                // broken on purpose: the failed ticket's rows taken off the queue, neither
                // printed nor named
                if (mutacao_ativa("cozinha_tirada_da_fila")) {
                    passe_->exec(QStringLiteral("update vendaitem set ite_011 = 'N', fila_reserva = null, fila_reserva_ate = null "
                                                "where emp_001 = :emp and ven_001 = :venda and ite_001 = any(:itens::integer[])"),
                                 {{QStringLiteral("emp"), RecProj.iEmp},
                                  {QStringLiteral("venda"), pedido.id_venda},
                                  {QStringLiteral("itens"), filaArray(itensDoSetor(r->linhas, setor))}});
                    setoresFalhos.insert(setor);
                    falhou(local, QString::fromUtf8(e.what()));
                    continue;
                }
#endif
                devolve(pedido, *r, setor);
                setoresFalhos.insert(setor);
                falhou(local, QString::fromUtf8(e.what()));
                continue;
            }
        marcadoAntes:
            if (confirmada)
                locaisEmFalha_.remove(local.nome);
            if (!marcado)
                marcado = marcaImpresso(pedido, *r, setor);
            if (*marcado == Alcance::Todas)
                continue;
            // taken by another station (told), or a row held past the marking: its claim lapses
            // and it prints again; the sectors still to print wait for the next pass
            if (*marcado == Alcance::Perdida)
                perdeuReserva(pedido, true);
            for (int s : pendentes)
                devolve(pedido, *r, s);
            break;
        }
    }
}

std::optional<FilaCozinha::Reserva> FilaCozinha::reserva(const Pedido& pedido, const ConfigFilaCozinha& config)
{
    const db::Params chave{{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("venda"), pedido.id_venda}};
    Reserva r;
    r.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const db::Result linhas = passe_->exec(kSqlFilaReserva, db::Params(chave)
                                                                .set(QStringLiteral("setores"), filaArray(pedido.setores))
                                                                .set(QStringLiteral("token"), r.token)
                                                                .set(QStringLiteral("segundos"), segundosReserva));
    QMap<int, double> quantidades;  // as the claim took them: a quantity grown since prints later
    for (int i = 0; i < linhas.rowCount(); ++i)
        r.linhas.append({filaInt(linhas, i, "ite_001"), filaInt(linhas, i, "ite_013"),
                         filaNumero(linhas, i, "quantidade_impressao")});
    if (r.linhas.isEmpty())
        return std::nullopt;  // nothing free: another pass prints part of it, or it is held
    std::sort(r.linhas.begin(), r.linhas.end(),
              [](const LinhaReservada& a, const LinhaReservada& b) { return a.item < b.item; });
    QList<int> itens;
    for (const LinhaReservada& l : r.linhas) {
        itens << l.item;
        quantidades.insert(l.item, l.quantidade);
    }
    if (!renovacao_)
        renovacao_ = std::make_unique<RenovaReservasFila>(passe_->settings(), segundosReserva, segundosRenovacao);
    renovacao_->acrescenta(r.token, RecProj.iEmp, pedido.id_venda, itens);

    const db::Result ticket = passe_->exec(
        kSqlFilaTicket,
        db::Params(chave).set(QStringLiteral("itens"), filaArray(itens)).set(QStringLiteral("token"), r.token));
    TicketCozinha& t = r.ticket;
    QList<int> doTicket;
    QList<int> materiais;
    for (int i = 0; i < ticket.rowCount(); ++i) {
        if (i == 0) {
            t.mesa_delivery = filaTexto(ticket, i, "mesa_delivery");
            t.tipo_venda = filaTexto(ticket, i, "ven_024");
            t.nome_mesa = filaTexto(ticket, i, "nome_mesa");
            t.nro_venda = filaInt(ticket, i, "ven_029");
            t.garcom = filaTexto(ticket, i, "garcom");  // the header names the first item's waiter
            t.b_taxa_entrega = ticket.value(i, ticket.columnIndex(QStringLiteral("b_taxa_entrega"))).toBool();
            t.data_agendamento = ticket.value(i, ticket.columnIndex(QStringLiteral("data_agendamento"))).toDate();
            t.hora_agendamento = ticket.value(i, ticket.columnIndex(QStringLiteral("hora_agendamento"))).toTime();
        }
        ItemTicketCozinha item;
        item.item = filaInt(ticket, i, "ite_001");
        item.produto = filaTexto(ticket, i, "produto");
        item.item_fracionado = filaInt(ticket, i, "item_fracionado");
        const double qtd = quantidades.value(item.item);
        item.quantidade = item.item_fracionado > 0 ? TextoFracao(qtd) : br::number(qtd, 3);
        doTicket << item.item;
        materiais << filaInt(ticket, i, "mat_001");
        t.itens.append(item);
    }
    if (!doTicket.isEmpty()) {
        const db::Result extras =
            passe_->exec(kSqlFilaExtras, db::Params(chave).set(QStringLiteral("itens"), filaArray(doTicket)));
        for (int i = 0; i < extras.rowCount(); ++i) {
            const int item = filaInt(extras, i, "item");
            for (ItemTicketCozinha& it : t.itens)
                if (it.item == item)
                    it.extras << filaTexto(extras, i, "texto");
        }
        // Counter sales print without ingredients.
        const bool ingredientes = (pedido.tipo_venda == QLatin1String("M") && config.ingredientesMesa) ||
                                  (pedido.tipo_venda == QLatin1String("C") && config.ingredientesComanda) ||
                                  (pedido.tipo_venda == QLatin1String("D") && config.ingredientesDelivery);
        if (ingredientes) {
            const db::Result ingr = passe_->exec(
                kSqlFilaIngredientes,
                {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("materiais"), filaArray(materiais)}});
            for (int k = 0; k < t.itens.size(); ++k)
                for (int i = 0; i < ingr.rowCount(); ++i)
                    if (filaInt(ingr, i, "id_material") == materiais[k])
                        t.itens[k].ingredientes.append({filaTexto(ingr, i, "descricao"), filaTexto(ingr, i, "unidade"),
                                                        filaNumero(ingr, i, "quantidade")});
        }
        if (pedido.cli_001 > 0) {
            const db::Result cli = passe_->exec(
                kSqlFilaCliente, {{QStringLiteral("cli"), pedido.cli_001}, {QStringLiteral("emp"), RecProj.iEmp}});
            if (cli.rowCount() > 0)
                t.cliente = ClienteTicket{filaTexto(cli, 0, "nome"), filaTexto(cli, 0, "rua"), filaTexto(cli, 0, "bairro")};
        }
    }
    return r;
}

void FilaCozinha::imprime(const Reserva& r, const LocalFilaCozinha& local, const ConfigFilaCozinha& config,
                          const QString& data_hora, const std::function<void()>& antesDeEnviar,
                          const std::function<void()>& aoEnviar)
{
    if (!local.escpos) {
        report::ReportJob job(QStringLiteral("Pedido ") + QString::number(r.ticket.nro_venda));
        job.add(repImpressaoCozinha(r.ticket, data_hora));
        for (int i = 0; i < config.copias; ++i) {
            antesDeEnviar();
            imprimeRelatorio(job, {local.impressora, 1});
        }
        aoEnviar();
        return;
    }
    const QString texto =
        MontaTicketCozinha(r.ticket, {local.colunas, config.expandido, config.enderecoCliente, data_hora});
    TQvxPosPrinter& impressora = impressoraDo(local);
    if (foraDeLinha_.contains(local.nome)) {
        // its last answer was off line: nothing goes to it until it says otherwise
        if (impressora.ForaDeLinha())
            throw escpos::EPosPrinterErro(QStringLiteral("a impressora está fora de linha (sem papel, tampa aberta "
                                                         "ou em erro)"));
        foraDeLinha_.remove(local.nome);
    }
    // the claim taken again with the port open, right before the bytes; the order marked once
    // the last copy's bytes went out
    impressora.AntesDeEnviar = antesDeEnviar;
    impressora.AguardaConfirmacao = !atrasadas_.contains(local.nome);
    const ScopeExit semVerificar([&impressora] {
        impressora.AntesDeEnviar = nullptr;
        impressora.AoEnviar = nullptr;
        impressora.AguardaConfirmacao = true;
    });
    for (int i = 0; i < config.copias; ++i) {
        if (i == config.copias - 1)
            impressora.AoEnviar = aoEnviar;
        impressora.Imprimir(texto, false, true, true, 1);
    }
}

QList<int> FilaCozinha::itensDoSetor(const QList<LinhaReservada>& linhas, int setor)
{
    QList<int> itens;
    for (const auto& l : linhas)
        if (l.setor == setor)
            itens << l.item;
    return itens;
}

FilaCozinha::Alcance FilaCozinha::sobreAsReservadas(const QString& sql, const db::Params& params, int itens,
                                                     bool liberaLinhas, int tentativas)
{
    int restantes = itens;
    for (int tentativa = 1;; ++tentativa) {
        const db::Result r = passe_->execPrepared(sql, params);
        const int feitas = r.value(0, 0).toInt();
        const int nossas = r.value(0, 1).toInt();
        if (nossas < (liberaLinhas ? restantes : itens))
            return Alcance::Perdida;
        restantes = liberaLinhas ? restantes - feitas : itens - feitas;
        if (restantes <= 0)
            return Alcance::Todas;
        if (tentativa >= tentativas || parar_)
            return Alcance::Presa;
        std::this_thread::sleep_for(kPausaLinhaPresa);
    }
}

void FilaCozinha::retoma(const Pedido& pedido, const Reserva& r, int setor)
{
    // the rows this place's ticket marks (those of a sector printed before are marked already)
    const QList<int> itens = itensDoSetor(r.linhas, setor);
    if (itens.isEmpty())
        return;
    const Alcance a = sobreAsReservadas(kSqlFilaRetoma,
                                        {{QStringLiteral("emp"), RecProj.iEmp},
                                         {QStringLiteral("venda"), pedido.id_venda},
                                         {QStringLiteral("token"), r.token},
                                         {QStringLiteral("segundos"), segundosReserva},
                                         {QStringLiteral("itens"), filaArray(itens)}},
                                        int(itens.size()), false, kTentativasRetoma);
    if (a == Alcance::Presa)
        throw LinhasPresas();
    if (a == Alcance::Perdida) {
        perdeuReserva(pedido);
        throw ReservaPerdida();
    }
}

void FilaCozinha::perdeuReserva(const Pedido& pedido, bool depoisDeEnviar)
{
    const int numero = pedido.id_venda;
    naJanela([numero, depoisDeEnviar] {
        avisar(depoisDeEnviar
                   ? QStringLiteral("O pedido da venda %1 passou a ser impresso por outra estação quando esta já o "
                                    "tinha enviado: ele pode ter saído duas vezes. Esta estação não imprime mais dele.")
                         .arg(numero)
                   : QStringLiteral("O pedido da venda %1 passou a ser impresso por outra estação; esta estação não "
                                    "imprime mais dele.")
                         .arg(numero));
    });
}

TQvxPosPrinter& FilaCozinha::impressoraDo(const LocalFilaCozinha& local)
{
    auto it = impressoras_.find(local.nome);
    if (it == impressoras_.end())
        it = impressoras_.emplace(local.nome, criaImpressora()).first;
    TQvxPosPrinter& impressora = *it->second;
    if (!impressora.Ativo()) {
        const QString erro = CarregaImpressoraPOS(impressora, local.nome);
        if (!erro.isEmpty())
            throw std::runtime_error(erro.toStdString());
    }
    return impressora;
}

FilaCozinha::Alcance FilaCozinha::marcaImpresso(const Pedido& pedido, const Reserva& r, int setor)
{
    QList<int> itens;
    QList<double> quantidades;
    for (const LinhaReservada& l : r.linhas)
        if (l.setor == setor) {
            itens << l.item;
            quantidades << l.quantidade;
        }
    if (itens.isEmpty())
        return Alcance::Todas;
    return sobreAsReservadas(kSqlFilaMarca,
                             {{QStringLiteral("emp"), RecProj.iEmp},
                              {QStringLiteral("venda"), pedido.id_venda},
                              {QStringLiteral("token"), r.token},
                              {QStringLiteral("itens"), filaArray(itens)},
                              {QStringLiteral("quantidades"), filaArrayNumeros(quantidades)}},
                             int(itens.size()), true, kTentativasMarca);
}

// A row still held elsewhere after a few tries keeps the claim until it lapses.
void FilaCozinha::devolve(const Pedido& pedido, const Reserva& r, int setor)
{
    const QList<int> itens = itensDoSetor(r.linhas, setor);
    if (itens.isEmpty())
        return;
    sobreAsReservadas(kSqlFilaDevolve,
                      {{QStringLiteral("emp"), RecProj.iEmp},
                       {QStringLiteral("venda"), pedido.id_venda},
                       {QStringLiteral("token"), r.token},
                       {QStringLiteral("itens"), filaArray(itens)}},
                      int(itens.size()), true, kTentativasRetoma);
}

// What the pass shows goes to the window's thread, where it is shown in turn; the pass goes
// on without waiting for it. Nothing is shown once the queue is ending, nor with no
// application (a widget is never built off the window's thread or after it is gone).
void FilaCozinha::naJanela(std::function<void()> mostra)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || parar_)
        return;
    if (QThread::currentThread() == app->thread()) {
        mostra();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [viva = std::weak_ptr<const bool>(viva_), mostra = std::move(mostra)] {
            if (viva.lock())
                mostra();
        },
        Qt::QueuedConnection);
}

void FilaCozinha::falhou(const LocalFilaCozinha& local, const QString& erro)
{
    impressoras_.erase(local.nome);
    if (locaisEmFalha_.contains(local.nome))
        return;
    locaisEmFalha_.insert(local.nome);
    const QString texto = QStringLiteral("Não foi possível imprimir os pedidos na impressora ") +
                          (local.impressora.isEmpty() ? local.nome : local.impressora) +
                          QStringLiteral("\r\nDetalhes do erro: ") + erro;
    naJanela([texto] { avisar(texto); });
}

void FilaCozinha::naoConfirmada(const LocalFilaCozinha& local, const Pedido& pedido, const Reserva& r, int setor,
                                const QString& erro)
{
    impressoras_.erase(local.nome);
    TicketNaoConfirmado t;
    t.id_venda = pedido.id_venda;
    t.setor = setor;
    t.impressora = local.impressora.isEmpty() ? local.nome : local.impressora;
    t.pedido = r.ticket.mesa_delivery;
    if (pedido.tipo_venda == QLatin1String("D") || pedido.tipo_venda == QLatin1String("B"))
        t.pedido += QStringLiteral(" Nº ") + QString::number(r.ticket.nro_venda);
    t.motivo = erro;
    QMap<int, double> doSetor;  // the rows this place's marking marks
    for (const LinhaReservada& l : r.linhas)
        if (l.setor == setor)
            doSetor.insert(l.item, l.quantidade);
    for (const ItemTicketCozinha& it : r.ticket.itens)
        if (doSetor.contains(it.item))
            t.itens.append({it.item, doSetor.value(it.item), it.quantidade + QLatin1Char(' ') + it.produto});
    const QString texto =
        QStringLiteral("Impressão não confirmada na impressora ") + t.impressora + QStringLiteral(": o pedido ") +
        t.descricao() +
        QStringLiteral(" foi enviado, pode não ter sido impresso e não será impresso de novo por esta estação. Confira "
                       "se ele saiu; se não saiu, reimprima-o.\r\nDetalhes: ") +
        erro;
    {
        const std::lock_guard<std::mutex> trava(mutexNaoConfirmados_);
        // a ticket of the same order and place sent again replaces the one it follows
        naoConfirmados_.removeIf([&t](const TicketNaoConfirmado& o) {
            return o.id_venda == t.id_venda && o.setor == t.setor;
        });
        naoConfirmados_.append(t);
    }
    naJanela([texto] { avisar(texto); });
}

QString TicketNaoConfirmado::descricao() const
{
    QStringList textos;
    for (const Item& i : itens)
        textos << i.texto;
    return pedido + QStringLiteral(" (venda ") + QString::number(id_venda) + QStringLiteral("): ") +
           textos.join(QStringLiteral("; "));
}

QList<TicketNaoConfirmado> FilaCozinha::naoConfirmados() const
{
    const std::lock_guard<std::mutex> trava(mutexNaoConfirmados_);
    return naoConfirmados_;
}

void FilaCozinha::confirmaImpressao(int id_venda, int setor)
{
    const std::lock_guard<std::mutex> trava(mutexNaoConfirmados_);
    naoConfirmados_.removeIf(
        [&](const TicketNaoConfirmado& t) { return t.id_venda == id_venda && t.setor == setor; });
}

bool FilaCozinha::reimprime(int id_venda, int setor)
{
    std::optional<TicketNaoConfirmado> ticket;
    {
        const std::lock_guard<std::mutex> trava(mutexNaoConfirmados_);
        for (const TicketNaoConfirmado& t : naoConfirmados_)
            if (t.id_venda == id_venda && t.setor == setor)
                ticket = t;
    }
    if (!ticket)
        return false;
    QList<int> itens;
    QList<double> quantidades;
    for (const TicketNaoConfirmado::Item& i : ticket->itens) {
        itens << i.item;
        quantidades << i.quantidade;
    }
    // Queued again with what the ticket printed, added to what may have been queued since; a
    // row gone from the sale (cancelled, moved) is not brought back.
    conexao_.exec(kSqlFilaReimprime, {{QStringLiteral("emp"), RecProj.iEmp},
                                      {QStringLiteral("venda"), id_venda},
                                      {QStringLiteral("itens"), filaArray(itens)},
                                      {QStringLiteral("quantidades"), filaArrayNumeros(quantidades)}});
    confirmaImpressao(id_venda, setor);
    return true;
}

void FilaCozinha::ImprimePrefechamentoMobile()
{
    QList<PedidoPreConta> pedidos = montaPreContas();
    enviaPreContas(pedidos);
    mostra(registraPreContas(pedidos));
}

// On the window's thread: the requests and their pre-bills made ready. The making's own
// messages are held, to be shown once for the request, not on every pass.
QList<FilaCozinha::PedidoPreConta> FilaCozinha::montaPreContas()
{
    const db::Result r = conexao_.exec(
        QStringLiteral("select ven_001 as id_venda, prefechamento_mobile_falha is not null as falhou from venda "
                       " where emp_001 = :emp and sit_001 = 21 and imprimir_prefechamento_mobile order by ven_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    QList<PedidoPreConta> pedidos;
    if (r.rowCount() == 0)
        return pedidos;
    std::unique_ptr<TfrmControleMesaRelatorios> relatorios;
    for (int i = 0; i < r.rowCount(); ++i) {
        PedidoPreConta p;
        p.id_venda = filaInt(r, i, "id_venda");
        p.jaFalhou = r.value(i, r.columnIndex(QStringLiteral("falhou"))).toBool();
        auto retido = std::make_unique<PromptRetido>(prompt());
        PromptRetido* mensagens = retido.get();
        std::unique_ptr<Prompt> anterior = setPrompt(std::move(retido));
        const ScopeExit devolvePrompt([&] { setPrompt(std::move(anterior)); });
        if (montaPreConta) {
            p.montada = montaPreConta(p.id_venda);
        } else {
            if (!relatorios)
                relatorios = std::make_unique<TfrmControleMesaRelatorios>();
            p.montada = relatorios->MontaPreConta(p.id_venda);
        }
        for (const PromptRetido::Mensagem& m : mensagens->mensagens)
            p.mensagens.append({m.texto, m.titulo, m.icone});
        pedidos << std::move(p);
    }
    return pedidos;
}

// Beside the window (or on it, when called there): each pre-bill sent to the cash desk's
// printer on a component of its own; once that printer failed, the requests after it wait
// for a later pass with the same reason.
void FilaCozinha::enviaPreContas(QList<PedidoPreConta>& pedidos)
{
    std::unique_ptr<TQvxPosPrinter> impressora;
    QString falhaDaImpressora;
    for (PedidoPreConta& p : pedidos) {
        p.tentada = true;
        if (!p.montada)
            continue;
        if (!falhaDaImpressora.isEmpty()) {
            p.mensagens.append({falhaDaImpressora, kTituloAtencao, PromptIcon::Erro});
            continue;
        }
        const PreContaMontada& m = *p.montada;
        try {
            if (m.lugar.isEmpty()) {
                imprimeRelatorio(m.pagina, {m.impressora, 1});
            } else {
                if (!impressora)
                    impressora = criaImpressora();
                if (!impressora->Ativo()) {
                    const QString erro = CarregaImpressoraPOS(*impressora, m.lugar);
                    if (!erro.isEmpty())
                        throw std::runtime_error(erro.toStdString());
                }
                impressora->Imprimir(m.texto, false, true, true, 1);
            }
            p.impresso = true;
        } catch (const escpos::EImpressaoNaoConfirmada& e) {
            // sent whole: not sent again by itself; the requests after it wait for a later pass
            p.impresso = true;
            falhaDaImpressora = QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + e.mensagem();
            p.mensagens.append({QStringLiteral("Impressão não confirmada da pré-conta pedida pelo celular para a venda %1: "
                                               "ela foi enviada e não será impressa de novo. Confira se ela saiu; se "
                                               "não saiu, reimprima-a.\r\nDetalhes: ")
                                        .arg(p.id_venda) +
                                    e.mensagem(),
                                kTituloAtencao, PromptIcon::Aviso});
            impressora.reset();
            continue;
        } catch (const report::ReportError& e) {
            falhaDaImpressora = QStringLiteral("Não foi possível imprimir o cupom. Detalhes do erro:\r\n") + e.message();
        } catch (const escpos::EPosPrinterErro& e) {
            falhaDaImpressora = QStringLiteral("Erro ao imprimir! Detalhes:\r\n") + e.mensagem();
        } catch (const std::exception& e) {
            falhaDaImpressora = QString::fromUtf8(e.what());
        }
        if (!p.impresso) {
            impressora.reset();
            p.mensagens.append({falhaDaImpressora, kTituloAtencao, PromptIcon::Erro});
        }
    }
}

// On the window's thread: a printed request is cleared and its messages shown; one still
// unprinted stays asked for, prints once the printer is back, and is told once.
QList<FilaCozinha::MensagemDoPasse> FilaCozinha::registraPreContas(const QList<PedidoPreConta>& pedidos)
{
    QList<MensagemDoPasse> mostrar;
    for (const PedidoPreConta& p : pedidos) {
        if (!p.tentada)
            continue;
        const db::Params venda{{QStringLiteral("venda"), p.id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
        if (p.impresso) {
            conexao_.exec(QStringLiteral("update venda set imprimir_prefechamento_mobile = false, "
                                         "       prefechamento_mobile_falha = null "
                                         " where ven_001 = :venda and emp_001 = :emp"),
                          venda);
            mostrar << p.mensagens;
            continue;
        }
        QStringList motivo;
        for (const MensagemDoPasse& m : p.mensagens)
            motivo << m.texto;
        if (motivo.isEmpty())
            motivo << QStringLiteral("A pré-conta não foi impressa.");
        conexao_.exec(QStringLiteral("update venda set prefechamento_mobile_falha = :motivo "
                                     " where ven_001 = :venda and emp_001 = :emp"),
                      db::Params(venda).set(QStringLiteral("motivo"), motivo.join(QStringLiteral("\r\n"))));
        if (!p.jaFalhou)
            mostrar.append({QStringLiteral("A pré-conta pedida pelo celular para a venda %1 não foi impressa; ela será "
                                           "impressa quando a impressora voltar.\r\n")
                                    .arg(p.id_venda) +
                                motivo.join(QStringLiteral("\r\n")),
                            kTituloAtencao, PromptIcon::Aviso});
    }
    return mostrar;
}

void FilaCozinha::mostra(const QList<MensagemDoPasse>& mensagens)
{
    for (const MensagemDoPasse& m : mensagens)
        prompt().show(m.texto, m.titulo, m.icone);
}

}  // namespace qvx::restaurante
