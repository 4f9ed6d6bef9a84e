// The authority's whole answer decides the sale's NFC-e, on every route that closes a sale (the
// table, the point of sale, the delivery) against the loopback authority: a document the query
// finds cancelled (its own status 101, 135, 151, 155, or a cancellation event beside a protocol
// of 100) is never the sale's, its number stays the authority's and the sale is issued under
// the next one, the cashier told which key; a denial (110, 301, 302) never closes the sale and
// holds its number with the reason shown; a 100 without its protocol number is settled by the
// query; the clock's refusals (703, 704) say how far the terminal is from the authority and the
// next try keeps the number; a resend of the sale's own document answered 539 without a key
// issues no second document. Then the writers and the cancellation of a sale whose NFC-e waits,
// the offline resend of a sale whose earlier key was cancelled, and a restore that lost the
// attempt's row.

#include "fechamentos_nfce.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <regex>

#include "fiscal/issuing/reenvio_contingencia_nfce.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "restaurant/entrega/entrega_fechamento.h"
#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/mesas/estados_mesa.h"
#include "sales/pdv/item_pdv.h"
#include "shell/postings/cancela_venda.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

// How the query of a key the authority holds cancelled is told.
enum class Cancelamento {
    ComEvento,      // 101 and the event 110111 among its events
    SoOEvento,      // 100 and its protocol of 100: only the event says it
    Codigo135,      // 135 as the query's own status
    Codigo155,      // 155 (cancelled late)
    Codigo151SemEvento,  // 151, no event listed
};

class RespostaInteira : public FechamentosNFCe {
protected:
    void SetUp() override
    {
        FechamentosNFCe::SetUp();
        if (!IsSkipped())
            comRoteiro([this](const TlsTestServer::Request& pedido) { return responde(pedido); });
    }

    std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
    {
        const bool envio = pedido.body.find("<enviNFe") != std::string::npos;
        const bool consulta = pedido.body.find("<consSitNFe") != std::string::npos;
        std::lock_guard trava(roteiroMutex_);
        if (foraDoAr_ && (envio || consulta)) {
            if (envio)
                autoridade.responde(pedido);  // taken there before it fails
            return std::pair{503, std::string("Service Unavailable")};
        }
        if (consulta) {
            const std::string chave = achado(pedido.body, "<chNFe>([0-9]{44})</chNFe>");
            if (const auto d = denegadas_.find(chave); d != denegadas_.end())
                return std::pair{200, retConsSitNFe(d->second, "Uso Denegado",
                                                    "<chNFe>" + chave + "</chNFe>" +
                                                        ProtocoloNFe(chave, d->second, "Uso Denegado", "", ""))};
            if (consultasSem_ > 0) {
                --consultasSem_;
                return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
            }
        }
        if (envio && (denega_ || relogio_)) {
            // judged by the authority for the parties or the time: nothing authorised
            const std::string chave = achado(pedido.body, "Id=\"NFe([0-9]{44})\"");
            if (denega_) {
                const int codigo = std::exchange(denega_, 0);
                denegadas_[chave] = codigo;
                const std::string motivo = codigo == 110   ? "Uso Denegado"
                                           : codigo == 301 ? "Uso Denegado: Irregularidade fiscal do emitente"
                                                           : "Uso Denegado: Irregularidade fiscal do destinatário";
                return std::pair{200, retEnviNFeSincrono(ProtocoloNFe(chave, codigo, motivo, "", ""), false)};
            }
            const int codigo = std::exchange(relogio_, 0);
            // the authority's clock 10 minutes behind the terminal's (703) or ahead of it (704)
            const std::string recebido = codigo == 703 ? "2026-01-31T11:50:00-03:00" : "2026-01-31T12:10:00-03:00";
            const std::string motivo = codigo == 703 ? "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"
                                                     : "Rejeição: Data-Hora de Emissão atrasada";
            std::string r = retEnviNFeSincrono(ProtocoloNFe(chave, codigo, motivo, "", ""), false);
            r = std::regex_replace(r, std::regex(kRecebimento), recebido);
            return std::pair{200, r};
        }
        auto resposta = autoridade.responde(pedido);
        if (!resposta)
            return resposta;
        if (consulta) {
            std::string& r = resposta->second;
            if (r.find("<tpEvento>110111</tpEvento>") != std::string::npos) {
                const auto status = [&](const std::string& codigo, const std::string& motivo) {
                    r = std::regex_replace(r, std::regex("<cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado"),
                                           "<cStat>" + codigo + "</cStat><xMotivo>" + motivo, std::regex_constants::format_first_only);
                };
                switch (cancelamento_) {
                case Cancelamento::ComEvento: break;
                case Cancelamento::SoOEvento: status("100", "Autorizado o uso da NF-e"); break;
                case Cancelamento::Codigo135: status("135", "Evento registrado e vinculado a NF-e"); break;
                case Cancelamento::Codigo155: status("155", "Cancelamento homologado fora de prazo"); break;
                case Cancelamento::Codigo151SemEvento:
                    status("151", "Cancelamento de NF-e homologado fora de prazo");
                    r = std::regex_replace(r, std::regex("<procEventoNFe.*</procEventoNFe>"), "");
                    break;
                }
            }
            return resposta;
        }
        if (!envio)
            return resposta;
        std::string& r = resposta->second;
        const bool autorizou = r.find("<cStat>100</cStat>") != std::string::npos;
        if (cancelaAoAutorizar_ && autorizou) {
            // authorised, then cancelled there (another terminal, the authority's portal) and the
            // answer lost on its way
            cancelaAoAutorizar_ = false;
            const std::string chave = achado(pedido.body, "Id=\"NFe([0-9]{44})\"");
            std::lock_guard t(autoridade.mutex);
            autoridade.eventos[chave].push_back({"110111", 1, "135260000009999", ""});
            return std::pair{502, std::string("Bad Gateway")};
        }
        if (perde_ && autorizou) {
            perde_ = false;
            return std::pair{502, std::string("Bad Gateway")};
        }
        if (semNProt_ && autorizou) {
            semNProt_ = false;
            r = std::regex_replace(r, std::regex("<nProt>[0-9]+</nProt>"), "");
        }
        if (sem539_ && r.find("<cStat>204</cStat>") != std::string::npos) {
            // the resend of the sale's own document answered 539 naming no key
            sem539_ = false;
            r = std::regex_replace(r, std::regex("<cStat>204</cStat><xMotivo>[^<]*"),
                                   "<cStat>539</cStat><xMotivo>Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso");
        }
        return resposta;
    }

    // A delivery of a soft drink of 9.00 and a pizza of 80.00 for a customer, finished as the
    // delivery board does, paid in cash; true when it closed.
    static void pedidoEntrega(int venda)
    {
        execSql(QStringLiteral(
                    "insert into clientes (cli_001, emp_001, cli_002, cli_003) values (1, 1, 'MARIA SILVA', 'MARIA SILVA')"
                    "  on conflict do nothing;"
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_009) "
                    "  values (%1, 1, 'D', 8, %1, 1, 89);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "  values (1, %1, 1, 2, 1, 9, 9, 4), (1, %1, 2, 1, 1, 80, 80, 4);")
                    .arg(venda));
    }
    static bool finalizaEntrega(int venda)
    {
        const std::optional<restaurante::ResumoEntrega> resumo = restaurante::CarregaResumoEntrega(venda, 1);
        if (!resumo)
            return false;
        restaurante::FinalizacaoEntrega f;
        f.resumo = *resumo;
        fechamento::ParcelasPagamentos p = restaurante::ParcelasDoPlano(venda);
        p.insereParcela(1, QStringLiteral("Dinheiro"), 89, {}, true, false, false);
        f.valores = f.resumo.valores();
        restaurante::CalculaValorPago(f.valores, p);
        f.parcelas = p.linhas();
        f.rota = kRotaNfce;
        const DesfechoFechamentoMesa desfecho =
            restaurante::FinalizaEntrega(f, [&](EmissorFiscal& e, const QString& rota) {
                return restaurante::EmiteDocumentoMesa(e, rota, venda, false, false);
            }).desfecho;
        return desfecho == DesfechoFechamentoMesa::Encerrada || desfecho == DesfechoFechamentoMesa::EncerradaAntes;
    }

    // The authority's documents of the number, authorised (a cancelled one included).
    int documentosDoNumero(int numero)
    {
        std::lock_guard trava(autoridade.mutex);
        int n = 0;
        for (const auto& [chave, digest] : autoridade.autorizadas)
            n += std::stoi(chave.substr(25, 9)) == numero;
        return n;
    }
    static QString numeroNaSefaz(int numero)
    {
        return texto(QStringLiteral("select coalesce((select concat_ws('|', chave, coalesce(motivo, '')) from "
                                    "nfce_numero_na_sefaz where id_empresa = 1 and serie = 1 and numero = %1), '')")
                         .arg(numero));
    }
    static int numeroDaVenda(int venda)
    {
        return inteiro(QStringLiteral("select coalesce(numero_cupom, 0) from venda where ven_001 = %1").arg(venda));
    }
    static QString chaveDaVenda(int venda)
    {
        return texto(QStringLiteral("select coalesce(ven_038, '') from venda where ven_001 = %1").arg(venda));
    }
    static QString chaveDaTentativa(int venda)
    {
        return texto(QStringLiteral("select coalesce(max(chave), '') from nfce_emissao where id_venda = %1").arg(venda));
    }

public:
    // the script of the next answers, set under roteiroMutex_
    std::mutex roteiroMutex_;
    bool foraDoAr_ = false;
    bool cancelaAoAutorizar_ = false;
    Cancelamento cancelamento_ = Cancelamento::ComEvento;
    int denega_ = 0;
    int relogio_ = 0;
    bool perde_ = false;
    bool semNProt_ = false;
    bool sem539_ = false;
    int consultasSem_ = 0;
    std::map<std::string, int> denegadas_;
};

enum class Rota { Mesa, Pdv, Entrega };

struct Caso {
    const char* caso;
    std::function<void(RespostaInteira&)> arma;
    int tentativasAntes;     // closings that end without closing the sale first
    const char* textoAntes;  // what those closings show
    bool numeroDaSefaz;      // the first number stays the authority's: the sale under the next
    const char* motivoGuardado;  // how that number is kept ("Cancelada", "Denegada")
    const char* textoFinal;  // what the closing that closes shows (empty: nothing to check)
    bool mesmaChave;         // the sale's document is the one first sent
};

void cancelada(RespostaInteira& t, Cancelamento c);

TEST_F(RespostaInteira, EachAnswerOfTheAuthorityDecidesTheSaleOnEveryRoute)
{
    emPdv();
    const Caso casos[] = {
        {"cancelada: 101 com o evento", [](RespostaInteira& t) { cancelada(t, Cancelamento::ComEvento); }, 0, "", true,
         "Cancelada", "está cancelada na SEFAZ", false},
        {"cancelada: 100 e o evento 110111", [](RespostaInteira& t) { cancelada(t, Cancelamento::SoOEvento); }, 0, "",
         true, "Cancelada", "está cancelada na SEFAZ", false},
        {"cancelada: 135", [](RespostaInteira& t) { cancelada(t, Cancelamento::Codigo135); }, 0, "", true, "Cancelada",
         "está cancelada na SEFAZ", false},
        {"cancelada: 155", [](RespostaInteira& t) { cancelada(t, Cancelamento::Codigo155); }, 0, "", true, "Cancelada",
         "está cancelada na SEFAZ", false},
        {"cancelada: 151 sem evento", [](RespostaInteira& t) { cancelada(t, Cancelamento::Codigo151SemEvento); }, 0, "",
         true, "Cancelada", "está cancelada na SEFAZ", false},
        {"denegada 110", [](RespostaInteira& t) { t.denega_ = 110; }, 1, "A SEFAZ denegou o uso da NFC-e", true,
         "Denegada", "", false},
        {"denegada 301", [](RespostaInteira& t) { t.denega_ = 301; }, 1, "Irregularidade fiscal do emitente", true,
         "Denegada", "", false},
        {"denegada 302", [](RespostaInteira& t) { t.denega_ = 302; }, 1, "Irregularidade fiscal do destinatário", true,
         "Denegada", "", false},
        {"100 sem nProt", [](RespostaInteira& t) { t.semNProt_ = true; }, 0, "", false, "", "", true},
        {"703", [](RespostaInteira& t) { t.relogio_ = 703; }, 1, "está 10 minutos adiantado em relação ao da SEFAZ",
         false, "", "", false},
        {"704", [](RespostaInteira& t) { t.relogio_ = 704; }, 1, "está 10 minutos atrasado em relação ao da SEFAZ", false,
         "", "", false},
        {"539 sem chave no reenvio",
         [](RespostaInteira& t) {
             t.perde_ = true;
             t.consultasSem_ = 2;
             t.sem539_ = true;
         },
         1, kTextoAguarda, false, "", "", true},
    };
    int numero = 0;
    int mesa = 900;
    int entrega = 1900;
    for (const Rota rota : {Rota::Mesa, Rota::Pdv, Rota::Entrega}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.caso) +
                         (rota == Rota::Mesa ? " (mesa)" : rota == Rota::Pdv ? " (PDV)" : " (entrega)"));
            prompt->clear();
            {
                std::lock_guard trava(roteiroMutex_);
                c.arma(*this);
            }
            const int venda = rota == Rota::Pdv ? vendaPdv() : rota == Rota::Mesa ? ++mesa : ++entrega;
            if (rota == Rota::Entrega)
                pedidoEntrega(venda);
            int tentativa = 0;
            const auto fecha = [&] {
                const bool primeira = tentativa++ == 0;
                switch (rota) {
                case Rota::Pdv: return fechaPdv(venda, 89);
                case Rota::Entrega: return finalizaEntrega(venda);
                case Rota::Mesa: break;
                }
                const auto d = fechaMesa(vendaAberta(venda, 'M', {}, primeira)).desfecho;
                return d == DesfechoFechamentoMesa::Encerrada || d == DesfechoFechamentoMesa::EncerradaAntes;
            };
            const int primeiro = numero + 1;
            QString primeiraChave;
            for (int i = 0; i < c.tentativasAntes; ++i) {
                prompt->answer(PromptAnswer::Sim);  // an offline question would be answered yes
                EXPECT_FALSE(fecha()) << textos();
                EXPECT_NE(textos().find(c.textoAntes), std::string::npos) << textos();
                EXPECT_NE(situacao(venda), 1) << "the sale is not closed";
                if (primeiraChave.isEmpty())
                    primeiraChave = chaveDaTentativa(venda);
                prompt->clear();
            }
            prompt->answer(PromptAnswer::Sim);
            ASSERT_TRUE(fecha()) << textos();
            numero = primeiro + (c.numeroDaSefaz ? 1 : 0);
            EXPECT_EQ(numeroDaVenda(venda), numero);
            if (c.numeroDaSefaz) {
                // the first number is the authority's under the document it holds, kept so
                const QString guardado = numeroNaSefaz(primeiro);
                EXPECT_TRUE(guardado.section(QLatin1Char('|'), 1).startsWith(QLatin1String(c.motivoGuardado)))
                    << guardado.toStdString();
                const QString chave = guardado.section(QLatin1Char('|'), 0, 0);
                EXPECT_EQ(chave.mid(25, 9).toInt(), primeiro);
                EXPECT_NE(chave, chaveDaVenda(venda)) << "never the sale's";
                if (*c.textoFinal) {
                    EXPECT_NE(textos().find(c.textoFinal), std::string::npos) << textos();
                    EXPECT_NE(textos().find(chave.toStdString()), std::string::npos) << "the key named: " << textos();
                    EXPECT_EQ(documentosDoNumero(primeiro), 1) << "the cancelled one, still there";
                } else {
                    EXPECT_EQ(documentosDoNumero(primeiro), 0) << "a denied document authorises nothing";
                }
                EXPECT_EQ(textos().find("estava atrás do da SEFAZ"), std::string::npos) << "no word of a counter behind";
            } else {
                EXPECT_TRUE(numeroNaSefaz(primeiro).isEmpty());
                if (c.mesmaChave && !primeiraChave.isEmpty()) {
                    EXPECT_EQ(chaveDaVenda(venda), primeiraChave) << "the document first sent";
                }
            }
            // the document stored holds the authority's protocol, with its number
            const QString documento =
                texto(QStringLiteral("select documento from nfce_emissao where id_venda = %1").arg(venda));
            EXPECT_TRUE(documento.contains(QStringLiteral("<nProt>"))) << documento.left(200).toStdString();
            EXPECT_EQ(documentosDoNumero(numero), 1);
            confereUmaNFCeAutorizada(venda);
        }
    }
}

void cancelada(RespostaInteira& t, Cancelamento c)
{
    t.cancelaAoAutorizar_ = true;
    t.cancelamento_ = c;
}

// The first send authorised there, its answer lost and the query failing (503): the sale's
// closing is recorded and its NFC-e waits. Every writer of the sale is refused naming the
// document (the point of sale's items and their cancellation, the table's launch, the
// delivery's items), the cancellation of the sale (the table's, the point of sale's F8, the
// NFC-e's own) is refused with nothing cancelled and no "file not found", and the next closing
// concludes the closing as recorded: 89,00 in the drawer, in the document and in the books.
TEST_F(RespostaInteira, ASaleWhoseNFCeWaitsCanBeNeitherChangedNorCancelled)
{
    emPdv();
    for (const Rota rota : {Rota::Mesa, Rota::Pdv, Rota::Entrega}) {
        SCOPED_TRACE(rota == Rota::Mesa ? "mesa" : rota == Rota::Pdv ? "PDV" : "entrega");
        prompt->clear();
        prompt->answer(PromptAnswer::Sim);  // an offline question would be answered yes
        {
            std::lock_guard trava(roteiroMutex_);
            perde_ = true;
        }
        const int venda = rota == Rota::Pdv ? vendaPdv() : rota == Rota::Mesa ? 930 : 1930;
        if (rota == Rota::Entrega)
            pedidoEntrega(venda);
        const auto fecha = [&](bool primeira) {
            switch (rota) {
            case Rota::Pdv: return fechaPdv(venda, 89);
            case Rota::Entrega: return finalizaEntrega(venda);
            case Rota::Mesa: break;
            }
            const auto d = fechaMesa(vendaAberta(venda, 'M', {}, primeira)).desfecho;
            return d == DesfechoFechamentoMesa::Encerrada || d == DesfechoFechamentoMesa::EncerradaAntes;
        };
        // the query fails while the request stands there
        sefaz->respond([this](const TlsTestServer::Request& pedido) -> std::optional<std::pair<int, std::string>> {
            if (pedido.body.find("<consSitNFe") != std::string::npos)
                return std::pair{503, std::string("Service Unavailable")};
            return responde(pedido);
        });
        EXPECT_FALSE(fecha(true)) << textos();
        ASSERT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Pendente);
        const QString chave = chaveDaTentativa(venda);
        const std::string aguarda = QStringLiteral("A NFC-e desta venda (chave %1) aguarda a SEFAZ").arg(chave).toStdString();
        const QString itens = texto(QStringLiteral("select count(*) || '|' || sum(ite_005) from vendaitem where ven_001 = %1 "
                                                   "and sit_001 = 4").arg(venda));
        prompt->clear();

        // the writers
        pdv::ItemPdv novo;
        novo.id_venda = venda;
        novo.id_material = 1;
        novo.ite_001 = 10;
        novo.quantidade = 1;
        novo.valor_unit = novo.valor_total = 80;
        try {
            pdv::InsereItemPdv(novo);
            ADD_FAILURE() << "an item added to a sale whose NFC-e waits";
        } catch (const EscritaVendaRecusada& e) {
            EXPECT_NE(std::string(e.what()).find(aguarda), std::string::npos) << e.what();
        }
        try {
            CancelaItemVenda(venda, 1, 7);
            ADD_FAILURE() << "an item removed from a sale whose NFC-e waits";
        } catch (const EscritaVendaRecusada& e) {
            EXPECT_NE(std::string(e.what()).find(aguarda), std::string::npos) << e.what();
        }
        try {
            pdv::RepreficaAtacado(venda);
            ADD_FAILURE() << "a sale whose NFC-e waits repriced";
        } catch (const EscritaVendaRecusada& e) {
            EXPECT_NE(std::string(e.what()).find(aguarda), std::string::npos) << e.what();
        }
        if (rota == Rota::Entrega) {
            restaurante::ItemPedidoEntrega i;
            i.mat_001 = 1;
            i.quantidade = 1;
            i.valor_unitario = 80;
            const auto r = restaurante::InsereItemEntrega(venda, i);
            ASSERT_TRUE(r.recusa.has_value());
            EXPECT_NE(r.recusa->toStdString().find(aguarda), std::string::npos) << r.recusa->toStdString();
        }
        const std::optional<QString> recusa = RecusaEscritaVenda(venda);
        ASSERT_TRUE(recusa.has_value());
        EXPECT_EQ(recusa->toStdString().find("em outro terminal"), std::string::npos) << "this terminal's own closing";

        // the cancellations
        prompt->clear();
        if (rota == Rota::Mesa) {
            prompt->answer(PromptAnswer::Sim);  // "Deseja cancelar a venda?"
            prompt->type(QStringLiteral("Cliente desistiu da compra"));
            EXPECT_FALSE(restaurante::CancelaVendaMesa(venda, {}, QStringLiteral("Deseja cancelar a venda?")));
        } else {
            EXPECT_FALSE(CancelaVenda(venda, 7, QStringLiteral("Cliente desistiu da compra"), true, true, true));
        }
        EXPECT_NE(textos().find(aguarda), std::string::npos) << textos();
        EXPECT_NE(textos().find("A venda não foi cancelada."), std::string::npos) << textos();
        EXPECT_EQ(textos().find("Venda cancelada com sucesso!"), std::string::npos) << textos();
        GerarNFCe nfce;
        EXPECT_FALSE(nfce.Cancelar(venda, 1, QStringLiteral("Cliente desistiu da compra")));
        EXPECT_EQ(nfce.mensagem.toStdString().find("Arquivo XML não encontrado"), std::string::npos)
            << nfce.mensagem.toStdString();
        EXPECT_NE(nfce.mensagem.toStdString().find(chave.toStdString()), std::string::npos) << nfce.mensagem.toStdString();
        EXPECT_EQ(texto(QStringLiteral("select count(*) || '|' || sum(ite_005) from vendaitem where ven_001 = %1 "
                                       "and sit_001 = 4").arg(venda)),
                  itens)
            << "nothing changed";
        {
            std::lock_guard trava(autoridade.mutex);
            EXPECT_TRUE(autoridade.eventos[chave.toStdString()].empty()) << "no event sent";
        }

        // back again: the closing concludes as recorded, and only so: an item changed behind the
        // writers' hold (straight in the database) keeps the closing from concluding
        sefaz->respond([this](const TlsTestServer::Request& pedido) { return responde(pedido); });
        if (rota == Rota::Mesa) {
            execSql(QStringLiteral("update vendaitem set ite_003 = 100, ite_005 = 100 where ven_001 = %1 and ite_001 = 2")
                        .arg(venda));
            prompt->clear();
            prompt->answer(PromptAnswer::Sim);
            EXPECT_FALSE(fecha(false)) << textos();
            EXPECT_NE(textos().find("não são mais os da NFC-e de chave " + chave.toStdString()), std::string::npos)
                << textos();
            EXPECT_NE(situacao(venda), 1);
            execSql(QStringLiteral("update vendaitem set ite_003 = 80, ite_005 = 80 where ven_001 = %1 and ite_001 = 2")
                        .arg(venda));
        }
        prompt->clear();
        prompt->answer(PromptAnswer::Sim);
        ASSERT_TRUE(fecha(false)) << textos();
        EXPECT_EQ(chaveDaVenda(venda), chave);
        EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', (select sum(valor) from caixaitem where id_venda = %1), "
                                       "  (select sum(i.ite_003) from encerravendaitem i join encerravenda e using "
                                       "     (enc_001, emp_001) where e.ven_001 = %1), "
                                       "  (select round(sum(ite_005), 2) from vendaitem where ven_001 = %1 and sit_001 = 4))")
                          .arg(venda)),
                  QStringLiteral("89.00|89.00|89.00"));
        confereUmaNFCeAutorizada(venda);
    }
}

// A restore of an older backup: the sale's attempt row gone and the counter set back while the
// authority holds the sale's first document. The retry's new document meets 539 naming that
// key; the key's signed document is in this terminal's folder with this sale's content, so it
// is the sale's: adopted once the authority confirms it, no second document, no number lost.
TEST_F(RespostaInteira, AKeyLostByARestoreIsFoundAsTheSalesOwn)
{
    {
        std::lock_guard trava(roteiroMutex_);
        perde_ = true;
        consultasSem_ = 2;
    }
    constexpr int kVenda = 940;
    prompt->answer(PromptAnswer::Sim);
    EXPECT_EQ(fechaMesa(vendaAberta(kVenda, 'M')).desfecho, DesfechoFechamentoMesa::Mantida) << textos();
    const QString primeira = chaveDaTentativa(kVenda);
    ASSERT_EQ(primeira.size(), 44);
    // the restore: no attempt row, the counter behind
    execSql(QStringLiteral("delete from nfce_emissao where id_venda = %1; update empresas set numero_nfce = 0;"
                           "delete from nfce_numero_livre;")
                .arg(kVenda));
    prompt->clear();
    prompt->answer(PromptAnswer::Sim);
    const auto d = fechaMesa(vendaAberta(kVenda, 'M', {}, false)).desfecho;
    ASSERT_TRUE(d == DesfechoFechamentoMesa::Encerrada || d == DesfechoFechamentoMesa::EncerradaAntes) << textos();
    EXPECT_EQ(chaveDaVenda(kVenda), primeira);
    EXPECT_EQ(numeroDaVenda(kVenda), 1);
    EXPECT_EQ(documentosDoNumero(1), 1);
    EXPECT_TRUE(numeroNaSefaz(1).isEmpty()) << numeroNaSefaz(1).toStdString();
    confereUmaNFCeAutorizada(kVenda);

    // a key the shop cannot place at all (no document of it here) holds its number, and the
    // message names it as possibly this sale's
    constexpr int kOutra = 941;
    const std::string cnpj = TestPki::instance().cnpj;
    char chave[64];
    std::snprintf(chave, sizeof chave, "352601%s65001%09d1%08d1", cnpj.c_str(), 2, 77777777);
    {
        std::lock_guard trava(autoridade.mutex);
        autoridade.numeracao.registra(chave);
    }
    prompt->clear();
    prompt->answer(PromptAnswer::Sim);
    ASSERT_EQ(fechaMesa(vendaAberta(kOutra, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(numeroDaVenda(kOutra), 3);
    EXPECT_NE(textos().find(chave), std::string::npos) << textos();
    EXPECT_NE(textos().find("pode ser uma NFC-e desta venda"), std::string::npos) << textos();
}

// Salvador (BA) admits offline NFC-e. The sale goes offline while its online request stood at
// the authority; that online document is then cancelled there. The resend meets 539 (the
// number held by the online key), and the query of that key says cancelled: never the sale's.
// The number stays the authority's and the sale is issued online under the next one.
TEST_F(RespostaInteira, TheOfflineResendNeverAdoptsACancelledEarlierKey)
{
    execSql(QStringLiteral(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (2927408, 'SALVADOR', '2927408', 5)"
        "  on conflict do nothing;"
        "update empresas set cid_001 = 2927408, emp_005 = '12345663' where emp_001 = 1;"));
    configura("CBNFCEUF", "BA");
    prompt->answer(PromptAnswer::Sim);  // the offline question
    {
        std::lock_guard trava(roteiroMutex_);
        foraDoAr_ = true;
    }
    constexpr int kVenda = 970;
    ASSERT_EQ(fechaMesa(vendaAberta(kVenda, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    ASSERT_EQ(GerarNFCe().Estado(kVenda, 1), EstadoEmissao::Offline);
    const QString online =
        texto(QStringLiteral("select coalesce(chave_anterior, '') from nfce_emissao where id_venda = %1").arg(kVenda));
    ASSERT_EQ(online.size(), 44);
    {
        std::lock_guard trava(roteiroMutex_);
        foraDoAr_ = false;
        std::lock_guard t(autoridade.mutex);
        autoridade.eventos[online.toStdString()].push_back({"110111", 1, "135260000009998", ""});
    }
    prompt->clear();
    const QString offline = chaveDaVenda(kVenda);
    issuing::EnviaNFCeContingencia({{kVenda, false, offline, 3}});
    EXPECT_EQ(GerarNFCe().Estado(kVenda, 1), EstadoEmissao::Autorizada);
    const QString chave = chaveDaVenda(kVenda);
    EXPECT_NE(chave, online) << "the cancelled key is not the sale's";
    EXPECT_EQ(numeroDaVenda(kVenda), 2);
    EXPECT_TRUE(numeroNaSefaz(1).startsWith(online)) << numeroNaSefaz(1).toStdString();
    {
        std::lock_guard trava(autoridade.mutex);
        EXPECT_TRUE(autoridade.autorizadas.count(chave.toStdString()));
    }
    EXPECT_NE(textos().find(online.toStdString()), std::string::npos) << textos();
}

}  // namespace
}  // namespace qvx::test
