#include "cvint/store_copy.h"

#include "cvint/pg_store.h"
#include "cvint/store.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace cvstore {

std::size_t copyStore(DocumentStore& from, PgStore& into,
                      const std::function<void(std::size_t, std::size_t)>& progress)
{
    auto* source = dynamic_cast<Store*>(&from);
    if (!source)
        throw StoreError("the source of a copy is a store directory");
    // In the order of their numbers, as the source made them: documents of
    // equal score rank alike in both stores.
    auto numbers = source->searchProfiles(ProfileQuery{}, {}, INT_MAX);
    std::sort(numbers.begin(), numbers.end(), [](const Hit& a, const Hit& b) { return a.number < b.number; });
    {
        DocumentStore::Batch batch(into);
        for (const auto& d : source->datasets())
            into.addDataset(d.name, d.description);
        for (const auto& g : source->groups())
            into.addGroup(g);
        for (const auto& u : source->users())
            into.addUser(u);
        for (const auto& a : source->applications())
            into.addApplication(a);
        batch.commit();
    }
    // A few hundred documents a transaction: a failure leaves a target that
    // is refused as not empty, to be dropped and copied again.
    std::optional<DocumentStore::Batch> batch;
    std::size_t done = 0;
    for (const auto& hit : numbers) {
        if (!batch)
            batch.emplace(into);
        const auto p = source->profile(hit.number);
        if (!p)
            continue;  // deleted meanwhile
        into.copyIn(*p, source->versions(p->id), source->indexedBody(p->id), {});
        ++done;
        if (done % 200 == 0) {
            batch->commit();
            batch.reset();
        }
        if (progress)
            progress(done, numbers.size());
    }
    if (batch)
        batch->commit();
    into.syncNumbers();
    const auto mine = source->datasets(), theirs = into.datasets();
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (i >= theirs.size() || mine[i].name != theirs[i].name || mine[i].count != theirs[i].count)
            throw StoreError("the copy of dataset " + mine[i].name + " does not hold its documents");
    return done;
}

}  // namespace cvstore
