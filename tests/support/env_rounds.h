// How long a randomized test runs: its bounded CI length, or a longer one given by hand in an
// environment variable (VELMO_DIFF_STEPS=20000 ...). A value that is not a positive number
// leaves the CI length.
#pragma once

#include <cstdlib>

inline int RoundsFromEnv(const char* name, int byDefault) {
    const char* env = std::getenv(name);
    const int rounds = env != nullptr ? std::atoi(env) : 0;
    return rounds > 0 ? rounds : byDefault;
}
