// A table whose NFC-e was sent and whose answer was lost, closed again while the authority is
// down with the offline issue enabled: no offline question, no second document under another
// key; the sale waits with its message and is closed on the one authorised document once the
// authority answers.

#include "fechamento_nfce_fixture.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

class NFCePendenteMesa : public FechamentoNFCe {
protected:
    void SetUp() override
    {
        FechamentoNFCe::SetUp();
        if (IsSkipped())
            return;
        sefaz->respond([this](const TlsTestServer::Request& pedido) -> std::optional<std::pair<int, std::string>> {
            if (fora)
                return std::pair{503, std::string("Service Unavailable")};
            // the query that follows a lost answer finds the gateway down too
            if (pedido.body.find("<consSitNFe") != std::string::npos && consultaCai.exchange(false))
                return std::pair{503, std::string("Service Unavailable")};
            auto resposta = autoridade.responde(pedido);
            if (perdeResposta.exchange(false) && resposta) {
                consultaCai = true;
                return std::pair{502, std::string("Bad Gateway")};
            }
            return resposta;
        });
    }

    // A pizza of 80.00 paid in cash, on the sale's own table.
    static restaurante::FechamentoMesa mesaAberta(int id)
    {
        execSql(QStringLiteral(
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                    "  values (%1, 1, 'M', 8, %1, %1 - 100, 80);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "  values (1, %1, 1, 1, 1, 80, 80, 4);")
                    .arg(id));
        restaurante::FechamentoMesa f;
        f.id_venda = id;
        f.nro_venda = id;
        f.tipo_venda = QLatin1Char('M');
        f.id_caixa = 1;
        f.valores.valor_venda = 80;
        f.itens = {1, 80};
        f.rota = kRotaNfce;
        fechamento::ParcelasPagamentos p;
        p.insereParcela(1, QStringLiteral("Dinheiro"), 80, {}, true, false, false);
        f.parcelas = p.linhas();
        restaurante::CalculaValorPago(f.valores, p);
        return f;
    }

    static restaurante::ResultadoFechamentoMesa fecha(const restaurante::FechamentoMesa& f, bool emContingencia,
                                                     bool sugerirContingencia)
    {
        return restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, emContingencia, sugerirContingencia);
        });
    }

    std::atomic<bool> fora{false};
    std::atomic<bool> perdeResposta{false};
    std::atomic<bool> consultaCai{false};
};

TEST_F(NFCePendenteMesa, APendingDocumentIsNeverIssuedOfflineAndIsClosedOnItsAuthorisation)
{
    const restaurante::FechamentoMesa f = mesaAberta(150);
    perdeResposta = true;
    EXPECT_EQ(fecha(f, false, false).desfecho, DesfechoFechamentoMesa::Mantida);
    ASSERT_EQ(autorizacoes(), 1);
    ASSERT_EQ(GerarNFCe().Estado(150, 1), EstadoEmissao::Pendente);
    const std::string chave = autoridade.autorizadas.begin()->first;

    // the authority down: offered on failure, or offline from the start, neither issues offline
    fora = true;
    struct Caso {
        bool emContingencia, sugerirContingencia;
    };
    for (const Caso c : {Caso{false, true}, Caso{true, false}}) {
        SCOPED_TRACE(c.emContingencia ? "sempre em contingência" : "contingência sugerida");
        prompt->clear();  // an offline question would be unscripted
        EXPECT_EQ(fecha(f, c.emContingencia, c.sugerirContingencia).desfecho, DesfechoFechamentoMesa::Mantida);
        EXPECT_EQ(prompt->texts(),
                  QStringList{"A NFC-e desta venda foi enviada e aguarda a resposta da SEFAZ; tente novamente."});
        EXPECT_EQ(GerarNFCe().Estado(150, 1), EstadoEmissao::Pendente);
        // the attempt keeps its online key: no offline document under another
        EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', chave, tp_emis) from nfce_emissao where id_venda = 150")),
                  qs(chave + "|1"));
        EXPECT_NE(situacao(150), 1);
        EXPECT_EQ(fechamentos(150), 1);
    }
    prompt->clear();

    fora = false;
    EXPECT_EQ(fecha(f, false, true).desfecho, DesfechoFechamentoMesa::EncerradaAntes)
        << prompt->texts().join(" | ").toStdString();
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 150")).toStdString(), chave);
    EXPECT_EQ(situacao(150), 1);
    EXPECT_EQ(fechamentos(150), 1);
    EXPECT_EQ(linhasCaixa(150), 1);
}

}  // namespace
}  // namespace qvx::test
