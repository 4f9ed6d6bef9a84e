#pragma once
// The lists of the fiscal document trees: each owns its items, one heap object apiece, so that
// a reference to an item stays valid while the list grows, and frees an item when it is
// removed, replaced or cleared. Copying a list copies its items one by one into new items of
// the target; the two lists share nothing afterwards. Indexes start at 0.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qvx {

template <class Item>
class TListaPropria {
public:
    TListaPropria() = default;
    TListaPropria(const TListaPropria& origem) { Assign(origem); }
    TListaPropria& operator=(const TListaPropria& origem)
    {
        Assign(origem);
        return *this;
    }
    TListaPropria(TListaPropria&&) noexcept = default;
    TListaPropria& operator=(TListaPropria&&) noexcept = default;
    ~TListaPropria() = default;

    // A new item with its class's defaults, appended at the end.
    Item& New()
    {
        FItens.push_back(std::make_unique<Item>());
        return *FItens.back();
    }
    Item& Add() { return New(); }

    int Count() const { return static_cast<int>(FItens.size()); }

    // An index outside 0 to Count() - 1 raises std::out_of_range and leaves the list as it was.
    Item& GetItem(int Index) { return *FItens[posicao(Index)]; }
    const Item& GetItem(int Index) const { return *FItens[posicao(Index)]; }
    Item& Items(int Index) { return GetItem(Index); }
    const Item& Items(int Index) const { return GetItem(Index); }
    Item& operator[](int Index) { return GetItem(Index); }
    const Item& operator[](int Index) const { return GetItem(Index); }

    // The list takes `Value` in place of the item at Index, which it frees.
    void SetItem(int Index, std::unique_ptr<Item> Value)
    {
        const std::size_t i = posicao(Index);
        if (!Value)
            throw std::invalid_argument("Item vazio não pode ser guardado na lista");
        FItens[i] = std::move(Value);
    }

    void Delete(int Index) { FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(posicao(Index))); }
    void Clear() { FItens.clear(); }

    // This list becomes a copy of Source: its own items are freed, then each of Source's is
    // copied, in order, into a new item.
    void Assign(const TListaPropria& Source)
    {
        if (this == &Source)
            return;
        std::vector<std::unique_ptr<Item>> copia;
        copia.reserve(Source.FItens.size());
        for (const auto& item : Source.FItens)
            copia.push_back(std::make_unique<Item>(*item));
        FItens = std::move(copia);
    }

private:
    std::size_t posicao(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw std::out_of_range("Índice fora dos limites da lista (" + std::to_string(Index) + ")");
        return static_cast<std::size_t>(Index);
    }

    std::vector<std::unique_ptr<Item>> FItens;
};

}  // namespace qvx
