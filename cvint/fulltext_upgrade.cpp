#include "cvint/fulltext_upgrade.h"

#include "cvint/fulltext_index.h"

namespace cvft {

void indexFromFts5Table(cvstore::Database& db)
{
    if (!db.integer("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'fulltext'"))
        return;
    Index index(db.handle());
    index.startBatch();
    {
        auto rows = db.prepare("SELECT rowid, name, body FROM fulltext ORDER BY rowid");
        for (std::size_t n = 1; rows.step(); ++n) {
            index.add(static_cast<DocId>(rows.integer(0)), rows.text(1), rows.text(2));
            if (n % 1000 == 0)
                index.flush();
        }
    }
    index.flush();
    index.endBatch();
    db.exec("DROP TABLE fulltext");
}

}  // namespace cvft
