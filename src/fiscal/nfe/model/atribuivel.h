#pragma once
// `Assign` of the document tree's classes. Their groups are members and their lists own
// their items, so a class's copy assignment is already the deep copy that `Assign` promises;
// the few classes whose copy differs (the layout version, the processed document's writer)
// define their own copy operations and `Assign` follows them.

namespace qvx {

template <class T>
class Atribuivel {
public:
    void Assign(const T& Source) { static_cast<T&>(*this) = Source; }

protected:
    Atribuivel() = default;
    ~Atribuivel() = default;
};

}  // namespace qvx
