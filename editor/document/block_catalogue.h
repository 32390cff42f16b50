#pragma once
// The catalogue the window works with, in one place: the window owns it and
// hands it to the document, the views and the extension registry. Every
// type added or removed (by whatever path) ends in one `changed` signal, so
// the palette, the stage, the page and the extension panel follow.

#include <QObject>

#include "editor/core/catalogue.h"

namespace tovani {

class BlockCatalogue : public QObject {
    Q_OBJECT

public:
    explicit BlockCatalogue(QObject* parent = nullptr);

    const Catalogue& catalogue() const { return catalogue_; }
    // Changes made through this reference are announced by `changed`.
    Catalogue& catalogue() { return catalogue_; }

Q_SIGNALS:
    void changed();

private:
    Catalogue catalogue_;
};

}  // namespace tovani
