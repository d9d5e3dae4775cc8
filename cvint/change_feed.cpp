/*
 * Keeps a table of document changes by SQL triggers and reads it in sequence order. Each trigger
 * takes the largest sequence plus one and moves the document's single row there, so a reader sees
 * the latest state and not every step between. A check-out or check-in moves only the sequence and
 * out_since; profile edits and versions above 1 also set edit_seq and edit_by. A deletion keeps
 * the row, which is how readers learn of it. Reader asks SQLite's change counters first and
 * queries only when they moved or the caller's position differs.
 */
#include "cvint/change_feed.h"

#include <sqlite3.h>

namespace cvfeed {

// One row per document that ever changed, so the table is no larger than the
// store. The next sequence is the largest one plus one (an index look-up);
// the write lock every change holds keeps two writers from taking the same.
const char* const schema = R"(
ALTER TABLE profiles ADD COLUMN changed_by TEXT NOT NULL DEFAULT '';
CREATE TABLE document_changes(
  number INTEGER PRIMARY KEY,
  seq INTEGER NOT NULL,
  out_since TEXT NOT NULL DEFAULT '',
  edit_seq INTEGER NOT NULL DEFAULT 0,
  edit_by TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX document_changes_seq ON document_changes(seq);
INSERT INTO document_changes(number, seq, out_since)
  SELECT number, row_number() OVER (ORDER BY number),
         CASE WHEN checked_out_by <> '' THEN changed ELSE '' END
  FROM profiles
  WHERE checked_out_by <> '' OR (SELECT max(version) FROM versions WHERE profile_id = profiles.id) > 1;
CREATE TRIGGER document_changes_checkout AFTER UPDATE OF checked_out_by ON profiles
WHEN old.checked_out_by IS NOT new.checked_out_by
BEGIN
  INSERT INTO document_changes(number, seq, out_since)
  VALUES(new.number, (SELECT coalesce(max(seq), 0) + 1 FROM document_changes),
         CASE WHEN new.checked_out_by <> '' THEN strftime('%Y-%m-%d %H:%M:%S', 'now') ELSE '' END)
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, out_since = excluded.out_since;
END;
CREATE TRIGGER document_changes_profile AFTER UPDATE OF name, app, typist, keywords, comment, addinfo ON profiles
BEGIN
  INSERT INTO document_changes(number, seq, edit_seq, edit_by)
  SELECT new.number, n, n, new.changed_by FROM (SELECT coalesce(max(seq), 0) + 1 AS n FROM document_changes)
  WHERE true
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, edit_seq = excluded.edit_seq, edit_by = excluded.edit_by;
END;
CREATE TRIGGER document_changes_version AFTER INSERT ON versions WHEN new.version > 1
BEGIN
  INSERT INTO document_changes(number, seq, edit_seq, edit_by)
  SELECT p.number, n, n, new.author FROM profiles p, (SELECT coalesce(max(seq), 0) + 1 AS n FROM document_changes)
  WHERE p.id = new.profile_id
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, edit_seq = excluded.edit_seq, edit_by = excluded.edit_by;
END;
CREATE TRIGGER document_changes_delete AFTER DELETE ON profiles
BEGIN
  INSERT INTO document_changes(number, seq)
  VALUES(old.number, (SELECT coalesce(max(seq), 0) + 1 FROM document_changes))
  ON CONFLICT(number) DO UPDATE SET seq = excluded.seq, out_since = '';
END;
)";

// Each call stores the new counters, so a change is reported once and the caller must act on it.
// The starting values of -1 make the first call report a change.
bool Reader::moved(Database& db)
{
    // data_version sees other connections' commits, total_changes our own.
    auto& pragma = db.cached("PRAGMA data_version");
    const std::int64_t version = pragma.step() ? pragma.integer(0) : 0;
    // Reset at once, since a cached statement left in mid-step would keep its read transaction
    // open.
    pragma.reset();
    const std::int64_t own = sqlite3_total_changes64(db.handle());
    const bool changed = version != dataVersion_ || own != ownChanges_;
    dataVersion_ = version;
    ownChanges_ = own;
    return changed;
}

std::vector<Change> Reader::read(Database& db, std::int64_t since, int limit)
{
    std::vector<Change> out;
    // Returns before moved() is asked; otherwise a change would be used up here without being
    // read.
    if (limit <= 0)
        return out;
    // moved() comes first so that the counters are refreshed on every read. They are taken before
    // the query, so a commit that falls between the two costs one more query next time and is not
    // lost.
    if (!moved(db) && since == answeredUpTo_)
        return out;
    // The LEFT JOIN keeps rows whose profile is gone; coalesce then gives version 0 and an empty
    // check-out name, which marks the document as deleted.
    auto& st = db.cached(
        "SELECT c.seq, c.number, coalesce((SELECT max(version) FROM versions WHERE profile_id = p.id), 0), "
        "coalesce(p.checked_out_by, ''), c.out_since, c.edit_seq, c.edit_by "
        "FROM document_changes c LEFT JOIN profiles p ON p.number = c.number "
        "WHERE c.seq > ? ORDER BY c.seq LIMIT ?");
    st.bind(1, since).bind(2, static_cast<std::int64_t>(limit));
    ++queries_;
    while (st.step()) {
        Change c;
        c.sequence = st.integer(0);
        c.number = static_cast<std::int32_t>(st.integer(1));
        c.version = static_cast<int>(st.integer(2));
        c.checkedOutBy = st.text(3);
        // The time is filled only together with a name, so a document that is not out has both
        // fields empty.
        if (!c.checkedOutBy.empty())
            c.checkedOutSince = st.text(4);
        c.editSequence = st.integer(5);
        c.editedBy = st.text(6);
        out.push_back(std::move(c));
    }
    st.reset();
    // A full answer may have more behind it: the next read must look again.
    answeredUpTo_ = static_cast<int>(out.size()) < limit ? (out.empty() ? since : out.back().sequence) : -1;
    return out;
}

}  // namespace cvfeed
