/*
 * Builds a new component for each test and gives the helpers that steer and observe it. SetUp runs
 * criar with its defaults, and a test may call it again for another model or library, which
 * discards the earlier component and its log. The component owns the session source; sessoes_ only
 * points at it and is renewed with it.
 */
#include "sat_teste.h"

#include "fiscal/sat/qvx_sat_erro.h"

namespace qvx::test {

int SessoesDoTeste::Sortear(int)
{
    if (fila.empty())
        return proxima_++;
    const int numero = fila.front();
    fila.pop_front();
    return numero;
}

std::string mensagemSAT(const std::function<void()>& acao)
{
    // Only EQvxSATErro becomes text; another exception passes through and fails the test.
    try {
        acao();
    } catch (const EQvxSATErro& e) {
        return e.what();
    }
    return "(nada levantado)";
}

std::string juntar(const std::vector<std::string>& campos)
{
    std::string texto;
    for (std::size_t i = 0; i < campos.size(); ++i)
        texto += (i ? "|" : "") + campos[i];
    return texto;
}

void SATNoFake::SetUp()
{
    PastaDoPrograma::SetUp();
    criar();
}

void SATNoFake::TearDown()
{
    sat_.reset();
    PastaDoPrograma::TearDown();
}

void SATNoFake::criar(TQvxSATModelo modelo, const std::string& caminho)
{
    sat_.reset();
    log_.clear();
    sat_ = std::make_unique<TQvxSAT>();
    auto sessoes = std::make_unique<SessoesDoTeste>();
    sessoes_ = sessoes.get();
    sat_->SetSorteioSessao(std::move(sessoes));
    sat_->OnGravarLog = [this](const std::string& linha, bool&) { log_.push_back(linha); };
    sat_->OnGetcodigoDeAtivacao = [](std::string& chave) { chave = kCodigoAtivacao; };
    sat_->SetModelo(modelo);
    sat_->SetNomeDLL(caminho);
    sat_->Inicializar();
    // Comes last, so that nothing Inicializar leaves in the fake counts in a test.
    fake_.Limpar();
}

bool SATNoFake::noLog(const std::string& trecho) const
{
    for (const auto& linha : log_)
        if (linha.find(trecho) != std::string::npos)
            return true;
    return false;
}

}  // namespace qvx::test
