/*
 * Keeps parameters as a list of pairs searched in sequence, with names upper-cased both when
 * stored and when looked up, which matches the upper-cased names that translateNamedParams
 * produces.
 */
#include "shell/db/params.h"

namespace qvx::db {

Params::Params(std::initializer_list<QPair<QString, QVariant>> values)
{
    for (const auto& [name, value] : values)
        set(name, value);
}

Params& Params::set(const QString& name, const QVariant& value)
{
    const QString key = name.toUpper();
    for (auto& entry : values_) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    values_.append({key, value});
    return *this;
}

Params& Params::setAll(const Params& others)
{
    for (const auto& [name, value] : others.values_)
        set(name, value);
    return *this;
}

bool Params::contains(const QString& name) const
{
    const QString key = name.toUpper();
    for (const auto& entry : values_)
        if (entry.first == key)
            return true;
    return false;
}

QVariant Params::value(const QString& name) const
{
    const QString key = name.toUpper();
    for (const auto& entry : values_)
        if (entry.first == key)
            return entry.second;
    // An unknown name gives an invalid QVariant, as does a name set to one; contains() tells the
    // two apart.
    return {};
}

}  // namespace qvx::db
