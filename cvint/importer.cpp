#include "cvint/importer.h"

#include "cvint/text_extract.h"

#include <QFileInfo>

namespace cvstore {

std::size_t importFiles(Store& store, const ImportOptions& options, const std::vector<std::string>& files,
                        const std::function<void(std::size_t)>& progress)
{
    constexpr std::size_t perTransaction = 1000;
    std::size_t done = 0;
    while (done < files.size()) {
        Store::Batch batch(store);
        const std::size_t end = std::min(files.size(), done + perTransaction);
        for (std::size_t i = done; i < end; ++i) {
            const QFileInfo info(QString::fromStdString(files[i]));
            ProfileFields fields;
            fields.name = info.completeBaseName().left(70).toStdString();
            if (fields.name.empty())
                fields.name = info.fileName().left(70).toStdString();
            fields.app = options.app;
            if (fields.app.empty())
                if (const auto app = store.applicationForFile(files[i]))
                    fields.app = app->code;
            fields.keywords = options.keywords;
            store.addProfileInBatch(options.dataset, options.author, fields, files[i], extractText(files[i]));
        }
        batch.commit();
        for (std::size_t i = done; i < end; ++i)
            if (progress)
                progress(i + 1);
        done = end;
    }
    return done;
}

}  // namespace cvstore
