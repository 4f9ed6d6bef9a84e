// The SAT and Integrador readers against hostile input, beside the normal input: a FIFO and a
// link to a device among the Integrador's replies, and return codes that are not numbers of
// their type.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fiscal/sat/comando_integrador.h"
#include "fiscal/sat/qvx_sat_resposta.h"
#include "integrador_teste.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class IntegradorHostil : public test::IntegradorNoFake {
protected:
    std::string enviarStatus()
    {
        integrador_->Clear();
        integrador_->NomeComponente = "MF-e";
        integrador_->NomeMetodo = "ConsultarStatusOperacional";
        integrador_->SetParametro("codigoDeAtivacao", "12345678");
        return integrador_->Enviar(true);
    }
};

// Neither blocks the polling nor fills the memory: the reply beside them is still found, and
// with none the command ends at its time-out with its message.
TEST_F(IntegradorHostil, FifoELinkParaDispositivoNaPastaDeRespostas)
{
    fs::create_directories(saida_);
    ASSERT_EQ(::mkfifo((saida_ + "0-fila.xml").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", saida_ + "0-zero.xml");

    sessoes_->fila = {31};
    EXPECT_EQ(enviarStatus(), "31|08000|ok");

    fake_->SetModo(test::FakeIntegradorDePastas::Modo::TomarSemResponder);
    integrador_->SetTimeout(10);
    inicio_ = relogio_;
    try {
        enviarStatus();
        ADD_FAILURE() << "resposta sem o Integrador responder";
    } catch (const EComandoIntegradorException& e) {
        EXPECT_EQ(std::string(e.what()), "Sem Resposta do Integrador");
    }
    EXPECT_TRUE(integrador_->ErroTimeout());
    EXPECT_LT(decorrido(), 40s);
    EXPECT_TRUE(fs::exists(fs::symlink_status(saida_ + "0-fila.xml")));
}

TEST(RespostaSATHostil, CodigosQueNaoSaoNumerosDoSeuTipoValemZero)
{
    const std::pair<const char*, int> casos[] = {
        {"123|6000|0000|Emitido com sucesso|0|ok", 6000},
        {"123|4294973296|0000|Emitido com sucesso|0|ok", 0},  // 6000 plus 2^32
        {"123|-6000|0000|x|0|ok", -6000},
        {"123|6000.0|0000|x|0|ok", 0},
        {"123|60OO|0000|x|0|ok", 0},
        {"123| +6000 |0000|x|0|ok", 6000},
    };
    for (const auto& [texto, codigo] : casos) {
        TQvxSATResposta resposta;
        resposta.SetRetornoStr(texto);
        EXPECT_EQ(resposta.codigoDeRetorno, codigo) << texto;
        EXPECT_EQ(resposta.numeroSessao, 123) << texto;
    }
}

}  // namespace
}  // namespace qvx
