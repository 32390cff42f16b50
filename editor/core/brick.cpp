#include "editor/core/brick.h"

#include "editor/core/catalogue.h"

namespace tovani {

std::string Brick::display_name(const Catalogue& catalogue) const {
    const BlockDef* def = catalogue.find(btype);
    return def ? def->label : btype.str();
}

}  // namespace tovani
