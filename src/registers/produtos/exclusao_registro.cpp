/*
 * Builds the key pair once and hands the shared dialogue two callbacks, so the delete and the
 * inactivation act on the same record.
 */
#include "registers/produtos/exclusao_registro.h"

#include "shell/rec_proj.h"

namespace qvx::cadastros {

ResultadoExclusao ExcluiOuInativa(const RegistroDaEmpresa& r)
{
    const ChaveRegistro chave{{r.campoChave, r.chave}, {r.campoEmpresa, RecProj.iEmp}};
    return excluiOuInativa([&] { return excluiRegistro(r.tabela, chave); },
                            [&] { inativaRegistro(r.tabela, r.campoStatus, chave); });
}

}  // namespace qvx::cadastros
