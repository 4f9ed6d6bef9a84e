#include "shell/login/carrega_caixa_usuario.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx {

void carregaCaixaUsuario()
{
    // A session whose user row is gone still counts as open: the user's name is then empty.
    // A company of collective cash sessions finds the session of any terminal.
    Query q;
    q.setSql(QStringLiteral(
        " select c.id_caixa, c.data_abertura, c.hora_abertura, coalesce(u.usu_002, '') as usuario_caixa "
        " from caixa c left join usuarios u on u.usu_001 = c.id_usuario "
        " where (coalesce((select e.b_pdv_coletivo from empresas e where e.emp_001 = :emp), false) "
        "        or c.terminal = :terminal) and c.id_situacao = 4 and c.id_empresa = :emp "
        " order by c.data_abertura desc, c.hora_abertura desc limit 1"));
    q.setPrepared(true);
    q.param(QStringLiteral("terminal"), NomeDoTerminal()).param(QStringLiteral("emp"), RecProj.iEmp);
    q.open();
    if (q.eof()) {
        RecProj.iIDCaixa = 0;
        RecProj.sUsuarioCaixa.clear();
        return;
    }
    RecProj.iIDCaixa = q.fieldByName("id_caixa").asInteger();
    RecProj.dCaixaDataAbertura = q.fieldByName("data_abertura").asDateTime();
    RecProj.dCaixaHoraAbertura = q.fieldByName("hora_abertura").asDateTime();
    RecProj.sUsuarioCaixa = q.fieldByName("usuario_caixa").asString();
}

}  // namespace qvx
