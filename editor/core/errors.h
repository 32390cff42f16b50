#pragma once
// Every failure the editor reports to the user is a TovaniError whose message
// is already in the product's words (Simplified Chinese).

#include <stdexcept>
#include <string>

namespace tovani {

class TovaniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tovani
