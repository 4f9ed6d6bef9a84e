#include "fiscal/issuing/ambiente_fiscal.h"

#include "fiscal/core/component/mensagem_dfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "platform/environment.h"
#include "platform/prompt.h"

namespace qvx::issuing {

void instalaAmbienteFiscal()
{
    SetApplicationPath(environment::baseFolder().toStdString());
    // Read on every call, so a clock the shell is given later (a test's) reaches the documents.
    RelogioDFe::definir([] { return DataHoraFiscal(environment::now()); });
    ExibirMensagemDFe::definir([](const std::string& mensagem) { informar(QString::fromStdString(mensagem)); });
}

}  // namespace qvx::issuing
