#pragma once
// Small conversions shared by the posting routines when they bind their arguments.

#include <QDateTime>
#include <QVariant>

namespace qvx::postings {

// A reference the caller leaves out (0 or less) is stored as NULL.
inline QVariant idOuNulo(int id) { return id > 0 ? QVariant(id) : QVariant(); }

// A missing moment is bound as NULL, for the statement to take the server's clock.
inline QVariant momentoOuNulo(const QDateTime& momento) { return momento.isValid() ? QVariant(momento) : QVariant(); }

}  // namespace qvx::postings
