#pragma once
// Cleanup tied to the end of a scope, in place of try { ... } catch (...) { cleanup; throw; }:
// ScopeExit runs it however the scope ends, ScopeFail only when an exception leaves it.
// Plain C++, for the libraries without Qt too. The cleanup must not throw.

#include <exception>
#include <utility>

namespace qvx {

template <typename Limpeza>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Limpeza limpeza) : limpeza_(std::move(limpeza)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { limpeza_(); }

private:
    Limpeza limpeza_;
};

template <typename Limpeza>
class [[nodiscard]] ScopeFail {
public:
    explicit ScopeFail(Limpeza limpeza) : limpeza_(std::move(limpeza)), excecoes_(std::uncaught_exceptions()) {}
    ScopeFail(const ScopeFail&) = delete;
    ScopeFail& operator=(const ScopeFail&) = delete;
    ~ScopeFail()
    {
        if (std::uncaught_exceptions() > excecoes_)
            limpeza_();
    }

private:
    Limpeza limpeza_;
    int excecoes_;
};

}  // namespace qvx
