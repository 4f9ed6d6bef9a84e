#include "registers/exclusao_registro.h"

#include "shell/rec_proj.h"

namespace qvx {

ResultadoExclusao ExcluiOuInativa(const ChaveRegistro& r)
{
    const cadastros::ChaveRegistro chave{{r.campoChave, r.chave}, {r.campoEmpresa, RecProj.iEmp}};
    return cadastros::excluiOuInativa([&] { return cadastros::excluiRegistro(r.tabela, chave); },
                                      [&] { cadastros::inativaRegistro(r.tabela, r.campoStatus, chave); });
}

}  // namespace qvx
