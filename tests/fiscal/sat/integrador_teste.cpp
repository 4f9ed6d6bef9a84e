/*
 * Sets the component up against the fake and runs its waits in simulated time. The functions given
 * to the component capture the fixture, so the clock, the pauses and the log lines stay readable
 * while a command runs. TearDown destroys the component before the fake.
 */
#include "integrador_teste.h"

#include <algorithm>
#include <filesystem>

namespace qvx::test {

void IntegradorNoFake::SetUp()
{
    PastaDoPrograma::SetUp();
    entrada_ = caminho("Integrador/Input/");
    saida_ = caminho("Integrador/Output/");
    fake_ = std::make_unique<FakeIntegradorDePastas>(entrada_, saida_);
    inicio_ = relogio_ = EncodeDateTime(2026, 12, 16, 10, 0, 0);
    integrador_ = std::make_unique<TQvxIntegrador>(
        nullptr, [this] { return relogio_; },
        [this](std::chrono::milliseconds intervalo) {
            relogio_ = TDateTime(relogio_.ponto() + intervalo);
            pausas_.push_back(intervalo);
            fake_->AguardarOcioso();
            // Runs after the fake is idle, so a hook that lists the folders sees them settled.
            if (aoPausar_)
                aoPausar_(intervalo);
        });
    auto sessoes = std::make_unique<SessoesDoTeste>();
    // Kept before the move: the component owns the generator, and this pointer is good only while
    // integrador_ lives.
    sessoes_ = sessoes.get();
    integrador_->SetSorteioSessao(std::move(sessoes));
    integrador_->OnGravarLog = [this](const std::string& linha, bool&) { log_.push_back(linha); };
}

void IntegradorNoFake::TearDown()
{
    integrador_.reset();
    fake_.reset();
    PastaDoPrograma::TearDown();
}

bool IntegradorNoFake::noLog(const std::string& trecho) const
{
    return std::any_of(log_.begin(), log_.end(),
                       [&trecho](const std::string& linha) { return linha.find(trecho) != std::string::npos; });
}

std::vector<std::string> IntegradorNoFake::arquivos(const std::string& pasta) const
{
    std::vector<std::string> nomes;
    // The iterator gives no fixed order, hence the sort, and throws if the folder is missing.
    for (const auto& entrada : std::filesystem::directory_iterator(pasta))
        if (entrada.path().extension() == ".xml")
            nomes.push_back(entrada.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

std::chrono::milliseconds IntegradorNoFake::decorrido() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(relogio_.ponto() - inicio_.ponto());
}

}  // namespace qvx::test
