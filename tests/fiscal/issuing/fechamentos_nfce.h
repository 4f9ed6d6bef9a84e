#pragma once
// The NFC-e closings as the shop makes them, over the loopback authority of FechamentoNFCe:
// the table's closing and the point of sale's (a sale of its own, the closing paid in cash),
// and what every such closing must end with: one authorised NFC-e for the sale under its
// key, one document for its number, nothing listed for voiding and nothing offline.

#include "fechamento_nfce_fixture.h"

#include "fiscal/issuing/registro_emissao_nfce.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/pdv/regras_item_pdv.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "support/scripted_modal.h"

namespace qvx::test {

inline constexpr const char* kTextoPerguntaContingencia = "Gostaria de tentar emitir em contingência?";
inline constexpr const char* kTextoAguarda = "aguarda a resposta da SEFAZ";

class FechamentosNFCe : public FechamentoNFCe {
protected:
    // The authority behind a test's script (which calls autoridade.responde for the truth), a
    // terminal's wait of 1,5 s for an answer, and the offline issue offered after a failure.
    void comRoteiro(TlsTestServer::Responder roteiro)
    {
        configura("EDNFCETIMEOUT", "1500");
        GravaBooelanConfig(QStringLiteral("CKNFCESUGERIRCONTINGENCIA"), true, settings::caminhoConfiguracaoTerminal());
        sefaz->respond(std::move(roteiro));
    }

    static restaurante::ResultadoFechamentoMesa fechaMesa(const restaurante::FechamentoMesa& f)
    {
        return restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, false, true);
        });
    }

    // A point-of-sale sale: a soft drink of 9.00 and a pizza of 80.00, or the lines given.
    static int vendaPdv(const std::vector<std::pair<int, std::pair<double, double>>>& linhas = {
                            {2, {1, 9.0}}, {1, {1, 80.0}}})
    {
        NovaVenda v;
        v.tipo = TipoVenda::Pdv;
        v.id_caixa = 1;
        const int id = InsereVenda(v);
        for (const auto& [material, qp] : linhas) {
            NovoItemVenda n;
            n.id_venda = id;
            n.mat_001 = material;
            n.quantidade = qp.first;
            n.valor_unitario = qp.second;
            n.valor_total = pdv::ValoresDoItem(qp.first, qp.second, 0, std::nullopt).total;
            InsereItemVenda(n);
        }
        AtualizaTotalVenda(id);
        return id;
    }

    // The point-of-sale closing of the sale paid in cash; true when it closed.
    static bool fechaPdv(int venda, double valor)
    {
        ModalScope modais;
        std::unique_ptr<fechamento::TfrmPDVFechamento> f(
            fechamento::TfrmPDVFechamento::Cria(nullptr, venda, false, 0, 0, false, false));
        if (!f)
            return false;
        f->cbFormaPag[0]->setCurrentIndex(f->cbFormaPag[0]->findData(1));
        f->edValorPag[0]->setValue(valor);
        f->Confirma();
        return f->Tag() == 1;
    }

    static void emPdv()
    {
        RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
        execSql(QStringLiteral("update empresas set b_pdv_coletivo = true where emp_001 = 1"));
    }

    // One authorised NFC-e for the sale under its key, one document per number, nothing
    // listed for voiding and nothing offline.
    void confereUmaNFCeAutorizada(int venda)
    {
        const QString chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda));
        {
            std::lock_guard trava(autoridade.mutex);
            EXPECT_TRUE(autoridade.autorizadas.count(chave.toStdString())) << chave.toStdString();
            int daVenda = 0;
            for (const auto& [k, d] : autoridade.autorizadas)
                daVenda += k.substr(25, 9) == chave.toStdString().substr(25, 9) ? 1 : 0;
            EXPECT_EQ(daVenda, 1) << "one document for the number";
        }
        EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', estado, chave) from nfce_emissao where id_venda = %1").arg(venda)),
                  QStringLiteral("autorizada|") + chave);
        EXPECT_EQ(situacao(venda), 1);
        EXPECT_TRUE(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1).isEmpty())
            << issuing::TextoFaixasNumeros(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1)).toStdString();
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nfce_emissao where tp_emis = 9")), 0);
        EXPECT_EQ(textos().find(kTextoPerguntaContingencia), std::string::npos) << textos();
    }

    std::string textos() { return prompt->texts().join(QStringLiteral(" | ")).toStdString(); }
};

}  // namespace qvx::test
