#pragma once
// Laid-out pages kept compact: each page's drawing encoded in one block of bytes (its fonts and
// pictures in tables shared by the store), decoded when the page is painted. A report of
// thousands of pages holds a fraction of what its pages take decoded.

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <vector>

#include "platform/report/page.h"

namespace qvx::report {

class PageStore {
public:
    int size() const { return int(pages_.size()); }
    bool empty() const { return pages_.empty(); }

    void append(const Page& page);
    // The pages of `other` after these (taken whole when this store is empty).
    void append(PageStore other);
    // The page as laid out. Safe on several threads at once while nothing is appended.
    Page at(int index) const;
    QSizeF pageSize(int index) const { return pages_.at(size_t(index)).size; }
    // Sets the page count of the pages from `first` on, the document they belong to now known.
    void setCount(int first, int count);

private:
    struct Encoded {
        QSizeF size;
        int number = 1;
        int count = 1;
        QByteArray drawing;
    };
    quint16 fontIndex(const QFont& font);

    std::vector<Encoded> pages_;
    std::vector<QFont> fonts_;
    std::vector<QImage> images_;  // implicitly shared with the documents
};

}  // namespace qvx::report
