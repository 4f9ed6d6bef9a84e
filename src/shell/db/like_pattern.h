#pragma once
// The pattern a search box hands to `like`: the user's text matched as typed, so that
// "%", "_" and "\" find themselves instead of acting as wildcards.

#include <QString>

namespace qvx::db {

enum class LikeMatch { Prefix, Contains };

// The text with like's special characters escaped (by "\", the server's default escape),
// followed by "%" and, for Contains, also preceded by one.
QString likePattern(const QString& text, LikeMatch match);

}  // namespace qvx::db
