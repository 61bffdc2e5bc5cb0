// The message of the exception of type E that f raises, or a marker when it raises none.
#pragma once

#include <string>

template <typename E, typename F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message;
    }
    return "<no exception>";
}
