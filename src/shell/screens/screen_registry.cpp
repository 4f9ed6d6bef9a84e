#include "shell/screens/screen_registry.h"

#include <memory>

#include "platform/prompt.h"
#include "shell/modal_dialog.h"

namespace qvx {

ScreenRegistry& ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::registerScreen(const QString& name, ScreenFactory factory)
{
    entries_.insert(name, Entry{std::move(factory), {}});
}

void ScreenRegistry::registerAction(const QString& name, ScreenAction action)
{
    entries_.insert(name, Entry{{}, std::move(action)});
}

void ScreenRegistry::unregister(const QString& name) { entries_.remove(name); }

bool ScreenRegistry::isRegistered(const QString& name) const { return entries_.contains(name); }

QStringList ScreenRegistry::screenNames() const
{
    QStringList nomes;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        if (it->factory)
            nomes << it.key();
    nomes.sort();
    return nomes;
}

std::unique_ptr<QDialog> ScreenRegistry::create(const QString& name, QWidget* owner, const ScreenArgs& args) const
{
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd() || !it->factory)
        return nullptr;
    const ScreenFactory factory = it->factory;
    return std::unique_ptr<QDialog>(factory(owner, args));
}

std::optional<int> ScreenRegistry::open(const QString& name, QWidget* owner, const ScreenArgs& args,
                                        const QString& caption, const std::function<void(QDialog&)>& aoFechar)
{
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd()) {
        informar(textoTelaIndisponivel(caption.isEmpty() ? name : caption));
        return std::nullopt;
    }
    // Copied: the screen may register or unregister others while it runs.
    const Entry entry = *it;
    if (entry.action) {
        entry.action(owner, args);
        return std::nullopt;
    }
    std::unique_ptr<QDialog> screen(entry.factory(owner, args));
    if (!screen)
        return std::nullopt;
    const int resultado = executarModal(*screen);
    if (aoFechar)
        aoFechar(*screen);
    return resultado;
}

QString textoTelaIndisponivel(const QString& caption)
{
    return QStringLiteral("A tela \"%1\" ainda não está disponível nesta versão do sistema.")
        .arg(caption.trimmed());
}

}  // namespace qvx
