/*
 * Sets each named environment variable on construction, first recording its earlier value or its
 * absence. The destructor restores the variables in reverse order.
 */
#include "tests/support/scoped_environment.h"

#include <cstdlib>

ScopedEnvironment::ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name.c_str());
        // An absent variable is recorded as nullopt, so the destructor unsets it rather than
        // setting it to an empty string.
        before_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // Going in reverse lets the earliest record of a name win. With {X,a},{X,b} and X unset, the
    // destructor sets X to "a" and then unsets it.
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}
