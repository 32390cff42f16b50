#pragma once
// A generation run that cannot finish: a brick lacks something the page needs,
// or an extension's hook or texts failed. The caller keeps its last page.

#include "editor/core/errors.h"

namespace tovani {

class GenerationError : public TovaniError {
public:
    using TovaniError::TovaniError;
};

}  // namespace tovani
