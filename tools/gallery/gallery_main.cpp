// pdgallery [box|dialog|menu|min]: shows the platform's windows; the
// argument opens that part by itself shortly after start.
#include <QApplication>
#include <string>

#include "tools/gallery/gallery.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    GalleryApp app(argc > 1 ? argv[1] : "");
    app.Run();
    return app.Status;
}
