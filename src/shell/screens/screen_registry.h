#pragma once
// Every screen the ribbon and the other screens open, by name. The library that builds a
// screen registers it (src/app calls each library's registration at start-up); a name
// nobody registered yet tells the user plainly that the screen is not available.
//
// A window screen is created by its factory, owned by the caller's window, shown modally
// through executarModal and freed when it closes. A factory that refuses (no permission, no
// open cash session) shows its own message and returns null: nothing opens. An action is
// a command without a window of its own (the backup, the scale export).

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace qvx {

// Arguments a command passes to its screen ("tipo" = "M", "modo" = "C", "relatorio" = 2).
using ScreenArgs = QVariantMap;
using ScreenFactory = std::function<QDialog*(QWidget* owner, const ScreenArgs& args)>;
using ScreenAction = std::function<void(QWidget* owner, const ScreenArgs& args)>;

class ScreenRegistry {
public:
    static ScreenRegistry& instance();

    void registerScreen(const QString& name, ScreenFactory factory);
    void registerAction(const QString& name, ScreenAction action);
    void unregister(const QString& name);
    bool isRegistered(const QString& name) const;
    // The window screens registered, by name in order (the actions left out).
    QStringList screenNames() const;
    // Creates the window screen without showing it: null when the name is not a window
    // screen or its factory refused. Lets a check walk every screen as it would be shown.
    std::unique_ptr<QDialog> create(const QString& name, QWidget* owner, const ScreenArgs& args = {}) const;

    // Opens the screen or runs the action. Returns the dialog's result when a window was
    // shown, nothing when the name is not registered (the user is told, naming `caption`
    // or else the screen), the factory refused, or the name is an action. `aoFechar` reads
    // what the closed window holds (the record it saved) before the window is freed.
    std::optional<int> open(const QString& name, QWidget* owner, const ScreenArgs& args = {},
                            const QString& caption = {}, const std::function<void(QDialog&)>& aoFechar = {});

private:
    struct Entry {
        ScreenFactory factory;
        ScreenAction action;
    };
    QHash<QString, Entry> entries_;
};

// "A tela "<caption>" ainda não está disponível nesta versão do sistema."
QString textoTelaIndisponivel(const QString& caption);

}  // namespace qvx
