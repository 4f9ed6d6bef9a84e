/*
 * Holds the fixed table of permission columns and answers whether a user holds given flags at this
 * moment. A caller's name is first looked up in the table, and the spelling found there, not the
 * caller's text, goes into the select on usuarios. The answer has three outcomes: nothing for an
 * unknown name, false for a missing right or a user who is not active, and true otherwise. No user
 * data is kept between calls, so a changed flag counts from the next question on.
 */
#include "shell/users/flags_usuario.h"

#include "shell/users/acesso_no_ato.h"

#include "shell/funcao_db.h"
#include "shell/users/autenticacao_usuario.h"

namespace qvx {

// The list is built on the first call and lives as long as the program, so callers may keep the
// reference and iterate it freely.
const QList<FlagUsuario>& flagsUsuario()
{
    static const QList<FlagUsuario> flags = [] {
        QList<FlagUsuario> lista;
        // Appends one group in the order written, which is also the order of the check boxes in
        // the user editor. The group name doubles as a key: the editor matches it literally to
        // choose a column of the screen, so a group renamed only here falls into the editor's last
        // column.
        auto grupo = [&lista](const QString& nome, std::initializer_list<std::pair<const char*, const char*>> itens) {
            // Column names are plain ASCII, while the captions carry accents and must be read as
            // UTF-8.
            for (const auto& [coluna, legenda] : itens)
                lista.append({QString::fromLatin1(coluna), QString::fromUtf8(legenda), nome});
        };
        grupo(QStringLiteral("Acesso às Vendas"), {
            {"b_acesso_venda_balcao", "Balcão"},
            {"b_acesso_venda_comanda", "Comanda"},
            {"b_acesso_venda_delivery", "Delivery"},
            {"b_acesso_venda_mesa", "Mesa"},
            {"b_acesso_venda_pdv", "Vendas PDV"},
            {"b_acesso_venda_touch", "Vendas Touch"},
            {"b_acesso_venda_cnoturna", "Módulo Casa Noturna"},
        });
        grupo(QStringLiteral("Funções"), {
            {"b_funcao_garcom", "Garçom"},
            {"b_funcao_entregador", "Entregador"},
            {"b_funcao_vendedor", "Vendedor"},
        });
        grupo(QStringLiteral("Sistema"), {
            {"b_acesso_caixa", "Permite acesso ao caixa"},
            {"b_alteracao_estoque", "Permite movimentação de estoque"},
            {"b_acesso_produtos", "Permite acesso ao cadastro de Produtos"},
            {"b_acesso_clientes", "Permite acesso ao cadastro de Clientes"},
            {"b_acesso_usuarios", "Permite acesso ao cadastro de Usuários"},
            {"b_acesso_configuracao", "Permite acesso às configurações do sistema"},
            {"b_acesso_cpagar_creceber", "Permite acesso ao Contas a Pagar/Receber"},
            {"b_acesso_mov_caixa", "Permite movimentação de caixa (sangria/suprimento)"},
            {"b_acesso_abertura_caixa", "Permite abertura/fechamento de caixa"},
            {"b_acesso_devolucao", "Permite acesso à devolução de venda"},
            {"b_acesso_promocao", "Permite acesso às promoções de venda"},
            {"b_acesso_nfe", "Permite acesso à NFe"},
            {"b_permite_acesso_orcamento", "Permite acesso ao cadastro de Orçamento"},
            {"b_permite_transferencia_estoque", "Permite transferência de estoque/ Ajuste de estoque"},
        });
        grupo(QStringLiteral("Mesa / Comanda"), {
            {"b_reabrir_mesa_comanda", "Permite reabrir mesa/comanda"},
            {"b_transferencia_mesa", "Permite transferência de mesa"},
            {"b_permite_transferencia_item", "Permite transferência de item na mesa"},
            {"b_permite_fechamento_mesa_comanda", "Permite acesso ao fechamento do caixa na mesa/comanda"},
            {"b_permite_prefechamento_mesa_comanda", "Permite acesso ao pré - fechamento do caixa mesa/comanda"},
            {"b_cancelamento_mesa", "Permite cancelamento de mesa/comanda"},
            {"b_permite_juntar_mesa_comanda", "Permite juntar mesa/comanda"},
            {"b_permite_pag_antecipado_mesa_comanda", "Permite acesso ao pagamento antecipado"},
            {"b_permite_quantidade_mesa_comanda", "Permite alterar quantidade de itens lançados"},
            {"b_permite_desconto_item_mesa_comanda", "Permite aplicar desconto nos itens"},
        });
        grupo(QStringLiteral("Vendas"), {
            {"b_cancelamento_delivery", "Permite cancelamento de delivery"},
            {"b_cancelamento_pdv", "Permite cancelamento de vendas PDV"},
            {"b_cancelamento_balcao", "Permite cancelamento de vendas Balcão"},
            {"b_alteracao_precou_venda", "Permite alterar preço unitário (mesa/venda)"},
            {"b_libera_venda_conta_atraso", "Permite liberar vendas para cliente em atraso"},
        });
        grupo(QStringLiteral("Perfil"), {
            {"b_perfil_administrador", "Administrador"},
        });
        return lista;
    }();
    return flags;
}

// Gives back the list's own spelling, so " B_Acesso_Caixa " yields "b_acesso_caixa".
std::optional<QString> colunaFlagUsuario(const QString& nome)
{
    const QString procurado = nome.trimmed();
    for (const FlagUsuario& flag : flagsUsuario())
        if (flag.coluna.compare(procurado, Qt::CaseInsensitive) == 0)
            return flag.coluna;
    return std::nullopt;
}

std::optional<bool> flagDoUsuario(int idUsuario, const QString& nome)
{
    return flagsDoUsuario(idUsuario, {nome});
}

// Asks for several flags in one read, and the user must hold all of them. The names b_acesso_caixa
// and b_acesso_nfe become "select coalesce(b_acesso_caixa, false) and coalesce(b_acesso_nfe,
// false) from usuarios ...". One unknown name makes the whole answer empty before the database is
// touched.
std::optional<bool> flagsDoUsuario(int idUsuario, const QStringList& nomes)
{
    // The columns passed the fixed list of flags; only then do they reach the statement.
    QStringList marcadas;
    for (const QString& nome : nomes) {
        const auto coluna = colunaFlagUsuario(nome);
        if (!coluna)
            return std::nullopt;
        // A null flag counts as not granted; without coalesce, null and true would give null
        // instead of false.
        marcadas << QStringLiteral("coalesce(%1, false)").arg(*coluna);
    }
    // With no flags asked for, the select yields true for an active user, so the call only tests
    // that the user may still act.
    if (marcadas.isEmpty())
        marcadas << QStringLiteral("true");
    bool marcada = false;
    // a user no longer active, or whose access ended, holds no right whatever his flags say
    try {
        // The text built here ends in "and", so kCondicaoUsuarioAtivo has to continue it as a
        // further condition.
        BuscaCampo(marcada,
                   QStringLiteral("select %1 from usuarios where usu_001 = :id and")
                           .arg(marcadas.join(QStringLiteral(" and "))) +
                       kCondicaoUsuarioAtivo,
                   {}, false, {{QStringLiteral("id"), idUsuario}});
    } catch (const db::ServidorInacessivel&) {
        // a right is read before the act writes anything: a read whose answer was lost
        // wrote nothing, and the user is told so, not asked to check a write that never was
        throw db::ServidorInacessivel(false);
    } catch (const db::ConexaoPerdida&) {
        // Rethrown under its own type, so a caller can still tell a lost connection from an
        // unreachable server.
        throw db::ConexaoPerdida(false);
    }
    return marcada;
}

}  // namespace qvx
